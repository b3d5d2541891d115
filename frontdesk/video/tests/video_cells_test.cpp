// The video cells on the fake business layer: the loading percentage and
// its end, drag, digital zoom, the context menu, the recording badge and
// the move onto another monitor.
#include <vexor/base/text.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "video/overlays/dlg_cash_info.h"
#include <apigate/cash_records.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control_wnd.h>

#include <cstring>
#include "testkit/fake_fixture.h"
#include "tests/cell_mouse.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/video_cell_menu.h"
#include "video/tests/video_test_page.h"
#include "video/video_play_controller.h"

namespace {

// Places one live video cell in a test page, sends mouse and application messages to the cell's
// own window, and reads the outcome from the cell, its controls and the hub's call log. Time moves
// only through ui().Advance, so ticks and seconds are counted exactly. Live puts a play record for
// a window into the hub, which several tests need before the cell behaves as a playing one. The
// controller and the monitor list are shared beyond one test, so a test sets the flags it depends
// on and TearDown empties the list. The menu table and the playback cell are checked without the
// page's window.
class FrontdeskVideoCellTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    page_ = std::make_unique<VideoTestPage>();
    ASSERT_NE(page_->Create(nullptr, L"page", WS_POPUP, 0, 100, 100, 800, 300), nullptr);
    page_->ShowWindow(true);
    // Pumping before and after the layout lets the cell's window be created and sized before its
    // handle is used.
    vexwin32::headless::PumpUntilIdle();
    page_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    ASSERT_NE(page_->cell(), nullptr);
    // The tests address the cell through this handle. A fatal failure here keeps the test body
    // from running at all.
    ASSERT_TRUE(IsWindow(page_->cell()->GetHWND()));
  }
  void TearDown() override {
    // An entry of the list can hold the cell's handle, so the list is emptied before that window
    // is destroyed.
    MonitorList().clear();
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    page_.reset();
    FrontdeskUiTest::TearDown();
  }
  HWND CellWindow() { return page_->cell()->GetHWND(); }
  // Stores a live record under the window, replacing an earlier one, and returns the hub's own
  // entry. Callers change it afterwards, as in Live(window).nRate = 1000; the reference is good
  // while that entry stays in the table.
  PlayWndInfo& Live(HWND window) {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(window);
    record.emState = em_RVC;
    record.nStoreId = 101;
    vexbase::CopyToField("sn-1", record.achDeviceSn, sizeof(record.achDeviceSn));
    return hub().qzsdk().playStates[window] = record;
  }
  // The wheel message carries screen coordinates, unlike the button and move messages that Send
  // packs with client coordinates.
  POINT ScreenPoint(int x, int y) {
    POINT point{x, y};
    ClientToScreen(CellWindow(), &point);
    return point;
  }
  void Send(UINT msg, WPARAM wParam, int x, int y) { SendMessageW(CellWindow(), msg, wParam, MAKELPARAM(x, y)); }

  std::unique_ptr<VideoTestPage> page_;
};

TEST_F(FrontdeskVideoCellTest, LoadingShowsSeventyFourAtTick110AndAtTick230RestartsALiveStreamOrStopsIt) {
  // A restart needs both a live state and a restart value other than 0; with either one missing,
  // the end of loading stops the window instead.
  struct Case {
    const char* name;
    int state;
    int restartFlag;
    const char* expectedCall;
  } cases[] = {
      {"live with a restart value", em_RVC, 3, "HubletQzSdk.ReStartPlay"},
      {"live without one", em_RVC, 0, "HubletQzSdk.StopPlayerWindow"},
      {"playback", em_Playback, 3, "HubletQzSdk.StopPlayerWindow"},
  };
  CVideoWndImp* cell = page_->impCell();
  ASSERT_NE(cell, nullptr);
  for (const Case& c : cases) {
    hub().Reset();
    // The record is the hub's entry and not a copy, so the state and the flag set next reach the
    // cell through the argument as well as through a look-up in the hub.
    PlayWndInfo& record = Live(cell->GetHWND());
    record.emState = c.state;
    record.nRestartFlag = c.restartFlag;
    cell->ShowPlayState(record, kCellLoading);
    // The percentage does not follow the ticks evenly: 20 ticks give 20 in the next test, 110 give
    // 74 and 229 give 99.
    for (int tick = 0; tick < 110; ++tick) ui().Advance(kCellLoadingMs);
    EXPECT_EQ(cell->LoadingPercentage(), 74) << c.name;
    EXPECT_EQ(ui().Text(L"TipText"), L"The video stream load: 74%") << c.name;
    // Another 119 ticks make 229, one short of the end, so the call must not have gone out yet.
    for (int tick = 110; tick < 229; ++tick) ui().Advance(kCellLoadingMs);
    EXPECT_EQ(cell->LoadingPercentage(), 99) << c.name;
    EXPECT_FALSE(hub().Called(c.expectedCall)) << c.name;
    ui().Advance(kCellLoadingMs);
    EXPECT_EQ(hub().CallCount(c.expectedCall), 1) << c.name << ": at tick 230";
    EXPECT_EQ(cell->LoadingPercentage(), 0) << "the counts start again";
    // A timer still running would raise the percentage and in time repeat the call.
    ui().Advance(kCellLoadingMs * 10);
    EXPECT_EQ(hub().CallCount(c.expectedCall), 1) << c.name << ": the timer was killed";
  }
}

TEST_F(FrontdeskVideoCellTest, ShowingStoppedDuringLoadingResetsThePercentageAndCodeZeroHidesTheTip) {
  CVideoWndImp* cell = page_->impCell();
  const PlayWndInfo record = Live(cell->GetHWND());
  cell->ShowPlayState(record, kCellLoading);
  for (int tick = 0; tick < 20; ++tick) ui().Advance(kCellLoadingMs);
  EXPECT_EQ(cell->LoadingPercentage(), 20);
  // Leaving the loading state clears the count at once.
  cell->ShowPlayState(record, kCellStreamShown);
  EXPECT_EQ(cell->LoadingPercentage(), 0);
  // The second loading has to begin at 0% and not at the 20 reached before.
  cell->ShowPlayState(record, kCellLoading);
  EXPECT_EQ(ui().Text(L"TipText"), L"The video stream load: 0%");
  cell->ShowPlayState(record, kCellClosedQuiet);
  EXPECT_FALSE(ui().Visible(L"TipText"));
}

TEST_F(FrontdeskVideoCellTest, ADragStartsAtTenPixelsNotNineAndNeverInAOneCellGrid) {
  CVideoWndUI* cell = page_->cell();
  // The threshold is 10 px along either axis and in either direction. In a grid of one cell even
  // 20 px start nothing.
  struct Case {
    const char* name;
    int gridCells;
    int moveX;
    int moveY;
    int drags;
  } cases[] = {
      {"nine across", 4, 9, 0, 0}, {"ten across", 4, 10, 0, 1}, {"ten up", 4, 0, -10, 1}, {"one cell", 1, 20, 0, 0},
  };
  for (const Case& c : cases) {
    cell->gridCells = c.gridCells;
    // The counter runs on over all rows, so each row compares the difference.
    const int before = cell->DragsStarted();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 100 + c.moveX, 100 + c.moveY);
    // Releasing the button ends this press, so the next row measures from its own starting point.
    Send(WM_LBUTTONUP, 0, 100 + c.moveX, 100 + c.moveY);
    EXPECT_EQ(cell->DragsStarted() - before, c.drags) << c.name;
  }
  cell->gridCells = 4;
  cell->expandedMode = 1;
  // 30 px is well past the threshold and the grid has four cells, so only the expanded mode holds
  // the drag back. The total stays at 2, from the rows with ten across and ten up.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 130, 100);
  EXPECT_EQ(cell->DragsStarted(), 2) << "no drag in the expanded mode";
}

TEST_F(FrontdeskVideoCellTest, TheWheelZoomsWithFourAndThreeOnlyWithTheWindowScaleFlag) {
  const POINT inside = ScreenPoint(50, 50);
  // The flag belongs to the shared controller, so the test sets both values itself rather than
  // rely on what was there.
  VideoPlayController::GetInstance()->windowScale = 0;
  SendMessageW(CellWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(inside.x, inside.y));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 4.0"), 0);
  VideoPlayController::GetInstance()->windowScale = 1;
  SendMessageW(CellWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(inside.x, inside.y));
  // The wheel's movement is the signed high word of wParam. The cast to WORD keeps the bits of
  // -120 without spilling into the rest of the value.
  SendMessageW(CellWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(inside.x, inside.y));
  // The argument is part of the counted text, so zooming in with 4.0 and out with 3.0 are counted
  // apart.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 4.0"), 1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 3.0"), 1);
  // The point lies 30 px left of the cell, yet the message still goes to the cell's window; the
  // cell has to compare the position itself.
  const POINT outside = ScreenPoint(-30, 50);
  SendMessageW(CellWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(outside.x, outside.y));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 4.0"), 1) << "not with the cursor outside the cell";
}

// Joins each item's name and text key, so one comparison of lists covers which items appear, their
// order and their labels.
std::vector<std::string> MenuNames(const CellMenuFacts& facts) {
  std::vector<std::string> names;
  for (const CellMenuItem& item : LiveCellMenuItems(facts)) names.push_back(item.name + "=" + item.textKey);
  return names;
}

TEST_F(FrontdeskVideoCellTest, TheMenuItemsFollowTheCellsStateAsATable) {
  // The common starting point: a live cell with every right and no special state. Each row changes
  // a copy of it.
  CellMenuFacts live;
  live.playState = 1;
  live.rightRecord = true;
  live.positionKnown = true;
  live.eventSwitch = true;
  live.rate = 1000;
  struct Case {
    const char* name;
    std::function<void(CellMenuFacts&)> change;
    std::vector<std::string> items;
  } cases[] = {
      {"a live cell",
       [](CellMenuFacts&) {},
       {"menu_play_pause=STRING_PAUSE_VDP", "menu_change_sound=STRING_SPEAK_VDP", "menu_video_record=STRING_RECORD_VDP",
        "menu_snap_shot=STRING_SNAPSHOT_VDP", "menu_create_event=STRING_CREATE_EVENT_VDP",
        "menu_change_rate=STRING_SD_PLAY_VDP", "menu_full=STRING_FULL_SCREEN_VDP", "menu_actual_play=STRING_ACTUAL_SCALE_VDP"}},
      {"paused, muted, recording here, full screen, two monitors, kept ratio 1",
       [](CellMenuFacts& f) {
         // Pausing, muting, recording and full screen each swap one item for its opposite; the
         // number of other items stays the same.
         f.paused = f.muted = f.thisRecords = f.fullScreen = true;
         // A second monitor adds menu_muli_screen.
         f.monitorCount = 2;
         f.keptRatio = 1;
         // The label names the rate to change to and not the present one: 1000 offers
         // STRING_SD_PLAY_VDP, 700 offers STRING_HD_PLAY_VDP.
         f.rate = 700;
       },
       {"menu_play_pause=STRING_PLAY_VDP", "menu_change_sound=STRING_OPEN_VOLUMN_VDP",
        "menu_video_record=STRING_STOP_RECORD_VDP", "menu_snap_shot=STRING_SNAPSHOT_VDP",
        "menu_create_event=STRING_CREATE_EVENT_VDP", "menu_change_rate=STRING_HD_PLAY_VDP",
        "menu_muli_screen=STRING_MULI_SCREEN_VDP", "menu_exit_fullscreen=STRING_EXIT_SCREEN_VDP",
        "menu_full_play=STRING_FULL_SCALE_VDP"}},
      {"another cell records, a virtual GB28181 device under digital zoom, experience login",
       [](CellMenuFacts& f) {
         // Together these facts leave only the full screen item. The row after this one shows that
         // another cell's recording by itself removes just the record item.
         f.anotherRecords = f.virtualDevice = f.gb28181 = f.windowScale = f.experience = true;
       },
       {"menu_full=STRING_FULL_SCREEN_VDP"}},
      {"live, another cell records", [](CellMenuFacts& f) { f.anotherRecords = true; f.eventSwitch = false; },
       {"menu_play_pause=STRING_PAUSE_VDP", "menu_change_sound=STRING_SPEAK_VDP", "menu_snap_shot=STRING_SNAPSHOT_VDP",
        "menu_change_rate=STRING_SD_PLAY_VDP", "menu_full=STRING_FULL_SCREEN_VDP", "menu_actual_play=STRING_ACTUAL_SCALE_VDP"}},
      {"playback", [](CellMenuFacts& f) { f.playState = 2; }, {"menu_create_event=STRING_CREATE_EVENT_VDP"}},
      {"playback without the event switch", [](CellMenuFacts& f) { f.playState = 2; f.eventSwitch = false; }, {}},
  };
  for (const Case& c : cases) {
    // A fresh copy per row keeps the changes of one row out of the next.
    CellMenuFacts facts = live;
    c.change(facts);
    EXPECT_EQ(MenuNames(facts), c.items) << c.name;
  }
}

TEST_F(FrontdeskVideoCellTest, ARightClickOnALiveCellOpensItsMenuAndSelectsTheCell) {
  // The rate of 1000 decides the label checked below, as in the menu table.
  Live(CellWindow()).nRate = 1000;
  hub().Script("HubletQzSdk.GetAuthoritySwitch 4", 1);
  // Press and release are both sent, then the queue is pumped before the menu is looked up.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, 60, 60);
  Send(WM_RBUTTONUP, 0, 60, 60);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_NE(page_->cell()->OpenMenu(), nullptr);
  EXPECT_NE(ui().Find(L"menu_change_rate"), nullptr);
  EXPECT_EQ(ui().Text(L"menu_change_rate"), LangText("STRING_SD_PLAY_VDP"));
  EXPECT_EQ(VideoPlayController::GetInstance()->GetSelectedWnd(), CellWindow());
  // Choosing the rate has two effects: the new type 0 is stored for the device, and the stream
  // restarts to take it up.
  ASSERT_TRUE(ui().Click(L"menu_change_rate"));
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType sn-1 0")) << "smooth after high definition";
  EXPECT_TRUE(hub().Called("HubletQzSdk.ReStartPlay"));
}

TEST_F(FrontdeskVideoCellTest, RecordingStopsByItselfOnThe1801stSecond) {
  CVideoWndUI* cell = page_->cell();
  cell->StartRecordBadge();
  EXPECT_TRUE(ui().Visible(L"BtnRecordWnd")) << "the cell is wider than 199 px";
  // After the 1800 steps of the loop the badge reads 00:30:00 and recording still goes on; the
  // limit must be passed, not just reached.
  for (int second = 0; second < CVideoWndUI::kRecordLimitSeconds; ++second) ui().Advance(1000);
  EXPECT_EQ(ui().Text(L"LbRecordTime"), L"00:30:00");
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopRecordMp4"));
  ui().Advance(1000);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecordMp4"), 1);
  // Five more seconds show that the badge stopped counting and does not ask for a second stop.
  ui().Advance(5000);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecordMp4"), 1);
}

// Whether a control under `root` shows `text`.
bool ShowsText(DirectUICore::CControlUI* root, const std::wstring& text) {
  if (!root) return false;
  // The whole text has to match; a control that merely contains it does not count.
  if (root->GetText() == text) return true;
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(root);
  // Searches depth first. A control that is no container casts to null, which ends the loop before
  // its first step.
  for (int i = 0; container && i < container->GetCount(); ++i) {
    if (ShowsText(container->GetItemAt(i), text)) return true;
  }
  return false;
}

TEST_F(FrontdeskVideoCellTest, ASecondReceiptWithTheSameTradeNumberDoesNotReopenTheOverlayAndTheSpeedBadgeReturnsToOneX) {
  CVideoWndUI* cell = page_->cell();
  auto trade = std::make_unique<TradeInfo>();
  // The trade number is written by byte offset. Its 6 characters bring no terminator, so the
  // zeroes of the value-initialised record have to end it.
  std::memcpy(reinterpret_cast<char*>(trade.get()) + 156, "T-0001", 6);
  std::strcpy(trade->achStoreName, "North");
  trade->nGoodsCount = 1;
  std::strcpy(trade->stGoods[0].achTitle, "Bread");
  // Before the stream shows, the cell drops the trade without creating a receipt. It does not
  // remember the number either: the same trade opens the receipt after ShowStream.
  SendMessageW(CellWindow(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(trade.get()), 0);
  EXPECT_FALSE(cell->CashOverlayShown()) << "no stream shown yet (code 8)";
  EXPECT_EQ(cell->CashPopup(), nullptr);
  cell->ShowStream();
  SendMessageW(CellWindow(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(trade.get()), 0);
  EXPECT_TRUE(cell->CashOverlayShown());
  CDlgCashInfo* receipt = cell->CashPopup();
  ASSERT_NE(receipt, nullptr) << "the receipt window of the cell";
  EXPECT_TRUE(receipt->IsShown());
  EXPECT_TRUE(ShowsText(receipt->GetPaintManager().GetRoot(), L"Bread")) << "the trade's goods on the receipt";
  RECT cellRect{};
  GetWindowRect(CellWindow(), &cellRect);
  const RECT over = receipt->ScreenRect();
  EXPECT_EQ(over.left, cellRect.left) << "laid over the cell";
  // The receipt starts a tenth of the cell's height below the top edge.
  EXPECT_EQ(over.top, cellRect.top + (cellRect.bottom - cellRect.top) / 10);
  // Only the goods change while the number stays, so a receipt that was filled again would give
  // itself away by showing Milk.
  std::strcpy(trade->stGoods[0].achTitle, "Milk");
  SendMessageW(CellWindow(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(trade.get()), 0);
  EXPECT_FALSE(ShowsText(receipt->GetPaintManager().GetRoot(), L"Milk")) << "the same trade number once";
  SendMessageW(CellWindow(), WM_UI_CELL_OVERLAY_MODE, 1, 0);
  EXPECT_FALSE(receipt->IsShown()) << "the receipt asks its cell to take it down";
  // The speed travels in lParam, 4 giving 4X. The stop message that follows resets the badge and
  // leaves the replay idle.
  SendMessageW(CellWindow(), WM_UI_MINUTE_PLAY_SPEED, 0, 4);
  EXPECT_EQ(cell->FindControl(L"BtnPlaySpeed")->GetText(), L"4X");
  SendMessageW(CellWindow(), WM_UI_MINUTE_PLAY_STOPPED, 0, 0);
  EXPECT_EQ(cell->FindControl(L"BtnPlaySpeed")->GetText(), L"1X");
  EXPECT_TRUE(cell->ReplayIdle());
}

// A playback cell of the shared base that records the lists it takes.
// A live cell keeps the receipt 50 px clear of its right edge also when it
// is a little wider than the receipt's 450 px.
TEST_F(FrontdeskVideoCellTest, ALiveCellsReceiptKeepsItsMarginAtEveryWidth) {
  CVideoWndUI* cell = page_->cell();
  cell->ShowStream();
  auto trade = std::make_unique<TradeInfo>();
  std::memcpy(reinterpret_cast<char*>(trade.get()) + 156, "T-0002", 6);
  // The width is the smaller of 450 and the cell less 50: 480 gives 430, 600 gives 450 and 400
  // gives 350. The width of 480 matters most, being above 450 yet too narrow for the full receipt
  // and its margin.
  for (int width : {480, 600, 400}) {
    SCOPED_TRACE(width);
    // The new width reaches the cell's real window only after a layout pass and a pump.
    cell->SetFixedWidth(width);
    page_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    // Another trade number each time, so the receipt is placed again.
    reinterpret_cast<char*>(trade.get())[160] = static_cast<char>('0' + width / 100);
    // The changed byte is the fifth character of the number: 480 sends T-0042, 600 sends T-0062
    // and 400 sends T-0042, so no two sends in a row are equal.
    SendMessageW(CellWindow(), WM_UI_CELL_POS_DATA, reinterpret_cast<WPARAM>(trade.get()), 0);
    ASSERT_NE(cell->CashPopup(), nullptr);
    RECT cellRect{};
    GetWindowRect(CellWindow(), &cellRect);
    const int cellWidth = cellRect.right - cellRect.left;
    ASSERT_EQ(cellWidth, width);
    const RECT over = cell->CashPopup()->ScreenRect();
    EXPECT_EQ(over.right - over.left, std::min(450, cellWidth - 50)) << "a cell " << cellWidth << " px wide";
  }
}

// The pointer over a live cell shows its one-minute replay bar, centred at
// the bottom: 6 px above the edge beside the name label where both fit in
// half the cell, 32 px above it (over the name) in a narrower cell, as in a
// four-cell page at 1280x800.
TEST_F(FrontdeskVideoCellTest, TheReplayBarShowsCentredAtTheBottomOfAWideOrNarrowCell) {
  CVideoWndUI* cell = page_->cell();
  Live(CellWindow());
  cell->ShowStream();
  // The bar is a control with a window of its own, and the cast gives access to the handle whose
  // visibility and position are checked.
  auto* bar = dynamic_cast<DirectUICore::CControlWndUI*>(cell->FindWindowControl(L"BtnShortcutWnd"));
  ASSERT_NE(bar, nullptr);
  struct Case {
    int width;
    int gap;
  };
  for (const Case c : {Case{480, 6}, Case{370, 32}, Case{600, 6}}) {
    SCOPED_TRACE(c.width);
    cell->SetFixedWidth(c.width);
    page_->GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    // Two moves at different points without a button held make this a hover and not a drag.
    Send(WM_MOUSEMOVE, 0, c.width / 2, 60);
    Send(WM_MOUSEMOVE, 0, c.width / 2 + 4, 64);
    vexwin32::headless::PumpUntilIdle();
    RECT cellRect{}, barRect{};
    GetWindowRect(CellWindow(), &cellRect);
    ASSERT_EQ(cellRect.right - cellRect.left, c.width);
    ASSERT_TRUE(IsWindowVisible(bar->GetHWND()));
    GetWindowRect(bar->GetHWND(), &barRect);
    EXPECT_EQ(barRect.bottom - barRect.top, 26);
    EXPECT_EQ(barRect.right - barRect.left, 190);
    EXPECT_EQ(cellRect.bottom - barRect.bottom, c.gap);
    // Compares the free space left and right of the bar. At 480 px that is (480 - 190) / 2 = 145
    // on each side; the three widths are even, so the difference has to be 0.
    EXPECT_EQ((barRect.left - cellRect.left) - (cellRect.right - barRect.right), c.width % 2) << "centred";
  }
}

// Overrides the last step of the base's list handling, so a test sees whether a list was passed
// on, and with which kind, without replaying anything.
class ListTakingCell : public CReplayWndImp {
 public:
  void OnRecordList(WPARAM, int kind) override { kinds.push_back(kind); }
  std::vector<int> kinds;
};

TEST_F(FrontdeskVideoCellTest, ARecordListForAnotherDeviceIsLeftToTheOtherCells) {
  ListTakingCell cell;
  // The cell keeps only a pointer to this scale, whose text is what the key in each message is
  // compared with.
  CReplayWndImp::TimeScale scale{"7#0@1"};
  cell.scale = &scale;
  bool handled = false;
  // The key in lParam names another device, so handled stays false and the message remains open
  // for other cells.
  cell.OnRecordListMsg(WM_UI_RECORD_LIST, 0, reinterpret_cast<LPARAM>(L"8#0@1"), handled);
  EXPECT_FALSE(handled);
  cell.OnCloudRecordListMsg(WM_UI_CLOUD_RECORD_LIST, 0, 0, handled);
  EXPECT_FALSE(handled) << "no device";
  // The flag was never set by the two calls before, so true can only come from this one.
  cell.OnCloudRecordListMsg(WM_UI_CLOUD_RECORD_LIST, 0, reinterpret_cast<LPARAM>(L"7#0@1"), handled);
  EXPECT_TRUE(handled);
  // One entry proves that the two refused lists never reached OnRecordList; the cloud list arrives
  // as kind 2.
  EXPECT_EQ(cell.kinds, (std::vector<int>{2}));
}

// Returns default readings, just enough to build a SystemCapability for the monitor test.
class CapabilityReadingsProbe : public ICapabilityProbe {
 public:
  CapabilityReadings Read() override { return CapabilityReadings{}; }
};

TEST_F(FrontdeskVideoCellTest, ASecondMonitorTakesTheCellAndADoubleClickBringsItBack) {
  // The monitors are set before the capability object is built, because the list is expected to
  // hold both of them right after that.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x1024+1920+0"));
  CapabilityReadingsProbe probe;
  SystemCapability capability(probe);
  ASSERT_EQ(MonitorList().size(), 2u);
  // Points into the shared list, so the entry's state and window can be read again after each
  // move.
  MonitorEntry* second = nullptr;
  for (MonitorEntry& entry : MonitorList()) {
    if (!entry.primary) second = &entry;
  }
  ASSERT_NE(second, nullptr);
  CVideoWndUI* cell = page_->cell();
  Live(CellWindow());
  ASSERT_TRUE(celltest::OpenCellMenu(CellWindow()));
  ASSERT_TRUE(ui().Click(L"menu_muli_screen")) << "two monitors: the cell's menu offers them";
  ASSERT_EQ(ui().Tag(L"menu_monitor"), static_cast<uint64_t>(second->number)) << "the free second monitor";
  ASSERT_TRUE(ui().Click(L"menu_monitor"));
  vexwin32::headless::PumpUntilIdle();
  RECT rc{};
  GetWindowRect(CellWindow(), &rc);
  EXPECT_TRUE(cell->IsOnMonitor());
  EXPECT_EQ(rc.left, second->rect.left);
  EXPECT_EQ(rc.right, second->rect.right);
  // On the monitor the cell is a top-level window without a parent, covering the monitor from its
  // left to its right edge.
  EXPECT_EQ(GetParent(CellWindow()), nullptr);
  EXPECT_EQ(second->state, 1);
  EXPECT_EQ(second->window, CellWindow());
  EXPECT_EQ(cell->FindControl(L"LbShowName")->GetText(), std::to_wstring(second->number));
  // The double click undoes all of it: the page is the parent again, the monitor's entry is free
  // and the number label is empty.
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 20, 20);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(cell->IsOnMonitor());
  EXPECT_EQ(GetParent(CellWindow()), page_->GetHWND());
  EXPECT_EQ(second->state, 0) << "the monitor is free again";
  EXPECT_EQ(cell->FindControl(L"LbShowName")->GetText(), L"");
  // The headless monitor set-up is not part of what TearDown resets, so the test goes back to one
  // monitor itself.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
}

}  // namespace
