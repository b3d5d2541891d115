#pragma once
// The desktop's folder and file pickers (platform/shell). Each tells the
// user when the picker program is missing and then picks nothing.
#include <vexor/win32/win_types.h>

#include <string>
#include <vector>

// True when the desktop can show a picker; else the user is told which
// program is missing (a picker that cannot start would read as cancelled).
bool PickersReady();
// `path` holds the start folder and receives the chosen one; true when a
// folder was chosen and exists. Cancel leaves `path` as it was.
bool BrowseForFolder(std::wstring& path, const std::wstring& title);
// One existing JPEG file, chosen from `path` as start folder, into `path`.
void OpenImageFileDialog(std::wstring& path);
// Several JPEG or PNG files; each full path is appended to `out`.
void OpenImageFilesDialog(HWND owner, const std::wstring& initialFolder, const std::wstring& title,
                          std::vector<std::wstring>& out);
