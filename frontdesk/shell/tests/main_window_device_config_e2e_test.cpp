// End to end in the real main window against the demonstration world: the
// device configuration dialog bound to a camera takes the capability answer
// of that camera, which the device list page receives, and shows with the
// tabs the answer offers; the carport naming tab is not among them, so
// no parking names are asked for.
#include <gtest/gtest.h>
#include <hublet/hublet_qzsdk.h>

#include <string>

#include "devconfig/device_config_dlg.h"
#include "devconfig/tests/devconfig_page_tabs.h"
#include "base/stores/device_item.h"
#include "shell/tests/main_window_pages_fixture.h"

namespace {

constexpr int kCheliuServiceIndex = 11;
const char* const kParkingNamesPath = "/cheliu/getparkingname";

class FrontdeskMainWindowDeviceConfigE2eTest : public MainWindowPagesTest {
 protected:
  void TearDown() override {
    CDeviceConfigDlg::ReleaseInstance();
    MainWindowPagesTest::TearDown();
  }
  size_t ParkingAsks(const std::string& camera) {
    size_t asks = 0;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kCheliuServiceIndex, kParkingNamesPath))
      if (entry.request.Value("cardevice_id") == camera) ++asks;
    return asks;
  }
};

TEST_F(FrontdeskMainWindowDeviceConfigE2eTest, TheCapabilityAnswerShowsTheBoundDialogWithoutTheCarportNamingTab) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  const cloudsim::Device* camera = nullptr;
  for (const cloudsim::Device& device : world_.devices)
    if (device.online != 0 && device.typeId != 28181 && !device.channels.empty() && !device.deviceId.empty()) {
      camera = &device;
      break;
    }
  ASSERT_NE(camera, nullptr) << "the world has an online camera";
  const int deviceId = static_cast<int>(camera->autoId);
  const int channelId = camera->channels.front().channelId;
  // The stores that hold the channels come from the tree's loader after the
  // tree is ready, later still on a loaded machine.
  CDeviceItem* item = nullptr;
  PumpUntilRealTime(
      [&] { return (item = OrgTreeCache::GetInstance()->FindDevice(deviceId, channelId, nullptr)) != nullptr; },
      kPagesWaitMs);
  ASSERT_NE(item, nullptr) << "the camera is in the device list";

  CDeviceConfigDlg::Show(GetAppContext()->hMainWnd);
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  ASSERT_NE(dialog, nullptr);
  dialog->SetDevice(DeviceConfigChannelOf(*item));

  // The camera's capabilities come back to the device list page of the
  // main window, which hands them to the dialog bound to that camera.
  HubletQzSdk* player = GetQzSdkPtr();
  ASSERT_NE(player, nullptr);
  player->GetDeviceFunctionUser(0, deviceId, channelId);
  ASSERT_TRUE(PumpUntilRealTime([&] { return IsWindowVisible(dialog->GetHWND()) != 0; }, kPagesWaitMs))
      << "the answer shows the dialog";
  dialog->GetPaintManager().UpdateLayout();
  EXPECT_FALSE(dialog->FindControl(kDevconfigPageButtons[CDeviceConfigDlg::kCarportNamePage])->IsVisible());
  EXPECT_FALSE(ClickPageTab(ui(), *dialog, CDeviceConfigDlg::kCarportNamePage)) << "no answer shows the tab";
  EXPECT_EQ(dialog->currentPage(), 0);
  EXPECT_TRUE(ClickPageTab(ui(), *dialog, 1)) << "the picture tab the answer shows";
  EXPECT_EQ(dialog->currentPage(), 1);
  EXPECT_EQ(ParkingAsks(camera->deviceId), 0u);
}

}  // namespace
