// The device-settings cache against the simulator's cameras through the
// real web-API client: a kind of a channel read type by type, a write, and
// the refreshed view after it.
#include <cstring>
#include <vector>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/device/device_setting_kinds.h"

namespace {

// The reads and the write must name the same store, device and channel, because cached answers are
// held per channel.
constexpr int kSimStore = 301;
constexpr int kSimDevice = 7003;
constexpr int kSimChannel = 2;
constexpr int kMiddleware = 15;

// The fixture signs in and lets the real client answer from the simulator. Relayed views and write
// results are copied into views_ and writes_, because the notices only carry pointers to them.
class HubletDeviceSettingsLive : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    StartSignedIn();
    relay_->onMessage = [this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
      if (msg == WM_HUB_DEVICE_SETTING_RSP) {
        views_.push_back(*reinterpret_cast<const DeviceSettingView*>(wParam));
      } else if (msg == WM_HUB_SET_DEVICE_SETTING_RSP) {
        writes_.push_back(*reinterpret_cast<const SdkResult*>(wParam));
      }
      return 0;
    };
  }

  static DeviceSettingView ViewOf(int kind) {
    DeviceSettingView view{};
    view.dwStoreId = kSimStore;
    view.dwDeviceAutoId = kSimDevice;
    view.dwChannelId = kSimChannel;
    view.nKind = kind;
    return view;
  }

  // Asks for a kind and pumps until a complete view of it arrived (with
  // `refresh` the cache starts empty).
  DeviceSettingView Complete(int kind, bool refresh) {
    // Views of an earlier call are dropped first; a complete one left over would end the wait
    // below at once.
    views_.clear();
    EXPECT_EQ(Device()->GetDeviceSetting(ViewOf(kind), refresh), 0);
    EXPECT_TRUE(hubtest::PumpUntil(
        [&] { return !views_.empty() && IsSettingKindComplete(views_.back()); }, 10000))
        << "kind " << kind << " never complete";
    // After a timeout an empty view is returned, so the checks that follow fail normally instead
    // of reading the back of an empty vector.
    return views_.empty() ? DeviceSettingView{} : views_.back();
  }

  // The slot starts with a four-byte presence flag and the value follows it. The type must have a
  // slot, since the lookup is not checked.
  static int32_t OneValue(const DeviceSettingView& view, int type) {
    int32_t value = 0;
    std::memcpy(&value, view.abSection + SettingSlotOf(type)->offset + 4, sizeof(value));
    return value;
  }

  // Reads and writes go through the same path, so this counts both: five reads, then one write
  // make six.
  size_t RelayRequests() { return Sim().JournalFor(kMiddleware, "/middleware/device/set").size(); }

  std::vector<DeviceSettingView> views_;
  std::vector<SdkResult> writes_;
};

TEST_F(HubletDeviceSettingsLive, AChannelsStreamKindIsReadFromTheCameraAndAWriteRefreshesIt) {
  const DeviceSettingView first = Complete(1, true);
  EXPECT_EQ(OneValue(first, emSettingFramerate), 20) << "the world's camera runs at 20";
  EXPECT_EQ(OneValue(first, emSettingIFrameInterval), 50);
  EXPECT_EQ(RelayRequests(), 5u) << "quality, resolution, bitrate, frame rate and interval";

  // The rest of the record stays zero; only the address, the type and the main value matter for a
  // frame rate.
  SdkDeviceSettingParam rate{};
  rate.dwStoreId = kSimStore;
  rate.dwDeviceAutoId = kSimDevice;
  rate.dwChannelId = kSimChannel;
  rate.emType = emSettingFramerate;
  rate.value.nValue = 12;
  ASSERT_EQ(Device()->SetDeviceSetting(&rate), 0);
  // Waits for the write's answer, because the cached value is replaced only once the write has
  // succeeded.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !writes_.empty(); }, 10000));
  EXPECT_EQ(writes_[0].nCode, 0);
  EXPECT_EQ(RelayRequests(), 6u);

  const DeviceSettingView cached = Complete(1, false);
  EXPECT_EQ(OneValue(cached, emSettingFramerate), 12) << "the written value replaced the cached answer";
  EXPECT_EQ(RelayRequests(), 6u) << "answered from the cache";

  // The refresh empties the cache, so all five types are read from the camera again: 6 + 5 = 11
  // requests.
  const DeviceSettingView reread = Complete(1, true);
  EXPECT_EQ(OneValue(reread, emSettingFramerate), 12) << "the camera keeps the written rate";
  EXPECT_EQ(RelayRequests(), 11u);
}

TEST_F(HubletDeviceSettingsLive, AReadTheCameraRefusesIsNotCachedAndTheKindGoesOn) {
  views_.clear();
  DeviceSettingView view = ViewOf(2);
  view.dwStoreId = 302;
  view.dwDeviceAutoId = 7002;  // a camera model without backlight compensation
  view.dwChannelId = 1;
  ASSERT_EQ(Device()->GetDeviceSetting(view, true), 0);
  // The kind never becomes complete when types are refused, so the test waits for the queue to run
  // empty instead of for a complete view.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Device()->SettingsCache().PendingCount() == 0; }, 10000));
  hubtest::PumpIdle();
  ASSERT_FALSE(views_.empty());
  const DeviceSettingView& last = views_.back();
  // Four of the kind's six types are answered and two refused. All six were asked for, so a
  // refusal does not stop the reads after it.
  for (const int type : {3, 4, 5, 6}) EXPECT_TRUE(IsSettingPresent(last, type)) << type;
  EXPECT_FALSE(IsSettingPresent(last, emSettingBacklightComp2));
  EXPECT_FALSE(IsSettingPresent(last, emSettingLightInhibition2));
  EXPECT_EQ(Device()->SettingsCache().CachedCount(), 4u) << "the two refused reads are not kept";
  EXPECT_EQ(RelayRequests(), 6u);
}

}  // namespace
