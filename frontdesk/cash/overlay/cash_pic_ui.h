#pragma once
// The picture tiles of the cash pages, both picture tiles that download
// their picture: "CashPic" shows a point-of-sale snapshot from the
// play-picture folder; "CashProtectPic" shows a cashier exception's snapshot
// and reveals its play button (`btnCasheVideoOk`) once the file is on disk.
#include <string>

#include "ui/pictures/download_pic_ui.h"

class CCashPicUI : public CDownLoadPicUI {
 public:
  LPCWSTR GetClass() const override { return L"CashPicUI"; }
  void* GetInterface(LPCWSTR name) override;
  // The tile shows "<play-picture folder><name>.jpg", the file name cut to
  // 63 characters; separators in the name cannot leave the folder.
  void SetPicture(const std::string& name);
  // The file name a picture name gives.
  static std::string PictureFileName(const std::string& name);
};

class CCashProtectPicUI : public CDownLoadPicUI {
 public:
  LPCWSTR GetClass() const override { return L"CashProtectPicUI"; }
  void* GetInterface(LPCWSTR name) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

  int32_t extra = 0;
};
