// End to end: the playback page of the signed-in main window over hublet,
// apigate and the media stack against the simulator's demonstration world.
// A world channel dragged from the device list onto cell 4 opens there, its
// cloud records reach the cell's timeline, and a double click on the
// timeline plays the cloud record holding that time: the cell goes through
// loading (7) to loaded (8) and the player draws.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/win32/windows.h>

#include <string>
#include <vector>

#include "devices/monitor_page.h"
#include "devices/org_tree_cache.h"
#include "playback/replay_scale_ui.h"
#include "playback/video_replay_page.h"
#include "shell/main_wnd.h"
#include "shell/wm_ui_ids.h"
#include "testkit/real_time_pump.h"
#include "video/replay_wnd_ui.h"
#include "video_world_fixture.h"

namespace {

constexpr int kReplayPageWaitMs = 20000;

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
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  const cloudsim::Device* OnlineDevice() {
    for (const cloudsim::Device& device : world_.devices) {
      if (!device.channels.empty() && device.online != 0 && device.channels.front().status != 0) return &device;
    }
    return nullptr;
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

  const cloudsim::Device* device = OnlineDevice();
  ASSERT_NE(device, nullptr);
  SdkChannelInfo channel{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(static_cast<int>(device->storeId), static_cast<int>(device->autoId),
                                          device->channels.front().channelId, &channel),
            0);
  const std::string key = channel.achSerial;
  const int storeId = static_cast<int>(device->storeId);
  const std::wstring serial = vexbase::Utf8ToWide(key);
  ASSERT_TRUE(PumpUntilRealTime([&] { return OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, serial) != nullptr; },
                                kReplayPageWaitMs));
  const std::vector<DragDeviceRecord> chain =
      CMonitorPage::MakeDragChain(*OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, serial));
  const RECT place = four->GetPos();
  POINT screen{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  ClientToScreen(main->GetHWND(), &screen);
  SetCursorPos(screen.x, screen.y);
  DirectUICore::CDragDataUI data(DirectUICore::DRAG_FORMAT_DEVICE, chain.data(), chain.size() * sizeof(DragDeviceRecord));
  DWORD effect = 0;
  SendMessageW(main->GetHWND(), DirectUICore::WM_UI_DRAGENTER, reinterpret_cast<WPARAM>(&data), 0);
  SendMessageW(main->GetHWND(), DirectUICore::WM_UI_DRAGOVER, MAKELPARAM(screen.x, screen.y),
               reinterpret_cast<LPARAM>(&effect));
  ASSERT_EQ(effect, 1u) << "cell 4 takes the device";
  EXPECT_EQ(page.CurrentCell(), four);
  SendMessageW(main->GetHWND(), DirectUICore::WM_UI_DROP, reinterpret_cast<WPARAM>(&data), reinterpret_cast<LPARAM>(&effect));

  // The play start binds the timeline, which asks the cloud list of the day.
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetDeviceSn() == key; }, kReplayPageWaitMs)) << "bound";
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetCloudState() == playback::CReplayScaleUI::kHasRecords; },
                                kReplayPageWaitMs))
      << "the simulator's cloud records reached the timeline";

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
  EXPECT_EQ(four->LastState(), 8);
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(four->GetHWND(), &record);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), key);
  EXPECT_LE(record.llPlayTime, static_cast<int64_t>(clicked) + 60) << "the segment holding the clicked time";
  EXPECT_GE(record.llPlayTime, static_cast<int64_t>(clicked) - 60);
  EXPECT_TRUE(ui().Visible(L"BtnRePause")) << "the play controls follow the loaded playback";
  GetQzSdkPtr()->StopAllPlayer(0);
}

}  // namespace
