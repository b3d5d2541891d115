#pragma once
// WM_UI_FILE_SAVED carries the saved file's path as a UTF-8 array that the
// sender allocates and the receiver frees: both ends live here, so the
// allocation and its release always match.
#include <vexor/win32/windows.h>

#include <string>

// Posts the announcement of `path` to `window`; false, with nothing left
// allocated, when there is no window or the post fails.
bool PostFileSaved(HWND window, const std::wstring& path);

// The receiver's side: the announced path, its array freed; empty for a
// null wParam.
std::wstring TakeFileSavedPath(WPARAM wParam);
