/*
 * Opens a folder, or shows a file in its folder, through the desktop shell and passes the result
 * through one helper that tells the user of a failure.
 */
#include "ui/desktop_folders.h"

#include <vexor/base/text.h>
#include <vexor/shell/shell.h>

#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace {

bool TellWhenNotOpened(bool opened, const std::wstring& folder, HWND owner) {
  if (!opened) ShowNotifyMsg(LangFormatText("STRING_OPEN_DIR_FAIL_TIP", folder), owner);
  return opened;
}

}  // namespace

// "/a/b.jpg" gives "/a/", and a backslash counts as a separator too.
std::wstring FolderPartOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

bool OpenFolderOrTell(const std::wstring& folder, HWND owner) {
  return TellWhenNotOpened(vexshell::OpenFolder(vexbase::WideToUtf8(folder)), folder, owner);
}

bool RevealFileOrTell(const std::wstring& file, HWND owner) {
  return TellWhenNotOpened(vexshell::RevealFile(vexbase::WideToUtf8(file)), FolderPartOf(file), owner);
}
