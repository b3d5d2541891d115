// End to end: the video play controller over hublet, its player module, the
// native media facade and the player, against the simulator's
// demonstration world and its device chain. A small page with one live
// cell stands in for the live page as the main window.
#include <apigate/device_group_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <vexor/base/text.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <filesystem>

#include "cloudsim/device_chain.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/main_wnd.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "base/helpers/app_paths.h"
#include "ui/lang_text.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_ui.h"
#include "video/tests/video_test_page.h"
#include "tests/live_tree_open.h"
#include "tests/split_chooser.h"
#include "tests/video_world_fixture.h"

namespace {

// Upper bound in milliseconds for one wait on the world, the device list or the player. The waits
// poll a condition, so the full half minute is spent only when a test is about to fail.
constexpr int kVideoWaitMs = 30000;

// Three of the tests put a one-cell page in the main window's place; the drag test works on the
// real main window and leaves page_ null. In both cases the tests act through the process-wide
// play controller and then read results back from the page, the player module and the pixels of
// the cell's window.
class FrontdeskVideoE2eTest : public VideoWorldTest {
 protected:
  // A fatal assertion only leaves the function it stands in, so calls to helpers that assert are
  // wrapped; without the wrapper the test would run on without its world.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  void TearDown() override {
    // The controller is a singleton that outlives the test and still holds the page's cell window.
    // It is reset first, then the window goes, then the page object, and the world last.
    VideoPlayController::GetInstance()->ResetState();
    // page_ is null in a test that never opened the small page, and the window may already be
    // gone, so both are checked.
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    page_.reset();
    VideoWorldTest::TearDown();
  }

  // Signs in through the login dialog; the test page then takes the main
  // window's place for the live view's messages.
  void SignInAndOpenThePage(CFrontdeskApp& app) {
    ASSERT_NO_FATAL_FAILURE(SignIn(app));
    page_ = std::make_unique<VideoTestPage>();
    ASSERT_NE(page_->Create(nullptr, L"live", WS_POPUP, 0, 0, 0, 800, 300), nullptr);
    page_->ShowWindow(true);
    // The condition never holds, so this just handles window messages for 50 ms, letting the newly
    // shown page settle before its layout is updated and its cell's window is handed out.
    PumpUntilRealTime([] { return false; }, 50);
    page_->GetPaintManager().UpdateLayout();
    // Set only after signing in, because the page takes over a place that belongs to the
    // application's own start.
    GetAppContext()->hMainWnd = page_->GetHWND();
    VideoPlayController* controller = VideoPlayController::GetInstance();
    // The window list, the selection and the grid size must describe the same layout: one cell,
    // selected, in a grid of one by one.
    controller->SetCellWindows({page_->cell()->GetHWND()});
    controller->SetSelectedWnd(page_->cell()->GetHWND());
    controller->gridRows = 1;
    controller->gridColumns = 1;
  }

  // The channel key of the world's device, as the device module names it.
  std::string KeyOf(const cloudsim::Device& device) {
    // The lookup goes by store, device and first channel, so the device must have a channel;
    // FirstDevice returns only such devices. A result of zero counts as failure. It is checked
    // with EXPECT because a fatal assertion cannot be used in a function that returns a value.
    SdkChannelInfo channel{};
    EXPECT_NE(GetDevicePtr()->GetDeviceInfo(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                            device.channels.front().channelId, &channel),
              0)
        << device.name;
    return channel.achSerial;
  }
  // A device counts as online only if both its own flag and its first channel's status are
  // nonzero: online 1 with status 0 is found by FirstDevice(false). Devices without channels are
  // skipped. The result points into world_ and is null when nothing matches, so callers assert on
  // it.
  const cloudsim::Device* FirstDevice(bool online) {
    for (const cloudsim::Device& device : world_.devices) {
      if (!device.channels.empty() && (device.online != 0 && device.channels.front().status != 0) == online) return &device;
    }
    return nullptr;
  }
  // How many pixels of a picture file are not fully transparent (0 when it
  // cannot be read).
  static int InkedPixels(const std::string& path) {
    const std::optional<vexgfx::Surface> picture = vexgfx::LoadImageFile(path);
    if (!picture) return 0;
    int inked = 0;
    // The shift leaves the top byte, the pixel's alpha: 0x01000000 counts as one, 0x00FFFFFF as
    // none.
    for (int32_t y = 0; y < picture->Height(); ++y)
      for (int32_t x = 0; x < picture->Width(); ++x) inked += (picture->GetPixel(x, y) >> 24) != 0;
    return inked;
  }

  // Whether every camera of the tour group is in the device list's stores.
  static bool GroupCamerasListed(const PollGroupInfo& group) {
    // An empty group would pass at once, since all_of holds for an empty range; the tour test
    // therefore asserts first that the group has cameras.
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    return std::all_of(group.channels.begin(), group.channels.end(), [&](const SdkPollChannel& channel) {
      return cache->FindStoreDevice(channel.store_id, channel.device_auto_id, channel.channel_id) != nullptr;
    });
  }

  // The middle pixel of the cell's native window as the player left it.
  uint32_t CentrePixel() { return CentrePixelOf(page_->cell()->GetHWND()); }

  // Owned by the fixture so that TearDown can close the window even when a test stops at a failed
  // assertion.
  std::unique_ptr<VideoTestPage> page_;
};

TEST_F(FrontdeskVideoE2eTest, AnOnlineChannelOpensInTheLiveCellLoadsPlaysDrawsAndStopsWithStopAll) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInAndOpenThePage(app));
  const cloudsim::Device* device = FirstDevice(true);
  ASSERT_NE(device, nullptr);
  const std::string key = KeyOf(*device);
  // Sampled before the channel is opened, so that any later difference comes after the request.
  const uint32_t before = CentrePixel();
  // The next checks follow without pumping messages, so the request must reach the page and the
  // cell must show its loading state before this call returns. Only the start of play is waited
  // for.
  VideoPlayController::GetInstance()->OpenDevice(key.c_str(), 0, 0);
  EXPECT_EQ(page_->playRequests, 1) << "the request reached the page";
  EXPECT_EQ(page_->cell()->playStateCode, kCellLoading) << "loading";
  EXPECT_TRUE(ui().Visible(L"TipText"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return page_->playStarted > 0; }, kVideoWaitMs)) << "the relay told the page";
  EXPECT_EQ(page_->cell()->playStateCode, kCellStreamShown) << "playing";
  EXPECT_FALSE(ui().Visible(L"TipText"));
  // A missing, unreadable or fully transparent picture counts 0 pixels and fails here; the
  // threshold also rejects a picture with just a few marks.
  EXPECT_GT(InkedPixels(vexbase::WideToUtf8(GetUserDataPath()) + "watermark.png"), 1000)
      << "the service asks for a watermark: the account's picture is drawn for the players, visibly";
  ASSERT_TRUE(PumpUntilRealTime([&] { return CentrePixel() != before; }, kVideoWaitMs)) << "the player drew";
  // One change of the pixel could be a single still frame. A second change, measured from this
  // sample, shows that frames keep coming.
  const uint32_t first = CentrePixel();
  EXPECT_TRUE(PumpUntilRealTime([&] { return CentrePixel() != first; }, kVideoWaitMs)) << "the picture moves";
  EXPECT_TRUE(VideoPlayController::GetInstance()->IsWndPlaying(page_->cell()->GetHWND()));

  // The command is only queued here, so the test polls the player module for the cell's state
  // instead of checking it straight away.
  VideoPlayController::GetInstance()->PushCommand({kVideoCmdStopAll, nullptr, 0});
  EXPECT_TRUE(PumpUntilRealTime([&] {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(page_->cell()->GetHWND(), &record);
    return record.emState == em_NoPlay;
  }, kVideoWaitMs)) << "stopping all stops it";
}

TEST_F(FrontdeskVideoE2eTest, AnOfflineChannelIsRefusedWithItsNoticeAndNothingIsRequested) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInAndOpenThePage(app));
  const cloudsim::Device* offline = FirstDevice(false);
  ASSERT_NE(offline, nullptr) << "the demonstration world has an offline channel";
  const std::string key = KeyOf(*offline);
  // The refusal is checked directly after the call: the notice must already be on screen, and no
  // play request may have been counted by the page.
  VideoPlayController::GetInstance()->OpenDevice(key.c_str(), 0, 0);
  std::wstring expected = LangText("STRING_DEV_OFFLINE_TIP_VCP");
  // Only the text before the placeholder is compared, as the notice has the placeholder filled in.
  // For a template "Device %s" the search is for "Device "; with no placeholder, find gives npos
  // and substr keeps the whole text.
  EXPECT_NE(ui().Text(L"note").find(expected.substr(0, expected.find(L"%s"))), std::wstring::npos) << "offline";
  EXPECT_EQ(page_->playRequests, 0);

}

TEST_F(FrontdeskVideoE2eTest, ATourGroupOfTheDemonstrationAccountIsAskedOfThePlayerWithTheCellsWindows) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInAndOpenThePage(app));
  HubletDevice* device = GetDevicePtr();
  // The groups arrive later, so the list is polled; a null list and an empty one both mean that
  // nothing has come yet.
  device->GetPollGroup();
  ASSERT_TRUE(PumpUntilRealTime([&] { return device->GetPollGroupList() && !device->GetPollGroupList()->empty(); },
                                kVideoWaitMs))
      << "the tour groups arrived";
  // Taken as a copy, so the group stays usable while messages are pumped below, whatever happens
  // to the module's list.
  const PollGroupInfo group = device->GetPollGroupList()->front();
  ASSERT_FALSE(group.channels.empty()) << "the demonstration account's tour group has cameras";
  // The device list is ready with its fast channel list; the stores, which
  // give the group its cameras, come after it.
  ASSERT_TRUE(PumpUntilRealTime([&] { return GroupCamerasListed(group); }, kVideoWaitMs))
      << "the device list has the group's cameras";
  // The tour message carries only the group's name, so the group has to be in the store before the
  // message is sent.
  PollGroupStore::GetInstance()->ReplaceFromService(*device->GetPollGroupList());
  ASSERT_FALSE(PollGroupStore::GetInstance()->groups.empty());
  VideoPlayController::GetInstance()->OnTourMessage(3, vexbase::Utf8ToWide(vexbase::FieldText(group.group_name)));
  RotatePollState state{};
  GetConfigPtr()->GetRotatePollState(&state);
  // The configuration keeps window handles as 32-bit numbers, so the expected handle is narrowed
  // in the same way. It is read without a wait: the controller must have written it before
  // returning.
  EXPECT_EQ(state.ids[0], static_cast<int32_t>(VexHandleValue(page_->cell()->GetHWND()))) << "the cell's window";
  // Declared outside the wait because the group name from the last poll is compared afterwards.
  PlayWndInfo record{};
  EXPECT_TRUE(PumpUntilRealTime([&] {
    GetQzSdkPtr()->GetHwndPlayState(page_->cell()->GetHWND(), &record);
    return record.emState == em_GroupTour;
  }, kVideoWaitMs))
      << "the player module tours the cell";
  EXPECT_EQ(vexbase::FieldText(record.achGroupName), vexbase::FieldText(group.group_name));
}

// Runs on the real main window's page, so the drag, the selection and the grid change pass through
// the page's own handling.
TEST_F(FrontdeskVideoE2eTest, AChannelDraggedFromTheDeviceListOntoCellThreeOfTheLivePagePlaysThere) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  CVideoPage& page = *main->videoPage();
  const cloudsim::Device* device = FirstDevice(true);
  ASSERT_NE(device, nullptr);
  const std::string key = KeyOf(*device);
  const int storeId = static_cast<int>(device->storeId);
  const std::wstring serial = vexbase::Utf8ToWide(key);
  // The drag starts from the device list, so the camera must be there under its store and serial
  // before the mouse moves.
  ASSERT_TRUE(PumpUntilRealTime([&] { return OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, serial) != nullptr; },
                                kVideoWaitMs))
      << "the device list has the camera";
  // Cells count from 0, so in the starting grid of two by two this is the last visible cell. Cell
  // 0 is selected at first, which makes the change of selection by the drop observable.
  CVideoWndUI* three = page.Cell(3);
  ASSERT_NE(three, nullptr);
  ASSERT_TRUE(three->IsVisible()) << "the grid starts two by two";
  ASSERT_EQ(page.SelectedCell(), page.Cell(0));
  const uint32_t before = CentrePixelOf(three->GetHWND());
  ASSERT_TRUE(livetree::DragOntoCell(ui(), three->GetHWND(), key, storeId, kVideoWaitMs));
  EXPECT_EQ(page.SelectedCell(), three);
  ASSERT_TRUE(PumpUntilRealTime([&] { return three->playStateCode == 8; }, kVideoWaitMs)) << "the relay told the page";
  ASSERT_TRUE(PumpUntilRealTime([&] { return CentrePixelOf(three->GetHWND()) != before; }, kVideoWaitMs)) << "drawn";
  PlayWndInfo record{};
  GetQzSdkPtr()->GetHwndPlayState(three->GetHWND(), &record);
  EXPECT_EQ(record.emState, em_RVC);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), key);
  // The count is 1 while the one stream plays and has to fall to 0 after stopping, so it also
  // shows that no other cell was opened by the drop.
  EXPECT_EQ(page.GetCellWindows(nullptr), 1u);

  ASSERT_TRUE(splitchooser::Pick(ui(), L"BtnNineScreen"));
  EXPECT_EQ(page.SelectedCell(), three) << "the nine-split keeps the selection";
  EXPECT_TRUE(three->IsVisible());
  // Queried again after the split, because the earlier record only describes the cell before the
  // grid changed.
  GetQzSdkPtr()->GetHwndPlayState(three->GetHWND(), &record);
  EXPECT_EQ(record.emState, em_RVC) << "and the stream";
  VideoPlayController::GetInstance()->PushCommand({kVideoCmdStopAll, nullptr, 0});
  EXPECT_TRUE(PumpUntilRealTime([&] { return page.GetCellWindows(nullptr) == 0; }, kVideoWaitMs)) << "stopped";
}

}  // namespace
