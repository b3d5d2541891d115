// End to end: the video-alarm page over hublet's player module, apigate and
// the media stack against the simulator's demonstration world, whose store
// has 41 untreated store-duty alarms (the newest with cloud recordings at
// their times) and treated ones. The page lists them page by page, asks
// again every 30 s on the manual clock, marks two ticked alarms processed in
// one request and opens a ticked alarm's video, which plays in a cell of
// the alarm video dialog.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <hublet/player_system_settings.h>
#include <vexor/base/clock.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alarms/interview_alarm_page.h"
#include "base/app_context.h"
#include "testkit/nudged_manual_clock.h"
#include "testkit/real_time_pump.h"
#include "ui/base_page.h"
#include "ui/lang_text.h"
#include "video/overlays/dlg_video_alarm.h"
#include "video/cells/video_wnd_lists.h"
#include "tests/video_world_fixture.h"

namespace {

constexpr char kAlarmListPath[] = "/service/msg_list";
constexpr char kAlarmStatusPath[] = "/service/msg_status";
constexpr uint64_t kAlarmRefreshMs = 30000;

class FrontdeskVideoAlarmPageE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  void TearDown() override {
    if (GetQzSdkPtr()) GetQzSdkPtr()->StopAllPlayer(0);
    if (host_ && page_) UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    if (host_ && IsWindow(host_->GetHWND())) DestroyWindow(host_->GetHWND());
    host_ = nullptr;
    AlarmWndList::GetInstance()->windows.clear();
    if (AppContext* context = GetAppContext()) context->hMainWnd = mainWnd_;
    // What the program folder's file says again, for whatever runs next.
    CIniSettings fromFile;
    fromFile.LoadLogSettings();
    SetPlayerSystemSettings(fromFile);
    TearDownWithClock(clock_);
  }

  // The page in a window of its own, which takes the main window's place
  // for the relay's alarm notices.
  void HostThePage() {
    host_ = new DirectUICore::CAppWindow(CInterviewAlarm_AppPage::kLayout);
    ASSERT_TRUE(host_->Create(nullptr, L"alarm page", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"AlarmPage"));
    ASSERT_NE(root, nullptr);
    page_ = std::make_unique<CInterviewAlarm_AppPage>();
    HostPage(*page_, root, host_, host_->GetPaintManager());
    list_ = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"AlarmList"));
    ASSERT_NE(list_, nullptr);
    mainWnd_ = GetAppContext()->hMainWnd;
    GetAppContext()->hMainWnd = host_->GetHWND();
  }
  // Moves the manual clock on in steps, letting every thread and window
  // take each step.
  void Advance(uint64_t ms, uint64_t step = 1000) {
    for (uint64_t done = 0; done < ms; done += step) {
      (*clock_)->AdvanceMs(std::min(step, ms - done));
      PumpUntilRealTime([] { return true; }, 0);
      ui().Pump();
    }
  }
  bool ListShows(int rows, int page) {
    return PumpUntilRealTime(
        [&] {
          host_->GetPaintManager().UpdateLayout();
          return list_->GetCount() == rows && page_->CurrentPage() == page &&
                 ui().Enabled(L"BtnAlarmSearch");
        },
        kWorldWaitMs);
  }
  void ClickRowAt(int row, int x) {
    host_->GetPaintManager().UpdateLayout();
    const RECT rc = list_->GetItemAt(row)->GetPos();
    ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{rc.left + x, (rc.top + rc.bottom) / 2}));
    ui().Pump();
  }
  // The dialog's own close button, as the user presses it.
  void CloseVideoDialog(CDlgVedioAlarm& dialog) {
    DirectUICore::CControlUI* close = ui().Find(dialog.GetPaintManager(), L"BtnClose");
    ASSERT_NE(close, nullptr);
    const RECT rc = close->GetPos();
    ASSERT_TRUE(ui().ClickAt(dialog.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    ui().Pump();
    ASSERT_FALSE(IsWindowVisible(dialog.GetHWND())) << "the dialog closed";
  }
  std::vector<cloudsim::JournalEntry> Asked(const char* path) const {
    return sim_->JournalFor(cloudsim::kBaseService, path);
  }
  int StatusInWorld(int64_t id) const {
    for (const cloudsim::DutyAlarmInfo& info : sim_->WorldCopy().storeDuty.alarmInfos)
      if (info.id == id) return info.status;
    return -1;
  }

  std::optional<NudgedManualClock> clock_;
  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CInterviewAlarm_AppPage> page_;
  DirectUICore::CListUI* list_ = nullptr;
  HWND mainWnd_ = nullptr;
};

TEST_F(FrontdeskVideoAlarmPageE2eTest, ListsRefreshesMarksTwoProcessedAndPlaysAnAlarmVideo) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CIniSettings alarmsOn;
  alarmsOn.authority[0] = 1;
  SetPlayerSystemSettings(alarmsOn);
  ASSERT_NO_FATAL_FAILURE(HostThePage());

  // The first page of the world's untreated alarms.
  ASSERT_TRUE(ui().Click(L"BtnAlarmSearch"));
  ASSERT_TRUE(ListShows(20, 1)) << list_->GetCount() << " rows";
  EXPECT_EQ(page_->TotalPages(), 3);
  EXPECT_EQ(ui().Text(L"LbPageCount1"), LangFormat("STRING_COUNT_DATA_AEP", 41));
  EXPECT_EQ(ui().Text(L"LbPageCount2"), L"/3");
  EXPECT_EQ(page_->GetItemText(0, 1), L"1");
  EXPECT_EQ(page_->GetItemText(0, 3), L"Harbour City Store 1");
  EXPECT_EQ(page_->GetItemText(0, 4), L"Entrance");
  EXPECT_EQ(page_->GetItemText(0, 6), L"2024-06-10 22:10:00");
  EXPECT_EQ(page_->GetItemText(2, 7), LangText("STRING_MARK_DO_AEP"));
  const std::vector<cloudsim::JournalEntry> first = Asked(kAlarmListPath);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back().request.Value("status"), "0");
  EXPECT_EQ(first.back().request.Value("limit"), "20");

  // The last page holds the 41st alarm alone.
  ASSERT_TRUE(ui().Click(L"BtnEndPage"));
  ASSERT_TRUE(ListShows(1, 3));
  EXPECT_EQ(page_->GetItemText(0, 1), L"41");
  EXPECT_EQ(Asked(kAlarmListPath).back().request.Value("page"), "3");
  ASSERT_TRUE(ui().Click(L"BtnBeginPage"));
  ASSERT_TRUE(ListShows(20, 1));
  const uint64_t answeredAt = vexbase::Clock().MonotonicMs();
  const size_t asked = Asked(kAlarmListPath).size();

  // Two ticked alarms are marked processed in one request.
  const int64_t firstMarked = page_->Rows()[2].nId, secondMarked = page_->Rows()[3].nId;
  ASSERT_NO_FATAL_FAILURE(ClickRowAt(2, 35));
  ASSERT_NO_FATAL_FAILURE(ClickRowAt(3, 35));
  ASSERT_TRUE(ui().Click(L"BtnTreatedAll"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Asked(kAlarmStatusPath).empty(); }, kWorldWaitMs)) << "the change";
  ASSERT_TRUE(PumpUntilRealTime([&] { return StatusInWorld(secondMarked) == 1; }, kWorldWaitMs));
  const std::vector<cloudsim::JournalEntry> marked = Asked(kAlarmStatusPath);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked.front().request.Value("id"), std::to_string(firstMarked) + "," + std::to_string(secondMarked));
  EXPECT_EQ(marked.front().request.Value("status"), "1");
  EXPECT_EQ(StatusInWorld(firstMarked), 1);
  // The answer takes them off the untreated list.
  ASSERT_TRUE(PumpUntilRealTime([&] { return list_->GetCount() == 18; }, kWorldWaitMs)) << list_->GetCount() << " rows";
  const int64_t played = page_->Rows()[2].nId;
  EXPECT_EQ(played, secondMarked + 1);
  EXPECT_EQ(page_->GetItemText(2, 7), LangText("STRING_MARK_DO_AEP"));

  // Paging brought answers whose data differ from the one before, which the
  // player module takes for new alarms: with the default automatic opening
  // it queued their cameras, and the alarm dialog opened on its own and
  // plays them one a second from then on (on a loaded machine some play
  // already). The user closes it, which stops them and lets the rest go.
  CDlgVedioAlarm* dialog = page_->VideoDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return IsWindowVisible(dialog->GetHWND()) != 0; }, kWorldWaitMs))
      << "the dialog opened for the changed answers";
  ASSERT_NO_FATAL_FAILURE(CloseVideoDialog(*dialog));
  ASSERT_EQ(AlarmWndList::GetInstance()->windows.size(), 6u);
  ASSERT_TRUE(PumpUntilRealTime([] { return AlarmWndList::GetInstance()->CountPlaying() == 0; }, kWorldWaitMs))
      << AlarmWndList::GetInstance()->CountPlaying() << " cells still play";
  ASSERT_EQ(GetQzSdkPtr()->GetAlarmPlayCount(), 0);

  // The ticked alarm's video plays in the first cell of the alarm dialog.
  ASSERT_NO_FATAL_FAILURE(ClickRowAt(2, 35));
  const HWND cell = AlarmWndList::GetInstance()->windows.front();
  const uint32_t before = CentrePixelOf(cell);
  ASSERT_TRUE(ui().Click(L"BtnOpenVedio"));
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  // The ticked alarm's camera is queued, and the dialog's next one-second
  // step takes it (on a loaded machine that step may come while the
  // click's own messages are pumped, so the queue may be empty already).
  EXPECT_LE(GetQzSdkPtr()->GetAlarmPlayCount(), 1) << "the ticked alarm's camera queued";
  ASSERT_TRUE(PumpUntilRealTime([] { return AlarmWndList::GetInstance()->CountPlaying() >= 1; }, kWorldWaitMs))
      << "the dialog started the alarm's player";
  EXPECT_EQ(AlarmWndList::GetInstance()->CountPlaying(), 1) << "only the ticked alarm plays";
  EXPECT_EQ(GetQzSdkPtr()->GetAlarmPlayCount(), 0) << "nothing else queued";
  PlayWndInfo record{};
  ASSERT_TRUE(PumpUntilPlayingBack(cell, &record, kWorldWaitMs))
      << "the cloud record of the alarm's time";
  ASSERT_TRUE(PumpUntilRealTime([&] { return CentrePixelOf(cell) != before; }, kWorldWaitMs)) << "the player drew";

  // 30 s after the last answer the player module asks again on its own,
  // and the page shows the untreated alarms that are left.
  clock_.emplace(vexbase::Clock().MonotonicMs(), vexbase::Clock().WallTimeMs());
  const uint64_t elapsed = (*clock_)->MonotonicMs() - answeredAt;
  if (elapsed + 5000 < kAlarmRefreshMs) {
    Advance(kAlarmRefreshMs - 5000 - elapsed);
    EXPECT_EQ(Asked(kAlarmListPath).size(), asked) << "not before 30 s";
  }
  Advance(5000);
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked(kAlarmListPath).size() == asked + 1; }, kWorldWaitMs))
      << "the refresh";
  EXPECT_EQ(Asked(kAlarmListPath).back().request.Value("page"), "1");
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->TotalPages() == 2 && list_->GetCount() == 20; }, kWorldWaitMs))
      << list_->GetCount() << " rows";
  EXPECT_EQ(ui().Text(L"LbPageCount1"), LangFormat("STRING_COUNT_DATA_AEP", 39));
}

}  // namespace
