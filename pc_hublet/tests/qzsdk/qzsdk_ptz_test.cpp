// Camera control end to end: the player module's PTZ slot through the real
// web-API client to the simulator's PTZ routes, its answer back through
// hublet's event queue. The signed-in user holds the camera itself, so the
// client is told of no other holder.
#include <gtest/gtest.h>

#include <cloudsim/services.h>

#include <string>

#include "hublet/wm_hub_ids.h"
#include "player_rights.h"
#include "player_test_records.h"
#include "qzsdk_request_hub.h"

namespace {

constexpr int32_t kPtzChannel = 2;
constexpr uint32_t kPtzWnd = 0x55b11;

class Ptz : public requesthub::RequestHub {
 protected:
  void PlayLive() {
    PlayWndInfo window = playertest::Window(kPtzWnd, KeyOf(kPtzChannel).c_str(), "cam-7003", em_RVC);
    window.nStoreId = requesthub::kStoreId;
    window.nDeviceAutoId = requesthub::kCameraId;
    window.nChannelIndex = kPtzChannel;
    Bed().AddPlaying(window);
    Facade().PutElement(NativeKeyOf(window), playerbed::FakeElement{});
  }
  std::string Asked(const char* path, const char* key) {
    return Sim().JournalFor(cloudsim::kBaseService, path).back().request.Value(key);
  }
};

TEST_F(Ptz, AMoveAndAStopReachTheServiceWithTheDevicesSpeed) {
  PlayLive();
  EXPECT_EQ(Module().PlayerControl(WindowHandle(kPtzWnd), 3), -1) << "the world's user may not move cameras";
  EXPECT_EQ(CountOf(WM_HUB_PTZ_NO_RIGHT), 1u);
  EXPECT_TRUE(Sim().JournalFor(cloudsim::kBaseService, "/ptz/ptz_start").empty());

  playertest::GrantRight(CQzSdk::kPtzRight);
  ASSERT_EQ(Module().PlayerControl(WindowHandle(kPtzWnd), 3), 0);
  ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/ptz/ptz_start", 1));
  EXPECT_EQ(Asked("/ptz/ptz_start", "type"), "3");
  EXPECT_EQ(Asked("/ptz/ptz_start", "device_auto_id"), std::to_string(requesthub::kCameraId));
  EXPECT_EQ(Asked("/ptz/ptz_start", "channel_id"), std::to_string(kPtzChannel));
  EXPECT_EQ(Asked("/ptz/ptz_start", "speed"), "3") << "no speed kept for the device";
  ASSERT_EQ(Module().PlayerControl(WindowHandle(kPtzWnd), 7), 0);
  ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/ptz/ptz_stop", 1));
  Bed().loop().Pump();
  EXPECT_EQ(CountOf(WM_HUB_PLAYER_CONTROL_RSP), 0u) << "the user holds the camera";
}

}  // namespace
