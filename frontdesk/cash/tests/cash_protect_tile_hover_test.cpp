// The loss-prevention exception tiles' hover popup, reached as the pointer
// reaches a tile: moved straight onto its middle (its picture and labels,
// not its margin), resting where new tiles come, and moved on to another
// tile.
#include <vexor/directui/container.h>

#include <gtest/gtest.h>

#include "base/wm_ui_ids.h"
#include "cash/tests/cash_protect_page_fixture.h"

namespace {

constexpr DWORD kPlainBorder = 0xFFF4F4F4;
constexpr DWORD kHoveredBorder = 0xFFFF860D;

class FrontdeskCashProtectTileHover : public CashProtectPageTest {
 protected:
  void ShowTiles(std::vector<SdkCashExceptItem> entries) {
    hub().main().exceptEntries = std::move(entries);
    hub().main().exceptPaging = SdkCashPageInfo{1, 10, 3, 1};
    Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  }
  // Inside the tile, on its picture: no part of the tile's own margin.
  POINT MiddleOf(int tile) {
    host_->GetPaintManager().UpdateLayout();
    const RECT place = Tiles()->GetItemAt(tile)->GetPos();
    return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  }
  int PopupLines() {
    auto* lines = dynamic_cast<DirectUICore::CContainerUI*>(
        host_->GetPaintManager().FindSubControlByName(page_->ExceptPopup(), L"vtTitle"));
    return lines ? lines->GetCount() : -1;
  }
  bool PopupShown() { return page_->ExceptPopup() && page_->ExceptPopup()->IsVisible(); }
};

TEST_F(FrontdeskCashProtectTileHover, ThePointerOnATilesMiddleOrAtRestWhereItComesShowsItsPopup) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), POINT{2, 2}));
  ShowTiles({CashProtectEntry("E1", 2, 1, "vip;large"), CashProtectEntry("E2", 1, 2, "relate")});
  ASSERT_EQ(Tiles()->GetCount(), 2);
  ASSERT_NE(page_->ExceptPopup(), nullptr);
  EXPECT_FALSE(PopupShown());

  // Straight from outside onto the middle of the two-line tile.
  const POINT first = MiddleOf(0);
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), first));
  ASSERT_TRUE(PopupShown()) << "the pointer came onto the tile's picture";
  EXPECT_EQ(PopupLines(), 2);
  EXPECT_EQ(page_->ExceptPopup()->GetPos().left, Tiles()->GetItemAt(0)->GetPos().left);
  EXPECT_EQ(Tiles()->GetItemAt(0)->GetBorderColor(), kHoveredBorder);

  // The list comes again while the pointer rests there: the popup tells of
  // the new first tile.
  ShowTiles({CashProtectEntry("E9", 3, 1, "a;b;c"), CashProtectEntry("E2", 1, 2, "relate")});
  ASSERT_EQ(Tiles()->GetCount(), 2);
  ASSERT_TRUE(PopupShown()) << "a new tile under the pointer at rest";
  EXPECT_EQ(PopupLines(), 3) << "the new tile's lines, not the gone tile's";
  ui().Advance(250);
  EXPECT_TRUE(PopupShown()) << "the pointer is still on it";

  // On to the middle of the one-line tile: the first tile is left, and a
  // one-line tile has no popup.
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), MiddleOf(1)));
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Tiles()->GetItemAt(0)->GetBorderColor(), kPlainBorder);
  EXPECT_EQ(Tiles()->GetItemAt(1)->GetBorderColor(), kHoveredBorder);
  // Across its parts the tile stays the hovered one; away from it, plain.
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), POINT{MiddleOf(1).x, Tiles()->GetItemAt(1)->GetPos().bottom - 20}));
  EXPECT_EQ(Tiles()->GetItemAt(1)->GetBorderColor(), kHoveredBorder);
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), POINT{2, 2}));
  EXPECT_EQ(Tiles()->GetItemAt(1)->GetBorderColor(), kPlainBorder);

  // And back onto the first tile's middle: its popup again.
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), first));
  EXPECT_TRUE(PopupShown());
}

}  // namespace
