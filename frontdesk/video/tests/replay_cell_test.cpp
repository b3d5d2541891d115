// The playback cell on the fake business layer: its play states, the
// synchronous-play click, the context menu, full screen and monitors, the
// listen and collect buttons, the receipts timed against the timeline and
// the record-source answers that reach the timeline.
#include <apigate/cash_records.h>
#include <apigate/store_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/online_check_dialog.h"
#include "base/stores/keliu_logic.h"
#include "base/wm_ui_ids.h"
#include "inspection/online_check/collection_dlg.h"
#include "testkit/fake_fixture.h"
#include "tests/cell_mouse.h"
#include "ui/controls/replay_scale_ui.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"
#include "video/overlays/cash_info_cache.h"
#include "video/overlays/dlg_cash_info.h"

namespace {

// A page with one playback cell that keeps the cell's notifications.
class ReplayTestPage : public DirectUICore::CAppWindow {
 public:
  // The cell is 400 px wide and as high as the 300 px page, and the plain Control takes the other
  // half. The receipt test reads its expected sizes from this: a cell 300 px high and narrower
  // than 450 px.
  ReplayTestPage()
      : CAppWindow(L"<Window size=\"800,300\"><HorizontalLayout>"
                   L"<ReplayWnd name=\"ReplayWnd1\" width=\"400\"/><Control/>"
                   L"</HorizontalLayout></Window>",
                   255, false) {}
  // Turns the layout's ReplayWnd tag into a real playback cell. Without it the page would have no
  // ReplayWnd1 for cell() to find.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) == L"ReplayWnd") return new CReplayWndUI();
    return nullptr;
  }
  // Each notification is kept as its type, a space and its wParam, such as "VideoSelect 1", before
  // the base class handles it. The tests compare these strings whole.
  bool Notify(DirectUICore::TNotifyUI& msg) override {
    notices.push_back(vexbase::WideToUtf8(msg.type) + " " + std::to_string(msg.wParam));
    return CAppWindow::Notify(msg);
  }
  // The cast is unchecked and passes a null result through, so SetUp asserts that the cell exists
  // before any test uses it.
  CReplayWndUI* cell() { return static_cast<CReplayWndUI*>(FindControl(L"ReplayWnd1")); }
  std::vector<std::string> notices;
};

// Whether the cell's receipt window is up with that trade's receipt.
bool ReceiptShows(const CReplayWndUI* cell, const char* number) {
  // True as soon as one row's KeyFive text equals the trade number exactly. A cell with no receipt
  // window, or a window holding no receipt, counts as not showing.
  const CDlgCashInfo* receipt = cell->ReceiptWindow();
  if (!receipt || !receipt->HasReceipt()) return false;
  for (const DirectUICore::CContainerUI* row : receipt->Rows()) {
    auto* value = const_cast<DirectUICore::CContainerUI*>(row)->FindSubControl(L"KeyFive");
    if (value && value->GetText() == vexbase::Utf8ToWide(number)) return true;
  }
  return false;
}

// Every field but the number and the time stays zero. The time is plain text, which the tests
// match with play times in UTC seconds: "2026-12-16 10:00:30" goes with 1797415230.
TradeInfo TradeAt(const char* number, const char* time) {
  TradeInfo trade{};
  vexbase::CopyToField(number, trade.achTradeNo, sizeof(trade.achTradeNo));
  vexbase::CopyToField(time, trade.achTradeTime, sizeof(trade.achTradeTime));
  return trade;
}

// Gives each test a new page with one cell and a timeline attached to it. The tests steer the cell
// through three channels: the fake hub's play records, messages sent to its window, and the fake
// clock moved on with ui().Advance.
class FrontdeskReplayCellTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The flow logic and the playback window list are singletons that outlive a test, so channels,
    // full-screen flags or a selected window left by an earlier one have to be cleared here.
    CKeliuLogic::GetInstance()->Reset();
    ReplayWndList* list = ReplayWndList::GetInstance();
    list->cellFullScreen = list->pageFullScreen = list->zoomMode = 0;
    list->current = nullptr;
    page_ = std::make_unique<ReplayTestPage>();
    // The page stands at 100,100 and not at the origin, so a rectangle given in client coordinates
    // can't pass for one in screen coordinates when the tests compare window positions.
    ASSERT_NE(page_->Create(nullptr, L"page", WS_POPUP, 0, 100, 100, 800, 300), nullptr);
    page_->ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    // The layout runs between two pumps: the first lets the messages from showing the page finish,
    // the second those the layout itself causes. After that the cell must have a live window,
    // which the two assertions below check.
    page_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    ASSERT_NE(page_->cell(), nullptr);
    ASSERT_TRUE(IsWindow(Cell()));
    // This serial matches the one in Playing() and the one the list messages carry. The cell
    // applies a record list only if it names its timeline's device.
    timeline_.SetDeviceSn("sn-7");
    page_->cell()->AttachScale(&timeline_);
  }
  // Monitors and the application context are global, and tests change both (the main window, the
  // replay source mode), so they are put back before the page goes.
  void TearDown() override {
    MonitorList().clear();
    ResetAppContext();
    // SetUp may have stopped before there was a page or a window, hence both checks. The window is
    // destroyed while its page object still exists to take the closing messages.
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    // The cell holds a pointer to timeline_, and members are destroyed in reverse order, timeline_
    // before page_. Dropping the page here makes sure the cell is gone before its timeline.
    page_.reset();
    FrontdeskUiTest::TearDown();
  }
  HWND Cell() { return page_->cell()->GetHWND(); }
  // The timeline's cloud, device and third-list states.
  void SetStates(const int (&states)[3]) {
    timeline_.SetCloudState(states[0]);
    timeline_.SetDeviceState(states[1]);
    timeline_.SetThirdState(states[2]);
  }
  // Same order as SetStates takes, so a table row's before and after arrays can be used directly.
  std::vector<int> States() const {
    return {timeline_.GetCloudState(), timeline_.GetDeviceState(), timeline_.GetThirdState()};
  }
  // Sets what the fake player module reports for the cell's window and returns the stored entry
  // itself, not a copy. A test that keeps the reference can change a field later and the cell sees
  // it at its next look. Another call overwrites the whole entry, so fields set by hand are lost.
  PlayWndInfo& Playing(int state) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(Cell());
    record.emState = state;
    record.nStoreId = 101;
    record.nDeviceAutoId = 7;
    // Only a playback has a play time; a live record carries zero.
    record.llPlayTime = state == em_Playback ? 1765000000 : 0;
    vexbase::CopyToField("sn-7", record.achDeviceSn, sizeof(record.achDeviceSn));
    vexbase::CopyToField("Till 1", record.achAlias, sizeof(record.achAlias));
    return hub().qzsdk().playStates[Cell()] = record;
  }
  // The cell playing back a channel whose trades it overlays.
  CReplayWndUI* PlaybackOfACashChannel() {
    // The play request and the cash area both name store 101, device 7, channel 1, and the play
    // record has the same store and device. They have to agree for trades to be overlaid, and both
    // are in place before the state update tells the cell that a playback is starting.
    CReplayWndUI* cell = page_->cell();
    PlayRequest request{};
    request.stChannel.nStoreId = 101;
    request.stChannel.nDeviceAutoId = 7;
    request.stChannel.nChannelId = 1;
    hub().qzsdk().playRequests[Cell()] = {request};
    // Its receipt overlay is on, as the device configuration's switch sets.
    CashInfoCache::GetInstance()->AddArea(CashAreaOf(101, 7, 1));
    cell->UpdatePlayState(Playing(em_Playback), kCellStreamStarting);
    return cell;
  }
  // The coordinates are relative to the cell's window. SendMessageW returns only after the window
  // has handled the message, so a test can check the result on the next line.
  void Send(UINT msg, WPARAM wParam, int x, int y) { SendMessageW(Cell(), msg, wParam, MAKELPARAM(x, y)); }
  // The serial travels as a bare pointer in lParam, which is enough because the message is handled
  // before the call returns.
  LRESULT SendList(UINT msg, WPARAM wParam, const wchar_t* serial) {
    return SendMessageW(Cell(), msg, wParam, reinterpret_cast<LPARAM>(serial));
  }

  std::unique_ptr<ReplayTestPage> page_;
  playback::CReplayScaleUI timeline_;
};

TEST_F(FrontdeskReplayCellTest, ThePlayStatesShowTheirTextsPicturesAndAnimationAsATable) {
  struct Case {
    int code;
    const wchar_t* tip;  // null: hidden
    bool animRow;
    bool picture;
    const wchar_t* image;
  } cases[] = {
      {kCellChecking, L"Equipment validation information, please wait", false, false, nullptr},
      {kCellLoading, L"The video stream load: 0%", true, false, nullptr},
      {kReplayQuerying, L"Video query...", false, false, nullptr},
      {kReplayReady, L"Be ready...", true, true, L"file='VideoShowOkPic.png'"},
      {kCellReplayLoading, L"The video stream load: 0%", true, false, nullptr},
      {kReplayNoRecord, L"The current time period no video...", true, true, L"file='VideoShowErrPic.png'"},
      {kCellStreamShown, nullptr, false, false, nullptr},
      {kCellTimedOut, L"Equipment [Till 1] as connection timeout has been closed, please try again later", false, false,
       nullptr},
      {kCellViewLimit, L"The number of viewing routes beyond the store limit", false, false, nullptr},
      {kCellClosed, L"Equipment [Till 1] has closed", false, false, nullptr},
      {kCellClosedQuiet, nullptr, false, false, nullptr},
  };
  // One cell goes through all the rows, so each row also checks that the state clears what the one
  // before it showed. For example, kReplayReady shows the picture and kCellReplayLoading right
  // after it must hide it again.
  CReplayWndUI* cell = page_->cell();
  for (const Case& c : cases) {
    // The record's alias, Till 1, is the name the timed-out and closed texts put between their
    // brackets.
    const PlayWndInfo record = Playing(em_Playback);
    cell->UpdatePlayState(record, c.code);
    EXPECT_EQ(cell->LastState(), c.code);
    if (c.tip) {
      EXPECT_TRUE(ui().Visible(L"TipText")) << c.code;
      EXPECT_EQ(ui().Text(L"TipText"), c.tip) << c.code;
    } else {
      EXPECT_FALSE(ui().Visible(L"TipText")) << c.code;
    }
    EXPECT_EQ(cell->FindControl(L"HtAnim")->IsVisible(), c.animRow) << c.code;
    EXPECT_EQ(cell->FindControl(L"REVideoShowPic")->IsVisible(), c.picture) << c.code;
    // Rows without a picture name no image, and for them only the hidden state counts.
    if (c.image) {
      EXPECT_EQ(cell->FindControl(L"REVideoShowPic")->GetBkImage(), c.image) << c.code;
    }
  }
}

TEST_F(FrontdeskReplayCellTest, ACellToldThereIsNoRecordKeepsItsNoticeAndIsNotTimedOut) {
  CReplayWndUI* cell = page_->cell();
  cell->UpdatePlayState(Playing(em_Playback), kCellReplayLoading);
  // Three loading ticks pass first, so the loading count is already running when the notice
  // arrives and the cell has something to stop.
  ui().Advance(kCellLoadingMs * 3);
  cell->UpdatePlayState(Playing(em_Playback), kReplayNoRecord);
  // With the three ticks above this makes 243, beyond the 230 at which a loading playback is
  // stopped. A count still running would have replaced the text and stopped the player by now.
  for (int tick = 0; tick < 240; ++tick) ui().Advance(kCellLoadingMs);
  EXPECT_EQ(ui().Text(L"TipText"), L"The current time period no video...") << "no loading count over the notice";
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopPlayerWindow")) << "nothing was loading to time out";
}

TEST_F(FrontdeskReplayCellTest, ALoadingLiveWindowOfACachedFlowChannelAsksTodaysFlow) {
  CKeliuLogic::GetInstance()->Reset();
  DeviceAreaInfo cached{};
  // Store 101 and device 7 match the record from Playing(), which makes the cell's channel a
  // cached flow channel.
  cached.dwStoreId = 101;
  cached.dwDeviceAutoId = 7;
  CKeliuLogic::GetInstance()->AddChannel(cached);
  // Emptied just before the update, so the one request expected below, for store 101 alone, can
  // only come from the loading state.
  hub().main().flowRequests.clear();
  page_->cell()->UpdatePlayState(Playing(em_RVC), kCellLoading);
  EXPECT_EQ(hub().main().flowRequests, std::vector<std::vector<int>>{{101}});
  CKeliuLogic::GetInstance()->Reset();
}

TEST_F(FrontdeskReplayCellTest, ALoadingPlaybackIsStoppedAsTimedOutAtTick230AndAStallRestartsOnlyALiveStream) {
  CReplayWndUI* cell = page_->cell();
  CKeliuLogic::GetInstance()->Reset();
  // The same cached channel as in the test above, where a live window does ask for the flow. With
  // it in place, the missing GetKeliuMsg call below is due to the window being a playback.
  DeviceAreaInfo cached{};
  cached.dwStoreId = 101;
  cached.dwDeviceAutoId = 7;
  CKeliuLogic::GetInstance()->AddChannel(cached);
  PlayRequest request{};
  request.stChannel.nStoreId = 101;
  request.stChannel.nDeviceAutoId = 7;
  // Channel 2 here and in the cash area below. The play record holds no such number, so the cache
  // can become active only if the cell takes the channel from its first play request.
  request.stChannel.nChannelId = 2;
  hub().qzsdk().playRequests[Cell()] = {request};
  // The channel's cash overlay is on in Cashinfo.db: the cash cache reads
  // it when the cell asks and starts asking its trades.
  hub().Script("HubletLogin.HasRight", 1);
  CashInfoCache::GetInstance()->AddArea(CashAreaOf(101, 7, 2));
  // The cache is reset after the area is added and before the state update, so Active() below
  // reports what the cell itself started.
  ResetCashInfoCache();
  cell->UpdatePlayState(Playing(em_Playback), kCellReplayLoading);
  EXPECT_TRUE(CashInfoCache::GetInstance()->Active()) << "the first play request's channel";
  ResetCashInfoCache();
  EXPECT_FALSE(hub().Called("HubletMain.GetKeliuMsg")) << "counting areas only for a live window";
  CKeliuLogic::GetInstance()->Reset();
  // 229 ticks must leave the player alone and the 230th must stop it, exactly once.
  for (int tick = 0; tick < 229; ++tick) ui().Advance(kCellLoadingMs);
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopPlayerWindow"));
  ui().Advance(kCellLoadingMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindow"), 1);
  // The same cell now reports a live stream. One millisecond short of kCellStallMs nothing
  // happens, and the last millisecond brings a single restart.
  cell->UpdatePlayState(Playing(em_RVC), kCellPlayInfo);
  ui().Advance(kCellStallMs - 1);
  EXPECT_FALSE(hub().Called("HubletQzSdk.ReStartPlay"));
  ui().Advance(1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1);
}

TEST_F(FrontdeskReplayCellTest, TheReadyPictureStartsSynchronousPlaybackOnlyInThatMode) {
  struct Case {
    int mode;
    bool onPicture;
    const char* notice;
  } cases[] = {{1, true, "StartSynPlayback 0"}, {1, false, "VideoSelect 1"}, {0, true, "VideoSelect 1"}};
  CReplayWndUI* cell = page_->cell();
  for (const Case& c : cases) {
    // Mode 1 is synchronous playback. Only there, and only on the picture, does a click start
    // playing; in the other two rows it just selects the cell.
    GetAppContext()->nReplaySource = c.mode;
    cell->UpdatePlayState(Playing(em_Playback), kReplayReady);
    // The cell has a paint manager of its own besides the page's, and the picture belongs to it.
    // Both are laid out so that the picture's rectangle is current; an empty one would put the
    // click in the wrong place, which the assertion on its width rules out.
    page_->GetPaintManager().UpdateLayout();
    cell->GetWindowManager().UpdateLayout();
    const RECT picture = cell->FindControl(L"REVideoShowPic")->GetPos();
    ASSERT_GT(picture.right, picture.left);
    // Either the middle of the picture or a point 3 px from the cell's top left corner, which lies
    // outside it.
    const int x = c.onPicture ? (picture.left + picture.right) / 2 : 3;
    const int y = c.onPicture ? (picture.top + picture.bottom) / 2 : 3;
    // Cleared after the state update, so that the first notice left is the click's own.
    page_->notices.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
    ASSERT_FALSE(page_->notices.empty()) << c.notice;
    EXPECT_EQ(page_->notices.front(), c.notice);
  }
}

TEST_F(FrontdeskReplayCellTest, ThePlaybackMenuLeavesOutTheLiveItemsAndADoubleClickNamesTheCellsMode) {
  // The first half calls the menu's item function with plain facts and needs no window. The facts
  // build up from one expectation to the next and are not reset.
  CellMenuFacts facts;
  facts.playState = em_Playback;
  facts.rate = 700;
  auto names = [](const std::vector<CellMenuItem>& items) {
    std::vector<std::string> out;
    for (const CellMenuItem& item : items) out.push_back(item.name);
    return out;
  };
  EXPECT_EQ(names(ReplayCellMenuItems(facts)),
            (std::vector<std::string>{"menu_snap_shot", "menu_change_rate", "menu_full", "menu_actual_play"}));
  // Compared with the list above, the rate item goes, the monitor item comes in and leaving full
  // screen replaces entering it.
  facts.fullScreen = true;
  facts.gb28181 = true;
  facts.monitorCount = 2;
  EXPECT_EQ(names(ReplayCellMenuItems(facts)),
            (std::vector<std::string>{"menu_snap_shot", "menu_muli_screen", "menu_exit_fullscreen", "menu_actual_play"}));
  // With the other facts unchanged, a live state puts the pause item first, the item a playback
  // menu leaves out.
  facts.playState = em_RVC;
  EXPECT_EQ(names(ReplayCellMenuItems(facts)).front(), "menu_play_pause");

  // A real right click opens the menu; its full-screen item asks the page.
  HWND main = page_->GetHWND();
  GetAppContext()->hMainWnd = main;
  Playing(em_Playback);
  // The press and the release are sent as a pair and the queue is then pumped, so the menu is open
  // when it is looked up. The right click also makes this cell the current one in the window list.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, 60, 60);
  Send(WM_RBUTTONUP, 0, 60, 60);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_NE(DirectUICore::CMenuWnd::GetCurrent(), nullptr);
  EXPECT_EQ(ReplayWndList::GetInstance()->current, Cell());
  EXPECT_EQ(ui().Find(L"menu_play_pause"), nullptr);
  // The item's effect is read from the shared window list: it sets cellFullScreen, which SetUp had
  // put to 0.
  ASSERT_TRUE(ui().Click(L"menu_full"));
  EXPECT_EQ(ReplayWndList::GetInstance()->cellFullScreen, 1);

  struct Click {
    bool fullScreen;
    bool expanded;
    const char* notice;
  } clicks[] = {{true, false, "CancelFullScreen 1"}, {false, true, "CancelExpandScreen 1"}, {false, false, "ExpandScreen 1"}};
  CReplayWndUI* cell = page_->cell();
  // A double click undoes the mode the cell is in, full screen or expanded, and expands a cell
  // that is in neither.
  for (const Click& c : clicks) {
    cell->SetFullScreen(c.fullScreen);
    cell->expanded = c.expanded;
    page_->notices.clear();
    Send(WM_LBUTTONDBLCLK, 0, 20, 20);
    ASSERT_FALSE(page_->notices.empty());
    EXPECT_EQ(page_->notices.back(), c.notice);
  }
  cell->SetFullScreen(false);
}

TEST_F(FrontdeskReplayCellTest, TheListenButtonNeedsAPlaybackWindowOfARealDevice) {
  CReplayWndUI* cell = page_->cell();
  DirectUICore::CControlUI* listenTool = cell->FindControl(L"BtnTymbrWnd");
  DirectUICore::CControlUI* listen = cell->FindControl(L"BtnTymbr");
  ASSERT_NE(listenTool, nullptr);
  ASSERT_NE(listen, nullptr);
  // The reference stays bound to the hub's entry for this window, so the changes to the audio
  // state and the share flag below reach the cell without another state update.
  PlayWndInfo& record = Playing(em_RVC);
  cell->UpdatePlayState(record, kCellStreamShown);
  EXPECT_FALSE(listenTool->IsVisible()) << "a live window offers no listening";
  record = Playing(em_Playback);
  record.nAudioState = 1;
  cell->UpdatePlayState(record, kCellStreamShown);
  ASSERT_TRUE(listenTool->IsVisible()) << "a playback window with a listening track";
  ASSERT_TRUE(ClickControl(listen));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetMixMuteSpeaker 0"), 1) << "its sound is turned on";
  // The test moves the audio state itself. State 1 made the click turn the sound on, and state 2
  // must make the next one mute it.
  record.nAudioState = 2;
  ASSERT_TRUE(ClickControl(listen));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetMixMuteSpeaker 1"), 1) << "a listening window is muted";
  // The audio state is still 2, so without the share flag this click would mute again. Both counts
  // have to stay at one.
  record.nShareFlag = 1;
  ASSERT_TRUE(ClickControl(listen));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetMixMuteSpeaker 1"), 1) << "a virtual device has no audio";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetMixMuteSpeaker 0"), 1);
}

TEST_F(FrontdeskReplayCellTest, AReceiptShowsWhenThePlayTimeReachesItsTradeTime) {
  CReplayWndUI* cell = PlaybackOfACashChannel();
  // 2026-12-16 10:00:30 UTC.
  const int64_t due = 1797415230;
  TradeInfo first = TradeAt("T-1", "2026-12-16 10:00:30");
  TradeInfo second = TradeAt("T-2", "2026-12-16 10:01:00");
  // The trade is passed by pointer in wParam. Both trades wait in the cell's list until the play
  // time reaches them.
  SendMessageW(Cell(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(&first), 0);
  SendMessageW(Cell(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(&second), 0);
  EXPECT_EQ(cell->OverlayCount(), 2u);
  // The timeline's centre is the play time the cell compares with the trade time. Advancing the
  // clock by a second gives the cell's timer a chance to look.
  timeline_.SetCentreTime(due - 1);
  ui().Advance(1000);
  EXPECT_FALSE(ReceiptShows(cell, "T-1")) << "one second early";
  timeline_.SetCentreTime(due);
  ui().Advance(1000);
  EXPECT_TRUE(ReceiptShows(cell, "T-1"));
  EXPECT_TRUE(cell->ReceiptShown());
  // A receipt that is shown leaves the waiting list: two trades came in and T-2 is still to come.
  EXPECT_EQ(cell->OverlayCount(), 1u);
  ASSERT_NE(cell->ReceiptWindow(), nullptr);
  RECT rc{};
  GetWindowRect(Cell(), &rc);
  const RECT receipt = cell->ReceiptWindow()->ScreenRect();
  EXPECT_EQ(receipt.left, rc.left);
  // The receipt starts a tenth of the cell's height below its top edge, 30 px for this cell of
  // 300.
  EXPECT_EQ(receipt.top, rc.top + (rc.bottom - rc.top) / 10);
  EXPECT_EQ(receipt.bottom - receipt.top, 236) << "a cell 300 px high";
  EXPECT_EQ(receipt.right - receipt.left, 350) << "a cell narrower than 450 px";

  // Replacing items drops later single ones; an open heat-area dialog
  // ignores them all; a stop empties the list and closes the dialog.
  cell->SetOverlayItems(second, true);
  // T-1 arrives as a single item after the list was replaced and is dropped, so only T-2 stays.
  SendMessageW(Cell(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(&first), 0);
  EXPECT_EQ(cell->OverlayCount(), 1u);
  EXPECT_TRUE(cell->ReplaceMode());
  cell->OpenHotArea();
  cell->SetOverlayItems(first, true);
  EXPECT_EQ(cell->OverlayCount(), 1u);
  // An hour after T-1's time is far past T-2's, which is 30 seconds after it, so only the open
  // heat-area dialog can be holding the receipt back.
  timeline_.SetCentreTime(due + 3600);
  ui().Advance(1000);
  EXPECT_FALSE(ReceiptShows(cell, "T-2")) << "held while the heat areas are open";
  cell->UpdatePlayState(Playing(em_Playback), kCellClosedQuiet);
  EXPECT_EQ(cell->OverlayCount(), 0u);
  EXPECT_FALSE(cell->HotAreaDialog()->open);
  EXPECT_FALSE(cell->ReceiptWindow()->IsShown());
}

TEST_F(FrontdeskReplayCellTest, APausedPlaybackHoldsItsReceiptAndPlayingAgainCarriesOnFromTheSameTick) {
  CReplayWndUI* cell = PlaybackOfACashChannel();
  const int64_t due = 1797415230;  // 2026-12-16 10:00:30 UTC
  TradeInfo trade = TradeAt("T-1", "2026-12-16 10:00:30");
  SendMessageW(Cell(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(&trade), 0);
  timeline_.SetCentreTime(due);
  ui().Advance(1000);
  ASSERT_TRUE(ReceiptShows(cell, "T-1"));
  const CDlgCashInfo* receipt = cell->ReceiptWindow();
  const int period = static_cast<int>(CDlgCashInfo::kScrollPeriodMs);
  // The receipt ticks twice for each second of display time, so one shown for 10 seconds is hidden
  // at tick 20.
  const int hideTick = 2 * receipt->DisplaySeconds();
  const int shownTicks = receipt->Ticks();
  // Leaves room for the tick right after resuming and for the check one tick before the end.
  ASSERT_LT(shownTicks + 2, hideTick);

  cell->PauseReceipt(true);
  EXPECT_TRUE(receipt->ScrollPaused());
  // Twice the whole display time passes during the pause, enough to hide the receipt if the ticks
  // went on.
  for (int step = 0; step < 2 * hideTick; ++step) ui().Advance(period);
  EXPECT_EQ(receipt->Ticks(), shownTicks) << "no tick while paused";
  EXPECT_TRUE(ReceiptShows(cell, "T-1")) << "held past its display time";

  cell->PauseReceipt(false);
  ui().Advance(period);
  EXPECT_EQ(receipt->Ticks(), shownTicks + 1);
  // The loop stops at hideTick - 1. With no ticks at the pause and hideTick 20, the step above
  // makes 1, the loop adds 18 to reach 19, and the last step below reaches 20 and hides the
  // receipt.
  for (int step = shownTicks + 1; step < hideTick - 1; ++step) ui().Advance(period);
  EXPECT_TRUE(ReceiptShows(cell, "T-1")) << "one tick before the display time ends";
  ui().Advance(period);
  EXPECT_FALSE(receipt->HasReceipt()) << "the display time ran out counting only the playing ticks";
}

TEST_F(FrontdeskReplayCellTest, RecordSourceAnswersReachTheTimelineAsATable) {
  struct Case {
    const char* name;
    int syncMode;
    int selected;
    int before[3];  // sources 2, 3, 4
    UINT msg;
    WPARAM wParam;
    bool segments[3];  // the player module holds cloud, device, third records
    int after[3];
    int state;  // the cell's state afterwards (no player)
  } cases[] = {
      {"cloud records now", 0, 1, {-1, -1, -1}, WM_UI_CLOUD_RECORD_LIST, 1, {true, false, false}, {1, -1, -1}, 0},
      {"no device records", 0, 1, {-1, -1, -1}, WM_UI_RECORD_LIST, 0, {false, false, false}, {-1, -2, -1}, 0},
      {"third source done", 0, 1, {1, 1, -1}, WM_UI_RECORD_LIST_DONE, 0, {true, false, false}, {1, 1, -2}, 0},
      {"synchronous, selected source has some", 1, 2, {-1, -1, -1}, WM_UI_CLOUD_RECORD_LIST, 1, {true, false, false},
       {1, -1, -1}, kReplayReady},
      {"synchronous, selected source has none", 1, 3, {1, 1, 1}, WM_UI_RECORD_LIST, 0, {false, false, false},
       {-1, -2, -1}, kReplayNoRecord},
      {"synchronous, all and the others empty", 1, 1, {1, -2, -2}, WM_UI_CLOUD_RECORD_LIST, 0, {false, false, false},
       {-2, -1, -1}, kReplayNoRecord},
      {"synchronous, another source selected", 1, 3, {-1, -1, -1}, WM_UI_CLOUD_RECORD_LIST, 1, {true, false, false},
       {1, -1, -1}, kCellStreamShown},
  };
  CReplayWndUI* cell = page_->cell();
  for (const Case& c : cases) {
    // With no play record and an empty one passed in, the cell has no player. Every row starts
    // from kCellStreamShown, so a state that must not change can be told from one that does.
    hub().qzsdk().playStates.erase(Cell());
    cell->UpdatePlayState(PlayWndInfo{}, kCellStreamShown);
    GetAppContext()->nReplaySource = c.syncMode;
    timeline_.SetSourceMode(c.selected);
    // States read 1 for records, -2 for none and -1 before an answer. In the row "all and the
    // others empty" source 1 stands for all: the cloud answer finds nothing while the other two
    // are already -2, so the cell shows kReplayNoRecord and those two go back to -1.
    SetStates(c.before);
    // A reference into the hub's map, emptied for each row and then filled only with the lists
    // that row names.
    RecordSegmentInfo& segments = hub().qzsdk().recordSegments["sn-7"];
    segments = RecordSegmentInfo{};
    const TimeSegment stretch{1765000000, 1765003600};
    if (c.segments[0]) segments.cloudSpans = {stretch};
    if (c.segments[1]) segments.deviceSpans = {stretch};
    if (c.segments[2]) segments.recorderSpans = {stretch};
    // Read after the states are set, so the one redraw expected below is the answer's.
    const int redraws = timeline_.RedrawCount();
    SendList(c.msg, c.wParam, L"sn-7");
    EXPECT_EQ(States(), std::vector<int>(c.after, c.after + 3)) << c.name;
    EXPECT_EQ(timeline_.RedrawCount(), redraws + 1) << c.name;
    // A zero in the table means that the answer leaves the cell's state as it was.
    EXPECT_EQ(cell->LastState(), c.state == 0 ? kCellStreamShown : c.state) << c.name;
  }

  // Another device's answer is left alone, and the audio list sets the
  // timeline's audio state.
  const int redraws = timeline_.RedrawCount();
  timeline_.SetCloudState(-1);
  SendList(WM_UI_CLOUD_RECORD_LIST, 1, L"sn-8");
  EXPECT_EQ(timeline_.GetCloudState(), -1);
  EXPECT_EQ(timeline_.RedrawCount(), redraws);
  // wParam works the other way round here than for the cloud list above: 1 gives -2 and 0 gives 1.
  SendList(WM_UI_AUDIO_LIST, 1, L"sn-7");
  EXPECT_EQ(timeline_.GetAudioState(), -2);
  SendList(WM_UI_AUDIO_LIST, 0, L"sn-7");
  EXPECT_EQ(timeline_.GetAudioState(), 1);
  // The same message for this cell's device would give -2, so a state still at 1 shows that the
  // other serial was ignored.
  SendList(WM_UI_AUDIO_LIST, 1, L"sn-8");
  EXPECT_EQ(timeline_.GetAudioState(), 1);
}

class ReplayCapabilityProbe : public ICapabilityProbe {
 public:
  // Default readings are enough, because the test is about the monitors and not about what the
  // machine can do.
  CapabilityReadings Read() override { return CapabilityReadings{}; }
};

TEST_F(FrontdeskReplayCellTest, AnotherMonitorTakesTheCellAndFreeingItBringsItBackWithoutANotice) {
  // The second monitor begins at x 1920, right of the first. The layout is set before the
  // capability object is built, and the monitor list is read after both.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x1024+1920+0"));
  ReplayCapabilityProbe probe;
  SystemCapability capability(probe);
  MonitorEntry* second = nullptr;
  // Keeps a pointer into the global list, so the list must not be rebuilt while the test uses
  // second.
  for (MonitorEntry& entry : MonitorList()) {
    if (!entry.primary) second = &entry;
  }
  ASSERT_NE(second, nullptr);
  CReplayWndUI* cell = page_->cell();
  Playing(em_Playback);
  ASSERT_TRUE(celltest::OpenCellMenu(Cell()));
  ASSERT_TRUE(ui().Click(L"menu_muli_screen"));
  // The item's tag carries the monitor's number, which ties the click below to that entry.
  ASSERT_EQ(ui().Tag(L"menu_monitor"), static_cast<uint64_t>(second->number)) << "the free second monitor";
  ASSERT_TRUE(ui().Click(L"menu_monitor"));
  vexwin32::headless::PumpUntilIdle();
  RECT rc{};
  GetWindowRect(Cell(), &rc);
  EXPECT_TRUE(cell->IsOnMonitor());
  EXPECT_EQ(rc.left, second->rect.left);
  // The entry records which window holds the monitor, and closing must clear it again together
  // with its state.
  EXPECT_EQ(second->window, Cell());
  EXPECT_EQ(cell->FindControl(L"LbShowName")->GetText(), std::to_wstring(second->number));
  // The monitor the cell holds offers to close it (the right press
  // selects the cell first).
  ASSERT_TRUE(celltest::OpenCellMenu(Cell()));
  // Emptied after the menu is open, since the right press has already sent its selection notice.
  // From here on, closing the monitor must not send any.
  page_->notices.clear();
  ASSERT_TRUE(ui().Click(L"menu_muli_screen"));
  ASSERT_TRUE(ui().Click(L"menu_monitor_token"));
  ASSERT_TRUE(ui().Click(L"menu_close_screen"));
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(cell->IsOnMonitor());
  EXPECT_EQ(second->window, nullptr);
  EXPECT_EQ(second->state, 0);
  // The cell becomes a child of the page again, not merely a window moved back to its old place.
  EXPECT_EQ(GetParent(Cell()), page_->GetHWND());
  EXPECT_TRUE(page_->notices.empty()) << testing::PrintToString(page_->notices);
}

TEST_F(FrontdeskReplayCellTest, TheFlowWindowShowsAtTheCellsBottomOnlyWhileThePlaybackProgresses) {
  CReplayWndUI* cell = page_->cell();
  const unsigned char flow[28] = {1};
  PlayWndInfo& record = Playing(em_Playback);
  // The message creates the flow window but leaves it hidden, because the play record's position
  // is still 0.
  SendMessageW(Cell(), WM_UI_CELL_DRAW_AREA, reinterpret_cast<WPARAM>(flow), 0);
  ASSERT_NE(cell->FlowWindow(), nullptr);
  EXPECT_FALSE(cell->FlowShown()) << "no progress yet";
  EXPECT_FALSE(IsWindowVisible(cell->FlowWindow()->GetHWND()));
  // Written straight into the hub's entry. The cell looks at the position when the next area
  // message arrives, which is why the same data is sent again.
  record.nPosition = 12;
  SendMessageW(Cell(), WM_UI_CELL_DRAW_AREA, reinterpret_cast<WPARAM>(flow), 0);
  EXPECT_TRUE(cell->FlowShown());
  EXPECT_TRUE(IsWindowVisible(cell->FlowWindow()->GetHWND()));
  RECT rc{};
  GetWindowRect(Cell(), &rc);
  RECT flowRect{};
  GetWindowRect(cell->FlowWindow()->GetHWND(), &flowRect);
  EXPECT_EQ(flowRect.bottom, rc.bottom);
  EXPECT_EQ(flowRect.left, rc.left);
  cell->OpenHotArea();
  // The heat-area dialog lies one pixel inside the cell's edges, while the flow window lines up
  // with them exactly.
  EXPECT_EQ(cell->HotAreaDialog()->rect.left, rc.left + 1);
  EXPECT_EQ(cell->HotAreaDialog()->rect.bottom, rc.bottom - 1);
  SendMessageW(Cell(), WM_UI_CELL_CLEAR_AREA, 0, 0);
  EXPECT_FALSE(cell->FlowShown());
  EXPECT_FALSE(IsWindowVisible(cell->FlowWindow()->GetHWND()));
}

TEST_F(FrontdeskReplayCellTest, CollectAsksThePickerForTheWindowsChannelPair) {
  struct Case {
    const char* name;
    int64_t playTime;
    int rate;
    int altDevice;
    int device;
    int channel;
  } cases[] = {
      {"no play time", 0, 0, 0, 7, 3},
      {"playback with its other pair", 1765000000, 2, 9, 9, 4},
      {"other playback", 1765000000, 0, 9, 7, 1},
  };
  CReplayWndUI* cell = page_->cell();
  // An online inspection of the cell's store is in progress (the next
  // test's set-up hands in the inspection area's own source again).
  SetOnlineCheckDialogSource({nullptr, [] { return 101; }});
  // Without a play time the pair is the record's own device 7 and its channel index 3. A playback
  // with rate 2 uses the other pair, 9 and 4. With rate 0 that pair is ignored although it is
  // filled in, and the picker gets 7 and 1.
  for (const Case& c : cases) {
    PlayWndInfo& record = Playing(em_Playback);
    record.llPlayTime = c.playTime;
    record.nChannelIndex = 3;
    record.nRate = c.rate;
    record.nPlaybackDeviceAutoId = c.altDevice;
    record.nPlaybackChannelId = 4;
    // The collection button is offered once the mouse is over the cell, so a move is injected and
    // handled before the click.
    vexwin32::headless::InjectMouse(Cell(), WM_MOUSEMOVE, 20, 20);
    vexwin32::headless::PumpUntilIdle();
    ASSERT_TRUE(ClickControl(cell->FindControl(L"BtnCollection")))
        << c.name << ": the cell offers its collection button";
    CCollectionDlg* picker = CCollectionDlg::Get();
    ASSERT_NE(picker, nullptr) << c.name;
    EXPECT_EQ(picker->ChannelDevice(), c.device) << c.name;
    EXPECT_EQ(picker->Channel(), c.channel) << c.name;
  }
  // The picker is a single shared instance, removed here so that it doesn't stay open into the
  // next test.
  CCollectionDlg::DestroyInstance();
}

}  // namespace
