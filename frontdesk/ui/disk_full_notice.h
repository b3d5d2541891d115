#pragma once
// A snapshot or recording that did not come is told as what it most often
// is when its folder is at fault: the folder has no room (a full disk), or
// the user may not write there (the writer leaves nothing half-written
// behind). Otherwise the usual notice stands.
#include <string>

// The notice of a snapshot at `path` that did not come.
std::wstring SnapshotFailureText(const std::wstring& path);
// The notice of a local recording at `path` that did not come.
std::wstring RecordingFailureText(const std::wstring& path);
