// End to end: the live page's windows outlive a sign-out. Seven channels
// play in the live grid over hublet, its player module, the media facade
// and player against the simulator's demonstration world and device chain;
// after the sign-out a new sign-in asks whether to open them again and
// reopens them, each in its cell, in a three-by-three grid.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <set>

#include "shell/main_wnd/leave_daemon.h"
#include "shell/main_wnd/main_wnd.h"
#include "testkit/real_time_pump.h"
#include "video/page/video_page.h"
#include "video/cells/video_wnd_ui.h"
#include "tests/live_tree_open.h"
#include "tests/split_chooser.h"
#include "tests/video_world_fixture.h"

namespace {

constexpr int kRestoreChannels = 7;

class FrontdeskVideoRestoreE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo")));
    SetLeaveDaemonRunner([](const std::vector<std::string>&) { return 0; });
  }
  void TearDown() override {
    SetLeaveDaemonRunner(nullptr);
    ForgetTheSession();
    VideoWorldTest::TearDown();
    DropQuitMessages();
    app_.reset();
  }
  static void DropQuitMessages() {
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Signs in with a new app and waits until the live page has made (or
  // skipped) its offer of the last run's windows.
  CVideoPage* SignInAndAwaitTheOffer() {
    app_ = std::make_unique<CFrontdeskApp>(L"vexor");
    SignIn(*app_);
    if (HasFatalFailure()) return nullptr;
    CVideoPage* page = CMainWnd::Current() ? CMainWnd::Current()->videoPage() : nullptr;
    EXPECT_TRUE(PumpUntilRealTime([&] { return page && page->WasRestoreOffered(); }, kWorldWaitMs))
        << "the device list loaded and the offer was considered";
    return page;
  }
  // The first channel of seven cameras of different stores, as the device
  // module keys them.
  std::vector<SdkChannelInfo> SevenChannels() {
    std::vector<SdkChannelInfo> found;
    std::set<int64_t> stores;
    for (const cloudsim::Device& device : world_.devices) {
      if (found.size() == kRestoreChannels) break;
      if (device.online == 0 || device.channels.size() != 1 || device.channels.front().status == 0) continue;
      if (!stores.insert(device.storeId).second) continue;
      SdkChannelInfo channel{};
      if (GetDevicePtr()->GetDeviceInfo(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                        device.channels.front().channelId, &channel) == 0)
        continue;
      found.push_back(channel);
    }
    return found;
  }
  static std::string SerialIn(CVideoWndUI* cell) {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
    return record.emState == em_RVC ? vexbase::FieldText(record.achDeviceSn) : std::string();
  }
  static int VisibleCells(CVideoPage& page) {
    int visible = 0;
    for (int i = 0; i < CVideoPage::kCells; ++i) visible += page.Cell(i)->IsVisible() ? 1 : 0;
    return visible;
  }

  std::unique_ptr<CFrontdeskApp> app_;
};

TEST_F(FrontdeskVideoRestoreE2eTest, SevenPlayingChannelsReopenInAThreeByThreeGridAfterASignOutAndTheQuestion) {
  CVideoPage* signedIn = SignInAndAwaitTheOffer();
  ASSERT_NE(signedIn, nullptr);
  CVideoPage& first = *signedIn;
  // The first start shows its slides in a modal window; nothing is offered yet.
  const int modalsBefore = ui().ModalCount();
  const std::vector<SdkChannelInfo> channels = SevenChannels();
  ASSERT_EQ(channels.size(), static_cast<size_t>(kRestoreChannels)) << "the demonstration world has seven stores' cameras";
  ASSERT_TRUE(splitchooser::Pick(ui(), L"BtnNineScreen"));
  std::vector<std::string> keys;
  for (int i = 0; i < kRestoreChannels; ++i) {
    keys.push_back(channels[i].achSerial);
    ASSERT_TRUE(livetree::OpenInCell(ui(), first, i, keys.back(), channels[i].nStoreId, kWorldWaitMs)) << i;
  }
  ASSERT_TRUE(PumpUntilRealTime([&] {
    for (int i = 0; i < kRestoreChannels; ++i) {
      if (first.Cell(i)->playStateCode != 8) return false;
    }
    return true;
  }, kWorldWaitMs))
      << "all seven show their pictures";

  ASSERT_TRUE(ui().Click(L"BtnMenu"));
  ASSERT_TRUE(ui().Click(L"menu_logout"));
  ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() == nullptr; }, kWorldWaitMs)) << "signed out";
  DropQuitMessages();
  app_.reset();
  ForgetTheSession();

  ui().AnswerModal(1u);
  signedIn = SignInAndAwaitTheOffer();
  ASSERT_NE(signedIn, nullptr);
  CVideoPage& second = *signedIn;
  EXPECT_EQ(ui().ModalCount(), modalsBefore + 1) << "the question, once";
  EXPECT_TRUE(second.IsRestored());
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  EXPECT_EQ(controller->gridRows, 3);
  EXPECT_EQ(controller->gridColumns, 3);
  EXPECT_EQ(VisibleCells(second), 9);
  EXPECT_TRUE(PumpUntilRealTime([&] {
    for (int i = 0; i < kRestoreChannels; ++i) {
      if (SerialIn(second.Cell(i)) != keys[i]) return false;
    }
    return true;
  }, kWorldWaitMs))
      << "each channel plays live again in the cell it played in";
  EXPECT_EQ(second.GetCellWindows(nullptr), static_cast<size_t>(kRestoreChannels));
  EXPECT_TRUE(PumpUntilRealTime([&] { return second.Cell(6)->playStateCode == 8; }, kWorldWaitMs))
      << "and plays again";
}

}  // namespace
