// The receipt picture read back from its PNG: height by its rows, the
// goods columns' geometry, white text, alpha 0x7F everywhere, and the
// failures that save nothing.
#include <vexor/gfx/picture.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cash/overlay/picture_mark.h"
#include "testkit/fake_fixture.h"

namespace {

// Fixture that builds a trade, has CPictureMark save it as a PNG and loads that file again, so the
// tests judge the saved pixels and the returned height together. Settings are changed in the fake
// hub before Draw, because the mark itself is handed just the trade.
class FrontdeskCashReceiptPictureTest : public FrontdeskUiTest {
 protected:
  // The record starts zeroed, so amounts and texts not set here are zero or empty. The counts are
  // written unchecked, so callers must keep them within the arrays.
  std::unique_ptr<TradeInfo> Trade(int goods, int settlements) {
    auto trade = std::make_unique<TradeInfo>();
    std::strcpy(trade->achStoreName, "North");
    std::strcpy(trade->achDeviceTitle, "Till cam");
    std::strcpy(trade->achTradeNo, "T-7");
    trade->nGoodsCount = goods;
    for (int i = 0; i < goods; ++i) std::snprintf(trade->stGoods[i].achTitle, 128, "goods %d", i);
    trade->nSettlementCount = settlements;
    for (int i = 0; i < settlements; ++i) std::strcpy(trade->stSettlements[i].achTitle, "Cash");
    return trade;
  }
  // The returned height goes out through the pointer, apart from the picture, so a test can
  // compare the two. The result is empty when the file cannot be loaded, hence the ASSERT_TRUE
  // before each use.
  std::optional<vexgfx::Picture> Draw(const TradeInfo& trade, int* height) {
    CPictureMark mark;
    mark.SetTrade(trade);
    const std::string path = DataFolder() + "receipt.png";
    *height = mark.DrawReceiptPicture(path.c_str());
    return vexgfx::Picture::FromFile(path);
  }
  // Counts light pixels in one 30-pixel text row: row 2 covers y 60 to 89, with left included and
  // right excluded. sumX is added to, not reset, so the caller must start it at 0; sumX / ink is
  // then the mean x of the text.
  static int InkBetween(const vexgfx::Picture& picture, int row, int left, int right, long* sumX = nullptr) {
    int ink = 0;
    for (int y = row * 30; y < row * 30 + 30; ++y) {
      for (int x = left; x < right; ++x) {
        // The mask drops the alpha byte, which would otherwise decide the comparison.
        if ((picture.surface().GetPixel(x, y) & 0xFFFFFFu) < 0x808080u) continue;
        ++ink;
        if (sumX) *sumX += x;
      }
    }
    return ink;
  }
  static void HideLeftTail(SdkCashOverlaySetting& s) {
    for (SdkCashDisplayItem* item : {&s.stCoupon, &s.stShipTel, &s.stShipAddress, &s.stTradeType, &s.stTradePlaces,
                                     &s.stOriginalTradeNo})
      item->byIgnore = 1;
  }
};

TEST_F(FrontdeskCashReceiptPictureTest, TheHeightFollowsTheRowsAndEveryPixelIsHalfTransparent) {
  SdkCashOverlaySetting& s = hub().main().cashSetting;
  HideLeftTail(s);  // left: 7, 8, 9, 10; right: 19, 20, 21, 22, 23, 24
  int height = 0;
  std::optional<vexgfx::Picture> picture = Draw(*Trade(3, 1), &height);
  // Five header lines, a goods header with three goods, six paired lines (the longer of four left
  // and six right) and title plus welcome make 17 rows: 17 * 30 + 10 = 520.
  EXPECT_EQ(height, 30 * (5 + 0 + 4 + 6 + 2) + 10);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Width(), 450);
  EXPECT_EQ(picture->Height(), height);
  // Deviating pixels are summed so that a failure gives one report instead of one per pixel.
  int otherAlpha = 0;
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) otherAlpha += vexgfx::AlphaOf(picture->surface().GetPixel(x, y)) != 0x7F;
  EXPECT_EQ(otherAlpha, 0);
  EXPECT_GT(InkBetween(*picture, 0, 0, 450), 20) << "the title row";
  EXPECT_GT(InkBetween(*picture, 2, 0, 100), 20) << "the trade number's label";
  EXPECT_GT(InkBetween(*picture, 2, 330, 450), 5) << "its value, right-aligned";
  EXPECT_GT(InkBetween(*picture, 16, 0, 450), 20) << "the welcome line last";
  EXPECT_EQ(InkBetween(*picture, 15, 0, 230), 0) << "no left item beside the change";
}

TEST_F(FrontdeskCashReceiptPictureTest, AReceiptOfHardlyAnyRowsIsStill310High) {
  SdkCashOverlaySetting& s = hub().main().cashSetting;
  HideLeftTail(s);
  s = SdkCashOverlaySetting{};
  for (SdkCashDisplayItem* item : {&s.stDeviceSn, &s.stTradeNo, &s.stTradeTime, &s.stCashierName, &s.stSalesmanName,
                                   &s.stCommodityTitle, &s.stStandardPrice, &s.stCommodityDiscount,
                                   &s.stDiscountPayment, &s.stCommodityCount, &s.stPromotions, &s.stVipCode,
                                   &s.stVipBalance, &s.stVipScore})
    item->byIgnore = 1;
  // Has to follow the assignment above, which resets the flags of these six items to shown.
  HideLeftTail(s);
  s.nSaleTypeIgnore = s.nSaleModelIgnore = 1;
  s.bySettlementsIgnore = 1;
  int height = 0;
  std::optional<vexgfx::Picture> picture = Draw(*Trade(2, 0), &height);
  // 310 is 10 * 30 + 10, the height of ten rows; a shorter receipt does not shrink below it.
  EXPECT_EQ(height, 310);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Height(), 310);
}

TEST_F(FrontdeskCashReceiptPictureTest, TwoGoodsColumnsSplitTheWidthAt225) {
  SdkCashOverlaySetting& s = hub().main().cashSetting;
  // Hiding the five header lines moves the goods header up to row 1, and hiding the price columns
  // leaves just name and count.
  for (SdkCashDisplayItem* item : {&s.stDeviceSn, &s.stTradeNo, &s.stTradeTime, &s.stCashierName, &s.stSalesmanName,
                                   &s.stStandardPrice, &s.stCommodityDiscount, &s.stDiscountPayment})
    item->byIgnore = 1;
  s.nSaleTypeIgnore = s.nSaleModelIgnore = 1;
  auto trade = Trade(1, 0);
  // A single digit keeps the mean x of its pixels close to the column's centre.
  trade->stGoods[0].nCount = 8;
  int height = 0;
  std::optional<vexgfx::Picture> picture = Draw(*trade, &height);
  ASSERT_TRUE(picture.has_value());
  // Row 1 is the goods header: the name left in 0-225, the count centred
  // in 227-450.
  EXPECT_GT(InkBetween(*picture, 1, 0, 60), 20) << "the name column starts at the left";
  long sumX = 0;
  const int countInk = InkBetween(*picture, 2, 227, 450, &sumX);
  // Also keeps the division below from having a zero divisor.
  ASSERT_GT(countInk, 3);
  // The centre is 227 + 111.5 = 338.5; 12 pixels either way allow for the glyph's shape.
  EXPECT_NEAR(static_cast<double>(sumX) / countInk, 227 + 223 / 2.0, 12) << "the count centred in its column";
  EXPECT_EQ(InkBetween(*picture, 2, 120, 227), 0);
}

TEST_F(FrontdeskCashReceiptPictureTest, NothingSavedAnswersZero) {
  CPictureMark mark;
  mark.SetTrade(*Trade(1, 0));
  EXPECT_EQ(mark.DrawReceiptPicture(nullptr), 0);
  EXPECT_EQ(mark.DrawReceiptPicture((DataFolder() + "no-such-folder/receipt.png").c_str()), 0);
  // The name alone is longer than the 255 characters common file systems allow, so the file cannot
  // be created even though its folder exists.
  const std::string tooLong = DataFolder() + std::string(520, 'a') + ".png";
  EXPECT_EQ(mark.DrawReceiptPicture(tooLong.c_str()), 0);
}

}  // namespace
