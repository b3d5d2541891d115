// The loss-prevention page's exception tiles and hover popup as drawn:
// written to PNG and probed for the warning badge, the hovered and plain
// borders, the popup's height and the indent of its further lines.
#include <vexor/directui/container.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/headless.h>

#include <filesystem>
#include <optional>
#include <string>

#include "cash/tests/cash_protect_page_fixture.h"

namespace {

// Draws the page off screen, saves the window as a PNG, loads it back and checks single pixels
// against the expected colours. Each check depends on a fresh Snap: it stores the picture in
// shot_, from which At and DarkPixels read, so any change to the page needs another Snap before
// the next probe. Control positions are taken from the live layout and used directly as picture
// coordinates.
constexpr uint32_t kProtectOrange = 0xFFFF860D;
constexpr uint32_t kProtectBadge = 0xFFFF5370;

class FrontdeskCashProtectPictures : public CashProtectPageTest {
 protected:
  // Layout comes first, then the whole root is marked for redrawing and the pump lets the painting
  // finish; saving earlier could catch an old picture. An ASSERT leaves only this helper, which is
  // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Snap() {
    host_->GetPaintManager().UpdateLayout();
    host_->GetPaintManager().GetRoot()->Invalidate();
    vexwin32::headless::PumpUntilIdle();
    // Named by the test: ctest runs the tests of this file side by side.
    const std::string path =
        (std::filesystem::path(testing::TempDir()) /
         (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_protect.png"))
            .string();
    ASSERT_TRUE(ui().SavePng(host_->GetHWND(), path));
    shot_ = vexgfx::LoadImageFile(path);
    ASSERT_TRUE(shot_.has_value());
  }
  // The alpha is forced to FF so that results compare with opaque colours. Without a picture, or
  // outside it, the result is 0, which equals none of them.
  uint32_t At(int x, int y) const {
    if (!shot_ || x < 0 || y < 0 || x >= shot_->Width() || y >= shot_->Height()) return 0;
    return shot_->GetPixel(x, y) | 0xFF000000u;
  }
  // Pixels clearly darker than the white tile: drawn text.
  int DarkPixels(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += (At(x, y) & 0xFFu) < 0x90u ? 1 : 0;
    return count;
  }
  DirectUICore::CContainerUI* Tiles() {
    return dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"TtCashe"));
  }

  std::optional<vexgfx::Surface> shot_;
};

TEST_F(FrontdeskCashProtectPictures, TilesShowTheirBadgeAndThePopupItsLinesIndented) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  hub().main().exceptEntries = {CashProtectEntry("E1", 2, 1, "vip;large;over"), CashProtectEntry("E2", 1, 1, "relate")};
  hub().main().exceptPaging = SdkCashPageInfo{1, 10, 2, 1};
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  ASSERT_EQ(Tiles()->GetCount(), 2);
  ASSERT_NO_FATAL_FAILURE(Snap());
  const RECT badge = host_->GetPaintManager().FindSubControlByName(Tiles()->GetItemAt(0), L"LbCount")->GetPos();
  // Two pixels inside the corner, to probe the badge's fill instead of its edge.
  EXPECT_EQ(At(badge.left + 2, badge.top + 2), kProtectBadge) << "two warnings";
  const RECT plain = Tiles()->GetItemAt(1)->GetPos();
  // Half way down the left edge, where a tile that is not hovered has its light grey border.
  EXPECT_EQ(At(plain.left, (plain.top + plain.bottom) / 2), 0xFFF4F4F4u);
  const RECT second = host_->GetPaintManager().FindSubControlByName(Tiles()->GetItemAt(1), L"LbCount")->GetPos();
  EXPECT_NE(At(second.left + 2, second.top + 2), kProtectBadge) << "one warning has no badge";

  ASSERT_TRUE(HoverTileEdge(Tiles()->GetItemAt(0)));
  ui().Pump();
  DirectUICore::CControlUI* popup = page_->ExceptPopup();
  ASSERT_TRUE(popup && popup->IsVisible());
  ASSERT_NO_FATAL_FAILURE(Snap());
  const RECT shown = popup->GetPos();
  // Three title lines: 330 + 96 - 24 = 402, one line of 24 more than for two.
  const int height = 330 + (2 + 2) * 24 - 24;
  ASSERT_EQ(shown.bottom - shown.top, height);
  const int middle = (shown.left + shown.right) / 2;
  EXPECT_EQ(At(shown.left, shown.top + height / 2), kProtectOrange) << "the popup's border";
  // The rectangle's bottom is exclusive, so the last row drawn is bottom - 1.
  EXPECT_EQ(At(middle, shown.bottom - 1), kProtectOrange) << "its bottom edge";
  EXPECT_NE(At(middle, shown.bottom + 1), kProtectOrange) << "nothing drawn below it";
  auto* lines = dynamic_cast<DirectUICore::CContainerUI*>(host_->GetPaintManager().FindSubControlByName(popup, L"vtTitle"));
  ASSERT_EQ(lines->GetCount(), 3);
  const RECT first = lines->GetItemAt(0)->GetPos();
  const RECT further = lines->GetItemAt(1)->GetPos();
  // Further lines are indented by 70 pixels; a strip of 68 stays just short of that, so it holds
  // text in the first line and none in the others.
  EXPECT_GT(DarkPixels(first.left, first.top, first.left + 68, first.bottom), 0) << "the first line starts at once";
  EXPECT_EQ(DarkPixels(further.left, further.top, further.left + 68, further.bottom), 0) << "further lines indent";
  EXPECT_GT(DarkPixels(further.left + 70, further.top, further.right, further.bottom), 0);
}

TEST_F(FrontdeskCashProtectPictures, TheShareBarIsPaintedInItsTwoColoursByTheShareOfExceptions) {
  ShowWithStores();
  struct Case {
    int trades;
    int unusual;
    int exceptWidth;  // of the 100-pixel box
  };
  // 50 of 200 trades are 25 percent and 9 of 10 are 90, which on a box 100 pixels wide is the same
  // number of pixels.
  for (const Case& c : {Case{200, 50, 25}, Case{10, 9, 90}}) {
    SCOPED_TRACE(c.exceptWidth);
    SdkCashOverviewInfo overview{};
    overview.nTotalOrderCount = c.trades;
    overview.nTotalUnusualTradeCount = c.unusual;
    Send(WM_UI_CASH_OVERVIEW, reinterpret_cast<WPARAM>(&overview));
    ASSERT_NO_FATAL_FAILURE(Snap());
    const RECT all = host_->FindControl(L"ctCashaDLAll")->GetPos();
    const RECT except = host_->FindControl(L"ctCashaDLExcept")->GetPos();
    const int y = (all.top + all.bottom) / 2;
    EXPECT_EQ(except.left, all.right) << "side by side";
    // Count the pixels of each colour along the bar's middle row.
    int blue = 0;
    int orange = 0;
    for (int x = all.left; x < except.right; ++x) {
      blue += At(x, y) == 0xFF64CEF1u ? 1 : 0;
      orange += At(x, y) == 0xFFFF860Du ? 1 : 0;
    }
    // The two counts add up to 100, so no pixel of the row has a third colour. The end pixels
    // checked next add which colour lies on which side.
    EXPECT_EQ(orange, c.exceptWidth);
    EXPECT_EQ(blue, 100 - c.exceptWidth);
    EXPECT_EQ(At(except.right - 1, y), 0xFFFF860Du);
    EXPECT_EQ(At(all.left, y), 0xFF64CEF1u);
  }
}

}  // namespace
