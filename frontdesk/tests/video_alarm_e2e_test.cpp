// End to end: the video alarm pop-up over hublet, its player module, the
// media facade and the player, against the simulator's demonstration world
// and its device chain. A play request reaches the first free alarm cell,
// the relay brings the player's states to the pop-up, and the player draws
// into the cell's window.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <memory>

#include "cloudsim/device_chain.h"
#include "devices/org_tree_cache.h"
#include "devices/poll_store.h"
#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/wm_ui_ids.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "video/alarm_wnd_ui.h"
#include "video/dlg_video_alarm.h"
#include "video/video_play_controller.h"
#include "video/video_wnd_lists.h"

namespace {

// The longest real time each wait for sign-in, channels or player states may take, in
// milliseconds.
constexpr int kAlarmE2eWaitMs = 30000;

// Gives each test its own device chain and simulator, started before the UI base and stopped after
// it. The pop-up is a member, not a local of the test, so that TearDown can still destroy its
// window when an assertion ends the test early.
class FrontdeskVideoAlarmE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(cloudsim::LoadWorldFile(cloudsim::testing::WorldFile("demo"), &world_, &error)) << error;
    cloudsim::DeviceChainOptions chainOptions;
    chainOptions.mediaFolder = CLOUDSIM_MEDIA_CACHE;
    std::error_code made;
    std::filesystem::create_directories(chainOptions.mediaFolder, made);
    ASSERT_TRUE(chain_.Start(world_, chainOptions, &error)) << error;
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    // These three values come from the running chain, so chain_.Start has to come before the
    // simulator starts.
    options.recordedSegmentsUrl = chain_.RecordedSegmentsUrl();
    options.clientSettings = chain_.ClientSettings();
    options.configServiceBaseUrl = chain_.EntryListBaseUrl();
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    FrontdeskUiBase::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    // The tree is a singleton that outlives a test, and the test waits for this flag: a value left
    // true would end that wait before the channels are there.
    OrgTreeCache::GetInstance()->ready = false;
    PollGroupStore::GetInstance()->Reset();
    VideoPlayController::GetInstance()->ResetState();
  }
  void TearDown() override {
    // The client side goes down first, the simulator and the chain last, so the servers are still
    // there while the player module is being freed.
    VideoPlayController::GetInstance()->ResetState();
    if (dlg_ && IsWindow(dlg_->GetHWND())) DestroyWindow(dlg_->GetHWND());
    dlg_.reset();
    // This list also outlives the test. Handles left in it would name destroyed windows and upset
    // the next count of six.
    AlarmWndList::GetInstance()->windows.clear();
    OrgTreeCache::GetInstance()->Clear();
    PollGroupStore::GetInstance()->Reset();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    // TearDown also runs after a failed assertion in SetUp, when there may be no simulator yet.
    if (sim_) sim_->Stop();
    chain_.Stop();
  }
  static uint32_t AlarmCellCentre(HWND window) {
    VexPixelBuffer buffer{};
    if (!VexLockWindowPixels(window, &buffer)) return 0;
    uint32_t pixel = 0;
    // A pixel takes four bytes, so strideBytes / 4 is the row length in pixels. With 300 by 200
    // and a stride of 1200 the index is 100 * 300 + 150 = 30150.
    if (buffer.pixels && buffer.width > 0 && buffer.height > 0)
      pixel = buffer.pixels[static_cast<size_t>(buffer.height / 2) * static_cast<size_t>(buffer.strideBytes / 4) +
                            static_cast<size_t>(buffer.width / 2)];
    VexUnlockWindowPixels(window);
    return pixel;
  }

  cloudsim::World world_;
  cloudsim::DeviceChain chain_;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  std::unique_ptr<CDlgVedioAlarm> dlg_;
};

TEST_F(FrontdeskVideoAlarmE2eTest, APlayRequestPlaysInTheFirstFreeAlarmCellAndItsStatesReachThePopup) {
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  const cloudsim::Account& account = world_.accounts.front();
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }, kAlarmE2eWaitMs)) << "signed in";
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kAlarmE2eWaitMs)) << "channels";

  dlg_ = std::make_unique<CDlgVedioAlarm>();
  ASSERT_NE(dlg_->Create(nullptr, L"alarm", WS_POPUP, 0, 0, 0, 900, 500), nullptr);
  dlg_->ShowWindow(true);
  // The condition never holds, so this just handles messages for 50 ms before the layout is
  // brought up to date.
  PumpUntilRealTime([] { return false; }, 50);
  dlg_->GetPaintManager().UpdateLayout();
  GetAppContext()->hInterviewAlarmPage = dlg_->GetHWND();
  ASSERT_EQ(AlarmWndList::GetInstance()->windows.size(), 6u);
  const HWND cell = AlarmWndList::GetInstance()->windows.front();

  const cloudsim::Device* device = nullptr;
  for (const cloudsim::Device& d : world_.devices) {
    // The empty check must stay first, since front() on an empty list is undefined.
    if (!d.channels.empty() && d.online != 0 && d.channels.front().status != 0) {
      device = &d;
      break;
    }
  }
  ASSERT_NE(device, nullptr);
  SdkChannelInfo channel{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(static_cast<int>(device->storeId), static_cast<int>(device->autoId),
                                          device->channels.front().channelId, &channel),
            0);
  // Taken before the request, because the last wait looks for a change of this pixel and not for a
  // certain colour.
  const uint32_t before = AlarmCellCentre(cell);
  // SendMessageW returns after the pop-up has handled the request, so the layout can be checked at
  // once, without pumping.
  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&channel), 0);
  EXPECT_EQ(dlg_->VisibleCount(), 1);
  ASSERT_TRUE(PumpUntilRealTime([] { return AlarmWndList::GetInstance()->CountPlaying() == 1; }, kAlarmE2eWaitMs))
      << "the player module took the first cell";
  EXPECT_EQ(AlarmWndList::GetInstance()->FindIdleWindow(), AlarmWndList::GetInstance()->windows[1]);
  // The pop-up learns the state by a message of its own, so the list counting a playing cell is
  // not enough and this needs a separate wait.
  ASSERT_TRUE(PumpUntilRealTime([&] { return dlg_->Cell(0)->GetPlayStateCode() == kCellStopped; }, kAlarmE2eWaitMs))
      << "the relay brought the loaded state to the pop-up's cell";
  ASSERT_TRUE(PumpUntilRealTime([&] { return AlarmCellCentre(cell) != before; }, kAlarmE2eWaitMs)) << "the player drew";

  SendMessageW(dlg_->GetHWND(), WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&channel), 0);
  EXPECT_EQ(dlg_->VisibleCount(), 2) << "a second request lays out two cells";
}

}  // namespace
