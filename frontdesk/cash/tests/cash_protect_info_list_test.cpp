// The loss-prevention cash view and trade list on the fake business layer:
// the cash view's sizes with and without a picture, its AI mark and its
// playback through the POS bindings (one camera plays, several choose,
// none says so, another window's purpose is not its answer); the list's
// tabs (9 kinds, 8 shown), sub-kinds and SKUs, paging, stale answers and
// the row receipt.
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_list_dlg.h"
#include "cash/protect/cash_protect_play_dlg.h"
#include "cash/protect/dlg_cash_protect_info.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "tests/north_store.h"

namespace {

// Opens the trade's cash view and the trade list as modal dialogs and plays the business layer for
// them. A test first hands over a handler and then calls the function that shows the dialog; the
// handler runs while that call waits, clicks, sends the answers as window messages and reads the
// results. Requests carry the dialog's window handle as a number, and the tests check that answers
// meant for another window or another kind are passed over. The list fixture builds on the cash
// view's, sharing its main window, cameras and clean-up.
SdkChannelInfo InfoListCamera(int deviceId, int channel, const char* serial) {
  SdkChannelInfo c{};
  c.nStoreId = 101;
  c.nDeviceAutoId = deviceId;
  c.nChannelId = channel;
  vexbase::CopyToField(serial, c.achSerial, sizeof(c.achSerial));
  vexbase::CopyToField(serial, c.achAlias, sizeof(c.achAlias));
  return c;
}

// An empty url makes a trade without a picture, and the kind decides whether the AI mark shows.
// The store must be the one whose bindings and cameras the tests set up, 101.
SdkCashUnusualInfo InfoListHead(const char* url, int kind) {
  SdkCashUnusualInfo head{};
  vexbase::CopyToField("LP-9", head.achTradeId, sizeof(head.achTradeId));
  vexbase::CopyToField("N-9", head.achTradeNo, sizeof(head.achTradeNo));
  vexbase::CopyToField("2026-12-15 10:00:00", head.achTradeTime, sizeof(head.achTradeTime));
  vexbase::CopyToField(url, head.achImgUrl, sizeof(head.achImgUrl));
  head.nStoreId = 101;
  head.nDeviceAutoId = 8101;
  head.nType = kind;
  return head;
}

class FrontdeskCashProtectInfoList : public FrontdeskUiTest {
 protected:
  // The base comes first, since the steps after it use the application context. The recording
  // window must exist before its handle is put there.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    main_ = std::make_unique<RecordingTarget>();
    GetAppContext()->hMainWnd = main_->hwnd();
    SeedNorthStore({InfoListCamera(8, 2, "CAM-8"), InfoListCamera(9, 1, "CAM-9")});
  }
  // Windows go first and their last messages are pumped while the main window still exists. The
  // context's handle is cleared before main_ is destroyed, so it does not name a dead window, and
  // the base is torn down last. The store tree is a singleton and would otherwise carry its stores
  // into the next test.
  void TearDown() override {
    if (HWND open = OpenCashProtectPlayWindow()) DestroyWindow(open);
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
    ui().Pump();
    OrgTreeCache::GetInstance()->Clear();
    GetAppContext()->hMainWnd = nullptr;
    main_.reset();
    FrontdeskUiTest::TearDown();
  }
  // The context can keep the handle of a box that has already closed, so both the handle and the
  // window are checked.
  bool NoticeShown() const { return GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg); }
  void CloseNotice() {
    if (NoticeShown()) DestroyWindow(GetAppContext()->hNotifyMsg);
    // Cleared even when the box is already gone, so the next check starts from no notice.
    GetAppContext()->hNotifyMsg = nullptr;
  }
  static SIZE ClientSize(DirectUICore::CWindowWnd& window) {
    RECT rc{};
    GetClientRect(window.GetHWND(), &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  }
  std::unique_ptr<RecordingTarget> main_;
};

TEST_F(FrontdeskCashProtectInfoList, TheCashViewShowsThePictureOnlyWhenTheTradeHasOneAndMarksTheAiKind) {
  struct Case {
    const char* url;
    int kind;
    int width;
    int height;
    bool picture;
    bool ai;
  };
  auto trade = std::make_unique<TradeInfo>();
  vexbase::CopyToField("LP-9", trade->achTradeId, sizeof(trade->achTradeId));
  // The cases change one thing at a time: the first two differ in the url, which decides size and
  // picture, and the last two in the kind, which decides the AI mark alone.
  for (const Case& c : {Case{"", 2, 500, 640, false, false}, Case{"https://pics/lp9.jpg", 2, 1100, 650, true, false},
                        Case{"https://pics/lp9.jpg", 6, 1100, 650, true, true}}) {
    SCOPED_TRACE(c.kind);
    // Filled by the handler while the dialog is open and compared after it has closed, when its
    // controls are gone.
    SIZE size{};
    bool picture = false;
    bool ai = false;
    int rows = 0;
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      auto& info = dynamic_cast<CDlgCashProtectInfo&>(window);
      size = ClientSize(info);
      picture = ui().Visible(L"picCash");
      ai = ui().Visible(L"ctlCashInfoAi");
      auto* receipt = dynamic_cast<DirectUICore::CContainerUI*>(info.FindControl(L"CashInfoExpend"));
      rows = receipt ? receipt->GetCount() : 0;
      // Ends the modal call; without it the call that shows the dialog would not return.
      ui().Click(L"BtnTitleClose");
    });
    EXPECT_EQ(ShowCashProtectInfoDlg(*trade, main_->hwnd(), InfoListHead(c.url, c.kind)), 1);
    EXPECT_EQ(size.cx, c.width);
    EXPECT_EQ(size.cy, c.height);
    EXPECT_EQ(picture, c.picture);
    EXPECT_EQ(ai, c.ai);
    EXPECT_GT(rows, 0) << "the receipt is built";
  }
  // One at a time: a second answer while one is open opens nothing.
  int nested = -1;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    nested = ShowCashProtectInfoDlg(*trade, main_->hwnd(), InfoListHead("", 2));
    ui().Click(L"BtnTitleClose");
  });
  ShowCashProtectInfoDlg(*trade, main_->hwnd(), InfoListHead("", 2));
  EXPECT_EQ(nested, 0);
}

TEST_F(FrontdeskCashProtectInfoList, ThePlaybackButtonGoesThroughTheTillsBindings) {
  auto trade = std::make_unique<TradeInfo>();
  // One binding plays at once, two open a choice, none gives a notice. A missing right gives a
  // notice too, but without asking for the bindings.
  struct Case {
    std::vector<std::pair<int, int>> cameras;
    bool hasRight;
    bool plays;
    int choices;  // device choices opened
    bool notice;
  };
  hub().Script("HubletLogin.HasRight", 1);
  for (const Case& c : {Case{{{8, 2}}, true, true, 0, false}, Case{{{8, 2}, {9, 1}}, true, false, 1, false},
                        Case{{}, true, false, 0, true}, Case{{{8, 2}}, false, false, 0, true}}) {
    SCOPED_TRACE(c.cameras.size());
    // A notice and a playback window outlive the dialog that caused them, so what the previous
    // case left is removed before this one is judged.
    CloseNotice();
    if (HWND open = OpenCashProtectPlayWindow()) DestroyWindow(open);
    ui().Pump();
    // With right 15 missing the button must stop before the request; the empty request record is
    // checked below.
    hub().login().missingRights = c.hasRight ? std::vector<int>{} : std::vector<int>{15};
    hub().device().posBindings[101] = c.cameras;
    hub().device().posBindRequests.clear();
    // The modal count keeps growing over the cases, so only the difference is compared.
    const int modalsBefore = ui().ModalCount();
    bool wrongPurposeIgnored = false;
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      auto& info = dynamic_cast<CDlgCashProtectInfo&>(window);
      ASSERT_TRUE(ClickControl(info.FindControl(L"btnVideo")));
      if (!c.hasRight) return;
      // The page's purpose code is not this dialog's answer; its own
      // window's value is.
      SendMessageW(window.GetHWND(), WM_UI_NO_BOUND_DEVICE, 5, 0);
      // Read between the two messages: after the foreign purpose nothing may have opened yet,
      // neither a playback nor a notice.
      wrongPurposeIgnored = OpenCashProtectPlayWindow() == nullptr && !NoticeShown();
      // In spite of its name the message is sent here with cameras bound as well. What follows
      // depends on the bindings of the store, not on the message.
      SendMessageW(window.GetHWND(), WM_UI_NO_BOUND_DEVICE, VexHandleValue(window.GetHWND()), 0);
    });
    // Queued after the dialog's own handler, because the choice opens second, from within the
    // dialog.
    if (c.choices > 0) ui().AnswerModal(2);  // the device choice
    ShowCashProtectInfoDlg(*trade, main_->hwnd(), InfoListHead("", 2));
    ui().Pump();
    if (c.hasRight) {
      EXPECT_TRUE(wrongPurposeIgnored);
      // Exactly one request, for the head trade's store: neither of the two messages made the
      // dialog ask again.
      EXPECT_EQ(hub().device().posBindRequests, std::vector<std::string>{"101"});
    } else {
      EXPECT_TRUE(hub().device().posBindRequests.empty());
    }
    EXPECT_EQ(OpenCashProtectPlayWindow() != nullptr, c.plays);
    if (c.plays) {
      // The head names device 8101, so device 8 and channel 2 must have come from the binding.
      EXPECT_EQ(OpenCashProtectPlayDialog()->Case().nDeviceId, 8);
      EXPECT_EQ(OpenCashProtectPlayDialog()->Case().nChannel, 2);
    }
    EXPECT_EQ(ui().ModalCount() - modalsBefore, 1 + c.choices);
    EXPECT_EQ(NoticeShown(), c.notice);
  }
}

// An entry flagging `kinds` (the head trade last), with the sub-kind digits
// of the head.
SdkCashExceptItem ListEntry(const std::vector<int>& kinds, const char* headDigits) {
  SdkCashExceptItem entry{};
  vexbase::CopyToField("LP-9", entry.stHead.achTradeId, sizeof(entry.stHead.achTradeId));
  // The count includes the head trade. For {6, 1} it is 2: the first sub-trade gets kind 6, the
  // head gets kind 1, and the second sub-trade stays zeroed and unflagged. The vector must not be
  // empty, as the head takes its last kind.
  entry.nSubTradeCount = static_cast<int>(kinds.size());
  for (size_t i = 0; i + 1 < kinds.size(); ++i) {
    entry.stSubTrades[i].nType = kinds[i];
    entry.stSubTrades[i].bUnusual = 1;
  }
  entry.stHead.nType = kinds.back();
  entry.stHead.bUnusual = 1;
  // The digits are copied without a terminator, and the count below says how many there are, so
  // pass eight at most.
  std::memcpy(entry.achTitleKeys, headDigits, std::min<size_t>(8, std::strlen(headDigits)));
  entry.nTitleKeyCount = static_cast<int>(std::strlen(headDigits));
  return entry;
}

// Adds the names of the kinds to the set-up it inherits; the tests also rely on the cameras and
// the clean-up from there.
class FrontdeskCashProtectList : public FrontdeskCashProtectInfoList {
 protected:
  void SetUp() override {
    FrontdeskCashProtectInfoList::SetUp();
    // Gives the codes 1 to 10 the names "kind 1" to "kind 10", which is where the state text of a
    // row comes from.
    for (int code = 1; code <= 10; ++code) {
      SdkCashAbnormalItem kind{};
      kind.nAbnormalType = code;
      std::snprintf(kind.achTypeName, sizeof(kind.achTypeName), "kind %d", code);
      hub().main().abnormalKinds.push_back(kind);
    }
  }
  // Runs the list of `entry`, hands it to `look`, then closes it.
  void RunList(const SdkCashExceptItem& entry, const std::function<void(CCashProtectListDlg&)>& look) {
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      look(dynamic_cast<CCashProtectListDlg&>(window));
      // Runs even after a failed ASSERT in look, since that returns from look alone. The dialog is
      // thus closed and the test goes on instead of waiting.
      ui().Click(L"BtnTitleClose");
    });
    EXPECT_EQ(OpenCashProtectListDlg(main_->hwnd(), entry), 1);
  }
  static int ShownTabs(CCashProtectListDlg& list) {
    auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(list.FindControl(L"htExceptList"));
    int shown = 0;
    for (int i = 0; strip && i < strip->GetCount(); ++i)
      if (strip->GetItemAt(i)->GetName() == L"BtnCashpList" && strip->GetItemAt(i)->IsVisible()) ++shown;
    return shown;
  }
  static LRESULT Answer(CCashProtectListDlg& list, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Sent, not posted: the list has handled the message when this returns. What it posts in turn
    // needs a pump by the caller.
    const LRESULT result = SendMessageW(list.GetHWND(), msg, wParam, lParam);
    return result;
  }
};

TEST_F(FrontdeskCashProtectList, NineKindsShowEightTabsAndTheArrowsScrollThem) {
  RunList(ListEntry({1, 2, 3, 4, 5, 6, 7, 8, 9}, "1"), [&](CCashProtectListDlg& list) {
    EXPECT_EQ(list.TabMap().size(), 9u);
    EXPECT_EQ(ShownTabs(list), 8);
    EXPECT_FALSE(ui().Enabled(L"BtnCashpListPre"));
    EXPECT_TRUE(ui().Enabled(L"BtnCashpListNext"));
    EXPECT_EQ(list.CurrentKind(), 1) << "the first mapped kind";
    ui().Click(L"BtnCashpListNext");
    EXPECT_EQ(list.TabScroll(), 1);
    EXPECT_TRUE(ui().Enabled(L"BtnCashpListPre"));
    ui().Click(L"BtnCashpListNext");
    EXPECT_EQ(list.TabScroll(), 2);
    // The right arrow goes off once the scroll position plus 7 reaches the number of tabs: 0 + 7
    // and 1 + 7 are below 9, 2 + 7 is not.
    EXPECT_FALSE(ui().Enabled(L"BtnCashpListNext")) << "2 + 7 >= 9";
    // Three clicks from position 2 give 1, 0 and again 0, so the last one tests the lower limit.
    ui().Click(L"BtnCashpListPre");
    ui().Click(L"BtnCashpListPre");
    ui().Click(L"BtnCashpListPre");
    EXPECT_EQ(list.TabScroll(), 0) << "not below 0";
  });
}

TEST_F(FrontdeskCashProtectList, TabsSubKindsAndSkusMakeTheQueries) {
  SdkCashSkuItem sku{};
  // 36 characters, longer than the query field takes, so that the cut to 31 shows below.
  vexbase::CopyToField("SKU-0123456789-0123456789-0123456789", sku.achSku, sizeof(sku.achSku));
  vexbase::CopyToField("Milk", sku.achCommodityTitle, sizeof(sku.achCommodityTitle));
  hub().main().cashSkus = {sku};
  // Sub-trade of kind 6 (no sub-kinds), head of kind 1 with digits "71".
  RunList(ListEntry({6, 1}, "71"), [&](CCashProtectListDlg& list) {
    const std::string window = std::to_string(VexHandleValue(list.GetHWND()));
    // Kind 1 at position 0 comes first in the map: sub-kind 7 asks the SKUs.
    EXPECT_EQ(list.CurrentKind(), 1);
    ASSERT_EQ(hub().main().skuRequests, std::vector<std::string>{"LP-9 " + window});
    // The query needs a SKU for this sub-kind, so it must wait for the SKU answer sent below.
    EXPECT_TRUE(hub().main().viewTradeQueries.empty()) << "the list follows the SKU choice";
    EXPECT_TRUE(ui().Visible(L"htCashpSub"));
    EXPECT_EQ(ui().Text(L"cbCashpSub"), L"over");
    Answer(list, WM_UI_CASH_SKU, 0, 0);
    ui().Pump();
    EXPECT_TRUE(ui().Visible(L"cbCashpSku"));
    ASSERT_EQ(hub().main().viewTradeQueries.size(), 1u);
    // A copy, because the record grows with the next query and a reference into it could dangle.
    SdkLossPreventParam q = hub().main().viewTradeQueries[0];
    EXPECT_STREQ(q.achType, "1");
    EXPECT_STREQ(q.achTradeId, "LP-9");
    // The list uses the fields of the shared query in its own way: the status carries the
    // sub-kind, here the first digit of "71", and the trade type carries the SKU.
    EXPECT_EQ(q.nStatus, 7) << "the sub-kind";
    EXPECT_STREQ(q.achTradeType, "SKU-0123456789-0123456789-01234") << "as much as the field holds";
    EXPECT_EQ(q.nPageSize, 10);
    EXPECT_EQ(q.nPage, 1);
    // The handle sent with the query says which window the answer is for. The field is cast to
    // unsigned so that it compares with the handle's number.
    EXPECT_EQ(static_cast<uint32_t>(q.nRequestTag), VexHandleValue(list.GetHWND()));
    EXPECT_FALSE(ui().Enabled(L"listCashp")) << "locked until the answer";

    // Kind 6 has no sub-kinds: the filter row goes, no sub type is sent.
    DirectUICore::CControlUI* kind6 = nullptr;
    auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(list.FindControl(L"htExceptList"));
    for (int i = 0; i < strip->GetCount(); ++i)
      if (strip->GetItemAt(i)->GetTagAt(1) == 6) kind6 = strip->GetItemAt(i);
    ASSERT_NE(kind6, nullptr);
    // The query for kind 1 is still unanswered when the tab changes, which is how a late answer
    // for the wrong kind can arrive.
    ASSERT_TRUE(ClickControl(kind6));
    ui().Pump();
    ASSERT_EQ(hub().main().viewTradeQueries.size(), 2u);
    q = hub().main().viewTradeQueries[1];
    EXPECT_STREQ(q.achType, "6");
    // The sub-kind 7 and the SKU of the tab just left must not go along with the new kind.
    EXPECT_EQ(q.nStatus, 0);
    EXPECT_STREQ(q.achTradeType, "");
    EXPECT_FALSE(ui().Visible(L"htCashpSub"));
    ASSERT_TRUE(ClickControl(kind6));
    ui().Pump();
    EXPECT_EQ(hub().main().viewTradeQueries.size(), 2u) << "the current tab sends nothing";

    // A stale answer (kind 1) changes nothing; the current one fills rows.
    SdkCashHouseItem row{};
    vexbase::CopyToField("LP-9-a", row.stHead.achTradeId, sizeof(row.stHead.achTradeId));
    vexbase::CopyToField("North", row.stHead.achStoreName, sizeof(row.stHead.achStoreName));
    row.dFactPrice = 12.5;
    row.stHead.nType = 6;
    hub().main().houseEntries = {row, row};
    hub().main().housePaging = SdkCashPageInfo{2, 10, 45, 5};
    EXPECT_FALSE(ui().Enabled(L"listCashp"));
    // The last argument is the kind the answer belongs to. Kind 1 is no longer current, so the
    // list has to stay locked for the answer still due.
    Answer(list, WM_UI_CASH_VIEW_LIST, 0, 1);
    ui().Pump();
    EXPECT_FALSE(ui().Enabled(L"listCashp")) << "an answer for another kind";
    Answer(list, WM_UI_CASH_VIEW_LIST, 0, 6);
    ui().Pump();
    EXPECT_TRUE(ui().Enabled(L"listCashp"));
    auto* rows = dynamic_cast<DirectUICore::CContainerUI*>(list.FindControl(L"listCashp"));
    ASSERT_EQ(rows->GetCount(), 2);
    // Rows are numbered within the page: the second row shows 2 although this is page 2, not 12.
    EXPECT_EQ(list.GetPaintManager().FindSubControlByName(rows->GetItemAt(1), L"LbIndex")->GetText(), L"2");
    EXPECT_EQ(list.GetPaintManager().FindSubControlByName(rows->GetItemAt(0), L"LbCost")->GetText(), L"12.50");
    EXPECT_EQ(list.GetPaintManager().FindSubControlByName(rows->GetItemAt(0), L"LbState")->GetText(), L"kind 6");
    EXPECT_EQ(ui().Text(L"edCashpNum"), L"2");
    EXPECT_EQ(ui().Text(L"lbCashpTotal"), L"5");
    EXPECT_TRUE(ui().Enabled(L"btnCashpPre"));
    EXPECT_TRUE(ui().Enabled(L"btnCashpEnd"));

    // Typing 99 of 5 pages asks for page 5; "<" from it asks for 4.
    list.FindControl(L"edCashpNum")->SetText(L"");
    ASSERT_TRUE(TypeInto(list.FindControl(L"edCashpNum"), L"99"));
    ASSERT_TRUE(PressEnterIn(list.FindControl(L"edCashpNum")));
    EXPECT_EQ(hub().main().viewTradeQueries.back().nPage, 5);
    // The page query locked the list again; this answer unlocks it so that the button in a row can
    // be clicked.
    Answer(list, WM_UI_CASH_VIEW_LIST, 0, 6);
    ui().Pump();
    // A row's receipt: its trade, answered to the list.
    DirectUICore::CControlUI* info = list.GetPaintManager().FindSubControlByName(rows->GetItemAt(1), L"btnCashInfo");
    ASSERT_TRUE(ClickControl(info));
    ui().Pump();
    ASSERT_FALSE(hub().main().tradeInfoQueries.empty());
    EXPECT_STREQ(hub().main().tradeInfoQueries.back().achTradeId, "LP-9-a");
    EXPECT_EQ(static_cast<uint32_t>(hub().main().tradeInfoQueries.back().nRequestTag), VexHandleValue(list.GetHWND()));
    // The list remembers the clicked row. The camera chosen further down is played for this trade,
    // even though a failed answer has emptied the view in between.
    EXPECT_STREQ(list.CurrentRow().achTradeId, "LP-9-a");
    // A failed list shows the empty view.
    Answer(list, WM_UI_CASH_VIEW_LIST, 3, 6);
    ui().Pump();
    EXPECT_TRUE(ui().Visible(L"htNoneCashp"));
    EXPECT_FALSE(ui().Visible(L"vtHaveCashp"));
    // A camera picked for the row plays it.
    row.stHead.nStoreId = 101;
    // Packs the device into the high 32 bits and the channel into the low ones: device 8 and
    // channel 2 make 0x800000002. The 8 is widened before the shift, as a 32-bit int cannot be
    // shifted by 32.
    Answer(list, WM_UI_CASH_DEVICE_SELECTED, (uint64_t(8) << 32) | 2u, 0);
    ui().Pump();
    ASSERT_NE(OpenCashProtectPlayDialog(), nullptr);
    EXPECT_STREQ(OpenCashProtectPlayDialog()->Case().achTradeId, "LP-9-a");
    // The playback window is not part of the list, so it is destroyed here, before the list is
    // closed.
    DestroyWindow(OpenCashProtectPlayWindow());
    ui().Pump();
  });
}

}  // namespace
