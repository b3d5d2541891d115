#pragma once
// Folder and file deletion. Nothing here follows a symbolic link: a link
// found in a folder is removed as an entry, never entered, and a folder
// that is itself a link is left alone.
#include <cstdint>
#include <string>

// Deletes everything below `folder` (entries whose name begins with '.'
// are skipped), then the folder itself when `removeFolder`; true only when
// the folder was enumerated and removed.
bool DeleteFolderTree(const std::wstring& folder, bool removeFolder);
// False when `onlyIfExists` and there is no such entry; else whether the
// deletion succeeded.
bool ForceDeleteFile(const std::string& path, bool onlyIfExists);
// Size (low 32 bits) of a readable file; 0 when it cannot be opened.
uint32_t GetFileLength(const std::wstring& path);
