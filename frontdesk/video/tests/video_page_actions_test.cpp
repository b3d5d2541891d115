// The live-view page's actions in the main window on the fake business
// layer, with the manual clock: talk-back and its countdown, the refusals
// and the start of a local recording, the rate menu, digital zoom, the
// snapshot, event and inspection buttons.
#include <hublet/play_wnd_info.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/menu.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/online_check_dialog.h"
#include "base/wm_ui_ids.h"
#include "inspection/online_check/online_check_dlg.h"
#include "tests/cell_mouse.h"
#include "tests/main_wnd_fixture.h"
#include "ui/lang_text.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/video_page.h"
#include "video/snapshots/report_event_dlg.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "video/tests/multi_snapshot_closer.h"
#include "video/video_play_controller.h"

namespace {

// Store id that Live writes into its play records. It comes back as the first number of the
// expected call QueryDeviceFunction 12 7 1 6, where 7 and 1 are the record's device and channel,
// so a new value here means changing that string too.
constexpr int kActionStore = 12;

// Gives a test a logged-in user with the rights granted and lets it place play records behind
// single cells. Tests then take away one precondition at a time, through missingRights, the
// demonstration flag or a field of the record, and read the refusal from the note label.
class FrontdeskVideoActionsTest : public MainWndFixture {
 protected:
  // The base set-up comes first, because hub() is scripted right after it. A right listed later in
  // missingRights is refused in spite of the scripted HasRight answer, which is how a test takes
  // back a single right.
  void SetUp() override {
    MainWndFixture::SetUp();
    // The recording's file name carries the local time.
    const char* zone = std::getenv("TZ");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    savedZone_ = zone ? zone : "";
    // An unset TZ and an empty one mean different things to the C library, so this is remembered
    // apart from the text.
    hadZone_ = zone != nullptr;
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed variable before local times are formed from it.
    tzset();
    // Must stay the name that UserFolder passes on below, since the tests compare paths inside
    // that user's folder.
    std::strcpy(hub().login().lastLogin.achUser, "dana");
    hub().Script("HubletLogin.HasRight", 1);
    // Consulted by the event button; the snapshot test answers 0 here to get the no-support
    // refusal.
    hub().Script("HubletQzSdk.GetAuthoritySwitch 3", 1);
  }
  void TearDown() override {
    // The check dialog is a singleton, so its window is not tied to one test. It goes before the
    // base tear-down, and IsWindow skips a handle whose window has already been destroyed.
    if (HWND check = inspection::CDlgOnlineCheck::GetInstance().GetHWND(); check && IsWindow(check)) DestroyWindow(check);
    if (hadZone_) {
      setenv("TZ", savedZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    MainWndFixture::TearDown();
  }
  // The page with its right-hand panel shown.
  CVideoPage& Page() {
    // The window is opened and the panel button clicked on the first call of a test; later calls
    // just return the page. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    if (!CMainWnd::Current()) {
      Open();
      EXPECT_TRUE(ui().Click(L"BtnShowRight"));
    }
    return *CMainWnd::Current()->videoPage();
  }
  CVideoWndUI* Cell(int index) { return Page().Cell(index); }
  // Cell `index` shows a live camera whose picture has arrived.
  PlayWndInfo& Live(int index, const char* name = "Cam A") {
    // Builds a fresh record and stores it under the cell's window, so a second call for the same
    // cell wipes changes a test made to the first. The result refers to the stored entry:
    // Live(0).nShareFlag = 1 changes what the page will read.
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(Cell(index)->GetHWND());
    record.emState = em_RVC;
    record.nStoreId = kActionStore;
    record.nDeviceAutoId = 7;
    record.nChannelIndex = 1;
    // Stands for the arrived picture; the recording test sets it to 0 for its "no picture yet"
    // row.
    record.nPosition = 1;
    vexbase::CopyToField(std::string("sn-") + std::to_string(index), record.achDeviceSn, sizeof(record.achDeviceSn));
    vexbase::CopyToField(std::string(name), record.achAlias, sizeof(record.achAlias));
    return hub().qzsdk().playStates[Cell(index)->GetHWND()] = record;
  }
  void SetDemonstration(bool on) { hub().login().lastLogin.bExpMode = on ? 1 : 0; }
  std::string UserFolder(const char* sub) { return vexbase::UserFolder("dana") + sub; }
  std::string Note() { return vexbase::WideToUtf8(ui().Text(L"note")); }
  // Used between steps that expect the same text, so that a note left from the step before cannot
  // satisfy the next check.
  void ClearNote() {
    if (DirectUICore::CControlUI* note = ui().Find(L"note")) note->SetText(L"");
  }
  static std::string Text(const char* key) { return vexbase::WideToUtf8(LangText(key)); }
  // The picture path of the snapshot dialog when it is prepared for an
  // event (or a plain snapshot); empty otherwise.
  static std::string SnapshotPrepared(bool forEvent) {
    const CSnapShotDlg* dialog = CSnapShotDlg::Get();
    if (!dialog || dialog->ForEvent() != forEvent) return std::string();
    return vexbase::WideToUtf8(dialog->CurrentPath());
  }

  // Holds the earlier TZ value and counts only while hadZone_ is true.
  std::string savedZone_;
  bool hadZone_ = false;
};

// Covers the three ways a talk ends: by the countdown, by the send button and by unselecting the
// option. StopRecord 1 sends and StopRecord 0 cancels, and the call counts add up over the whole
// test.
TEST_F(FrontdeskVideoActionsTest, TalkBackCountsDownSixtySecondsAndSendsAtTheEndOrWhenAsked) {
  Page();
  Live(0);
  // An answer of 1 grants the capability at once, so recording starts within the click. The next
  // test answers -1 to make the page wait.
  hub().Script("HubletQzSdk.QueryDeviceFunction", 1);
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.QueryDeviceFunction 12 7 1 6")) << "the channel's talk-back capability";
  EXPECT_TRUE(hub().Called("HubletQzSdk.StartRecord"));
  EXPECT_TRUE(ui().Selected(L"BtnRecord"));
  EXPECT_TRUE(ui().Visible(L"SendContainer"));
  EXPECT_EQ(ui().Text(L"LbSend"), LangFormat("STRING_SEND_SEC", 60));
  // Starts at 1, so 59 ticks pass and the label falls from 60 to 1 without reaching the end.
  for (int tick = 1; tick < CVideoPage::kTalkSeconds; ++tick) ui().Advance(CVideoPage::kTalkPeriodMs);
  EXPECT_EQ(ui().Text(L"LbSend"), LangFormat("STRING_SEND_SEC", 1)) << "59 ticks later";
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopRecord 1"));
  ui().Advance(CVideoPage::kTalkPeriodMs);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecord 1"), 1) << "the sixtieth tick sends";
  EXPECT_FALSE(ui().Selected(L"BtnRecord"));
  EXPECT_FALSE(ui().Visible(L"SendContainer"));
  EXPECT_EQ(Page().TalkCountdown(), 0);
  // Three more periods would send again if the timer were still running after zero.
  ui().Advance(CVideoPage::kTalkPeriodMs * 3);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecord 1"), 1) << "the countdown is over";

  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  // Five seconds in, the countdown is far from its end, so the second send can only come from the
  // button.
  ui().Advance(CVideoPage::kTalkPeriodMs * 5);
  ASSERT_TRUE(ui().Click(L"BtnSend"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecord 1"), 2) << "the send button sends at once";
  EXPECT_FALSE(ui().Selected(L"BtnRecord"));

  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  ASSERT_TRUE(ui().Selected(L"BtnRecord"));
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecord 0"), 1) << "unselecting cancels without sending";
  EXPECT_FALSE(ui().Visible(L"SendContainer"));
  // A whole countdown after the cancel must add nothing: the total stays 2, one send from the
  // timer and one from the button.
  ui().Advance(CVideoPage::kTalkPeriodMs * CVideoPage::kTalkSeconds);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecord 1"), 2);
}

// First goes through the refusals that come before the device is asked, then through the late
// answers: capability missing, and capability present but capture failed. After each one the
// option must be off again.
TEST_F(FrontdeskVideoActionsTest, TalkBackWaitsForTheCapabilityAnswerAndEachRefusalLeavesTheOptionOff) {
  Page();
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_EQ(Note(), Text("STRING_NO_VIDEO_WND_TIP_VEP")) << "nothing plays";
  EXPECT_FALSE(ui().Selected(L"BtnRecord"));
  Live(0).nShareFlag = 1;
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_NE(Note().find("Cam A"), std::string::npos) << "a virtual device, named";
  // The share flag of the step before is still set, so this note also shows that the right is
  // checked ahead of the virtual device.
  hub().login().missingRights = {13};
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_EQ(Note(), Text("STRING_AUDIO_RIGHT_TIP_VEP"));
  hub().login().missingRights.clear();
  // The record is still a virtual device here too, so the demonstration refusal also comes before
  // that check.
  SetDemonstration(true);
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_EQ(Note(), Text("STRING_NO_PRO_TIP"));
  SetDemonstration(false);
  // None of the four refusals may have reached the device query.
  EXPECT_FALSE(hub().Called("HubletQzSdk.QueryDeviceFunction 12 7 1 6"));

  // Replaces the record, which drops the share flag set above.
  Live(0);
  // With -1 the answer comes later as WM_UI_DEVICE_FUNCTION, whose wParam is 1 for yes and 0 for
  // no. The button stays disabled meanwhile.
  hub().Script("HubletQzSdk.QueryDeviceFunction", -1);
  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  EXPECT_FALSE(ui().Enabled(L"BtnRecord")) << "waiting for the answer";
  EXPECT_FALSE(hub().Called("HubletQzSdk.StartRecord"));
  Send(WM_UI_DEVICE_FUNCTION, 0, 0);
  EXPECT_TRUE(ui().Enabled(L"BtnRecord"));
  EXPECT_FALSE(ui().Selected(L"BtnRecord"));
  EXPECT_EQ(Note(), Text("STRING_DEV_NO_SUP_AUDIO_VEPX"));

  ASSERT_TRUE(ui().Click(L"BtnRecord"));
  Send(WM_UI_DEVICE_FUNCTION, 1, 0);
  EXPECT_TRUE(ui().Selected(L"BtnRecord"));
  // A wParam of 1 reports here that the capture failed, after the option had already been
  // selected; the page has to take back both the selection and the send container.
  Send(WM_UI_TALK_START_RESULT, 1, 0);
  EXPECT_FALSE(ui().Selected(L"BtnRecord")) << "the capture did not start";
  EXPECT_FALSE(ui().Visible(L"SendContainer"));
  ui().Advance(CVideoPage::kTalkPeriodMs * CVideoPage::kTalkSeconds);
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopRecord 1")) << "no countdown left running";
}

// One row of the recording test. The flags are written into the login, the play record and the
// folder on disk; refusal is the text key expected in the note, or null when the recording must
// start.
struct RecordingRefusalCase {
  const char* name;
  bool demonstration;
  int state;
  bool withoutRight;
  bool virtualDevice;
  bool noPicture;
  bool paused;
  bool folderMissing;
  const char* refusal;
};

// Runs the rows through the same button and cell. The call log is not cleared between rows, so the
// passing row has to stay last: the refused rows assert that the start call was never made.
TEST_F(FrontdeskVideoActionsTest, ARecordingIsRefusedByEachCheckInTurnAndOtherwiseStartsWithASafeName) {
  Page();
  // Most rows break one condition. "Not playing, nor the right" breaks two and expects the
  // play-state text, which pins the play state as the earlier check.
  const RecordingRefusalCase cases[] = {
      {"demonstration login", true, em_RVC, false, false, false, false, false, "STRING_NO_PRO_TIP"},
      {"not playing", false, em_NoPlay, false, false, false, false, false, "STRING_SEL_NO_RT_TIP_VEP"},
      {"playback", false, em_Playback, false, false, false, false, false, "STRING_SEL_NO_RT_TIP_VEP"},
      {"not playing, nor the right", false, em_NoPlay, true, false, false, false, false, "STRING_SEL_NO_RT_TIP_VEP"},
      {"without right 14", false, em_RVC, true, false, false, false, false, "STRING_RECORD_RIGHT_TIP_VEP"},
      {"virtual device", false, em_RVC, false, true, false, false, false, "STRING_DEV_NO_SUP_RECORD_VEP"},
      {"no picture yet", false, em_RVC, false, false, true, false, false, "STRING_NO_VIEW_TIP_VEP"},
      {"paused", false, em_RVC, false, false, false, true, false, "STRING_PAUSE_RECORD_TIP"},
      {"no record folder", false, em_RVC, false, false, false, false, true, "STRING_RECORDSAVE_TIP"},
      {"all checks pass", false, em_RVC, false, false, false, false, false, nullptr},
  };
  SdkStoreInfo store{};
  store.nStoreId = kActionStore;
  // The name holds path separators and a parent step on purpose. Each separator becomes an
  // underscore, so North/../Gate turns into North_.._Gate and the two dots are no longer a path
  // component of their own.
  vexbase::CopyToField(std::string("North/../Gate"), store.achStoreName, sizeof(store.achStoreName));
  hub().main().stores[kActionStore] = store;
  const std::string folder = UserFolder("recordsave/");
  for (const RecordingRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetDemonstration(c.demonstration);
    hub().login().missingRights = c.withoutRight ? std::vector<int>{14} : std::vector<int>{};
    // Building the record anew for each row keeps the previous row's state, share flag and pause
    // out of this one. The alias is Cam\1 and appears in the file name as Cam_1.
    PlayWndInfo& record = Live(0, "Cam\\1");
    record.emState = c.state;
    record.nShareFlag = c.virtualDevice ? 1 : 0;
    record.nPosition = c.noPicture ? 0 : 1;
    record.nPaused = c.paused ? 1 : 0;
    std::error_code error;
    // The folder is removed and, except in the row that misses it, made again, so no row depends
    // on the one before. The error_code overloads report a failure without throwing.
    std::filesystem::remove_all(folder, error);
    if (!c.folderMissing) std::filesystem::create_directories(folder, error);
    ClearNote();
    ASSERT_TRUE(ui().Click(L"BtnRecordVideo"));
    if (c.refusal) {
      EXPECT_EQ(Note(), vexbase::WideToUtf8(LangFormatText(c.refusal, L"Cam\\1")));
      EXPECT_FALSE(hub().Called("HubletQzSdk.StartRecordMp4 " + folder + "North_.._Gate-Cam_1-20231114221320.mp4"));
      EXPECT_TRUE(Page().LastRecordingPath().empty());
      continue;
    }
    // The digits read 2023-11-14 22:13:20. That local time is predictable because SetUp pins the
    // zone to UTC.
    EXPECT_TRUE(hub().Called("HubletQzSdk.StartRecordMp4 " + folder + "North_.._Gate-Cam_1-20231114221320.mp4"))
        << "store and camera names made one path component each, then the local time";
    EXPECT_EQ(vexbase::WideToUtf8(Page().LastRecordingPath()), folder + "North_.._Gate-Cam_1-20231114221320.mp4");
  }
}

// Two cells play, so the test can select one that is not recording and show that the button acts
// on the running recording and not on the selected cell.
TEST_F(FrontdeskVideoActionsTest, ARunningRecordingStopsFromAnyCellAndItsEndOpensTheSavedFileBox) {
  CVideoPage& page = Page();
  Live(0);
  Live(3);
  const std::string folder = UserFolder("recordsave/");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The cell's menu item starts it the way the button does.
  ASSERT_TRUE(celltest::PickCellMenuItem(ui(), Cell(0)->GetHWND(), L"menu_video_record"));
  ui().Pump();
  const std::string path = vexbase::WideToUtf8(page.LastRecordingPath());
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(hub().Called("HubletQzSdk.StartRecordMp4 " + path));
  // The test sets the recording window by hand before it reports the start, and clears it before
  // it reports the end. The cells' badges are expected to follow: 0 seconds in the recording cell,
  // -1 in a cell without a recording.
  hub().qzsdk().recordingWindow = Cell(0)->GetHWND();
  Send(WM_UI_RECORD_STARTED, 0, 0);
  EXPECT_EQ(ui().Text(L"LbRecordVideo"), LangText("STRING_STOP_RECORD_VDP"));
  EXPECT_EQ(Cell(0)->RecordingSeconds(), 0) << "the recording cell shows its badge";
  EXPECT_EQ(Cell(3)->RecordingSeconds(), -1);

  celltest::ClickCell(Cell(3)->GetHWND());
  ASSERT_EQ(page.SelectedCell(), Cell(3));
  ASSERT_TRUE(ui().Click(L"BtnRecordVideo"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopRecordMp4"), 1) << "another cell selected: the recording stops";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StartRecordMp4 " + path), 1) << "and nothing new starts";
  // Puts a file at the recording's path before the end is reported with wParam 1, the case that
  // opens the box. The later report with 0 yields just the note.
  std::ofstream(path) << "mp4";
  hub().qzsdk().recordingWindow = nullptr;
  Send(WM_UI_RECORD_STOPPED, 1, 0);
  EXPECT_NE(GetAppContext()->hRecordSusDlg, nullptr) << "the saved-file box";
  EXPECT_EQ(ui().Text(L"LbRecordVideo"), LangText("STRING_RECORD_VDP"));
  EXPECT_EQ(Cell(0)->RecordingSeconds(), -1) << "the badge is gone";
  EXPECT_TRUE(page.LastRecordingPath().empty());

  Send(WM_UI_RECORD_STOPPED, 0, 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_RECORD_END_VEP")) << "ended without a file";
}

TEST_F(FrontdeskVideoActionsTest, TheRateMenuIsOfferedForALiveCellOnlyAndItsItemsRestartTheStream) {
  Page();
  ASSERT_TRUE(ui().Click(L"BtnVideoRate"));
  EXPECT_EQ(Note(), Text("STRING_SEL_NO_RT_VEP"));
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr);
  // A touring cell does have a play, yet it is refused with its own text instead of the "nothing
  // selected" one.
  Live(0).emState = em_GroupTour;
  ASSERT_TRUE(ui().Click(L"BtnVideoRate"));
  EXPECT_EQ(Note(), Text("STRING_POLL_NO_SUP_VEP"));
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr);

  Live(0);
  ASSERT_TRUE(ui().Click(L"BtnVideoRate"));
  ASSERT_NE(DirectUICore::CMenuWnd::GetCurrent(), nullptr);
  // The item names run opposite to their captions: SD_Rate shows the HD text and stores rate type
  // 1, HD_Rate shows the SD text and stores 0. Go by caption and stored type when changing either.
  EXPECT_EQ(ui().Text(L"SD_Rate"), LangText("STRING_HD_SPACE_VEP"));
  EXPECT_EQ(ui().Text(L"HD_Rate"), LangText("STRING_SD_SPACE_VEP"));
  ASSERT_TRUE(ui().Click(L"SD_Rate"));
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType sn-0 1")) << "high definition";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 1);
  ASSERT_TRUE(ui().Click(L"BtnVideoRate"));
  ASSERT_TRUE(ui().Click(L"HD_Rate"));
  EXPECT_TRUE(hub().Called("HubletDevice.SetDeviceRateType sn-0 0")) << "smooth";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.ReStartPlay"), 2);
}

// Cells 0 and 2 play and the others are empty, so the expected counts are two per switch: 2 after
// turning zoom on, 4 after turning it off.
TEST_F(FrontdeskVideoActionsTest, DigitalZoomTurnsOnForTheCellsAndResetsEveryPlayingCellsZoomBothWays) {
  Page();
  Live(0);
  Live(2);
  // The device's kept ratio. It is applied again when zoom goes off, which is why SetWindowRatio 1
  // is expected then and not when zoom goes on.
  hub().Script("HubletDevice.GetDeviceWndRatio", 1);
  VideoPlayController* controller = VideoPlayController::GetInstance();
  // The button works inverted: selected means that windowScale is 0.
  ASSERT_TRUE(ui().Selected(L"BtnWindowScale")) << "starts without zoom";
  ASSERT_EQ(controller->windowScale, 0);
  ASSERT_TRUE(ui().Click(L"BtnWindowScale"));
  EXPECT_EQ(controller->windowScale, 1) << "the cells zoom with the wheel";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 0.0"), 2) << "one reset per playing cell";
  EXPECT_FALSE(hub().Called("HubletQzSdk.SetWindowRatio 1"));
  ASSERT_TRUE(ui().Click(L"BtnWindowScale"));
  EXPECT_EQ(controller->windowScale, 0);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowScale 0.0"), 4);
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SetWindowRatio 1"), 2) << "the kept actual scale comes back";
}

TEST_F(FrontdeskVideoActionsTest, SnapshotsAndEventsAreRefusedInDemonstrationAndOtherwiseAskedOfTheMainWindow) {
  // Declared first, so it is destroyed after the other locals of the body and still before
  // TearDown.
  MultiSnapshotCloser closer(clock());
  Page();
  Live(0);
  std::error_code error;
  std::filesystem::create_directories(UserFolder("snapshot/"), error);
  SetDemonstration(true);
  for (const wchar_t* button : {L"BtnSnapShot", L"BtnBatchSnapShot", L"BtnVideoCreateEvent"}) {
    // The three buttons give the same refusal, so without clearing, the first note would pass for
    // the other two.
    ClearNote();
    ASSERT_TRUE(ui().Click(button));
    EXPECT_EQ(Note(), Text("STRING_NO_PRO_TIP")) << vexbase::WideToUtf8(button);
  }
  // The joined string is empty only if the dialog was prepared in neither mode.
  EXPECT_EQ(SnapshotPrepared(false) + SnapshotPrepared(true), "");
  EXPECT_EQ(CMultiSnapShotDlg::Get(), nullptr);
  SetDemonstration(false);

  ASSERT_TRUE(ui().Click(L"BtnSnapShot"));
  EXPECT_NE(SnapshotPrepared(false), "") << "the snapshot dialog for the selected cell";
  ASSERT_TRUE(ui().Click(L"BtnBatchSnapShot"));
  ASSERT_NE(CMultiSnapShotDlg::Get(), nullptr) << "the multi-window snapshot dialog";
  // One picture, because cell 0 is the one cell with a play record.
  EXPECT_EQ(CMultiSnapShotDlg::Get()->PictureCount(), 1u);

  hub().Script("HubletQzSdk.GetAuthoritySwitch 3", 0);
  ASSERT_TRUE(ui().Click(L"BtnVideoCreateEvent"));
  EXPECT_EQ(Note(), Text("STRING_NO_SUPPORT"));
  hub().Script("HubletQzSdk.GetAuthoritySwitch 3", 1);
  hub().login().missingRights = {30};
  ASSERT_TRUE(ui().Click(L"BtnVideoCreateEvent"));
  EXPECT_EQ(Note(), Text("STRING_EVENT_RIGHT_TIP_VEP"));
  hub().login().missingRights.clear();
  // The two refused clicks must not have prepared the dialog, otherwise the check after the next
  // click would prove nothing.
  EXPECT_EQ(SnapshotPrepared(true), "");
  ASSERT_TRUE(ui().Click(L"BtnVideoCreateEvent"));
  EXPECT_NE(SnapshotPrepared(true), "") << "the snapshot dialog in event mode";

  // The report button shows instead of the event and inspection buttons
  // for the companies that report events.
  for (const wchar_t* other : {L"ly_video_create_event", L"ly_video_check"}) ui().Find(other)->SetVisible(false);
  ui().Find(L"ly_video_report_event")->SetVisible(true);
  ASSERT_TRUE(ui().Click(L"BtnVideoReportEvent"));
  ReportEventDlg* report = ReportEventDlg::Get();
  ASSERT_NE(report, nullptr) << "the report-event dialog for the selected cell";
  EXPECT_EQ(report->PlayWindow().nStoreId, kActionStore) << "opened for the selected live cell";
}

TEST_F(FrontdeskVideoActionsTest, TheInspectionAsksForTheStoresTaskOnceAndItsAnswerOpensTheCheckDialogBesideTheButton) {
  Page();
  // Nothing plays yet either, so the note about the right shows that it is checked before the play
  // state; once the right is back, the play-state refusal follows.
  hub().login().missingRights = {90};
  ASSERT_TRUE(ui().Click(L"BtnVideoStartCheck"));
  EXPECT_EQ(Note(), Text("STRING_STORE_KEEP_RIGHT_VEP"));
  hub().login().missingRights.clear();
  ASSERT_TRUE(ui().Click(L"BtnVideoStartCheck"));
  EXPECT_EQ(Note(), Text("STRING_SEL_NO_RT_TIP_VEP"));
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetExamTask"));

  Live(0);
  ASSERT_TRUE(ui().Click(L"BtnVideoStartCheck"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetExamTask"), 1);
  // The tag marks an open inspection. While it is 1 another click sends no new request, and
  // WM_UI_CHECK_FINISHED sets it back to 0.
  EXPECT_EQ(ui().Tag(L"BtnVideoStartCheck"), 1u);
  EXPECT_EQ(ui().Text(L"LblVideoStartCheck"), LangText("STRING_ELAV_UI_MD"));
  ASSERT_TRUE(ui().Click(L"BtnVideoStartCheck"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetExamTask"), 1) << "an open inspection is only brought forward";

  // Moves the mouse into the cell before looking, so the answer is that of a hovered cell. A
  // button that cannot be found counts as hidden.
  const auto collectShown = [&] {
    SendMessageW(Cell(0)->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    DirectUICore::CControlUI* collect = Cell(0)->FindControl(L"BtnCollectionWnd");
    return collect && collect->IsVisible();
  };
  EXPECT_FALSE(collectShown()) << "no inspection in progress yet";
  SdkExamPageInfo task;
  task.vecTasks.resize(2);
  task.vecTemplates.resize(3);
  // The task travels as a pointer to a local, so it has to live until Send returns.
  Send(WM_UI_RIGHT_TIP_LIVE, 0, reinterpret_cast<LPARAM>(&task));
  EXPECT_TRUE(collectShown()) << "a cell of the inspected store offers its collection button";
  const HWND check = inspection::CDlgOnlineCheck::GetInstance().GetHWND();
  ASSERT_NE(check, nullptr) << "the online check dialog opens";
  EXPECT_TRUE(IsWindowVisible(check));
  EXPECT_EQ(inspection::CDlgOnlineCheck::GetInstance().StoreId(), kActionStore) << "for the selected cell's store";
  EXPECT_EQ(InspectionInProgressStoreId(), kActionStore) << "that store's cells offer the collection button";
  RECT placed{};
  GetWindowRect(check, &placed);
  // The button's right edge in the main window's client coordinates; ClientToScreen below makes it
  // comparable with the dialog's screen rectangle.
  POINT anchor{ui().Find(L"BtnVideoStartCheck")->GetPos().right, 0};
  ClientToScreen(Main(), &anchor);
  MONITORINFO monitor{};
  // GetMonitorInfoW requires the size to be filled in beforehand.
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST), &monitor);
  const int width = placed.right - placed.left;
  // The dialog starts at the button's right edge unless it would leave the work area. With a work
  // area ending at 1920, a width of 400 and the button's edge at 1700, the left side is 1520.
  EXPECT_EQ(placed.left, std::min<int>(anchor.x, monitor.rcWork.right - width))
      << "beside the inspection button, inside the work area";
  // Centred vertically: a work area bottom of 1040 and a height of 640 give a top of 200.
  EXPECT_EQ(placed.top, (monitor.rcWork.bottom - (placed.bottom - placed.top)) / 2);
  EXPECT_EQ(hub().login().userListRequests.back(), std::make_pair(kActionStore, 0));

  Send(WM_UI_CHECK_FINISHED, 0, 0);
  EXPECT_EQ(ui().Tag(L"BtnVideoStartCheck"), 0u) << "the main window puts the button back";
  // With the tag back at 0, the click asks for the task again and the count rises to 2.
  ASSERT_TRUE(ui().Click(L"BtnVideoStartCheck"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetExamTask"), 2);
}

}  // namespace
