#pragma once
// The store-duty picture tile: one alarm picture of a plan, kept in the
// plan-picture folder (HubletCfg::GetKeepPicPath) and downloaded from its
// address on first paint when the file is not there yet. The page, the
// plan editor and the inspection dialogs name the file the same way, so a
// picture downloaded for one window is shown by the others.
//
// Class name "KeepPicUI"; interfaces "KeepPic", "DownLoadPic"; layout
// element `KeepPic`. GUI thread only.
#include <cstdint>
#include <string>

#include "ui/pictures/download_pic_ui.h"

class CKeepPicUI : public CDownLoadPicUI {
 public:
  CKeepPicUI();

  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  // "<id>.jpg" in the plan-picture folder; the click notification stays
  // as it was.
  void SetPictureById(int32_t pictureId, const char* url);
  // A caller's own file name in the plan-picture folder (one path
  // component: separators and ".." never leave the folder); without a name
  // the file is named after the address. The tile no longer sends "click".
  void SetPicture(const char* fileName, const char* url);

  // The plan-picture folder, ending in a separator; empty before sign-in.
  static std::string PictureFolder();

 private:
  void ShowPictureFile(const std::string& fileName, const char* url);
};
