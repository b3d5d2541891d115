// Snapshots of a video window for the snapshot dialog on the fake: the
// checks before a snapshot, the wait for a complete picture on the
// window's 50 ms timer, and the store and camera name stamped on it.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

#include <cstring>
#include <fstream>

#include <apigate/human_alarm_records.h>

#include "inspection/online_check/collection_dlg.h"
#include "base/cash_case.h"
#include "base/wm_ui_ids.h"
#include "tests/main_wnd_fixture.h"
#include "video/tests/multi_snapshot_closer.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "video/snapshots/report_event_dlg.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "video/page/video_page.h"
#include "video/cells/video_wnd_ui.h"

namespace {

// Prepares one playing camera in the fake SDK and the readers for the dialogs that receive its
// picture. A test sends the main window a message with the camera's window handle, finds the path
// the dialog has named, writes a JPEG there itself in place of the player and advances the
// fixture's clock until the timer looks. Rights and the snapshot folder are missing at first, so a
// test grants what it needs.
class FrontdeskMainSnapshotTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    std::strcpy(hub().login().lastLogin.achUser, "dana");
    // No real window stands behind this value. It is the key under which the fake keeps the play
    // state and the play request, and has to agree with hWnd in the record.
    cell_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
    PlayWndInfo info{};
    info.hWnd = 0x4242;
    info.nStoreId = 12;
    info.nDeviceAutoId = 5;
    // Dots and slashes in the camera name test that a file name made from it cannot lead out of
    // the snapshot folder.
    std::strcpy(info.achAlias, "../Gate/1");
    hub().qzsdk().playStates[cell_] = info;
    PlayRequest request{};
    request.stChannel.nStoreId = 12;
    hub().qzsdk().playRequests[cell_] = {request};
  }
  // The picture path the snapshot dialog named (none: no dialog).
  static std::string PreparedPath() {
    // The dialog can exist while still hidden, so a path here does not mean that the user sees
    // anything. DialogShown tells the two apart.
    const CSnapShotDlg* dialog = CSnapShotDlg::Get();
    return dialog ? vexbase::WideToUtf8(dialog->CurrentPath()) : std::string();
  }
  // The picture the snapshot dialog shows.
  static std::string ShownPicture() {
    // Empty when there is no dialog or no picture area, and also when the area has no picture yet.
    CSnapShotDlg* dialog = CSnapShotDlg::Get();
    DirectUICore::CControlUI* area = dialog ? dialog->FindControl(L"SnapShot") : nullptr;
    return area ? vexbase::WideToUtf8(area->GetBkImage()) : std::string();
  }
  static bool DialogShown() {
    const CSnapShotDlg* dialog = CSnapShotDlg::Get();
    return dialog && IsWindowVisible(dialog->GetHWND());
  }
  // Names the folder for the user set in SetUp and does not create it. Tests leave it out to reach
  // the missing folder box and call EnsureFolder to get past that check.
  std::string SnapshotFolder() { return vexbase::UserFolder("dana") + "snapshot/"; }
  // A real encoded picture is needed, because it must end as a complete JPEG does and be readable
  // for the stamp. The expectation is a non-fatal one since a function that returns a value cannot
  // use ASSERT.
  std::string GreyJpegBytes() {
    vexgfx::Picture picture(320, 240, 0xFF808080);
    const std::string scratch = DataFolder() + "scratch.jpg";
    EXPECT_TRUE(picture.SaveJpeg(scratch));
    std::ifstream in(scratch, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The deal record of an alarm to be handled by an event, as the alarm
  // dialogs send it.
  static SdkHumanAlarmDeal DealByEvent(int32_t alarmId) {
    SdkHumanAlarmDeal deal{};
    deal.reserved = 1;
    deal.alarm_id = alarmId;
    deal.deal_way = 1;
    return deal;
  }
  // Cell `index` of the live page plays what `record` describes.
  HWND ShowInLiveCell(int index, PlayWndInfo record) {
    // Needs the main window open, as it takes the handle from a real cell of its video page. The
    // record comes by value, so passing the state of cell_ leaves the original alone while handle
    // and state are replaced in the copy.
    const HWND window = CMainWnd::Current()->videoPage()->Cell(index)->GetHWND();
    record.hWnd = VexHandleValue(window);
    record.emState = em_RVC;
    hub().qzsdk().playStates[window] = record;
    return window;
  }
  HWND cell_ = nullptr;
};

TEST_F(FrontdeskMainSnapshotTest, EachCheckStopsTheSnapshotWithItsBox) {
  Open();
  // Nothing plays in window 0x999, so the first check stops it. Each later attempt clears the
  // obstacle before it: a playing window meets the missing right, and with the right granted the
  // missing folder is reported.
  Send(WM_UI_SNAPSHOT, 0x999, 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_VIDEO_WND_TIP_MDP"));
  Send(WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(cell_), 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAP_RIGHT_TIP_MDP"));
  hub().Script("HubletLogin.HasRight", 1);
  Send(WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(cell_), 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_TIP")) << "no snapshot folder";
  EXPECT_TRUE(PreparedPath().empty()) << "no dialog before the folder check passed";
}

TEST_F(FrontdeskMainSnapshotTest, APictureCountsOnlyOnceItsJpegIsCompleteThenItIsStamped) {
  hub().Script("HubletLogin.HasRight", 1);
  // Both tests that compare the file to find the stamp script this value, here and in the event
  // report test.
  hub().Script("HubletLogin.GetCompanyKind", 1);
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  CMainWnd& window = Open();
  Send(WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(cell_), 1);
  const std::string path = PreparedPath();
  ASSERT_EQ(path.rfind(SnapshotFolder(), 0), 0u) << path;
  // The camera name "../Gate/1" holds two slashes; neither may survive behind the folder part of
  // the path.
  EXPECT_EQ(path.find('/', SnapshotFolder().size()), std::string::npos) << "the camera name is one safe component";
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kSnapshotTimer));
  const std::string bytes = GreyJpegBytes();
  // Makes sure that the first 600 bytes are really a cut picture. With a smaller file the step
  // below could write all of it and prove nothing.
  ASSERT_GT(bytes.size(), 700u);
  std::ofstream(path, std::ios::binary) << bytes.substr(0, 600);
  // Four looks of the 50 ms timer find the cut file; the timer has to keep running and the dialog
  // to stay hidden.
  ui().Advance(200);
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kSnapshotTimer)) << "600 bytes without the end marker are not a picture";
  EXPECT_FALSE(DialogShown());
  // Opening the stream again empties the file, so the whole picture replaces the first part
  // instead of following it.
  std::ofstream(path, std::ios::binary) << bytes;
  ui().Advance(50);
  EXPECT_FALSE(window.TimerRuns(CMainWnd::kSnapshotTimer));
  EXPECT_TRUE(DialogShown());
  EXPECT_EQ(ShownPicture(), path);
  const auto& slots = CSnapShotDlg::Get()->Slots();
  EXPECT_EQ(vexbase::FieldText(slots[0].achPath), path);
  EXPECT_EQ(slots[0].nDeviceId, 5);
  EXPECT_EQ(slots[1].nDeviceId, 0) << "the first picture holds one slot";
  std::ifstream in(path, std::ios::binary);
  const std::string stamped((std::istreambuf_iterator<char>(in)), {});
  // Bytes are compared, not pixels: the stamp rewrites the file, so any equality would mean that
  // it was left untouched.
  EXPECT_NE(stamped, bytes) << "the store and camera name were stamped on it";
}

// The player writes the picture on a worker thread, seconds late on a
// loaded machine: the snapshot and the event report wait for it in time,
// looked at on every tick, and tell of a failure only once none came.
TEST_F(FrontdeskMainSnapshotTest, APictureWrittenLateIsShownAndOneThatNeverComesFailsOnceTheWaitHasPassed) {
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  CMainWnd& window = Open();
  const std::string bytes = GreyJpegBytes();
  // Times must be multiples of kSnapshotLookMs, or the equality in the loop never holds and no
  // file is written. The second case writes one look before the end, so the picture is found just
  // as the wait runs out and must still count. The cases without a picture stand last, so their
  // failure box cannot be mistaken for one from a case that succeeds.
  const struct {
    UINT message;
    UINT timer;
    uint64_t writtenAtMs;  // 0: never
  } cases[] = {{WM_UI_SNAPSHOT, CMainWnd::kSnapshotTimer, 1250},
               {WM_UI_SNAPSHOT, CMainWnd::kSnapshotTimer, kSnapshotWaitMs - kSnapshotLookMs},
               {WM_UI_REPORT_EVENT, CMainWnd::kReportSnapshotTimer, 1250},
               {WM_UI_SNAPSHOT, CMainWnd::kSnapshotTimer, 0},
               {WM_UI_REPORT_EVENT, CMainWnd::kReportSnapshotTimer, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " written at " << c.writtenAtMs);
    Send(c.message, reinterpret_cast<WPARAM>(cell_), 0);
    const bool report = c.message == WM_UI_REPORT_EVENT;
    ASSERT_TRUE(report ? ReportEventDlg::Get() != nullptr : CSnapShotDlg::Get() != nullptr);
    const std::string path =
        vexbase::WideToUtf8(report ? ReportEventDlg::Get()->CurrentPath() : CSnapShotDlg::Get()->CurrentPath());
    uint64_t waitedMs = 0;
    // Twice the allowed wait bounds the loop: a timer that never stops gives a wrong number below
    // instead of a test that hangs.
    while (window.TimerRuns(c.timer) && waitedMs < 2 * kSnapshotWaitMs) {
      ui().Advance(kSnapshotLookMs);
      waitedMs += kSnapshotLookMs;
      // Written after the look at this time, so the next look is the first to find it. With looks
      // 50 ms apart, a file written at 1250 ends the wait at 1300.
      if (waitedMs == c.writtenAtMs) std::ofstream(path, std::ios::binary) << bytes;
    }
    // Without a picture the timer has to stop exactly at kSnapshotWaitMs, neither a look earlier
    // nor later.
    EXPECT_EQ(waitedMs, c.writtenAtMs != 0 ? c.writtenAtMs + kSnapshotLookMs : kSnapshotWaitMs);
    if (c.writtenAtMs != 0) {
      EXPECT_NE(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO")) << "a snapshot that came";
      if (report) {
        EXPECT_TRUE(IsWindowVisible(ReportEventDlg::Get()->GetHWND()));
      } else {
        EXPECT_TRUE(DialogShown());
        EXPECT_EQ(ShownPicture(), path);
      }
    } else {
      EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
    }
    if (report) {
      // Both dialogs are reached through a static Get, so what one case leaves in them would be
      // seen by the next.
      ReportEventDlg::Get()->HideAndClear();
    } else {
      CSnapShotDlg::Destroy();
    }
  }
}

TEST_F(FrontdeskMainSnapshotTest, TheEvaluationContentDialogGetsItsPictureOnceComplete) {
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  CMainWnd& window = Open();
  Send(WM_UI_CREATE_EVENT, reinterpret_cast<WPARAM>(cell_));
  CCollectionDlg* picker = CCollectionDlg::Get();
  ASSERT_NE(picker, nullptr);
  const std::string path = vexbase::WideToUtf8(picker->PicturePath());
  // The picture goes to KeepPic, not to the snapshot folder. The test creates just the latter, so
  // KeepPic must exist by the time the file is written below.
  ASSERT_EQ(path.rfind(vexbase::UserFolder("dana") + "KeepPic/pc_", 0), 0u) << path;
  EXPECT_FALSE(IsWindowVisible(picker->GetHWND()));
  std::ofstream(path, std::ios::binary) << GreyJpegBytes();
  ui().Advance(50);
  // This dialog shares the snapshot timer, so the arrival of the picture has to be routed to the
  // right one: the picker appears and the snapshot dialog does not.
  EXPECT_FALSE(window.TimerRuns(CMainWnd::kSnapshotTimer));
  EXPECT_EQ(picker->FindControl(L"Pic")->GetBkImage(), picker->PicturePath());
  EXPECT_TRUE(IsWindowVisible(picker->GetHWND()));
  EXPECT_FALSE(DialogShown());
}

TEST_F(FrontdeskMainSnapshotTest, TheEventReportDialogWaitsOnItsOwnTimerAndGetsTheStampedPicture) {
  hub().Script("HubletLogin.GetCompanyKind", 1);
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  CMainWnd& window = Open();
  // The right to take snapshots is left unscripted, which stopped WM_UI_SNAPSHOT in the first
  // test; the report has to open its dialog all the same.
  Send(WM_UI_REPORT_EVENT, reinterpret_cast<WPARAM>(cell_));
  ReportEventDlg* dialog = ReportEventDlg::Get();
  ASSERT_NE(dialog, nullptr) << "no right is asked for";
  const std::string path = vexbase::WideToUtf8(dialog->CurrentPath());
  ASSERT_EQ(path.rfind(SnapshotFolder(), 0), 0u) << path;
  EXPECT_EQ(dialog->PlayWindow().nStoreId, 12);
  EXPECT_EQ(vexbase::FieldText(dialog->Slot(0).achPath), path) << "the first picture has slot 0";
  // Separate timers let a report and a snapshot wait without one ending the other's wait.
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kReportSnapshotTimer));
  EXPECT_FALSE(window.TimerRuns(CMainWnd::kSnapshotTimer));
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  const std::string bytes = GreyJpegBytes();
  std::ofstream(path, std::ios::binary) << bytes;
  ui().Advance(50);
  EXPECT_FALSE(window.TimerRuns(CMainWnd::kReportSnapshotTimer));
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  // The picture area must show the very path that was named when the dialog was made, before the
  // file existed.
  EXPECT_EQ(dialog->FindControl(L"SnapShot")->GetBkImage(), dialog->CurrentPath());
  std::ifstream in(path, std::ios::binary);
  EXPECT_NE(std::string((std::istreambuf_iterator<char>(in)), {}), bytes) << "stamped";
}

TEST_F(FrontdeskMainSnapshotTest, TheMultiWindowSnapshotTakesTheCellsOfTheCurrentPage) {
  MultiSnapshotCloser closer(clock());
  Open();
  // Three attempts in the order of the checks: no folder, then a folder but no playing cell, then
  // two playing cells.
  Send(WM_UI_VIDEO_PAGE_SHOWN);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_TIP")) << "the folder comes first";
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  Send(WM_UI_VIDEO_PAGE_SHOWN);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_VIDEO_WND_TIP_MDP"));
  ShowInLiveCell(0, hub().qzsdk().playStates[cell_]);
  // A record with nothing but handle and state still counts as playing, so a camera without a name
  // gets a picture too.
  ShowInLiveCell(1, PlayWndInfo{});
  Send(WM_UI_VIDEO_PAGE_SHOWN);
  CMultiSnapShotDlg* dialog = CMultiSnapShotDlg::Get();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->PictureCount(), 2u);
  const std::string first = vexbase::WideToUtf8(dialog->PicturePath(0));
  EXPECT_EQ(first.rfind(SnapshotFolder(), 0), 0u) << first;
  const std::string alias = vexbase::MakeSafeComponent(vexbase::FieldText(hub().qzsdk().playStates[cell_].achAlias));
  // The expected part comes from the same MakeSafeComponent rule, so the test does not fix how a
  // slash is replaced. The number at the end counts from 1, while PicturePath counts from 0.
  EXPECT_NE(first.find("-" + alias + "-"), std::string::npos) << first;
  EXPECT_TRUE(first.ends_with("-1.jpg")) << first;
  EXPECT_TRUE(vexbase::WideToUtf8(dialog->PicturePath(1)).ends_with("-2.jpg"));
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  // Unlike the single snapshot, this dialog is visible before its pictures have come.
  EXPECT_TRUE(dialog->Loading());
}

TEST_F(FrontdeskMainSnapshotTest, VirtualDevicesAreLeftOutOfTheMultiWindowSnapshot) {
  MultiSnapshotCloser closer(clock());
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  Open();
  PlayWndInfo virtualCamera = hub().qzsdk().playStates[cell_];
  // The flag marks the virtual device. A name of its own makes the path below tell which of the
  // two cells was kept.
  virtualCamera.nShareFlag = 1;
  std::strcpy(virtualCamera.achAlias, "Shelf");
  ShowInLiveCell(0, virtualCamera);
  const HWND gate = ShowInLiveCell(1, hub().qzsdk().playStates[cell_]);
  Send(WM_UI_VIDEO_PAGE_SHOWN);
  CMultiSnapShotDlg* dialog = CMultiSnapShotDlg::Get();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->PictureCount(), 1u);
  EXPECT_NE(vexbase::WideToUtf8(dialog->PicturePath(0)).find("Gate"), std::string::npos);
  // Captures are made by a worker, so real time has to pass before the first is seen.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !hub().qzsdk().screenShots.empty(); }, 10000));
  // The worker is waited out before the captures are counted. One still under way could raise the
  // number and spoil the comparison at the end.
  dialog->WaitForWorker();
  const size_t captures = hub().qzsdk().screenShots.size();
  hub().qzsdk().playStates[gate].nShareFlag = 1;
  Send(WM_UI_VIDEO_PAGE_SHOWN);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_VIDEO_WND_TIP_MDP")) << "a virtual device in every cell";
  EXPECT_EQ(dialog->PictureCount(), 0u) << "the batch was reset and nothing was handed over";
  EXPECT_EQ(hub().qzsdk().screenShots.size(), captures);
}

TEST_F(FrontdeskMainSnapshotTest, AVirtualDeviceGivesNoPictureToAnyDialog) {
  // Right and folder are both in place, so the virtual device is the one thing left to stop these
  // messages.
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  hub().qzsdk().playStates[cell_].nShareFlag = 1;
  CMainWnd& window = Open();
  // The box shows the camera name as it was set, slashes included; it is made safe for file names,
  // not for text.
  const std::wstring first = L"Equipment [../Gate/1] as the virtual equipment,  does not support the screenshots temporarily";
  const struct {
    UINT message;
    LPARAM forEvent;
    std::wstring note;
  } cases[] = {
      {WM_UI_SNAPSHOT, 0, first},
      {WM_UI_SNAPSHOT, 1, first + LangText("STRING_CREATE_EVENT_FAIL_MDP")},
      {WM_UI_CREATE_EVENT, 0, first},
      {WM_UI_REPORT_EVENT, 0, first + LangText("STRING_REPORT_EVENT_FAIL_MDP")},
  };
  // An ending is added when the picture was meant for something further: WM_UI_SNAPSHOT with 1
  // adds the failed event, with 0 nothing, while WM_UI_REPORT_EVENT adds its own ending without
  // needing the parameter.
  for (const auto& c : cases) {
    Send(c.message, reinterpret_cast<WPARAM>(cell_), c.forEvent);
    EXPECT_EQ(ui().Text(L"note"), c.note) << c.message << " " << c.forEvent;
    EXPECT_FALSE(window.TimerRuns(CMainWnd::kSnapshotTimer)) << c.message;
    EXPECT_FALSE(window.TimerRuns(CMainWnd::kReportSnapshotTimer)) << c.message;
  }
  // The refusal comes before the SDK is asked, so no capture may be recorded and no dialog may
  // have named a path.
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetScreenShot"));
  EXPECT_TRUE(PreparedPath().empty());
}

TEST_F(FrontdeskMainSnapshotTest, ACashCasePictureOpensTheSnapshotDialogForAnEvent) {
  Open();
  CashCase cashCase{};
  cashCase.nStoreId = 12;
  cashCase.nDeviceId = 5;
  cashCase.nChannel = 2;
  std::strcpy(cashCase.achTradeId, "../T9");
  Send(WM_UI_CASH_SNAPSHOT, reinterpret_cast<WPARAM>(&cashCase), 3);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_TIP"));
  EXPECT_EQ(CSnapShotDlg::Get(), nullptr) << "nothing before the folder check passed";

  ASSERT_TRUE(vexbase::EnsureFolder(SnapshotFolder()));
  Send(WM_UI_CASH_SNAPSHOT, reinterpret_cast<WPARAM>(&cashCase), 3);
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserList"));
  EXPECT_TRUE(hub().Called("HubletLogin.GetRecentCreate"));
  CSnapShotDlg* dialog = CSnapShotDlg::Get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->StoreId(), 12);
  // Store 12 and trade "../T9" give "12_.._T9.jpg": the slash turns into an underscore, and the
  // dots that remain are harmless inside a longer name.
  const std::string picture = SnapshotFolder() + "12_.._T9.jpg";
  EXPECT_EQ(PreparedPath(), picture) << "the trade id names the file only as one safe component";
  EXPECT_EQ(dialog->SourceKind(), CSnapShotDlg::kSourceHandedPicture);
  EXPECT_EQ(dialog->Slots()[0].nDeviceId, 5);
  EXPECT_EQ(dialog->Slots()[0].nChannel, 2);
  // A handed picture is not waited for: the dialog appears at once, with an empty area while the
  // file is missing.
  EXPECT_EQ(ShownPicture(), "") << "no file yet";
  EXPECT_TRUE(DialogShown());

  // The same case gives the same file name, so sending it again finds the file and shows it in the
  // dialog.
  std::ofstream(picture, std::ios::binary) << GreyJpegBytes();
  Send(WM_UI_CASH_SNAPSHOT, reinterpret_cast<WPARAM>(&cashCase), 3);
  EXPECT_EQ(ShownPicture(), picture);
}

TEST_F(FrontdeskMainSnapshotTest, AHumanAlarmPictureIsTakenFromItsFolderOrDownloaded) {
  Open();
  const std::string folder = vexbase::UserFolder("dana") + "HumanPic/";
  ASSERT_TRUE(vexbase::EnsureFolder(folder));
  SdkHumanAlarmInfo alarm{};
  alarm.id = 77;
  alarm.store_id = 12;
  alarm.device_auto_id = 5;
  alarm.channel_id = 1;
  std::strcpy(alarm.pic, "https://pictures.example.test/77.jpg");
  const SdkHumanAlarmDeal deal = DealByEvent(77);
  // A file already in the folder, under either name, is used as it is; a download is asked for
  // when neither is there.
  const struct {
    const char* present;  // the file in the folder before the message, if any
    const char* used;
    bool downloads;
  } cases[] = {{nullptr, "77.jpg", true}, {"77.jpg", "77.jpg", false}, {"77_1.jpg", "77_1.jpg", false}};
  for (const auto& c : cases) {
    // Both names are removed first, since a file left from the case before would be found and
    // change the outcome.
    std::remove((folder + "77.jpg").c_str());
    std::remove((folder + "77_1.jpg").c_str());
    if (c.present) std::ofstream(folder + c.present, std::ios::binary) << GreyJpegBytes();
    hub().main().pictureDownloads.clear();
    Send(WM_UI_HUMAN_ALARM_SNAPSHOT, reinterpret_cast<WPARAM>(&alarm), reinterpret_cast<LPARAM>(&deal));
    ASSERT_NE(CSnapShotDlg::Get(), nullptr) << c.used;
    EXPECT_EQ(CSnapShotDlg::Get()->StoreId(), 12) << c.used;
    EXPECT_EQ(CSnapShotDlg::Get()->SourceKind(), CSnapShotDlg::kSourceHumanAlarm) << c.used;
    EXPECT_EQ(PreparedPath(), folder + c.used);
    // The fake notes a download as source and target with a space between them.
    const std::vector<std::string> wanted =
        c.downloads ? std::vector<std::string>{"https://pictures.example.test/77.jpg " + folder + "77.jpg"}
                    : std::vector<std::string>{};
    EXPECT_EQ(hub().main().pictureDownloads, wanted) << c.used;
    // In the downloading case the area stays empty, because the request is just noted and no file
    // appears.
    EXPECT_EQ(ShownPicture(), c.present ? folder + c.used : std::string()) << c.used;
  }
}

TEST_F(FrontdeskMainSnapshotTest, AnEventCreatedFromAHumanAlarmMarksTheAlarmDealtWith) {
  Open();
  const SdkHumanAlarmDeal deal = DealByEvent(77);
  Send(WM_UI_EVENT_CREATED_MAIN, 0, reinterpret_cast<LPARAM>(&deal));
  // An event that came from no alarm carries a null deal. It must be accepted and add nothing, so
  // one entry remains from two messages.
  Send(WM_UI_EVENT_CREATED_MAIN, 0, 0);
  EXPECT_EQ(hub().main().humanAlarmDeals, std::vector<std::string>{"77 1 77"});
}

}  // namespace
