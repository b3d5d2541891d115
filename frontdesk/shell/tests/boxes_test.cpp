// Message boxes, their countdowns, the notification box helpers and the
// pushed-message prompt.
#include <vexor/directui/control.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "devconfig/device_config_dlg.h"
#include "recognition/faces/black_tip_info.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"
#include "testkit/fake_fixture.h"
#include "ui/message_box_dlg.h"
#include "base/wm_ui_ids.h"
#include "ui/tip_dialogs.h"
#include "testkit/real_time_pump.h"
#include "video/video_play_controller.h"

namespace {

using FrontdeskBoxesTest = FrontdeskUiTest;

// One box type and the button that counts. firstText is read as the box opens, laterText one
// second later, and result is what ShowModal returns when the count runs out.
struct CountdownCase {
  int type;
  int16_t countdownButton;
  const wchar_t* button;
  std::wstring firstText;
  std::wstring laterText;
  UINT result;
};

TEST_F(FrontdeskBoxesTest, AButtonCountdownCountsOnItsButtonAndDecides) {
  // With type 1 the countdown button decides the result: 0 counts on OK and ends as 1, 1 counts on
  // Cancel and ends as 2. Type 2 keeps the control name Cancel but labels it No. The opening label
  // is written "(10 S)" and the ticking ones "(9s)", so the two spellings are both expected.
  const CountdownCase cases[] = {
      {1, 0, L"OK", L"OK(10 S)", L"OK(9s)", 1},
      {1, 1, L"Cancel", L"Cancel(10 S)", L"Cancel(9s)", 2},
      {2, 1, L"Cancel", L"No(10 S)", L"No(9s)", 2},
  };
  for (const CountdownCase& c : cases) {
    // Names the failing case by one number: type 2 with button 1 is traced as 21.
    SCOPED_TRACE(c.type * 10 + c.countdownButton);
    CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
    box.SetMsgInfo(MsgBoxParam{L"text", L"title", nullptr, c.type});
    box.countdownButton = c.countdownButton;
    box.SetButtonCountdown(10);
    ASSERT_TRUE(box.Create(nullptr, L"box", WS_POPUP, 0));
    std::wstring first;
    std::wstring later;
    // Set up before ShowModal, which does not return until the box is closed; the steps inside run
    // while it is open.
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      first = ui().Text(c.button);
      ui().Advance(1000);
      later = ui().Text(c.button);
      // One second has already passed, so the nine ticks from 1 to 9 bring the total to 10 and end
      // the count.
      for (int tick = 1; tick < 10; ++tick) ui().Advance(1000);
    });
    EXPECT_EQ(box.ShowModal(), c.result);
    EXPECT_EQ(first, c.firstText);
    EXPECT_EQ(later, c.laterText);
  }
}

// Type 0 has a single centred button, so the count stands in a label of its own and the button
// text stays as it is. Running out counts as a confirmation, which is result 1.
TEST_F(FrontdeskBoxesTest, ALabelCountdownKeepsTheCentredButtonAndConfirms) {
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{L"text", L"title", nullptr, 0});
  box.SetLabelCountdown(5);
  ASSERT_TRUE(box.Create(nullptr, L"box", WS_POPUP, 0));
  std::vector<std::wstring> seen;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_TRUE(ui().Visible(L"OK_Center"));
    EXPECT_FALSE(ui().Visible(L"OK"));
    // The label is read before the second passes, so the five samples run from 5 down to 1, and
    // the fifth advance closes the box.
    for (int tick = 0; tick < 5; ++tick) {
      seen.push_back(ui().Text(L"timer"));
      ui().Advance(1000);
    }
  });
  EXPECT_EQ(box.ShowModal(), 1u);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], L"The window will automatically close in 5 seconds");
  EXPECT_EQ(seen[4], L"The window will automatically close in 1 seconds");
}

// The limit is tested from both sides: 100 characters is the longest text without a tooltip and
// 101 the shortest with one. Type 99 hides all three buttons.
TEST_F(FrontdeskBoxesTest, ALongTextGetsATooltipAndTypeNinetyNineNoButton) {
  for (size_t length : {100u, 101u}) {
    CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
    box.SetMsgInfo(MsgBoxParam{std::wstring(length, L'x'), L"t", nullptr, 99});
    ASSERT_TRUE(box.Create(nullptr, L"box", WS_POPUP, 0));
    EXPECT_EQ(box.FindControl(L"note")->GetToolTip().empty(), length == 100) << length;
    for (const wchar_t* button : {L"OK", L"Cancel", L"OK_Center"}) EXPECT_FALSE(box.FindControl(button)->IsVisible());
    // This box is never run modally, so nothing else closes it before the next length is tried.
    DestroyWindow(box.GetHWND());
  }
}

// A new notification replaces the one on show. The context's hNotifyMsg names the current box, so
// the first handle has to be kept aside to see that its window is gone.
TEST_F(FrontdeskBoxesTest, OneNotificationBoxAtATime) {
  ShowNotifyMsg(L"first");
  HWND first = GetAppContext()->hNotifyMsg;
  ASSERT_NE(first, nullptr);
  ShowNotifyMsg(L"second", nullptr, 1, 5);
  // Queued messages are handled first, so that a close which was only posted has taken effect
  // before the check.
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(ui().Text(L"note"), L"second");
  EXPECT_EQ(ui().Text(L"OK"), L"OK(5 S)");
  for (int tick = 0; tick < 5; ++tick) ui().Advance(1000);
  vexwin32::headless::PumpUntilIdle();
  // This holds whether the handle was cleared or still names a destroyed window.
  EXPECT_FALSE(IsWindow(GetAppContext()->hNotifyMsg)) << "confirmed by its countdown";
}

// The content is wrapped as one link, with the message's own tags kept unchanged inside the r
// element, so that they cannot end the link or open another. The stay of 1800 seconds is half an
// hour.
TEST_F(FrontdeskBoxesTest, APushedMessageIsOneLinkAndItsMarkupIsText) {
  auto* prompt = new CMsgPromptDlg();
  ASSERT_TRUE(prompt->Create(nullptr, L"tip", WS_POPUP, 0));
  prompt->ShowMessage(PushMessageText{"2026-12-15 10:00:00", "Alarm", "<c #FF0000>red</c> <a y>x</a>"});
  EXPECT_EQ(ui().Text(L"TextMsgContent"), L"<a x><r><c #FF0000>red</c> <a y>x</a></r></a>");
  EXPECT_EQ(prompt->StaySeconds(), 1800);
  EXPECT_TRUE(IsWindowVisible(prompt->GetHWND()));

  // A message without a title leaves the prompt hidden, even though it has content.
  auto* untitled = new CMsgPromptDlg();
  ASSERT_TRUE(untitled->Create(nullptr, L"tip", WS_POPUP, 0));
  untitled->ShowMessage(PushMessageText{"2026-12-15 10:00:00", "", "content"});
  EXPECT_FALSE(IsWindowVisible(untitled->GetHWND()));
}

// The prompt rests in the bottom-right corner of the work area of the
// monitor the main window is on, not at the screen's origin.
TEST_F(FrontdeskBoxesTest, APushedMessageRestsInTheCornerOfTheMainWindowsMonitor) {
  // Two monitors stand side by side, the second from x 1920 to 3200. A window at x 100 is
  // therefore on the first and one at 2100 on the second.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x800+1920+0"));
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  for (const POINT at : {POINT{100, 100}, POINT{2100, 200}}) {
    SetWindowPos(main.hwnd(), nullptr, at.x, at.y, 400, 300, SWP_NOZORDER);
    auto* prompt = new CMsgPromptDlg();
    ASSERT_TRUE(prompt->Create(nullptr, L"tip", WS_POPUP, 0));
    prompt->ShowMessage(PushMessageText{"2026-12-15 10:00:00", "Alarm", "the till of the east entrance"});
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in beforehand.
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main.hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    RECT shown{};
    GetWindowRect(prompt->GetHWND(), &shown);
    // The prompt keeps 2 pixels from the right and bottom edges of the work area, not of the whole
    // monitor. Where the work area ends at 3200, the prompt's right edge is at 3198.
    EXPECT_EQ(shown.right, monitor.rcWork.right - 2) << at.x;
    EXPECT_EQ(shown.bottom, monitor.rcWork.bottom - 2) << at.x;
    DestroyWindow(prompt->GetHWND());
  }
  // The context and the monitor layout are shared with later tests, and the main window dies with
  // this one, so both are put back.
  GetAppContext()->hMainWnd = nullptr;
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
}

// A pushed message of a state and type with a plain title and content.
PushTipMessage BoxesTestPushTip(int32_t state, int32_t type) {
  // State and type are the parameters because they decide where a message goes; the texts stay the
  // same throughout.
  PushTipMessage message;
  message.state = state;
  message.type = type;
  message.text = {"t", "title", "c"};
  return message;
}

// The title label is found only once a prompt is open. The messages that must not open one
// therefore come first, and type 99, which does, comes last.
TEST_F(FrontdeskBoxesTest, PushedMessagesGoToTheirTipByType) {
  ShowPushMsgTip(BoxesTestPushTip(1, 99));
  EXPECT_EQ(ui().Find(L"LblMsgTitle"), nullptr) << "only state 2 is shown";
  for (int type : {36, 37, 42, 43}) ShowPushMsgTip(BoxesTestPushTip(2, type));
  EXPECT_EQ(ui().Find(L"LblMsgTitle"), nullptr) << "types shown nowhere";
  // None of these types asks for a face user's detail, as type 18 does.
  EXPECT_TRUE(hub().main().faceDetailRequests.empty());
  ShowPushMsgTip(BoxesTestPushTip(2, 23));
  EXPECT_EQ(ui().Find(L"LblMsgTitle"), nullptr) << "a blacklist arrival has its own tip";
  ShowPushMsgTip(BoxesTestPushTip(2, 99));
  EXPECT_EQ(ui().Text(L"LblMsgTitle"), L"title");
}

// Type 18 does not show its own text. It hides the device settings and sends a request for the
// face user's detail, built from the store and user ids of the message.
TEST_F(FrontdeskBoxesTest, AFaceArrivalHidesTheDeviceSettingsAndAsksForTheFaceUsersDetail) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  CDeviceConfigDlg::Show(main.hwnd());
  ASSERT_NE(CDeviceConfigDlg::Instance(), nullptr);
  const HWND settings = CDeviceConfigDlg::Instance()->GetHWND();
  // Made visible first, or the later check that it is hidden would prove nothing.
  ShowWindow(settings, SW_SHOW);
  PushTipMessage arrival = BoxesTestPushTip(2, 18);
  arrival.storeId = 42;
  arrival.faceUserId = "face-7";
  ShowPushMsgTip(arrival);
  EXPECT_FALSE(IsWindowVisible(settings)) << "a pushed message hides the device settings";
  ASSERT_EQ(hub().main().faceDetailRequests.size(), 1u);
  const auto& [key, force] = hub().main().faceDetailRequests.front();
  EXPECT_EQ(key.store_id, 42);
  EXPECT_STREQ(key.user_id, "face-7");
  EXPECT_EQ(key.mode, 0) << "the answer goes to the main window";
  EXPECT_EQ(force, 1);
  EXPECT_EQ(ui().Find(L"LblMsgTitle"), nullptr) << "no prompt for a face arrival";
  // The settings dialog is one shared instance, so it is released here and not left to the next
  // test.
  CDeviceConfigDlg::ReleaseInstance();
  // A key built without values starts at 4, which shows that the 42 above was taken from the
  // arrival.
  EXPECT_EQ(BlackTipInfo().store_id, 4) << "the key's default list kind";
}

TEST_F(FrontdeskBoxesTest, ATipHidesAfterTenSecondsAndWhenItLosesTheFocus) {
  CTipDlg tip;
  ASSERT_TRUE(tip.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW));
  tip.ShowTimedTip(L"hint");
  EXPECT_TRUE(IsWindowVisible(tip.GetHWND()));
  // 9999 ms and then 1 ms more pin the limit to exactly 10 seconds: still visible just before it,
  // hidden once it is reached.
  ui().Advance(9999);
  EXPECT_TRUE(IsWindowVisible(tip.GetHWND()));
  ui().Advance(1);
  EXPECT_FALSE(IsWindowVisible(tip.GetHWND()));
  tip.ShowTimedTip(L"again");
  // A wParam of 0 is WA_INACTIVE, the notice a window gets when it loses the activation.
  SendMessageW(tip.GetHWND(), WM_ACTIVATE, 0, 0);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindowVisible(tip.GetHWND()));
  EXPECT_TRUE(IsWindow(tip.GetHWND())) << "closing only hides it";
  // Hiding leaves the window alive, so the test has to destroy it itself.
  DestroyWindow(tip.GetHWND());
}

}  // namespace

namespace {

// Sets up the lists of open videos that the idle box looks at and empties them after each test.
class FrontdeskIdleBoxTest : public FrontdeskUiTest {
 protected:
  void TearDown() override {
    // Both lists belong to process-wide objects and may still name windows of the finished test,
    // so they are emptied before the base class tears down.
    ReplayWndList::GetInstance()->windows.clear();
    VideoPlayController::GetInstance()->SetCellWindows({});
    FrontdeskUiTest::TearDown();
  }
  // A playback cell the player module lists: video is still open.
  void ListReplayWindow(HWND window) {
    // The window is entered in both places, the player module's play states and the list of replay
    // windows, so that the two agree that a video is open.
    PlayWndInfo record{};
    record.hWnd = static_cast<uint32_t>(VexHandleValue(window));
    hub().qzsdk().playStates[window] = record;
    ReplayWndList::GetInstance()->windows = {window};
  }
};

// The last argument of ShowMsgBox, 1 here, turns the automatic close on. After 90 seconds the box
// goes, the play-window list is saved, the live cells are stopped and the owner is told.
TEST_F(FrontdeskIdleBoxTest, LeftAloneTheAutoClosingBoxClosesTheVideosAndTellsItsOwner) {
  RecordingTarget owner;
  RecordingTarget main;
  RecordingTarget cell;
  GetAppContext()->hMainWnd = main.hwnd();
  VideoPlayController::GetInstance()->SetCellWindows({cell.hwnd()});
  ShowMsgBox(L"idle", 1, owner.hwnd(), 1);
  HWND box = GetAppContext()->hMsgBox;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(ui().Visible(L"Area1"));
  EXPECT_FALSE(ui().Visible(L"ButtonArea"));
  ui().Advance(90000);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SavePlayWndList")) << "the play-window list is kept for restoring";
  // The stop is waited for in real time, since it need not have happened by the time the box is
  // gone.
  EXPECT_TRUE(PumpUntilRealTime([&] { return hub().Called("HubletQzSdk.StopPlayerWindow"); }))
      << "the play controller stops the live cells";
  // The count and the order both matter: first the replay message, then the idle tip with 2 in
  // wParam, and nothing else.
  ASSERT_EQ(owner.received().size(), 2u);
  EXPECT_EQ(owner.received()[0].msg, WM_UI_MSGBOX_REPLAY);
  EXPECT_EQ(owner.received()[1].msg, WM_UI_IDLE_TIP);
  EXPECT_EQ(owner.received()[1].wParam, 2u);
}

// The same type and the same 90 seconds as above; only the last argument, 0, differs.
TEST_F(FrontdeskIdleBoxTest, WithoutAutoCloseTheBoxStays) {
  ShowMsgBox(L"idle", 1, nullptr, 0);
  HWND box = GetAppContext()->hMsgBox;
  ui().Advance(90000);
  EXPECT_TRUE(IsWindow(box));
}

// The restore button is clicked twice: once while a replay window is still listed, which only
// brings up a notice, and once with the list empty, which closes the box and tells the main
// window.
TEST_F(FrontdeskIdleBoxTest, RestoringWhileAVideoIsStillOpenKeepsTheBox) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  ShowMsgBox(L"idle", 2, nullptr, 0);
  HWND box = GetAppContext()->hMsgBox;
  RecordingTarget replayCell;
  ListReplayWindow(replayCell.hwnd());
  ui().Click(L"RestoreVideo");
  EXPECT_TRUE(IsWindow(box));
  EXPECT_EQ(ui().Text(L"note"), L"The videos are still being closed, please wait a moment");
  DestroyWindow(GetAppContext()->hNotifyMsg);
  ReplayWndList::GetInstance()->windows.clear();
  ui().Click(L"RestoreVideo");
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(box));
  // The whole sequence is compared, so a message sent by the refused first click would fail the
  // test as well.
  std::vector<UINT> told;
  for (const auto& received : main.received()) told.push_back(received.msg);
  EXPECT_EQ(told, (std::vector<UINT>{WM_UI_MSGBOX_LIVE, WM_UI_MSGBOX_REPLAY2, WM_UI_MSGBOX_CLOSED}));
}

// Only the kind differs in effect here, since neither path exists: kind 0 reports a failed
// recording, while kind 1 opens its dialog all the same.
TEST_F(FrontdeskIdleBoxTest, AMissingRecordingGetsTheFailureNotice) {
  ShowRecordSusDlg(0, L"/no/such/recording.mp4");
  EXPECT_EQ(ui().Text(L"note"), L"Video recording time is shorter, video recording failed, please record again.");
  ShowRecordSusDlg(1, L"/no/such/export.xlsx");
  EXPECT_NE(GetAppContext()->hRecordSusDlg, nullptr) << "another kind opens the saved-file dialog";
}

}  // namespace
