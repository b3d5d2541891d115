#pragma once
// Folders opened on the desktop for the user: a folder, or the folder of a
// file the client saved with the file selected. A desktop that cannot open
// one (no opener, or one that fails) is said so over `owner` with the
// folder's path, so the user knows where to look instead of seeing
// nothing happen.
#include <vexor/win32/win_types.h>

#include <string>

// The path up to and including its last separator ("" without one).
std::wstring FolderPartOf(const std::wstring& path);

bool OpenFolderOrTell(const std::wstring& folder, HWND owner);
bool RevealFileOrTell(const std::wstring& file, HWND owner);
