/*
 * Turns a picture name into a file name in the configured folder and shows that file through the
 * download tile's base class. The folder and the name are joined as they are, with no separator
 * added. The exception tile looks for its file on each paint, so its play button appears with the
 * first paint after the file exists.
 */
#include "cash/overlay/cash_pic_ui.h"

#include <hublet/hublet.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <cwchar>

namespace {

// Includes the four characters of the extension, which leaves 59 bytes for the name.
constexpr size_t kCashPicNameLimit = 63;

}  // namespace

void* CCashPicUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"CashPic") == 0) return this;
  return CDownLoadPicUI::GetInterface(name);
}

std::string CCashPicUI::PictureFileName(const std::string& name) {
  std::string safe = name;
  std::replace_if(safe.begin(), safe.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '_');
  // Dots change only when two stand together: "a..b.c" becomes "a__b_c", while "a.b" stays.
  if (safe.find("..") != std::string::npos) std::replace(safe.begin(), safe.end(), '.', '_');
  // The name gives way so that the extension survives; a character is
  // never split.
  size_t keep = std::min(safe.size(), kCashPicNameLimit - 4);
  while (keep > 0 && keep < safe.size() && (static_cast<unsigned char>(safe[keep]) & 0xC0) == 0x80) --keep;
  return safe.substr(0, keep) + ".jpg";
}

void CCashPicUI::SetPicture(const std::string& name) {
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetPlayPicPath() : std::string();
  SetLocalFile(folder + PictureFileName(name));
  ShowLoaded();
}

void* CCashProtectPicUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"CashProtectPic") == 0) return this;
  return CDownLoadPicUI::GetInterface(name);
}

void CCashProtectPicUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  CDownLoadPicUI::DoPaint(dc, paint);
  if (!manager_ || !LocalFileExists()) return;
  if (DirectUICore::CControlUI* play = manager_->FindSubControlByName(this, L"btnCasheVideoOk"))
    if (!play->IsVisible()) play->SetVisible(true);
}
