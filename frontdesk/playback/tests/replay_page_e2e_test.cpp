// End to end: the playback page of the signed-in main window over hublet,
// apigate and the media stack against the simulator's demonstration world.
// A world channel dragged from the device list onto cell 4 opens there, its
// cloud records reach the cell's timeline, and a double click on the
// timeline plays the cloud record holding that time: the cell goes through
// loading (7) to loaded (8) and the player draws.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/record_segment_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/text_format.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/helpers/local_date.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "playback/page/video_replay_page.h"
#include "playback/tymbr_cache.h"
#include "shell/main_wnd/main_wnd.h"
#include "testkit/real_time_pump.h"
#include "tests/cell_mouse.h"
#include "tests/live_tree_open.h"
#include "tests/video_world_fixture.h"
#include "ui/controls/replay_scale_ui.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

namespace {

constexpr int kReplayPageWaitMs = 20000;
constexpr int kReplayPageM3u8Service = 2;

// The relayed play events of one window, as they reach the main window.
struct ReplayPageEventLog {
  static inline WNDPROC previous = nullptr;
  static inline HWND watched = nullptr;
  static inline std::vector<UINT> events;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((msg == WM_UI_PLAYER_LOADING || msg == WM_UI_PLAYER_LOADED) && VexHandleFromValue(wParam) == watched) {
      events.push_back(msg);
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
  }
};

class FrontdeskReplayPageE2eTest : public VideoWorldTest {
 protected:
  // The listening store lives as long as the process: a new one starts
  // without clips.
  void SetUp() override {
    GetTymbrCache().ClearAudio("");
    ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo")));
  }
  const cloudsim::Device* OnlineDevice(size_t skip = 0) {
    for (const cloudsim::Device& device : world_.devices) {
      if (!device.channels.empty() && device.online != 0 && device.channels.front().status != 0 && skip-- == 0) {
        return &device;
      }
    }
    return nullptr;
  }
  // The serial of a channel of the device (its first by default) as the
  // business layer knows it.
  static std::string ChannelKeyOf(const cloudsim::Device& device, size_t channel = 0) {
    SdkChannelInfo record{};
    GetDevicePtr()->GetDeviceInfo(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                  device.channels.at(channel).channelId, &record);
    return record.achSerial;
  }
  // Drags a channel of the device (its first by default) from its row in
  // the device list onto `cell` and lets go there; false when no row showed
  // or the drag could not be made.
  testing::AssertionResult DropOnCell(CReplayWndUI* cell, const cloudsim::Device& device, size_t channel = 0) {
    const int storeId = static_cast<int>(device.storeId);
    const std::string key = ChannelKeyOf(device, channel);
    if (!PumpUntilRealTime([&] { return OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, vexbase::Utf8ToWide(key)); },
                           kReplayPageWaitMs)) {
      return testing::AssertionFailure() << "the device list has no " << key;
    }
    return livetree::DragOntoCell(ui(), cell->GetHWND(), key, storeId, kReplayPageWaitMs);
  }
  // Opens the playback tab in four cells.
  CVideoReplayPage* OpenFourCells() {
    CMainWnd* main = CMainWnd::Current();
    if (!main || !ui().Click(L"BtnRecordReplay")) return nullptr;
    PumpUntilRealTime([] { return false; }, 50);
    if (!ui().Click(L"BtnReFourScreen")) return nullptr;
    PumpUntilRealTime([] { return false; }, 50);
    return main->replayPage();
  }
  // Moves the timeline so that the time under its middle line is the
  // first of `from`, `from` - 20, ... (down to `from` - 5400) that it and
  // every timeline of `others` hold a record of in `source`; 0 when none is.
  static uint32_t CentreOnRecord(CMainWnd* main, playback::CReplayScaleUI* timeline, uint32_t from, int source,
                                 const std::vector<playback::CReplayScaleUI*>& others) {
    main->GetPaintManager().UpdateLayout();
    const RECT box = timeline->GetPos();
    for (uint32_t t = from; t > from - 5400; t -= 20) {
      timeline->SetDayTime(t);
      const uint32_t centre = timeline->TimeAtX((box.left + box.right) / 2);
      bool everywhere = timeline->IsTimeInRecord(centre, source);
      for (playback::CReplayScaleUI* other : others) everywhere = everywhere && other->IsTimeInRecord(centre, source);
      if (everywhere) {
        main->GetPaintManager().UpdateLayout();
        return centre;
      }
    }
    return 0;
  }
  // Drops the device on cell `number` and plays its cloud record of about
  // half an hour ago there by a double click on the cell's timeline.
  void PlayCloudRecordInCell(CMainWnd* main, CVideoReplayPage* page, int number, const cloudsim::Device& device,
                             uint32_t* clicked) {
    playback::CReplayScaleUI* timeline = page->Scale(number);
    ASSERT_TRUE(DropOnCell(page->Cell(number), device));
    ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetCloudState() == playback::CReplayScaleUI::kHasRecords; },
                                  kReplayPageWaitMs))
        << "the cell's cloud records";
    const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
    *clicked = CentreOnRecord(main, timeline, now - 1800, CVideoReplayPage::kSourceCloud, {});
    ASSERT_NE(*clicked, 0u);
    ASSERT_TRUE(ui().DoubleClick(L"scale" + std::to_wstring(number)));
    ASSERT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(page->Cell(number), *clicked); }, kReplayPageWaitMs))
        << "the record plays";
  }
  // How many colours a sample of the window's pixels holds (0 when the
  // window has none).
  static size_t WindowColours(HWND window) {
    VexPixelBuffer buffer{};
    if (!VexLockWindowPixels(window, &buffer)) return 0;
    std::set<uint32_t> colours;
    const size_t stride = static_cast<size_t>(buffer.strideBytes / 4);
    for (int y = 0; buffer.pixels && y < buffer.height; y += 4) {
      for (int x = 0; x < buffer.width; x += 4) colours.insert(buffer.pixels[static_cast<size_t>(y) * stride + x] & 0xFFFFFF);
    }
    VexUnlockWindowPixels(window);
    return colours.size();
  }
  // A sample of the window's pixels, to tell a moving picture.
  static std::vector<uint32_t> WindowSample(HWND window) {
    std::vector<uint32_t> sample;
    VexPixelBuffer buffer{};
    if (!VexLockWindowPixels(window, &buffer)) return sample;
    const size_t stride = static_cast<size_t>(buffer.strideBytes / 4);
    for (int y = 0; buffer.pixels && y < buffer.height; y += 8) {
      for (int x = 0; x < buffer.width; x += 8) sample.push_back(buffer.pixels[static_cast<size_t>(y) * stride + x]);
    }
    VexUnlockWindowPixels(window);
    return sample;
  }
  // The cell shows a picture (many colours) that moves.
  static bool ShowsMovingPicture(HWND window) {
    if (!PumpUntilRealTime([&] { return WindowColours(window) > 100; }, kReplayPageWaitMs)) return false;
    const std::vector<uint32_t> first = WindowSample(window);
    return PumpUntilRealTime([&] { return WindowSample(window) != first; }, kReplayPageWaitMs);
  }
  // Plays the selected cell at `t` (of the day its timeline shows) as the
  // user types a time: the time button's pop-up opened, the hour, minute
  // and second typed, Save pressed; false when a step could not be made.
  bool PlayAtTypedTime(uint32_t t) {
    LocalSystemTime local{};
    UnixTimeToLocalTime(t, &local);
    const auto twoDigits = [](int value) { return std::to_wstring(value / 10) + std::to_wstring(value % 10); };
    if (!ui().Click(L"BtnReplayTime")) return false;
    if (!PumpUntilRealTime([&] { return ui().Visible(L"EditHour"); }, kReplayPageWaitMs)) return false;
    return ui().Type(L"EditHour", twoDigits(local.wHour)) && ui().Type(L"EditMinute", twoDigits(local.wMinute)) &&
           ui().Type(L"EditSecond", twoDigits(local.wSecond)) && ui().Click(L"BtnSave");
  }
  static bool PlaysBackAt(CReplayWndUI* cell, uint32_t t) {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
    return record.emState == em_Playback && cell->LastState() == 8 && record.llPlayTime + 60 >= t &&
           record.llPlayTime <= static_cast<int64_t>(t) + 60;
  }
};

TEST_F(FrontdeskReplayPageE2eTest, AChannelDroppedOnCellFourGetsItsCloudRecordsAndADoubleClickPlaysTheRecordThere) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  PumpUntilRealTime([] { return false; }, 50);
  ASSERT_TRUE(ui().Click(L"BtnReFourScreen"));
  PumpUntilRealTime([] { return false; }, 50);
  CVideoReplayPage& page = *main->replayPage();
  CReplayWndUI* four = page.Cell(4);
  playback::CReplayScaleUI* timeline = page.Scale(4);
  ASSERT_TRUE(four && timeline && four->IsVisible());

  // Not the listening test's camera: a camera's media elements outlive the
  // business layer of one test, and its clip would then play without sound.
  const cloudsim::Device* device = OnlineDevice(3);
  ASSERT_NE(device, nullptr);
  const std::string key = ChannelKeyOf(*device);
  ASSERT_FALSE(key.empty());
  ASSERT_TRUE(DropOnCell(four, *device)) << "cell 4 takes the device";
  EXPECT_EQ(page.CurrentCell(), four);

  // The play start binds the timeline, which asks the cloud list of the day.
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetDeviceSn() == key; }, kReplayPageWaitMs)) << "bound";
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetCloudState() == playback::CReplayScaleUI::kHasRecords; },
                                kReplayPageWaitMs))
      << "the simulator's cloud records reached the timeline";
  // The drop's own play start is told loading and loaded too: the double
  // click is watched only after that, however slowly it came.
  ASSERT_TRUE(PumpUntilRealTime([&] { return four->LastState() == 8; }, kReplayPageWaitMs)) << "the drop's play";

  // A double click on the timeline's middle line, half an hour ago.
  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  // The mouse lands right of the middle line by half the index box: the
  // centre is chosen so that the time under it is recorded.
  main->GetPaintManager().UpdateLayout();
  const RECT box = timeline->GetPos();
  uint32_t target = now - 1800;
  for (uint32_t t = now - 1800; t > now - 7200; t -= 20) {
    timeline->SetDayTime(t);
    if (timeline->IsTimeInRecord(timeline->TimeAtX((box.left + box.right) / 2), CVideoReplayPage::kSourceCloud)) {
      target = t;
      break;
    }
  }
  timeline->SetDayTime(target);
  main->GetPaintManager().UpdateLayout();
  const RECT scalePlace = timeline->GetPos();
  const uint32_t clicked = timeline->TimeAtX((scalePlace.left + scalePlace.right) / 2);
  ASSERT_TRUE(timeline->IsTimeInRecord(clicked, CVideoReplayPage::kSourceCloud)) << "a recorded time under the mouse";
  ReplayPageEventLog::watched = four->GetHWND();
  ReplayPageEventLog::previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(main->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReplayPageEventLog::Proc)));
  ASSERT_TRUE(ui().DoubleClick(L"scale4"));
  EXPECT_TRUE(PumpUntilRealTime(
      [&] {
        PlayWndInfo record{};
        GetQzSdkPtr()->GetHwndPlayState(four->GetHWND(), &record);
        return record.emState == em_Playback && four->LastState() == 8;
      },
      kReplayPageWaitMs))
      << "the record plays in cell 4";
  SetWindowLongPtrW(main->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReplayPageEventLog::previous));
  // Cell 4 was told loading (7), then loaded (8).
  const std::vector<UINT> loadingThenLoaded = {WM_UI_PLAYER_LOADING, WM_UI_PLAYER_LOADED};
  EXPECT_EQ(ReplayPageEventLog::events, loadingThenLoaded);
  EXPECT_EQ(four->LastState(), kCellStreamShown);
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(four->GetHWND(), &record);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), key);
  EXPECT_LE(record.llPlayTime, static_cast<int64_t>(clicked) + 60) << "the segment holding the clicked time";
  EXPECT_GE(record.llPlayTime, static_cast<int64_t>(clicked) - 60);
  EXPECT_TRUE(ui().Visible(L"BtnRePause")) << "the play controls follow the loaded playback";
  GetQzSdkPtr()->StopAllPlayer(0);
}

}  // namespace

namespace {

// Synchronous playback: two channels dropped on cells 1 and 2 each get the
// cloud records of two days; a double click on the first timeline seeks
// both cells to the clicked time, and both load it.
TEST_F(FrontdeskReplayPageE2eTest, TwoCellsOfTheSynchronousGroupGetTwoDaysOfRecordsAndSeekTogether) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ui().Click(L"BtnSynPlayback"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nSyncPlayback != 0; }, kReplayPageWaitMs))
      << "idle cells switch without a question";
  // Two cameras without listening clips: the group plays their video only.
  const cloudsim::Device* first = OnlineDevice(1);
  const cloudsim::Device* second = OnlineDevice(2);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(DropOnCell(page->Cell(1), *first));
  ASSERT_TRUE(DropOnCell(page->Cell(2), *second));
  playback::CReplayScaleUI* one = page->Scale(1);
  playback::CReplayScaleUI* two = page->Scale(2);
  EXPECT_EQ(one->GetDeviceSn(), ChannelKeyOf(*first));
  EXPECT_EQ(two->GetDeviceSn(), ChannelKeyOf(*second));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        return one->GetCloudState() == playback::CReplayScaleUI::kHasRecords &&
               two->GetCloudState() == playback::CReplayScaleUI::kHasRecords;
      },
      kReplayPageWaitMs))
      << "the two-day lists reached both timelines";
  size_t twoDayLists = 0;
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kReplayPageM3u8Service, "/video/history")) {
    if (std::stoll(entry.request.Value("end_time")) - std::stoll(entry.request.Value("start_time")) == 172800) ++twoDayLists;
  }
  EXPECT_GE(twoDayLists, 2u) << "each cell asked two days";

  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  const uint32_t clicked = CentreOnRecord(main, one, now - 1800, CVideoReplayPage::kSourceCloud, {two});
  ASSERT_NE(clicked, 0u) << "a time both cells recorded";
  ASSERT_TRUE(ui().DoubleClick(L"scale1"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(page->Cell(1), clicked) && PlaysBackAt(page->Cell(2), clicked); },
                                kReplayPageWaitMs))
      << "both cells play the clicked time";
  EXPECT_EQ(page->Cell(3)->LastState(), kCellClosedQuiet) << "an empty cell of the group stays idle";

  // Back to multiple playback, confirmed: the group's cells stop and are
  // emptied, and the end of the group is no failure of it: no notice says
  // it needs two videos.
  const int modals = ui().ModalCount();
  ui().AnswerModal(1u);
  ASSERT_TRUE(ui().Click(L"BtnMuliPlayback"));
  const auto stopped = [&](int number) {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(page->Cell(number)->GetHWND(), &record);
    return record.emState == em_NoPlay && page->Cell(number)->LastState() != kCellStreamShown;
  };
  EXPECT_TRUE(PumpUntilRealTime([&] { return GetAppContext()->nSyncPlayback == 0 && stopped(1) && stopped(2); },
                                kReplayPageWaitMs))
      << "both cells stopped";
  EXPECT_EQ(ui().ModalCount(), modals + 1) << "the question only";
  EXPECT_EQ(GetAppContext()->hNotifyMsg, nullptr) << "a notice: " << vexbase::WideToUtf8(ui().Text(L"note"));
  GetQzSdkPtr()->StopAllPlayer(0);
}

}  // namespace

namespace {

RECT ReplayMonitorOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

bool ReplaySameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A playing cell's own "full screen" menu item lifts the cell out of the
// grid over its whole monitor; the menu's exit item puts it back in its
// place.
TEST_F(FrontdeskReplayPageE2eTest, APlayingCellsFullScreenMenuItemCoversItsMonitorAndTheExitItemPutsItBack) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* device = OnlineDevice(2);
  ASSERT_NE(device, nullptr);
  CReplayWndUI* cell = page->Cell(2);
  uint32_t clicked = 0;
  ASSERT_NO_FATAL_FAILURE(PlayCloudRecordInCell(main, page, 2, *device, &clicked));
  RECT inGrid{};
  GetWindowRect(cell->GetHWND(), &inGrid);

  ASSERT_TRUE(celltest::PickCellMenuItem(ui(), cell->GetHWND(), L"menu_full"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return page->FullScreenCell() == cell; }, kReplayPageWaitMs))
      << "the page takes the cell full screen";
  EXPECT_EQ(page->CurrentCell(), cell);
  RECT covered{};
  GetWindowRect(cell->GetHWND(), &covered);
  EXPECT_TRUE(ReplaySameRect(covered, ReplayMonitorOf(cell->GetHWND())))
      << "the cell covers its monitor: " << covered.left << "," << covered.top << "-" << covered.right << ","
      << covered.bottom;
  // Selecting the cell keeps its timeline at its play time, so a record
  // list answering now finds the time it plays.
  const uint32_t centre = page->Scale(2)->GetCentreTime();
  EXPECT_TRUE(centre + 60 >= clicked && centre <= clicked + 600)
      << "the timeline is at " << centre << ", the record plays from " << clicked;
  EXPECT_TRUE(PlaysBackAt(cell, clicked)) << "and goes on playing" << [&] {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
    return "; its state is " + std::to_string(record.emState) + ", the cell's " + std::to_string(cell->LastState());
  }();

  ASSERT_TRUE(celltest::PickCellMenuItem(ui(), cell->GetHWND(), L"menu_exit_fullscreen"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return page->FullScreenCell() == nullptr; }, kReplayPageWaitMs));
  EXPECT_EQ(ReplayWndList::GetInstance()->cellFullScreen, 0);
  main->GetPaintManager().UpdateLayout();
  RECT back{};
  GetWindowRect(cell->GetHWND(), &back);
  EXPECT_TRUE(ReplaySameRect(back, inGrid)) << "back in its place of the grid";
  GetQzSdkPtr()->StopAllPlayer(0);
}

// The record-download dialog of a playing cell holds the main window
// disabled while it is open; closing it gives the main window its input
// back.
TEST_F(FrontdeskReplayPageE2eTest, TheRecordDownloadDialogDisablesTheMainWindowUntilItCloses) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* device = OnlineDevice(1);
  ASSERT_NE(device, nullptr);
  uint32_t clicked = 0;
  ASSERT_NO_FATAL_FAILURE(PlayCloudRecordInCell(main, page, 1, *device, &clicked));
  ASSERT_TRUE(IsWindowEnabled(main->GetHWND()));
  ASSERT_TRUE(ui().Click(L"BtnVideoDownLoad"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hDownloadDlg != nullptr; }, kReplayPageWaitMs))
      << "the download dialog opens";
  const HWND dialog = GetAppContext()->hDownloadDlg;
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_FALSE(IsWindowEnabled(main->GetHWND())) << "the main window waits for the dialog";
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !IsWindow(dialog); }, kReplayPageWaitMs)) << "the dialog closes";
  EXPECT_TRUE(IsWindowEnabled(main->GetHWND())) << "and the main window takes input again";
  GetQzSdkPtr()->StopAllPlayer(0);
}

// The speed menu of a playing cloud record shows each of its seven speeds
// whole; a cloud record keeps its speed, which the player module cannot
// change for it, and the page says why.
TEST_F(FrontdeskReplayPageE2eTest, TheSpeedMenuShowsEverySpeedWholeAndACloudRecordKeepsItsSpeed) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* device = OnlineDevice(1);
  ASSERT_NE(device, nullptr);
  uint32_t clicked = 0;
  ASSERT_NO_FATAL_FAILURE(PlayCloudRecordInCell(main, page, 1, *device, &clicked));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"BtnReSpeed"); }, kReplayPageWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnReSpeed"));
  ASSERT_TRUE(PumpUntilRealTime([] { return DirectUICore::CMenuWnd::GetCurrent() != nullptr; }, kReplayPageWaitMs));
  for (const wchar_t* name : {L"respeed_1_4", L"respeed_1_2", L"respeed_1_1", L"respeed_2_1", L"respeed_4_1",
                              L"respeed_8_1", L"respeed_16_1"}) {
    auto* item = dynamic_cast<DirectUICore::CMenuElementUI*>(ui().Find(name));
    ASSERT_NE(item, nullptr) << vexbase::WideToUtf8(name);
    DirectUICore::CPaintManagerUI* manager = item->GetManager();
    ASSERT_NE(manager, nullptr);
    const vexgfx::Rect text = vexgfx::MeasureText(vexbase::WideToUtf8(item->GetText()), vexgfx::Rect{0, 0, 9999, 9999},
                                                  vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, manager->GetFont(item->GetFont()));
    const RECT padding = item->GetTextPadding();
    const RECT place = item->GetPos();
    EXPECT_GE(place.right - place.left - padding.left - padding.right, text.Width())
        << vexbase::WideToUtf8(item->GetText()) << " is cut";
  }
  ASSERT_TRUE(ui().Click(L"respeed_4_1"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"note") == LangText("STRING_SLOW_PLAY_FAIL_VEP"); },
                                kReplayPageWaitMs))
      << "the notice: " << vexbase::WideToUtf8(ui().Text(L"note"));
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(page->Cell(1)->GetHWND(), &record);
  EXPECT_EQ(record.nSpeedLevel, 0);
  EXPECT_EQ(ui().Text(L"BtnReSpeed"), L"1X");
  GetQzSdkPtr()->StopAllPlayer(0);
}

// A day button of the month plays the playing cell's camera on that day at
// the same time of day: four days back the cloud record plays and the
// cell loads it, rather than loading for ever.
TEST_F(FrontdeskReplayPageE2eTest, ADayButtonFourDaysBackPlaysThatDaysCloudRecord) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* device = OnlineDevice(1);
  ASSERT_NE(device, nullptr);
  uint32_t clicked = 0;
  ASSERT_NO_FATAL_FAILURE(PlayCloudRecordInCell(main, page, 1, *device, &clicked));
  const uint32_t earlier = clicked - 4 * 86400;
  LocalSystemTime day{};
  UnixTimeToLocalTime(earlier, &day);
  LocalSystemTime today{};
  UnixTimeToLocalTime(clicked, &today);
  if (day.wMonth != today.wMonth) GTEST_SKIP() << "four days back lies in the month before";
  ASSERT_TRUE(ui().Click(L"BtnReDay" + std::to_wstring(day.wDay)));
  EXPECT_TRUE(PumpUntilRealTime(
      [&] {
        PlayWndInfo record{};
        GetQzSdkPtr()->GetHwndPlayState(page->Cell(1)->GetHWND(), &record);
        return record.emState == em_Playback && page->Cell(1)->LastState() == 8 && record.llPlayTime + 86400 < clicked;
      },
      kReplayPageWaitMs))
      << "the cell loads that day's record; its state is " << page->Cell(1)->LastState();
  GetQzSdkPtr()->StopAllPlayer(0);
}

// A month back the camera has no record (the cloud keeps seven days, the
// card the last two hours): once the record lists have answered, the cell
// stops loading and says there is no record, the player lets the window
// go, and the month after brings the cell back to its record, which plays
// again from the same time of day.
TEST_F(FrontdeskReplayPageE2eTest, AMonthWithoutRecordsSaysSoAndTheMonthWithRecordsPlaysAgain) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* device = OnlineDevice(1);
  ASSERT_NE(device, nullptr);
  uint32_t clicked = 0;
  ASSERT_NO_FATAL_FAILURE(PlayCloudRecordInCell(main, page, 1, *device, &clicked));
  CReplayWndUI* cell = page->Cell(1);
  ASSERT_TRUE(ui().Click(L"BtnReMonthLeft"));
  PlayWndInfo record{};
  const auto noRecord = [&] {
    record = PlayWndInfo{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
    return cell->LastState() == 13 && record.emState == em_NoPlay;
  };
  // Both lists answer first: the cloud's and the card's (slow on a loaded
  // machine).
  ASSERT_TRUE(PumpUntilRealTime(noRecord, 2 * kReplayPageWaitMs))
      << "the cell's state is " << cell->LastState() << ", its player's " << record.emState << " at "
      << record.llPlayTime << " (played " << clicked << ")";
  const std::wstring named = LangText("STRING_DEV_NO_RECORD_VDP");
  const std::wstring tip = cell->FindWindowControl(L"TipText")->GetText();
  EXPECT_EQ(tip.substr(0, named.find(L'[')), named.substr(0, named.find(L'['))) << vexbase::WideToUtf8(tip);
  // The stop's own event comes later and changes nothing.
  PumpUntilRealTime([] { return false; }, 500);
  EXPECT_EQ(cell->LastState(), kReplayNoRecord);
  EXPECT_EQ(page->Scale(1)->GetDeviceSn(), ChannelKeyOf(*device)) << "the cell keeps its camera";
  ASSERT_TRUE(ui().Click(L"BtnReMonthRight"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(cell, clicked); }, kReplayPageWaitMs))
      << "the record plays again; the cell's state is " << cell->LastState() << "; notice \""
      << vexbase::WideToUtf8(ui().Text(L"note")) << "\"";
  GetQzSdkPtr()->StopAllPlayer(0);
}

// A recorder's channel with the device-side source: dropped on cell 1 it
// gets its card's records, the source menu's "Local" item makes the cell
// play from the device, and a double click on a recorded time of its
// timeline plays that record from the recorder: the cell loads it and
// shows a moving picture.
TEST_F(FrontdeskReplayPageE2eTest, ARecorderChannelPlaysItsDeviceRecordWithTheLocalSource) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* recorder = nullptr;
  for (const cloudsim::Device& device : world_.devices) {
    if (device.typeId == 2 && device.online != 0 && device.channels.size() > 1) recorder = &device;
  }
  ASSERT_NE(recorder, nullptr) << "the world's recorder";
  const std::string key = ChannelKeyOf(*recorder, 1);
  CReplayWndUI* cell = page->Cell(1);
  playback::CReplayScaleUI* timeline = page->Scale(1);
  ASSERT_TRUE(DropOnCell(cell, *recorder, 1)) << "cell 1 takes the recorder's second channel";
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetDeviceSn() == key; }, kReplayPageWaitMs));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return timeline->GetDeviceState() == playback::CReplayScaleUI::kHasRecords; }, kReplayPageWaitMs))
      << "the recorder's records reached the timeline";
  ASSERT_TRUE(ui().Click(L"BtnReVideoSource"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"Local_Source"); }, kReplayPageWaitMs)) << "the source menu";
  ASSERT_TRUE(ui().Click(L"Local_Source"));
  EXPECT_EQ(timeline->GetSourceMode(), CVideoReplayPage::kSourceLocal);
  EXPECT_EQ(ui().Text(L"BtnReVideoSource"), LangText("STRING_LOCAL_VEP"));

  // A time of the card's recording of the last two hours (older than the
  // five minutes a playback may not reach) under the timeline's middle line.
  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  const uint32_t clicked = CentreOnRecord(main, timeline, now - 900, playback::CReplayScaleUI::kSourceDevice, {});
  ASSERT_NE(clicked, 0u) << "a recorded time of the card";
  ASSERT_TRUE(ui().DoubleClick(L"scale1"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(cell, clicked); }, kReplayPageWaitMs))
      << "the device record plays; the cell's state is " << cell->LastState();
  std::vector<PlayRequest> requests;
  GetQzSdkPtr()->GetPlayRequests(&requests, cell->GetHWND());
  ASSERT_FALSE(requests.empty());
  // The card's own list, or the recorder's motion list that holds the time.
  EXPECT_GE(requests.front().nRecordSource, CVideoReplayPage::kSourceLocal) << "from the device, not the cloud";
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), key);
  EXPECT_TRUE(ShowsMovingPicture(cell->GetHWND())) << "the recorder's picture in the cell";
  GetQzSdkPtr()->StopAllPlayer(0);
}

// A camera that can switch to every frame (the world's Entrance), played
// from its card in four cells, shows the full-frame-rate switch; switched
// on, its channel plays every frame and the speed menu stops at 4X; off
// again, it is back to the usual rate.
TEST_F(FrontdeskReplayPageE2eTest, ACardPlaybackOfACameraThatCanPlayEveryFrameOffersTheFullFrameRateSwitch) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  CVideoReplayPage* page = OpenFourCells();
  ASSERT_NE(page, nullptr);
  const cloudsim::Device* camera = world_.FindDevice(50001);
  ASSERT_NE(camera, nullptr);
  CReplayWndUI* cell = page->Cell(1);
  playback::CReplayScaleUI* timeline = page->Scale(1);
  ASSERT_TRUE(DropOnCell(cell, *camera));
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetDeviceSn() == ChannelKeyOf(*camera); }, kReplayPageWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnReVideoSource"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"Local_Source"); }, kReplayPageWaitMs)) << "the source menu";
  ASSERT_TRUE(ui().Click(L"Local_Source"));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return timeline->GetDeviceState() == playback::CReplayScaleUI::kHasRecords; }, kReplayPageWaitMs))
      << "the card's records reached the timeline";
  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  const uint32_t clicked = CentreOnRecord(main, timeline, now - 900, playback::CReplayScaleUI::kSourceDevice, {});
  ASSERT_NE(clicked, 0u) << "a recorded time of the card";
  ASSERT_TRUE(ui().DoubleClick(L"scale1"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(cell, clicked); }, kReplayPageWaitMs)) << "the card plays";
  std::vector<PlayRequest> requests;
  GetQzSdkPtr()->GetPlayRequests(&requests, cell->GetHWND());
  ASSERT_FALSE(requests.empty());
  ASSERT_EQ(requests.front().nRecordSource, kRecordSourceDevice) << "the card's own record";

  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"htFullFrameRate"); }, kReplayPageWaitMs))
      << "the full-frame-rate switch";
  EXPECT_FALSE(ui().Selected(L"BtnFullFrameRate"));
  ASSERT_TRUE(ui().Click(L"BtnFullFrameRate"));
  EXPECT_TRUE(ui().Selected(L"BtnFullFrameRate"));
  EXPECT_EQ(ReplayWndList::GetInstance()->entries.size(), 1u) << "the channel plays every frame";
  ASSERT_TRUE(ui().Click(L"BtnReSpeed"));
  ASSERT_TRUE(PumpUntilRealTime([] { return DirectUICore::CMenuWnd::GetCurrent() != nullptr; }, kReplayPageWaitMs));
  EXPECT_TRUE(ui().Visible(L"respeed_4_1"));
  EXPECT_FALSE(ui().Visible(L"respeed_8_1")) << "every frame in four cells goes no faster than 4X";
  EXPECT_FALSE(ui().Visible(L"respeed_16_1"));
  ASSERT_TRUE(ui().Click(L"respeed_1_1"));
  ASSERT_TRUE(PumpUntilRealTime([] { return DirectUICore::CMenuWnd::GetCurrent() == nullptr; }, kReplayPageWaitMs));
  ASSERT_TRUE(ui().Click(L"BtnFullFrameRate"));
  EXPECT_FALSE(ui().Selected(L"BtnFullFrameRate"));
  EXPECT_TRUE(ReplayWndList::GetInstance()->entries.empty()) << "back to the usual rate";
  GetQzSdkPtr()->StopAllPlayer(0);
}

// How often the facade was handed `clip` (its "_url:" lines).
size_t ReplayLogCount(vexbase::DebugOutputCapture& capture, const std::string& clip) {
  size_t count = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find("_url:") != std::string::npos && line.find("/" + clip) != std::string::npos) ++count;
  }
  return count;
}

bool ReplayLogNames(vexbase::DebugOutputCapture& capture, const std::string& clip) {
  return ReplayLogCount(capture, clip) > 0;
}

// The local time `days` before today at `hour`:00:00.
uint32_t LocalHourDaysBack(int days, int hour) {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  day.tm_mday -= days;
  day.tm_hour = hour;
  day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  return static_cast<uint32_t>(std::mktime(&day));
}

// In-store listening on a past day: the camera with a bound listening
// device shows the clips of the day picked on the calendar strip; playing
// at a clip's time plays the recorded video with the clip's sound beside
// it, and when the sound runs out the next clip of the same listening
// device is handed to the window's audio link. Once the play has run on,
// the same time typed again plays the video and the clip from there once
// more (the player took it for the play the window showed and ran on).
// The world's two listening clips of camera 50001, moved to `clipStart`
// and ten seconds after it: signed in, the camera opened in the first of
// four cells and the clips' day picked on the strip (the month before
// first when it lies there).
class FrontdeskReplayListeningE2eTest : public FrontdeskReplayPageE2eTest {
 protected:
  void OpenCameraOnClipsDay(CFrontdeskApp& app, uint32_t clipStart) {
    sim_->EditWorld([&](cloudsim::World& world) {
      for (cloudsim::ListeningAudio& clip : world.listening.audio) {
        if (clip.id == "demo-audio-2") clip.start = clipStart;
        if (clip.id == "demo-audio-3") clip.start = clipStart + 10;
      }
    });
    ASSERT_NO_FATAL_FAILURE(SignIn(app));
    page_ = OpenFourCells();
    ASSERT_NE(page_, nullptr);
    const cloudsim::Device* camera = world_.FindDevice(50001);
    ASSERT_NE(camera, nullptr);
    key_ = ChannelKeyOf(*camera);
    cell_ = page_->Cell(1);
    timeline_ = page_->Scale(1);
    ASSERT_TRUE(DropOnCell(cell_, *camera));
    ASSERT_TRUE(PumpUntilRealTime([&] { return timeline_->GetDeviceSn() == key_ && cell_->LastState() == 8; },
                                  kReplayPageWaitMs))
        << "the camera plays today";
    LocalSystemTime clipDay{};
    UnixTimeToLocalTime(clipStart, &clipDay);
    LocalSystemTime today{};
    UnixTimeToLocalTime(static_cast<uint32_t>(std::time(nullptr)), &today);
    if (clipDay.wMonth != today.wMonth) {
      ASSERT_TRUE(ui().Click(L"BtnReMonthLeft"));
    }
    ASSERT_TRUE(ui().Click(L"BtnReDay" + std::to_wstring(clipDay.wDay)));
  }
  std::string PlayState(uint32_t wanted) {
    PlayWndInfo r{};
    GetQzSdkPtr()->GetHwndPlayState(cell_->GetHWND(), &r);
    return "state " + std::to_string(r.emState) + " last " + std::to_string(cell_->LastState()) + " at " +
           std::to_string(r.nPosition) + " want " + std::to_string(wanted) + " audio " +
           std::to_string(r.nAudioState) + " choice " + vexbase::FieldText(timeline_->GetAudioChoice().id);
  }

  CVideoReplayPage* page_ = nullptr;
  std::string key_;
  CReplayWndUI* cell_ = nullptr;
  playback::CReplayScaleUI* timeline_ = nullptr;
};

TEST_F(FrontdeskReplayListeningE2eTest, APastDaysListeningClipPlaysWithTheVideoTheNextFollowsAndATimeTypedAgainPlaysIt) {
  // Noon three days back: inside the day's recordings, and inside the
  // half day around the time of day of the pick, whatever it is now.
  const uint32_t clipStart = LocalHourDaysBack(3, 12);
  const uint32_t nextStart = clipStart + 10;
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(OpenCameraOnClipsDay(app, clipStart));
  CMainWnd* main = CMainWnd::Current();
  const std::string& key = key_;
  CReplayWndUI* cell = cell_;
  playback::CReplayScaleUI* timeline = timeline_;
  std::vector<SdkTymbrAudioItem> dayClips;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        dayClips.clear();
        return timeline->GetAudioState() == playback::CReplayScaleUI::kHasRecords &&
               timeline->IsTimeInRecord(clipStart + 2, CVideoReplayPage::kSourceAll) &&
               GetTymbrCache().GetAudioInRange(key, dayClips, clipStart, nextStart + 8) == 2;
      },
      kReplayPageWaitMs))
      << "the day's records and listening clips reached the timeline: audio " << timeline->GetAudioState()
      << ", device " << timeline->GetDeviceState() << ", cloud " << timeline->GetCloudState() << ", listed "
      << sim_->JournalFor(cloudsim::kStandardService, "/intel_listen/audio/audio_video_list").size();

  vexbase::DebugOutputCapture capture;
  const uint32_t t = clipStart + 2;
  const auto playState = [&] { return PlayState(t); };
  ASSERT_TRUE(PlayAtTypedTime(t));
  ASSERT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(cell, t) && ReplayLogNames(capture, "listen.aac"); },
                                kReplayPageWaitMs))
      << "the video plays and the clip's sound is handed to the audio link: " << playState();
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
  EXPECT_EQ(record.nAudioState, 1) << "the window has an audio link";
  EXPECT_EQ(vexbase::FieldText(timeline->GetCurrentAudio().id), "demo-audio-2") << "the loaded clip is the current one";
  // Once it reads the clip's header the audio player asks for the file to
  // follow, and the page hands it the next clip; the notice below must hand
  // that clip over again in any case.
  EXPECT_TRUE(PumpUntilRealTime([&] { return ReplayLogNames(capture, "listen-till.aac"); }, kReplayPageWaitMs))
      << "the player's own ask for the file to follow";
  const size_t handedBefore = ReplayLogCount(capture, "listen-till.aac");

  // The sound ran out: the player module's notice, as its relay posts it.
  PostMessageW(main->GetHWND(), WM_UI_HLS_NO_FRAME, reinterpret_cast<WPARAM>(cell->GetHWND()), 0);
  EXPECT_TRUE(PumpUntilRealTime([&] { return ReplayLogCount(capture, "listen-till.aac") > handedBefore; },
                                kReplayPageWaitMs))
      << "the next clip went to the audio link";
  EXPECT_EQ(vexbase::FieldText(timeline->GetAudioChoice().id), "demo-audio-3");

  // The play runs on past the clips; the same time typed again plays there.
  const auto position = [&] {
    PlayWndInfo r{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &r);
    return static_cast<uint32_t>(r.nPosition);
  };
  ASSERT_TRUE(PumpUntilRealTime([&] { return position() > t + 12; }, kReplayPageWaitMs))
      << "the play runs on: " << playState();
  const size_t clipHanded = ReplayLogCount(capture, "listen.aac");
  ASSERT_TRUE(PlayAtTypedTime(t));
  EXPECT_TRUE(PumpUntilRealTime(
      [&] { return ReplayLogCount(capture, "listen.aac") > clipHanded && position() >= t && position() <= t + 6; },
      kReplayPageWaitMs))
      << "the video and the clip play again from the typed time: " << playState();
  GetQzSdkPtr()->StopAllPlayer(0);
}

// A clip late in a past day, more than half a day from the time the
// cell's lists were last asked at: the time typed there plays the video,
// and the clip's sound with it once the lists of that time are in.
TEST_F(FrontdeskReplayListeningE2eTest, AClipLateInAPastDayPlaysWithTheVideoAtTheFirstTimeTypedThere) {
  const uint32_t early = LocalHourDaysBack(3, 1) + 2;
  const uint32_t clipStart = LocalHourDaysBack(3, 23);
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(OpenCameraOnClipsDay(app, clipStart));
  // The day's first hours typed first: the lists the play asks for end at
  // the day's noon, whatever the time of day now.
  ASSERT_TRUE(PlayAtTypedTime(early));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        return PlaysBackAt(cell_, early) && cell_->ListsCover(early) &&
               timeline_->IsTimeInRecord(early, CVideoReplayPage::kSourceAll) &&
               timeline_->GetAudioState() == playback::CReplayScaleUI::kHasRecords;
      },
      kReplayPageWaitMs))
      << "the early time plays with its lists: " << PlayState(early);
  ASSERT_FALSE(cell_->ListsCover(clipStart)) << "the clip lies beyond the lists asked";

  vexbase::DebugOutputCapture capture;
  const uint32_t t = clipStart + 2;
  ASSERT_TRUE(PlayAtTypedTime(t));
  EXPECT_TRUE(PumpUntilRealTime([&] { return PlaysBackAt(cell_, t) && ReplayLogNames(capture, "listen.aac"); },
                                kReplayPageWaitMs))
      << "the video plays and the clip's sound is handed to the audio link: " << PlayState(t);
  EXPECT_EQ(vexbase::FieldText(timeline_->GetCurrentAudio().id), "demo-audio-2");
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(cell_->GetHWND(), &record);
  EXPECT_EQ(record.nAudioState, 1) << "the window has an audio link";
  GetQzSdkPtr()->StopAllPlayer(0);
}

}  // namespace
