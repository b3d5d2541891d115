// The loss-prevention page's trade actions on the fake: the receipt asked
// for a tile, a cashier row and its original ticket; the rights and the POS
// bindings asked for playback and download; the answers' failure texts and
// the original ticket's trade taken as the current one.
#include <vexor/directui/button.h>

#include "ui/controls/cash_scale_ui.h"
#include "cash/protect/cash_protect_play_dlg.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "playback/downloads/download_record_init.h"
#include "testkit/ui_fixture.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cash/tests/cash_protect_page_fixture.h"
#include "tests/north_store.h"

namespace {

class FrontdeskCashProtectTrade : public CashProtectPageTest {
 protected:
  // The business layer's exception entries shown as the tab's tiles.
  void ShowTiles() { Send(WM_UI_CASH_EXCEPT_LIST, 0, 0); }
  // The business layer's trades shown as the house tab's rows.
  void ShowRows() {
    hub().main().housePaging = SdkCashPageInfo{1, 10, static_cast<int>(hub().main().houseEntries.size()), 1};
    Send(WM_UI_CASH_HOUSE_LIST, 0);
  }
  // A click on the button `name` of a tile or of a row. A tile of several
  // lines shows its popup over itself once the pointer is on it: the
  // popup's button is then the one the user clicks.
  bool ClickTile(int tile, const wchar_t* name) {
    if (!Tiles() || tile >= Tiles()->GetCount()) return false;
    DirectUICore::CControlUI* part = host_->GetPaintManager().FindSubControlByName(Tiles()->GetItemAt(tile), name);
    if (!part || !HoverControl(part)) return false;
    host_->GetPaintManager().UpdateLayout();
    if (DirectUICore::CControlUI* popup = page_->ExceptPopup(); popup && popup->IsVisible())
      part = host_->GetPaintManager().FindSubControlByName(popup, name);
    return part && ClickControl(part);
  }
  bool ClickRow(int row, const wchar_t* name) {
    return ClickIn(dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"listCashh")), row, name);
  }
  bool ClickIn(DirectUICore::CContainerUI* items, int index, const wchar_t* name) {
    if (!items || index >= items->GetCount()) return false;
    DirectUICore::CControlUI* part = host_->GetPaintManager().FindSubControlByName(items->GetItemAt(index), name);
    return part && ClickControl(part);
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
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  // A single flagged trade of kind 2 is one receipt; two flagged trades, or
  // one of kind 1, 5 or 7, are not.
  hub().main().exceptEntries = {TradeEntry("T-2", 2, 1), TradeEntry("T-two", 2, 2), TradeEntry("T-vip", 1, 1),
                                TradeEntry("T-back", 5, 1), TradeEntry("T-pay", 7, 1)};
  ShowTiles();
  ASSERT_EQ(Tiles()->GetCount(), 5);
  for (int index = 0; index < 5; ++index) {
    const int modals = ui().ModalCount();
    ASSERT_TRUE(ClickTile(index, L"BtnCasheInfo"));
    EXPECT_EQ(ui().ModalCount(), modals + (index == 0 ? 0 : 1)) << index << ": the trade list opens, not a receipt";
  }
  ASSERT_EQ(hub().main().tradeInfoQueries.size(), 1u);
  EXPECT_STREQ(hub().main().tradeInfoQueries[0].achTradeId, "T-2");
  EXPECT_STREQ(hub().main().tradeInfoQueries[0].achOriginalTradeNo, "");
  EXPECT_STREQ(page_->CurrentTrade().achTradeId, "T-2");
  // The business layer holds fewer entries than the tiles shown (a newer
  // answer on its way): a tile past them does nothing.
  hub().main().exceptEntries.resize(1);
  ASSERT_TRUE(ClickTile(4, L"BtnCasheInfo"));
  EXPECT_EQ(hub().main().tradeInfoQueries.size(), 1u) << "a tile past the entries does nothing";

  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  SdkCashHouseItem plain{};
  std::strcpy(plain.stHead.achTradeId, "H-1");
  SdkCashHouseItem refund = plain;
  std::strcpy(refund.stHead.achTradeId, "H-2");
  std::strcpy(refund.achOriginalTradeNo, "N-OLD");
  hub().main().houseEntries = {plain, refund};
  ShowRows();
  // The original-ticket column is off until the user ticks it in the
  // column chooser.
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  ASSERT_TRUE(ui().Click(L"BtnCashChoose8"));
  ASSERT_TRUE(ClickRow(0, L"BtnOldCardId"));
  EXPECT_EQ(hub().main().tradeInfoQueries.size(), 1u) << "no original ticket, no request";
  ASSERT_TRUE(ClickRow(1, L"BtnOldCardId"));
  ASSERT_EQ(hub().main().tradeInfoQueries.size(), 2u);
  EXPECT_STREQ(hub().main().tradeInfoQueries[1].achTradeId, "H-2");
  EXPECT_STREQ(hub().main().tradeInfoQueries[1].achOriginalTradeNo, "N-OLD");
  ASSERT_TRUE(ClickRow(0, L"btnCashHInfo"));
  EXPECT_STREQ(hub().main().tradeInfoQueries.back().achTradeId, "H-1");
  EXPECT_STREQ(hub().main().tradeInfoQueries.back().achOriginalTradeNo, "");

  // The original ticket's answer makes its trade the current one, kind 1.
  ASSERT_TRUE(ClickRow(1, L"BtnOldCardId"));
  TradeInfo answer{};
  std::strcpy(answer.achTradeId, "OLD-ID");
  std::strcpy(answer.achTradeNo, "N-OLD");
  std::strcpy(answer.achCaseText, "N-OLD");
  ui().AnswerModal(1);  // the cash view
  Send(WM_UI_CASH_INFO, 0, reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(page_->CurrentTrade().nType, 1);
  EXPECT_STREQ(page_->CurrentTrade().achTradeId, "OLD-ID");
  EXPECT_STREQ(page_->CurrentTrade().achTradeNo, "N-OLD");
  EXPECT_FALSE(NoticeShown());
  Send(WM_UI_CASH_INFO, 7, 0);
  EXPECT_TRUE(NoticeShown()) << "fail to get pos information";
  CloseNotice();

  // Receipts no request of the page waits for are another's: a keyed one
  // naming no download task, and one of a trade never asked.
  auto other = std::make_unique<TradeInfo>();
  std::strcpy(other->achTradeId, "ELSEWHERE");
  const int modals = ui().ModalCount();
  EXPECT_EQ(Send(WM_UI_CASH_INFO, 0, reinterpret_cast<LPARAM>(other.get())), 0);
  other->nKey = 1;
  std::strcpy(other->achCaseText, "CAM#N#1#overlay");
  bool handled = false;
  page_->MessageHandler(WM_UI_CASH_INFO, 0, reinterpret_cast<LPARAM>(other.get()), handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(ui().ModalCount(), modals) << "no cash view";
}

TEST_F(FrontdeskCashProtectTrade, PlaybackAndDownloadNeedTheirRightsAndAskTheTillsCameras) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  SdkCashHouseItem row{};
  std::strcpy(row.stHead.achTradeId, "H-1");
  row.stHead.nStoreId = 101;
  row.stHead.nDeviceAutoId = 8101;
  hub().main().houseEntries = {row};
  ShowRows();
  hub().Script("HubletLogin.HasRight", 1);
  hub().login().missingRights = {16};
  ASSERT_TRUE(ClickRow(0, L"btnCashHDownload"));
  EXPECT_TRUE(hub().device().posBindRequests.empty()) << "no download right";
  EXPECT_TRUE(NoticeShown());
  CloseNotice();
  ASSERT_TRUE(ClickRow(0, L"btnCashHVideo"));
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
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  hub().main().exceptEntries = {TradeEntry("T-2", 2, 1)};
  ShowTiles();
  ASSERT_TRUE(ClickTile(0, L"btnCasheVideoOk"));
  EXPECT_EQ(hub().device().posBindRequests.size(), 1u) << "no playback right";
  EXPECT_TRUE(NoticeShown());
}

// The fields of a record query the download reads (the record client's
// layout: kind, serial, second text, id, channel, purpose, ticket, span,
// trade id).
struct SentRecordQuery {
  uint32_t purpose = 0;
  std::string ticket;
  int64_t start = 0;
  int64_t end = 0;
  std::string tradeId;
};
SentRecordQuery ReadSentQuery(const std::vector<unsigned char>& bytes) {
  SentRecordQuery query;
  std::memcpy(&query.purpose, bytes.data() + 204, 4);
  query.ticket = reinterpret_cast<const char*>(bytes.data() + 208);
  std::memcpy(&query.start, bytes.data() + 336, 8);
  std::memcpy(&query.end, bytes.data() + 344, 8);
  query.tradeId = reinterpret_cast<const char*>(bytes.data() + 352);
  return query;
}

TEST_F(FrontdeskCashProtectTrade, ADownloadAsksTheRecordsAroundTheTradeOnceAndReusesItsTask) {
  RecordingTarget mainWindow;
  const HWND before = GetAppContext()->hMainWnd;
  GetAppContext()->hMainWnd = mainWindow.hwnd();
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  SdkCashHouseItem row{};
  std::strcpy(row.stHead.achTradeId, "H-9");
  std::strcpy(row.stHead.achTradeNo, "N-9");
  std::strcpy(row.stHead.achTradeTime, "2026-12-15 10:00:00");
  row.stHead.nStoreId = 101;
  hub().main().houseEntries = {row};
  ShowRows();
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(ClickRow(0, L"btnCashHDownload"));

  // The camera chosen with the receipt overlay asks its play token; a
  // GB28181 camera gets no download. The choice names the camera by its
  // ids (device id high, channel low), the token request carries the
  // chain's own tag.
  SdkChannelInfo camera{};
  camera.nStoreId = 101;
  camera.nDeviceAutoId = 50001;
  camera.nChannelId = 1;
  vexbase::CopyToField("CAM-1", camera.achSerial, sizeof(camera.achSerial));
  SdkChannelInfo gb = camera;
  gb.nDeviceAutoId = 50002;
  gb.nDeviceTypeId = 28181;
  vexbase::CopyToField("GB-1", gb.achSerial, sizeof(gb.achSerial));
  SeedNorthStore({camera, gb});
  hub().device().posBindings[101] = {{50001, 1}};
  ui().AnswerModal(2);
  Send(WM_UI_NO_BOUND_DEVICE, 6);
  Send(WM_UI_CASH_DEVICE_SELECTED, CDlgCashSelectDev::CameraParam(50002, 1), 1);
  EXPECT_TRUE(hub().qzsdk().ReplayCallsOf("GetDeviceToken").empty());
  Send(WM_UI_CASH_DEVICE_SELECTED, CDlgCashSelectDev::CameraParam(50001, 1), 2);
  EXPECT_EQ(page_->DownloadKind(), 2);
  ASSERT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken").size(), 1u);
  EXPECT_EQ(hub().qzsdk().ReplayCallsOf("GetDeviceToken")[0].key, "CAM-1");
  const LPARAM tag = static_cast<LPARAM>(hub().qzsdk().ReplayCallsOf("GetDeviceToken")[0].second);
  EXPECT_GE(tag, 0x10000) << "no purpose code or small value";

  // Another requester's token answer is not the page's.
  hub().Script("HubletQzSdk.GetDeviceTokenInfo", 1);
  Send(WM_UI_DEVICE_TOKEN, 0, tag + 1);
  EXPECT_TRUE(hub().stream().queries.empty());
  Send(WM_UI_DEVICE_TOKEN, 0, tag);
  ASSERT_EQ(hub().stream().queries.size(), 1u);
  const int64_t t = CashLocalTextSeconds("2026-12-15 10:00:00");
  const SentRecordQuery sent = ReadSentQuery(hub().stream().queries[0]);
  EXPECT_EQ(sent.start, t - 60) << "09:59:00";
  EXPECT_EQ(sent.end, t + 30) << "10:00:30";
  EXPECT_EQ(sent.purpose, 4u) << "with the receipt";
  EXPECT_EQ(sent.ticket, "N-9");
  EXPECT_EQ(sent.tradeId, "H-9");

  // The same trade again finds its task by "<serial>#<ticket>#<t>#overlay"
  // (the fake token has an empty serial).
  const std::string key = "#N-9#" + std::to_string(t) + "#overlay";
  struct Case {
    int state;
    WPARAM shownList;  // 0: a new query
    const char* call;
  };
  for (const Case& c : {Case{2, 1, ""}, Case{4, 2, ""}, Case{3, 1, "HubletAVStream.StartDownloadRecord "},
                        Case{5, 0, "HubletAVStream.RemoveDownloadRecord "}}) {
    RecordTaskView task;
    task.recordId = key;
    task.state = c.state;
    hub().stream().downloadTasks = {task};
    const size_t queries = hub().stream().queries.size();
    mainWindow.Clear();
    const int calls = *c.call ? hub().CallCount(std::string(c.call) + key + (c.state == 3 ? " 0" : "")) : 0;
    // Each download is a chain of its own: choose the camera again.
    Send(WM_UI_CASH_DEVICE_SELECTED, CDlgCashSelectDev::CameraParam(50001, 1), 2);
    Send(WM_UI_DEVICE_TOKEN, 0, static_cast<LPARAM>(hub().qzsdk().ReplayCallsOf("GetDeviceToken").back().second));
    EXPECT_EQ(hub().stream().queries.size(), queries + (c.shownList == 0 ? 1 : 0)) << "state " << c.state;
    bool shown = false;
    for (const RecordingTarget::Received& got : mainWindow.received())
      shown = shown || (got.msg == WM_UI_SHOW_DOWNLOAD_TAB && got.wParam == c.shownList);
    EXPECT_EQ(shown, c.shownList != 0) << "state " << c.state;
    if (*c.call) {
      EXPECT_GT(hub().CallCount(std::string(c.call) + key + (c.state == 3 ? " 0" : "")), calls) << "state " << c.state;
    }
  }
  GetAppContext()->hMainWnd = before;
  OrgTreeCache::GetInstance()->Clear();
}

TEST_F(FrontdeskCashProtectTrade, EachPlaybackPlaysItsOwnTradeWhenASecondStartsBeforeTheFirstAnswer) {
  SdkChannelInfo camera{};
  camera.nStoreId = 101;
  camera.nDeviceAutoId = 50001;
  camera.nChannelId = 1;
  vexbase::CopyToField("CAM-1", camera.achSerial, sizeof(camera.achSerial));
  SdkChannelInfo second = camera;
  second.nDeviceAutoId = 50002;
  vexbase::CopyToField("CAM-2", second.achSerial, sizeof(second.achSerial));
  SeedNorthStore({camera, second});
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  SdkCashHouseItem first{};
  std::strcpy(first.stHead.achTradeId, "H-1");
  std::strcpy(first.stHead.achTradeTime, "2026-12-15 10:00:00");
  first.stHead.nStoreId = 101;
  first.stHead.nDeviceAutoId = 8101;
  SdkCashHouseItem later = first;
  std::strcpy(later.stHead.achTradeId, "H-2");
  later.stHead.nDeviceAutoId = 8102;
  hub().main().houseEntries = {first, later};
  ShowRows();
  hub().Script("HubletLogin.HasRight", 1);
  hub().device().posBindings[101] = {{50001, 1}};

  // Both rows ask before either answer comes: each answer plays its own.
  ASSERT_TRUE(ClickRow(0, L"btnCashHVideo"));
  ASSERT_TRUE(ClickRow(1, L"btnCashHVideo"));
  EXPECT_STREQ(page_->CurrentTrade().achTradeId, "H-2");
  Send(WM_UI_NO_BOUND_DEVICE, 5);
  ASSERT_NE(OpenCashProtectPlayDialog(), nullptr);
  EXPECT_STREQ(OpenCashProtectPlayDialog()->Case().achTradeId, "H-1");
  EXPECT_EQ(OpenCashProtectPlayDialog()->Case().nDeviceId, 50001);
  Send(WM_UI_NO_BOUND_DEVICE, 5);
  ASSERT_NE(OpenCashProtectPlayDialog(), nullptr);
  EXPECT_STREQ(OpenCashProtectPlayDialog()->Case().achTradeId, "H-2");
  const size_t bindingQueries = hub().CallCount("HubletDevice.GetPosMachineIds");
  Send(WM_UI_NO_BOUND_DEVICE, 5);
  EXPECT_EQ(hub().CallCount("HubletDevice.GetPosMachineIds"), static_cast<int>(bindingQueries))
      << "no trade waits any more";

  // A window handle's value is no purpose of the page.
  bool handled = false;
  page_->MessageHandler(WM_UI_NO_BOUND_DEVICE, VexHandleValue(host_->GetHWND()), 0, handled);
  EXPECT_FALSE(handled);

  // Two cameras: the choice opens for the trade; its answer (code 0)
  // plays that trade on the chosen camera, even after another trigger.
  hub().device().posBindings[101] = {{50001, 1}, {50002, 1}};
  ASSERT_TRUE(ClickRow(0, L"btnCashHVideo"));
  const int modals = ui().ModalCount();
  ui().AnswerModal(2);
  Send(WM_UI_NO_BOUND_DEVICE, 5);
  EXPECT_EQ(ui().ModalCount(), modals + 1) << "the device choice";
  ASSERT_TRUE(ClickRow(1, L"btnCashHVideo"));
  Send(WM_UI_CASH_DEVICE_SELECTED, CDlgCashSelectDev::CameraParam(50002, 1), 0);
  ASSERT_NE(OpenCashProtectPlayDialog(), nullptr);
  EXPECT_STREQ(OpenCashProtectPlayDialog()->Case().achTradeId, "H-1");
  EXPECT_EQ(OpenCashProtectPlayDialog()->Case().nDeviceId, 50002);
  DestroyWindow(OpenCashProtectPlayWindow());
  ui().Pump();
  OrgTreeCache::GetInstance()->Clear();
}

}  // namespace
