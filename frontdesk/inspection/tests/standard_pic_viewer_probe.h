#pragma once
// What the viewer's tests read of it: its folder, whether a tile shows its
// own file, painting until a condition holds (tiles ask for their pictures
// when painted), and pixels of the window drawn to a PNG named by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "inspection/standard_pics/standard_pic_wiew_dlg.h"
#include "inspection/standard_pics/thum_image_ui.h"
#include "testkit/real_time_pump.h"
#include "base/helpers/app_paths.h"

namespace viewerprobe {

inline bool ColourNear(uint32_t got, uint32_t want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 0xFF);
    const int b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > 24) return false;
  }
  return true;
}

inline bool ShowsItsFile(const inspection::ThumImageUI* tile) {
  return !tile->GetLocalPath().empty() && tile->GetBkImage() == vexbase::Utf8ToWide(tile->GetLocalPath());
}

inline bool PaintUntil(inspection::StandardPicWiewDlg& viewer, const std::function<bool()>& condition,
                       int waitMs = 15000) {
  return PumpUntilRealTime(
      [&] {
        InvalidateRect(viewer.GetHWND(), nullptr, FALSE);
        return condition();
      },
      waitMs);
}

// The pixel at (x, y) of the window drawn into `folder`.
inline uint32_t PixelAt(vexuidriver::UiDriver& ui, inspection::StandardPicWiewDlg& viewer, const std::string& folder,
                        POINT at) {
  const std::string path = folder + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
  EXPECT_TRUE(ui.SavePng(viewer.GetHWND(), path));
  const auto picture = vexgfx::Picture::FromFile(path);
  return picture ? picture->surface().GetPixel(at.x, at.y) : 0;
}

// Inside the viewers' folder in the user's folder, mode 0700.
inline bool IsPrivateFolderOfTheUser(const std::string& folder) {
  const std::string parent =
      vexbase::WideToUtf8(GetUserDataPath() + inspection::StandardPicWiewDlg::kPictureParent) + "/";
  struct stat info {};
  return folder.rfind(parent, 0) == 0 && stat(folder.c_str(), &info) == 0 && (info.st_mode & 0777) == 0700;
}

inline POINT CentreOf(const DirectUICore::CControlUI* control) {
  const RECT r = control->GetPos();
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace viewerprobe
