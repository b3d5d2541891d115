// The loss-prevention page's trade actions on the fake: the receipt asked
// for a tile, a cashier row and its original ticket; the rights and the POS
// bindings asked for playback and download; the answers' failure texts and
// the original ticket's trade taken as the current one.
#include <vexor/directui/button.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/cash_protect_page_fixture.h"

namespace {

class FrontdeskCashProtectTrade : public CashProtectPageTest {
 protected:
  // A tile's or row's button with the index tag.
  bool Press(const wchar_t* name, int index) {
    auto button = std::make_unique<DirectUICore::CButtonUI>();
    button->SetName(name);
    button->SetTag(static_cast<uint64_t>(index));
    DirectUICore::TNotifyUI click;
    click.type = L"click";
    click.sender = button.get();
    const bool handled = page_->Notify(click);
    ui().Pump();
    return handled;
  }
  bool NoticeShown() const { return GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg); }
  void CloseNotice() {
    if (NoticeShown()) DestroyWindow(GetAppContext()->hNotifyMsg);
    GetAppContext()->hNotifyMsg = nullptr;
  }
};

SdkCashExceptItem TradeEntry(const char* trade, int kind, int unusual) {
  SdkCashExceptItem entry{};
  std::strcpy(entry.stHead.achTradeId, trade);
  entry.stHead.nStoreId = 101;
  entry.stHead.nDeviceAutoId = 8101;
  entry.stHead.nType = kind;
  entry.stHead.bUnusual = 1;
  entry.nUnusualSubTradeCount = unusual;
  return entry;
}

TEST_F(FrontdeskCashProtectTrade, ReceiptsOfTilesAndRowsAskForTheirTradeAndOriginalTicket) {
  ShowWithStores();
  page_->ShowExceptTab(0, false);
  // A single flagged trade of kind 2 is one receipt; two flagged trades, or
  // one of kind 1, 5 or 7, are not.
  hub().main().exceptEntries = {TradeEntry("T-2", 2, 1), TradeEntry("T-two", 2, 2), TradeEntry("T-vip", 1, 1),
                                TradeEntry("T-back", 5, 1), TradeEntry("T-pay", 7, 1)};
  for (int index = 0; index < 5; ++index) ASSERT_TRUE(Press(L"BtnCasheInfo", index));
  ASSERT_EQ(hub().main().tradeInfoQueries.size(), 1u);
  EXPECT_STREQ(hub().main().tradeInfoQueries[0].achTradeId, "T-2");
  EXPECT_STREQ(hub().main().tradeInfoQueries[0].achOriginalTradeNo, "");
  EXPECT_STREQ(page_->CurrentTrade().achTradeId, "T-2");
  ASSERT_TRUE(Press(L"BtnCasheInfo", 9));
  EXPECT_EQ(hub().main().tradeInfoQueries.size(), 1u) << "an index outside the entries does nothing";

  page_->ShowHouseTab();
  SdkCashHouseItem plain{};
  std::strcpy(plain.stHead.achTradeId, "H-1");
  SdkCashHouseItem refund = plain;
  std::strcpy(refund.stHead.achTradeId, "H-2");
  std::strcpy(refund.achOriginalTradeNo, "N-OLD");
  hub().main().houseEntries = {plain, refund};
  ASSERT_TRUE(Press(L"BtnOldCardId", 0));
  EXPECT_EQ(hub().main().tradeInfoQueries.size(), 1u) << "no original ticket, no request";
  ASSERT_TRUE(Press(L"BtnOldCardId", 1));
  ASSERT_EQ(hub().main().tradeInfoQueries.size(), 2u);
  EXPECT_STREQ(hub().main().tradeInfoQueries[1].achTradeId, "H-2");
  EXPECT_STREQ(hub().main().tradeInfoQueries[1].achOriginalTradeNo, "N-OLD");
  ASSERT_TRUE(Press(L"btnCashHInfo", 0));
  EXPECT_STREQ(hub().main().tradeInfoQueries.back().achTradeId, "H-1");
  EXPECT_STREQ(hub().main().tradeInfoQueries.back().achOriginalTradeNo, "");

  // The original ticket's answer makes its trade the current one, kind 1.
  ASSERT_TRUE(Press(L"BtnOldCardId", 1));
  TradeInfo answer{};
  std::strcpy(answer.achTradeId, "OLD-ID");
  std::strcpy(answer.achTradeNo, "N-OLD");
  std::strcpy(answer.achOriginalTradeNo, "N-OLD");
  Send(WM_UI_CASH_INFO, 0, reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(page_->CurrentTrade().nType, 1);
  EXPECT_STREQ(page_->CurrentTrade().achTradeId, "OLD-ID");
  EXPECT_STREQ(page_->CurrentTrade().achTradeNo, "N-OLD");
  EXPECT_FALSE(NoticeShown());
  Send(WM_UI_CASH_INFO, 7, 0);
  EXPECT_TRUE(NoticeShown()) << "fail to get pos information";
}

TEST_F(FrontdeskCashProtectTrade, PlaybackAndDownloadNeedTheirRightsAndAskTheTillsCameras) {
  ShowWithStores();
  page_->ShowHouseTab();
  SdkCashHouseItem row{};
  std::strcpy(row.stHead.achTradeId, "H-1");
  row.stHead.nStoreId = 101;
  row.stHead.nDeviceAutoId = 8101;
  hub().main().houseEntries = {row};
  hub().Script("HubletLogin.HasRight", 1);
  hub().login().missingRights = {16};
  ASSERT_TRUE(Press(L"btnCashHDownload", 0));
  EXPECT_TRUE(hub().device().posBindRequests.empty()) << "no download right";
  EXPECT_TRUE(NoticeShown());
  CloseNotice();
  ASSERT_TRUE(Press(L"btnCashHVideo", 0));
  ASSERT_EQ(hub().device().posBindRequests, std::vector<std::string>{"101"});
  EXPECT_STREQ(page_->CurrentTrade().achTradeId, "H-1");

  // The bindings' answer: no camera bound to the till says so.
  Send(WM_UI_NO_BOUND_DEVICE, 5);
  EXPECT_TRUE(NoticeShown());
  CloseNotice();
  hub().device().posBindings[101] = {{50001, 1}};
  Send(WM_UI_NO_BOUND_DEVICE, 5);
  EXPECT_FALSE(NoticeShown()) << "a bound camera";
  EXPECT_EQ(Send(WM_UI_NO_BOUND_DEVICE, 3), 0);
  hub().login().missingRights = {15};
  page_->ShowExceptTab(0, false);
  hub().main().exceptEntries = {TradeEntry("T-2", 2, 1)};
  ASSERT_TRUE(Press(L"btnCasheVideoOk", 0));
  EXPECT_EQ(hub().device().posBindRequests.size(), 1u) << "no playback right";
  EXPECT_TRUE(NoticeShown());
}

}  // namespace
