#include "ui/pictures/keep_pic_ui.h"

#include <corekit/md5.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>

#include <cwchar>

namespace {

// The cache file of a picture known only by its address: one address names
// the same file in every window, and two addresses never share one (their
// last components may well be equal).
std::string KeepPicNameOfAddress(const std::string& url) { return MD5(url).toString() + ".jpg"; }

}  // namespace

CKeepPicUI::CKeepPicUI() {
  SetClickable(true);
  SetOpensFile(true);
}

LPCWSTR CKeepPicUI::GetClass() const { return L"KeepPicUI"; }

void* CKeepPicUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"KeepPic") == 0) return this;
  return CDownLoadPicUI::GetInterface(name);
}

std::string CKeepPicUI::PictureFolder() {
  HubletCfg* config = GetConfigPtr();
  if (!config) return {};
  std::string folder = config->GetKeepPicPath();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void CKeepPicUI::SetPictureById(int32_t pictureId, const char* url) {
  ShowPictureFile(std::to_string(pictureId) + ".jpg", url);
}

void CKeepPicUI::SetPicture(const char* fileName, const char* url) {
  SetClickable(false);
  if (fileName && *fileName) {
    ShowPictureFile(vexbase::MakeSafeComponent(fileName), url);
  } else if (url && *url) {
    ShowPictureFile(KeepPicNameOfAddress(url), url);
  }
}

void CKeepPicUI::ShowPictureFile(const std::string& fileName, const char* url) {
  const std::string folder = PictureFolder();
  if (folder.empty()) return;
  SetUrl(url ? url : "");
  SetLocalFile(folder + fileName);
  // A video entry keeps a picture name of its own; its address says what
  // it is, and it is never downloaded.
  if (IsVideoAddress(GetUrl()) && !LocalFileExists()) {
    SetEnabled(true);
    SetBkImage(kVideoPicture);
  }
}
