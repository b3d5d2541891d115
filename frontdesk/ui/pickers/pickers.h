#pragma once
// The desktop's folder and file pickers (platform/shell).
#include <vexor/win32/win_types.h>

#include <string>
#include <vector>

// `path` holds the start folder and receives the chosen one; true when a
// folder was chosen and exists. Cancel leaves `path` as it was.
bool BrowseForFolder(std::wstring& path, const std::wstring& title);
// One existing JPEG file, chosen from `path` as start folder, into `path`.
void OpenImageFileDialog(std::wstring& path);
// Several JPEG or PNG files; each full path is appended to `out`.
void OpenImageFilesDialog(HWND owner, const std::wstring& initialFolder, const std::wstring& title,
                          std::vector<std::wstring>& out);
