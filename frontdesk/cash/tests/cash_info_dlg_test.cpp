// The receipt popup on the manual clock: scroll steps of a long receipt, a
// short one that stays, the display time, the text classes by size, the
// mode without payment rows, and the window drawn and read back as PNG.
#include <vexor/directui/container.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "video/overlays/dlg_cash_info.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

namespace {

// Drives one CDlgCashInfo with receipts of a chosen row count on a clock that the tests advance
// themselves. SetUp switches the optional rows off, so row numbers and visible spans can be
// predicted, and creates the popup on a recording owner window. A test then adjusts the setting,
// size or mode if it needs to, shows a trade, advances by scroll periods and reads the rows back.
// The popup's request to be hidden is observed as a message in the owner's record.
class FrontdeskCashInfoDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    SdkCashOverlaySetting setting{};
    // Only the goods names: a receipt of title, goods header, the goods
    // and the welcome line.
    for (SdkCashDisplayItem* item :
         {&setting.stDeviceSn, &setting.stTradeNo, &setting.stTradeTime, &setting.stCashierName,
          &setting.stSalesmanName, &setting.stStandardPrice, &setting.stCommodityDiscount,
          &setting.stDiscountPayment, &setting.stCommodityCount, &setting.stPromotions, &setting.stVipCode,
          &setting.stVipBalance, &setting.stVipScore, &setting.stCoupon, &setting.stShipAddress, &setting.stShipTel,
          &setting.stTradeType, &setting.stTradePlaces, &setting.stTotalCount, &setting.stOriginalTradeNo,
          &setting.stPayType, &setting.stPayCard})
      item->byIgnore = 1;
    setting.nSaleTypeIgnore = 1;
    setting.nSaleModelIgnore = 1;
    setting.bySettlementsIgnore = 1;
    setting.nDisplayTime = 20;
    hub().main().cashSetting = setting;
    dlg_ = std::make_unique<CDlgCashInfo>();
    ASSERT_NE(dlg_->CreatePopup(owner_.hwnd()), nullptr);
  }
  void TearDown() override {
    // The popup goes first, while its owner window and the fixture's UI still exist.
    dlg_.reset();
    FrontdeskUiTest::TearDown();
  }
  // A trade whose receipt has `rows` rows.
  std::unique_ptr<TradeInfo> TradeOfRows(int rows) {
    auto trade = std::make_unique<TradeInfo>();
    std::strcpy(trade->achStoreName, "North");
    // Title, goods header and welcome line take three rows, so 20 rows means 17 goods. The result
    // only matches for rows of 3 or more.
    trade->nGoodsCount = rows - 3;
    for (int i = 0; i < trade->nGoodsCount; ++i) std::snprintf(trade->stGoods[i].achTitle, 128, "item %d", i);
    return trade;
  }
  // Put up as a cell does: the receipt, then expanded and placed.
  void PutUp(TradeInfo& trade, int width = 450, int height = 236) {
    dlg_->ShowCashInfo(trade);
    dlg_->SetExpend(true);
    dlg_->MoveInfoWnd(10, 20, width, height);
  }
  // The first and last shown row (-1 when none).
  std::pair<int, int> ShownSpan() const {
    // Only the two ends are recorded, so a hidden row between them would not be noticed here.
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(dlg_->Rows().size()); ++i) {
      if (!dlg_->RowShown(i)) continue;
      if (first < 0) first = i;
      last = i;
    }
    return {first, last};
  }
  // The count runs over everything the owner has received since the test began, so a second
  // request would show as 2.
  int HideRequests() const {
    int count = 0;
    for (const auto& received : owner_.received())
      count += received.msg == WM_UI_CELL_OVERLAY_MODE && received.wParam == 1 ? 1 : 0;
    return count;
  }

  RecordingTarget owner_;
  std::unique_ptr<CDlgCashInfo> dlg_;
};

TEST_F(FrontdeskCashInfoDlgTest, ALongReceiptScrollsInGrowingStepsUntilItsEndIsInView) {
  auto trade = TradeOfRows(20);
  PutUp(*trade);
  ASSERT_EQ(dlg_->Rows().size(), 20u);
  EXPECT_EQ(ShownSpan(), std::make_pair(0, 8));
  // Nine rows fit in the height of 236. The first two ticks leave the receipt in place, then each
  // pair moves it by two rows. The last pair moves it by one, because 20 rows less 9 visible gives
  // 11 as the highest first row.
  const std::pair<int, int> everySecond[] = {{0, 8}, {2, 10}, {4, 12}, {6, 14}, {8, 16}, {10, 18}, {11, 19}};
  for (const auto& span : everySecond) {
    ui().Advance(CDlgCashInfo::kScrollPeriodMs);
    ui().Advance(CDlgCashInfo::kScrollPeriodMs);
    EXPECT_EQ(ShownSpan(), span) << "at tick " << dlg_->Ticks();
  }
}

TEST_F(FrontdeskCashInfoDlgTest, AShortReceiptStaysAndLeavesAfterTheDisplayTime) {
  auto trade = TradeOfRows(6);
  PutUp(*trade);
  EXPECT_EQ(dlg_->DisplaySeconds(), 20);
  // Starting at 1 gives 39 ticks of half a second, one short of the 20 seconds, so the next single
  // tick must be the one that hides the receipt.
  for (int tick = 1; tick < 40; ++tick) ui().Advance(CDlgCashInfo::kScrollPeriodMs);
  EXPECT_EQ(ShownSpan(), std::make_pair(0, 5)) << "a receipt that fits never moves";
  EXPECT_TRUE(dlg_->HasReceipt());
  EXPECT_EQ(HideRequests(), 0) << "19.5 s";
  ui().Advance(CDlgCashInfo::kScrollPeriodMs);
  EXPECT_EQ(HideRequests(), 1) << "20 s after it was expanded";
  EXPECT_FALSE(dlg_->HasReceipt());
  ui().Advance(10 * CDlgCashInfo::kScrollPeriodMs);
  EXPECT_EQ(HideRequests(), 1) << "the timer stopped";
}

TEST_F(FrontdeskCashInfoDlgTest, ADisplayTimeBelowOneIsFiveSeconds) {
  // The popup already exists here, which shows that the display time is not fixed at its creation.
  // The ten ticks below make up the 5 seconds.
  hub().main().cashSetting.nDisplayTime = 0;
  auto trade = TradeOfRows(6);
  PutUp(*trade);
  EXPECT_EQ(dlg_->DisplaySeconds(), 5);
  for (int tick = 0; tick < 10; ++tick) ui().Advance(CDlgCashInfo::kScrollPeriodMs);
  EXPECT_EQ(HideRequests(), 1);
}

TEST_F(FrontdeskCashInfoDlgTest, ThePlacedSizeChoosesTheNextReceiptsTextClass) {
  struct SizeCase {
    int width;
    int height;
    int font;
    int lastRow;
  };
  const SizeCase cases[] = {{280, 80, 0, 3}, {340, 100, 1, 4}, {400, 150, 3, 6}, {450, 236, 4, 8}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The size has to be set before ShowCashInfo, because the receipt's text class is chosen from
    // the size in force when it is built.
    dlg_->MoveInfoWnd(0, 0, c.width, c.height);
    // Twelve rows are more than the nine that the largest case can show, so the last visible row
    // is decided by the window and not by the receipt.
    auto trade = TradeOfRows(12);
    dlg_->ShowCashInfo(*trade);
    EXPECT_EQ(dlg_->FontClass(), c.font);
    EXPECT_EQ(dlg_->LastRow(), c.lastRow);
    EXPECT_EQ(ShownSpan(), std::make_pair(0, c.lastRow));
    EXPECT_EQ(dlg_->Rows()[1]->FindSubControl(L"KeyOne")->GetFont(), c.font);
  }
}

TEST_F(FrontdeskCashInfoDlgTest, ModeOneLeavesThePaymentRowsOut) {
  hub().main().cashSetting.stPayType.byIgnore = 0;
  auto trade = TradeOfRows(6);
  std::strcpy(trade->achPayType, "1");
  dlg_->ShowCashInfo(*trade);
  EXPECT_EQ(dlg_->Rows().size(), 7u) << "the pay type row";
  // The mode takes effect when a receipt is built, so the same trade is shown again to see the row
  // count fall from 7 to 6.
  dlg_->mode = 1;
  dlg_->ShowCashInfo(*trade);
  EXPECT_EQ(dlg_->Rows().size(), 6u);
  dlg_->ClearInfo();
  EXPECT_FALSE(dlg_->HasReceipt());
  EXPECT_TRUE(dlg_->Rows().empty());
}

TEST_F(FrontdeskCashInfoDlgTest, TheWindowIsDrawnWithItsReceipt) {
  auto trade = TradeOfRows(6);
  PutUp(*trade);
  ::ShowWindow(dlg_->GetHWND(), SW_SHOWNOACTIVATE);
  ui().Pump();
  const std::string path = DataFolder() + "cash_info.png";
  ASSERT_TRUE(ui().SavePng(dlg_->GetHWND(), path));
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(path);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Width(), 450);
  EXPECT_EQ(picture->Height(), 236);
  // The alpha byte is forced to full on the read pixel, so only the colour is compared.
  EXPECT_EQ(picture->surface().GetPixel(2, 120) | 0xFF000000u, 0xFF252525u) << "the receipt area";
  int white = 0;
  for (int y = 5; y < 5 + 28 * 6; ++y)
    for (int x = 0; x < 445; ++x) white += (picture->surface().GetPixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
  EXPECT_GT(white, 50) << "the rows' white text";
}

}  // namespace
