// The cells of the video alarm pop-up on the fake: loading progress and the
// restart at 100 %, the play-state texts, the close button over a playing
// cell, double clicks and Escape, and the context menu of a full-screen
// playback cell with a second monitor.
#include <hublet/play_wnd_info.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <memory>
#include <string>

#include <vexor/base/text.h>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/alarm_wnd_ui.h"
#include "video/overlays/dlg_video_alarm.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Drives one cell of the video alarm dialog with window messages, a faked play record and a
// stepped clock, then checks the texts, notices, SDK calls and menus that come out. A test sets
// the cell's play state through Playing, acts through Send or Ticks, and reads the result from the
// cell, from hub() or from ui(). The main window handle, the alarm window list and the monitor
// list outlive a test, so TearDown resets or restores them.
class FrontdeskAlarmCellTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The recorder takes the main window's place, so what the cell sends there can be read back
    // from main_.received().
    GetAppContext()->hMainWnd = main_.hwnd();
    dlg_ = std::make_unique<CDlgVedioAlarm>();
    ASSERT_NE(dlg_->Create(nullptr, L"alarm", WS_POPUP, 0, 0, 0, 900, 500), nullptr);
    dlg_->ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    cell_ = dlg_->Cell(0);
    ASSERT_NE(cell_, nullptr);
    savedMonitors_ = MonitorList();
  }
  void TearDown() override {
    MonitorList() = savedMonitors_;
    DirectUICore::CMenuWnd::CloseCurrent();
    if (dlg_ && IsWindow(dlg_->GetHWND())) DestroyWindow(dlg_->GetHWND());
    dlg_.reset();
    AlarmWndList::GetInstance()->windows.clear();
    GetAppContext()->hMainWnd = nullptr;
    FrontdeskUiTest::TearDown();
  }
  // Files the record under the cell's window handle and returns a reference to the fake's own
  // entry, so a test can go on changing it, as the menu test does with nMute.
  PlayWndInfo& Playing(int state) {
    PlayWndInfo& record = hub().qzsdk().playStates[cell_->GetHWND()];
    record.hWnd = VexHandleValue(cell_->GetHWND());
    record.emState = static_cast<decltype(record.emState)>(state);
    return record;
  }
  std::wstring Tip() { return cell_->FindWindowControl(L"TipText")->GetText(); }
  void CursorOverCell() {
    RECT rc{};
    GetWindowRect(cell_->GetHWND(), &rc);
    SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  void Ticks(int n) {
    // One period per step, so a timer of kCellLoadingMs gets its ticks one by one and tests can
    // count them.
    for (int i = 0; i < n; ++i) ui().Advance(kCellLoadingMs);
  }
  std::string Name() const { return vexbase::WideToUtf8(cell_->GetName()); }
  // SendMessageW runs the cell's handler before it returns; the pump then delivers what the
  // handler posted, so the caller can check at once.
  void Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    SendMessageW(cell_->GetHWND(), msg, wParam, lParam);
    vexwin32::headless::PumpUntilIdle();
  }

  RecordingTarget main_;
  std::unique_ptr<CDlgVedioAlarm> dlg_;
  CAlarmWndUI* cell_ = nullptr;
  std::vector<MonitorEntry> savedMonitors_;
};

// The steps add up to 50, then 50 + 179 = 229, then 230 ticks. The percentage equals the tick
// count at 50 but is held at 99 by tick 229; tick 230 restarts the stream and sets it back to 0.
TEST_F(FrontdeskAlarmCellTest, ALiveCellThatNeverGetsDataIsRestartedAtTick230) {
  PlayWndInfo& record = Playing(em_RVC);
  record.nRestartFlag = 1;
  cell_->ShowPlayState(record, kCellLoading);
  EXPECT_EQ(Tip(), LangFormat("STRING_STREAM_LOAD_VDP", 0));
  Ticks(50);
  EXPECT_EQ(cell_->LoadingPercentage(), 50);
  EXPECT_EQ(Tip(), LangFormat("STRING_STREAM_LOAD_VDP", 50));
  Ticks(179);
  EXPECT_EQ(cell_->LoadingPercentage(), 99) << "tick 229";
  EXPECT_FALSE(hub().Called("HubletQzSdk.ReStartPlay"));
  Ticks(1);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1);
  EXPECT_EQ(cell_->LoadingPercentage(), 0);
  Ticks(10);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1) << "the timer stopped";
}

TEST_F(FrontdeskAlarmCellTest, PlayStatesShowTheirTexts) {
  PlayWndInfo& record = Playing(em_Playback);
  std::strcpy(record.achAlias, "Till <1>");
  struct StateCase {
    int code;
    std::wstring tip;
  } cases[] = {
      {kCellChecking, LangText("STRING_DEV_INFO_CHECK_TIP_VDP")},
      {kCellReplayLoading, LangText("STRING_VIDEO_STREAM_LOADING")},
      {kCellStreamShown, L""},
      {kCellTimedOut, LangFormatText("STRING_DEV_CLOSE_TIMEOUT_VDP", L"Till <1>")},
      {kCellViewLimit, LangText("STRING_DEV_LIMIT_CHECK_TIP_VDP")},
      {kCellClosedQuiet, L""},
      {5, LangFormatText("STRING_DEV_CLOSE_VDP", L"Till <1>")},
  };
  // The cases run on one cell in table order, so the empty tips prove more than a blank start:
  // kCellStreamShown has to clear the loading text and kCellClosedQuiet the limit text left by the
  // case before.
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.code);
    cell_->ShowPlayState(record, c.code);
    EXPECT_EQ(Tip(), c.tip);
    EXPECT_EQ(cell_->GetPlayStateCode(), c.code);
  }
}

TEST_F(FrontdeskAlarmCellTest, CloseButtonShowsOverAPlayingCellAndStopsItsAlarm) {
  CursorOverCell();
  Send(WM_MOUSEMOVE);
  EXPECT_FALSE(cell_->ToolbarShown()) << "nothing plays";
  Playing(em_Playback);
  Send(WM_MOUSEMOVE);
  EXPECT_TRUE(cell_->ToolbarShown());
  // The point lies outside the 900 by 500 dialog at the origin, so the cursor position and
  // WM_MOUSELEAVE agree.
  SetCursorPos(2000, 2000);
  Send(WM_MOUSELEAVE);
  EXPECT_FALSE(cell_->ToolbarShown());
  CursorOverCell();
  Send(WM_MOUSEMOVE);
  DirectUICore::CControlUI* close = cell_->FindWindowControl(L"BtnVideoClose");
  ASSERT_NE(close, nullptr);
  const RECT button = close->GetPos();
  ASSERT_TRUE(ui().ClickAt(cell_->GetWindowManager(), POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
  EXPECT_TRUE(hub().Called("HubletQzSdk.StopAlartPlayer"));
  EXPECT_FALSE(cell_->ToolbarShown());
}

TEST_F(FrontdeskAlarmCellTest, ClicksAskTheDialogAndEscapeAsksTheMainWindow) {
  // The cell's notices are expected at the dialog's paint manager, with the cell's name as sender,
  // so that one is watched.
  ui().Watch(dlg_->GetPaintManager());
  cell_->SetSelected(false);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(ui().SawNotify("VideoSelect", Name()));
  EXPECT_TRUE(cell_->HasPressPoint());
  Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(cell_->HasPressPoint());
  cell_->SetSelected(true);
  // Drops the VideoSelect recorded above; otherwise the check for its absence would find the old
  // one.
  ui().ClearRecords();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(ui().SawNotify("VideoSelect", Name())) << "a selected cell is not selected again";

  // Full screen outranks expanded: with both flags set the double click asks for CancelFullScreen,
  // not CancelExpandScreen.
  struct DoubleClickCase {
    bool expanded, fullScreen;
    const char* notice;
  } cases[] = {{false, false, "ExpandScreen"}, {true, false, "CancelExpandScreen"}, {true, true, "CancelFullScreen"}};
  for (const DoubleClickCase& c : cases) {
    ui().ClearRecords();
    cell_->expanded = c.expanded;
    cell_->fullScreen = c.fullScreen;
    Send(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(ui().SawNotify(c.notice, Name())) << c.notice;
  }
  // The last case left both flags set; with this one cleared, Escape reaches a cell that is still
  // expanded.
  cell_->fullScreen = false;
  Send(WM_KEYDOWN, VK_ESCAPE);
  ASSERT_FALSE(main_.received().empty());
  EXPECT_EQ(main_.received().back().msg, static_cast<UINT>(WM_UI_CELL_DBLCLICK));
}

TEST_F(FrontdeskAlarmCellTest, FullScreenPlaybackMenuPausesMutesAndListsTheSecondMonitor) {
  MonitorEntry primary{}, second{};
  primary.number = 1;
  primary.primary = 1;
  second.number = 2;
  MonitorList() = {primary, second};
  EXPECT_EQ(CAlarmWndUI::GetMonitorCount(), 2);
  PlayWndInfo& record = Playing(em_Playback);
  CursorOverCell();
  Send(WM_RBUTTONUP);
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "a playback cell outside full screen has no menu";

  cell_->fullScreen = true;
  // The second item's text goes with the sound state: for nMute 1 STRING_OPEN_VOLUMN_VDP is
  // expected.
  record.nMute = 1;
  Send(WM_RBUTTONUP);
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  DirectUICore::CContainerUI* items = menu->GetItemList();
  ASSERT_EQ(items->GetCount(), 3);
  EXPECT_EQ(items->GetItemAt(0)->GetText(), LangText("STRING_PAUSE_VDP"));
  EXPECT_EQ(items->GetItemAt(1)->GetText(), LangText("STRING_OPEN_VOLUMN_VDP"));
  auto* screens = dynamic_cast<DirectUICore::CMenuElementUI*>(items->GetItemAt(2));
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(screens->GetText(), LangText("STRING_MULI_SCREEN_VDP"));
  ASSERT_EQ(screens->GetSubItemCount(), 1) << "the client's own screen is not offered";
  EXPECT_EQ(screens->GetSubItemAt(0)->GetTag(), 2u);

  // A scripted answer of 0 makes the sound item end in the no-audio tip.
  hub().Script("HubletQzSdk.CheckDeviceFunction", 0);
  ASSERT_TRUE(ui().Click(L"menu_change_sound"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.CheckDeviceFunction"));
  ASSERT_NE(GetAppContext()->hNotifyMsg, nullptr) << "no audio: the tip";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_DEV_NO_SUP_AUDIO_VCP"));
  Send(WM_RBUTTONUP);
  ASSERT_TRUE(ui().Click(L"menu_play_pause"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetPausePlay 1"));

  Playing(em_RVC);
  // Clears whatever menu is left, so the null check below speaks for this right click alone.
  DirectUICore::CMenuWnd::CloseCurrent();
  cell_->fullScreen = false;
  Send(WM_RBUTTONUP);
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "a live cell: nothing to offer";
  Playing(em_Playback);
  cell_->fullScreen = true;
  // With one monitor the screen item drops out: 3 - 1 = 2 items.
  MonitorList() = {primary};
  Send(WM_RBUTTONUP);
  ASSERT_NE(DirectUICore::CMenuWnd::GetCurrent(), nullptr);
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent()->GetItemList()->GetCount(), 2) << "one screen: no screen item";
}

}  // namespace
