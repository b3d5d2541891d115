/*
 * Wraps the desktop's folder and file dialogs for wide-string callers. Each dialog call first asks
 * PickersReady, converts its texts to UTF-8 for the shell library and converts the picks back.
 */
#include "ui/pickers/pickers.h"

#include <sys/stat.h>
#include <vexor/base/text.h>
#include <vexor/shell/shell.h>

#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; a path on which stat
// fails gives false.
bool PickedKind(const std::string& path, bool folder) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

}  // namespace

bool PickersReady() {
  if (vexshell::PickersAvailable()) return true;
  ShowNotifyMsg(LangText("STRING_PICKER_MISSING"));
  return false;
}

bool BrowseForFolder(std::wstring& path, const std::wstring& title) {
  if (!PickersReady()) return false;
  const std::optional<std::string> chosen = vexshell::BrowseForFolder(vexbase::WideToUtf8(title), vexbase::WideToUtf8(path));
  if (!chosen) return false;
  path = vexbase::Utf8ToWide(*chosen);
  // The path is already replaced here, so after a false result it can hold a pick that is no
  // folder.
  return PickedKind(*chosen, true);
}

void OpenImageFileDialog(std::wstring& path) {
  if (!PickersReady()) return;
  const std::vector<std::string> chosen = vexshell::OpenFilesDialog(
      vexbase::WideToUtf8(LangText("STRING_SELECT_FILE")), vexbase::WideToUtf8(path), {"*.jpg", "*.jpeg"}, false);
  if (!chosen.empty() && PickedKind(chosen.front(), false)) path = vexbase::Utf8ToWide(chosen.front());
}

void OpenImageFilesDialog(HWND, const std::wstring& initialFolder, const std::wstring& title,
                          std::vector<std::wstring>& out) {
  if (!PickersReady()) return;
  // The list is not cleared first, so earlier entries stay in front of the new ones.
  for (const std::string& file : vexshell::OpenFilesDialog(vexbase::WideToUtf8(title), vexbase::WideToUtf8(initialFolder),
                                                           {"*.jpg", "*.png", "*.jpeg"}, true))
    out.push_back(vexbase::Utf8ToWide(file));
}
