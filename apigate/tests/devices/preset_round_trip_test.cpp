// Preset points, PTZ control, face-camera thresholds, record nodes, signed
// addresses and store tags against the simulator's own routes: what one
// request sets, the next one reads back.
#include <mutex>

#include "apigate/device_records.h"
#include "stores/store_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// Drives the SDK's asynchronous requests and compares the notices they bring with what was set
// before. Most tests go through Call, which posts one request and waits for the next notice, using
// a running count in expected_. Preset listings arrive as separate callbacks, so PresetCallback
// gathers them in a locked global list and ListPresets waits for the closing notice. Name, address
// and tag lists are fetched by a request first and read from the SDK afterwards.
constexpr int kDiscovery = 17;
constexpr int64_t kCamera = 7003;  // store 301 of group 11, channels 1-4
constexpr char kCameraSerial[] = "VXT000000000003";

// Guards gPresets, which the notify callback fills while a test may be waiting for it or reading
// it.
std::mutex gPresetLock;
std::vector<std::pair<int32_t, std::string>> gPresets;

int PresetCallback(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  if (msgId == SDKMSG_GET_DEV_DOT_LIST && extra != nullptr) {
    const auto* dot = static_cast<const SdkDevDotInfo*>(extra);
    // The name and number are copied out during the callback, so the list does not depend on how
    // long the SDK keeps the record.
    std::lock_guard<std::mutex> lock(gPresetLock);
    gPresets.emplace_back(dot->nNumber, dot->strName);
  }
  // Every notice is still passed on, since WaitNotices and host_.Notices() work from what the
  // recording host has seen.
  return RecordingHost::Callback(msgId, data, extra, dataSize, extraSize);
}

class ApigatePresetRoundTrip : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Replaces the callback after the base SetUp has run. The preset list is global and outlives
    // each fixture, so it is emptied here too.
    Sdk_SetNotify(&PresetCallback);
    std::lock_guard<std::mutex> lock(gPresetLock);
    gPresets.clear();
  }

  // Posts one request and returns the notice it brought.
  RecordedNotice Call(const std::function<int()>& post) {
    EXPECT_EQ(post(), 0);
    // expected_ is the number of notices so far: after two calls it is 2, and the third waits for
    // 3 and takes the last. A request that brings no notice, or more than one, must not go through
    // here without setting the count right afterwards.
    return WaitNotices(++expected_).back();
  }

  std::vector<std::pair<int32_t, std::string>> ListPresets(int channel) {
    {
      // The lock is held only for the clearing. Keeping it during the wait below would block
      // PresetCallback, and the closing notice might never be recorded.
      std::lock_guard<std::mutex> lock(gPresetLock);
      gPresets.clear();
    }
    // Closing notices from earlier listings stay in the record, so the wait is for one more than
    // there were before the request.
    const size_t closings = OfId(host_.Notices(), SDKMSG_GET_DEV_DOT_LIST2).size();
    EXPECT_EQ(Sdk_Get_Dev_Dot_List(kCamera, channel), 0);
    EXPECT_TRUE(vextest::WaitUntil(
        [&] { return OfId(host_.Notices(), SDKMSG_GET_DEV_DOT_LIST2).size() > closings; }));
    // A listing brings a varying number of notices, so the count is taken afresh for the next
    // Call.
    expected_ = host_.Notices().size();
    std::lock_guard<std::mutex> lock(gPresetLock);
    return gPresets;
  }

  // Waits until the simulator finished answering `count` requests to a path.
  bool WaitAnswered(int service, const char* path, size_t count) {
    return vextest::WaitUntil([&] {
      size_t answered = 0;
      // A status of 0 counts as not yet answered; any other status counts, including an error.
      for (const auto& e : Sent(service, path)) answered += e.answerStatus != 0 ? 1 : 0;
      return answered >= count;
    });
  }

  size_t expected_ = 0;
};

using Presets = std::vector<std::pair<int32_t, std::string>>;

TEST_F(ApigatePresetRoundTrip, SetListDeleteAndTheWatchPointFollow) {
  // Number 4 is set before number 1, yet the list is expected in number order. The ampersand
  // checks that a name survives the trip to the simulator and back.
  EXPECT_EQ(Call([] { return Sdk_Set_Dev_Dot(kCamera, 2, 4, "till & door", 0); }).Result().nCode, 0);
  EXPECT_EQ(Call([] { return Sdk_Set_Dev_Dot(kCamera, 2, 1, "entrance", 0); }).Result().nCode, 0);
  EXPECT_EQ(ListPresets(2), (Presets{{1, "entrance"}, {4, "till & door"}}));
  EXPECT_EQ(Call([] { return Sdk_Set_Dev_Dot(kCamera, 2, 1, "front", 0); }).Result().nCode, 0);
  EXPECT_EQ(ListPresets(2), (Presets{{1, "front"}, {4, "till & door"}})) << "setting a number again renames it";

  EXPECT_EQ(Call([] { return Sdk_Set_Dev_Dot_Watcher(kCamera, 2, 4, 45, 1); }).Result().nCode, 0);
  RecordedNotice notice = Call([] { return Sdk_Get_Dev_Dot_Watcher(kCamera, 2); });
  auto watcher = Record<SdkDevDotWatcherInfo>(notice.extra);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(watcher.nDefaultDotId, 4);
  EXPECT_EQ(watcher.nTime, 45);
  EXPECT_EQ(watcher.bEnable, 1);

  EXPECT_EQ(Call([] { return Sdk_Turn_Dev_Dot(kCamera, 2, 4); }).Result().nCode, 0);
  EXPECT_EQ(Call([] { return Sdk_Del_Dev_Dot(kCamera, 2, 4, 0); }).Result().nCode, 0);
  EXPECT_EQ(ListPresets(2), (Presets{{1, "front"}}));
  notice = Call([] { return Sdk_Get_Dev_Dot_Watcher(kCamera, 2); });
  watcher = Record<SdkDevDotWatcherInfo>(notice.extra);
  EXPECT_EQ(watcher.nDefaultDotId, 0) << "deleting the watched preset ends the watch";
  EXPECT_EQ(watcher.bEnable, 0);
  EXPECT_NE(Call([] { return Sdk_Turn_Dev_Dot(kCamera, 2, 4); }).Result().nCode, 0) << "a deleted preset is gone";
  EXPECT_NE(Call([] { return Sdk_SnapShot_Upload(kCamera, 2, 4); }).Result().nCode, 0);
  EXPECT_EQ(Call([] { return Sdk_SnapShot_Upload(kCamera, 2, 1); }).Result().nCode, 0);
}

TEST_F(ApigatePresetRoundTrip, PresetsBelongToOneChannelOfAKnownDevice) {
  EXPECT_EQ(Call([] { return Sdk_Set_Dev_Dot(kCamera, 3, 2, "aisle", 0); }).Result().nCode, 0);
  EXPECT_EQ(ListPresets(3), (Presets{{2, "aisle"}}));
  // Preset 2 exists on channel 3 only, so deleting the same number on channel 1 must fail.
  EXPECT_NE(Call([] { return Sdk_Del_Dev_Dot(kCamera, 1, 2, 0); }).Result().nCode, 0) << "channel 1 has none";
  EXPECT_NE(Call([] { return Sdk_Set_Dev_Dot(kCamera, 9, 2, "x", 0); }).Result().nCode, 0) << "no channel 9";
  EXPECT_NE(Call([] { return Sdk_Set_Dev_Dot(9999, 1, 2, "x", 0); }).Result().nCode, 0) << "no such device";
  EXPECT_NE(Call([] { return Sdk_Set_Dev_Dot_Watcher(kCamera, 3, 5, 30, 1); }).Result().nCode, 0)
      << "the watch point must be a preset";
}

TEST_F(ApigatePresetRoundTrip, AddedNamesComeBackInTheNameList) {
  ASSERT_EQ(Sdk_Add_Dev_Dot_Name("back door"), 0);
  // Adding a name is not followed through a notice here but through the simulator's request log.
  // Waiting for each answer fixes the order, which the checks on names[1] and its id "2" rely on.
  ASSERT_TRUE(WaitAnswered(kBase, "/point/nameadd", 1));
  ASSERT_EQ(Sdk_Add_Dev_Dot_Name("till 2"), 0);
  ASSERT_TRUE(WaitAnswered(kBase, "/point/nameadd", 2));
  Call([] { return Sdk_Get_Dev_Dot_NameList(); });
  std::vector<SdkDevDotNameInfo> names;
  ASSERT_EQ(Get_Dev_Dot_NameList(&names), 1);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].point_name, "back door");
  EXPECT_EQ(names[1].point_name, "till 2");
  EXPECT_EQ(names[1].id, "2");
  EXPECT_FALSE(names[0].b_auto_id.empty());
}

TEST_F(ApigatePresetRoundTrip, PtzControlIsHeldByOneUserUntilReleased) {
  SdkChannelInfo channel{};
  channel.nDeviceAutoId = kCamera;
  channel.nChannelId = 2;
  channel.nUploadRate = 5;
  EXPECT_EQ(Call([&] { return Sdk_Player_Control(3, &channel); }).Result().nCode, 0);
  SignIn("bob@testmart.example");
  RecordedNotice refused = Call([&] { return Sdk_Player_Control(1, &channel); });
  EXPECT_NE(refused.Result().nCode, 0);
  EXPECT_EQ(Record<SdkPlayerControlInfo>(refused.extra).nUserId, 501) << "the holder is reported";
  // The stop from the second user reports success although it changes nothing, so only the refused
  // request after it shows that the control is still held.
  EXPECT_EQ(Call([&] { return Sdk_Player_Control(0, &channel); }).Result().nCode, 0);
  EXPECT_NE(Call([&] { return Sdk_Player_Control(1, &channel); }).Result().nCode, 0)
      << "another user's stop does not release the control";
  SignIn(kOwner);
  EXPECT_EQ(Call([&] { return Sdk_Player_Control(0, &channel); }).Result().nCode, 0);
  SignIn("bob@testmart.example");
  EXPECT_EQ(Call([&] { return Sdk_Player_Control(2, &channel); }).Result().nCode, 0);
}

SdkFaceDeviceInfo FaceCamera() {
  SdkFaceDeviceInfo info;
  // Clears the fields not set below, so no stray stack bytes go out with a request.
  std::memset(&info, 0, sizeof(info));
  info.nStoreId = 301;
  info.nDeviceAutoId = kCamera;
  info.nChannelId = 2;
  std::strcpy(info.achDeviceId, kCameraSerial);
  return info;
}

TEST_F(ApigatePresetRoundTrip, EyeDistanceThresholdIsKeptPerChannel) {
  SdkFaceDeviceInfo camera = FaceCamera();
  camera.nIpd = 63;
  EXPECT_EQ(Call([&] { return Sdk_Set_Face_Ipd(&camera); }).Result().nCode, 0);
  RecordedNotice notice = Call([&] { return Sdk_Get_Face_Ipd(&camera); });
  auto info = Record<SdkFaceDeviceInfo>(notice.extra);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(info.nIpd, 63);
  EXPECT_EQ(info.nGroupId, 11) << "the group of the camera's store";
  // The request still carries nIpd 63, so an answer that merely echoed it would fail the next
  // check.
  camera.nChannelId = 3;
  info = Record<SdkFaceDeviceInfo>(Call([&] { return Sdk_Get_Face_Ipd(&camera); }).extra);
  EXPECT_NE(info.nIpd, 63) << "another channel keeps its own threshold";
  std::strcpy(camera.achDeviceId, "NO-SUCH-CAMERA");
  EXPECT_NE(Call([&] { return Sdk_Set_Face_Ipd(&camera); }).Result().nCode, 0);

  // The record still holds the unknown serial and channel 3, so this query has to succeed on the
  // remaining fields, such as the device's auto id.
  notice = Call([&] { return Sdk_Get_Face_Check_Config(&camera); });
  info = Record<SdkFaceDeviceInfo>(notice.extra);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(info.nDeviceAutoId, kCamera);
  EXPECT_EQ(info.nStoreId, 301);
  EXPECT_EQ(info.nGroupId, 11);
}

TEST_F(ApigatePresetRoundTrip, RecordNodeIsTheSimulatorsOwnAddress) {
  std::vector<uint8_t> query(384, 0);
  const RecordedNotice notice = Call([&] { return Sdk_Query_Record(query.data()); });
  EXPECT_EQ(notice.Result().nCode, 0);
  const auto node = Record<SdkRecordNodeInfo>(notice.extra);
  EXPECT_STREQ(node.achIP, "127.0.0.1");
  EXPECT_NE(node.wPort, 0);
  EXPECT_EQ(Sent(kDiscovery, "/middleware/tws/node_sorted_get").size(), 1u);
}

TEST_F(ApigatePresetRoundTrip, SignedAddressesCarryTheirExpiry) {
  std::vector<uint8_t> record(1124, 0);
  // The record is passed as raw bytes with the address at offset 224. The answer uses the same
  // place, and the zeroed buffer keeps the text terminated.
  std::strcpy(reinterpret_cast<char*>(record.data() + 224), "https://o/v.mp4");
  RecordedNotice notice = Call([&] { return Sdk_Get_Marlisk_SignedUrl(record.data()); });
  EXPECT_EQ(notice.Result().nCode, 0);
  const std::string single(reinterpret_cast<const char*>(notice.extra.data() + 224));
  // rfind with position 0 matches only at the start, so this is a prefix test; the expiry value
  // itself is not checked.
  EXPECT_EQ(single.rfind("https://o/v.mp4?expires=", 0), 0u) << single;

  const std::vector<std::string> urls{"https://o/a.jpg", "https://o/b.jpg"};
  EXPECT_EQ(Call([&] { return Sdk_Batch_Marlisk_SignedUrl(&urls, 7); }).Result().nCode, 0);
  std::vector<std::string> out;
  Get_SignedUrl_List(&out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].rfind("https://o/a.jpg?expires=", 0), 0u) << out[0];
  EXPECT_EQ(out[1].rfind("https://o/b.jpg?expires=", 0), 0u) << out[1];
}

TEST_F(ApigatePresetRoundTrip, StoreTagsAreTheGroupsOfTheWorld) {
  Call([] { return Sdk_Get_Store_Tag_List(); });
  std::vector<SdkStoreTagInfo> tags;
  // Reads the list brought by the request above, so it has to come after that notice.
  ASSERT_EQ(Sdk_Get_Store_Tag_List2(&tags), 1);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].nTagId, 11);
  EXPECT_STREQ(tags[0].achTagName, "North");
  EXPECT_EQ(tags[0].lstStoreIds, (std::list<int32_t>{301}));
  EXPECT_EQ(tags[1].lstStoreIds, (std::list<int32_t>{302}));
}

}  // namespace
