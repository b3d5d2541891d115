// What goes wrong with device settings, and what the caller hears: types
// the family has no request for, answers of the wrong shape, refused and
// failed sends, reads posted while others wait, and the screenshot's
// download with its safety checks.
#include <filesystem>

#include "device_setting_fixture.h"
#include "transport/http_transport.h"

namespace {

// Drives device-setting requests into failure and compares the code in each notice with the one
// the caller should get. A test scripts a relay answer or injects a fault first, then calls Read,
// Write or Screenshot, which post one request and block until a further notice of that kind has
// arrived. Because of this blocking, what the simulator's journal shows afterwards belongs to
// finished requests. The waiting test posts through the export directly instead, since it needs
// many reads open at once.
class DeviceSettingFaults : public DeviceSettingFixture {
 protected:
  // Device 7003 and the default channel 2 reappear in the expected request body and in the picture
  // name 7003_2.bmp, so a change here has to be made there too.
  static SdkScreenshotDeviceParam Shot(const std::string& path, int channel = 2) {
    SdkScreenshotDeviceParam shot{};
    shot.device_auto_id = kDevice;
    shot.channel_id = channel;
    SetText(shot.achPicturePath, path.c_str());
    SetText(shot.device_sn, "VXT000000000003");
    return shot;
  }

  // Counts the screenshot notices before posting and waits for one more, so a loop of cases cannot
  // take the result of an earlier case for its own. With three notices recorded, the fourth is
  // awaited and returned.
  SdkResult Screenshot(const SdkScreenshotDeviceParam& shot) {
    const size_t before = OfId(host_.Notices(), SDKMSG_SCREENSHOT_DEVICE).size();
    EXPECT_EQ(Sdk_Screenshot_Device(&shot), 0);
    EXPECT_TRUE(vextest::WaitUntil([&] { return OfId(host_.Notices(), SDKMSG_SCREENSHOT_DEVICE).size() > before; }));
    const auto notices = OfId(host_.Notices(), SDKMSG_SCREENSHOT_DEVICE);
    EXPECT_TRUE(notices.back().extra.empty()) << "no extra record";
    return notices.back().Result();
  }

  void ScriptScreenshot(const std::string& answer) {
    sim_->Script(cloudsim::RouteKey{kStatgin, "POST", "/device/screenshot/batch"},
                 cloudsim::Answer::Text(200, answer, "application/json"), 1);
  }

  // A fresh folder for each test, since the framework builds a new fixture object per test. The
  // refusal test relies on this when it expects the folder to be empty at its end.
  vextest::TempDir folder_;
};

TEST_F(DeviceSettingFaults, ATypeWithoutARequestSendsNothingAndReportsSuccess) {
  // The largest 32-bit value stands beside the small numbers to show that a type far out of range
  // ends the same way as a gap within it.
  for (const uint32_t type : {8u, 18u, 50u, 0xffffffffu}) {
    SCOPED_TRACE(type);
    const Outcome read = Read(Record(type));
    EXPECT_EQ(read.result.nCode, 0);
    EXPECT_EQ(read.record.emType, type) << "the record comes back as posted";
  }
  for (const uint32_t type : {18u, 27u, 30u, 36u, 43u, 44u, 46u, 50u}) {
    SCOPED_TRACE(type);
    const Outcome write = Write(Record(type));
    EXPECT_EQ(write.result.nCode, 0);
    EXPECT_EQ(write.record.emType, type);
  }
  // Checked once after both loops: the twelve posts have all been answered by now, so a request
  // from any of them would already be in the journal.
  EXPECT_TRUE(Sent(kMiddleware, kRelayPath).empty());
  EXPECT_TRUE(SentTo(kBase).empty());
}

TEST_F(DeviceSettingFaults, AnswerOfTheWrongShapeIsTheReadsFailureAndTheWorkerGoesOn) {
  struct ShapeCase {
    const char* what;
    uint32_t type;
    std::string answer;
    int32_t code;
  };
  // In the shape cases the service itself reports success with code or error 0, so the expected
  // failure can come only from reading the data. Image quality answers with "error" and "reason"
  // where the others use "code" and "message".
  const std::vector<ShapeCase> cases = {
      {"a text where the rate is a number", emSettingFramerate,
       "{\"code\":0,\"message\":\"ok\",\"data\":{\"rate\":\"fast\"}}", kSettingCodeReadStream},
      {"an object where the quality is a text", emSettingImageQuality,
       "{\"error\":0,\"reason\":\"ok\",\"data\":{\"quality\":{}}}", kSettingCodeReadQuality},
      {"data that is a list", emSettingOSDChannelName, "{\"code\":0,\"message\":\"ok\",\"data\":[1]}",
       kSettingCodeChannelName},
      {"a period list that is a number", emSettingMoveSensitivity,
       "{\"code\":0,\"message\":\"ok\",\"data\":{\"period_list\":7}}", kSettingCodeMotion},
      {"a code that is a text", emSettingFramerate, "{\"code\":\"zero\",\"message\":\"ok\"}", kSettingCodeReadStream},
      {"not JSON", emSettingResolvePower, "<html>", kSettingCodeReadResolution},
      {"a refusal", emSettingBacklightComp, "{\"code\":5,\"message\":\"busy\"}", kSettingCodeReadBacklight},
      // The relay's own refusal comes in the service's envelope, without "error".
      {"a refused quality read", emSettingImageQuality, "{\"code\":10004,\"msg\":\"busy\",\"data\":{}}",
       kSettingCodeReadQuality},
      {"a refused resolution read", emSettingResolvePower, "{\"code\":10004,\"msg\":\"busy\",\"data\":{}}",
       kSettingCodeReadResolution},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One script serves one request, so it is set again right before each read. The read after the
    // loop therefore meets the simulator's own camera.
    ScriptRelay(c.answer);
    EXPECT_EQ(Read(Record(c.type)).result.nCode, c.code);
  }
  EXPECT_EQ(Read(Record(emSettingFramerate)).result.nCode, 0) << "the pool still answers";
}

TEST_F(DeviceSettingFaults, AFailedWriteSendIsPostTimeoutAndARefusedOneTheSettingsCode) {
  ScriptRelay("{\"code\":5,\"message\":\"busy\"}");
  SdkDeviceSettingParam rate = Record(emSettingFramerate);
  rate.value.nValue = 5;
  EXPECT_EQ(Write(rate).result.nCode, kSettingCodeWriteFramerate);

  sim_->InjectFault(cloudsim::RouteKey{kMiddleware, "POST", kRelayPath}, cloudsim::Fault::Refuse());
  const Outcome write = Write(rate);
  EXPECT_EQ(write.result.nCode, kSettingCodePostTimeout);
  EXPECT_STREQ(write.result.achReserved, "Post timeout!");
  // The same lost connection gives a read its setting's own code, while the write above reports
  // the shared timeout code and text.
  EXPECT_EQ(Read(rate).result.nCode, kSettingCodeReadStream);
  sim_->ClearScripts();

  // The camera parameters go to another service and path than the relay, so they need a fault of
  // their own.
  SdkDeviceSettingParam ipc = Record(emSettingKeliuIpcParam);
  SetText(ipc.achDeviceSn, "VXT000000000003");
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", "/device_param_setting/jj/save_algo"},
                    cloudsim::Fault::Refuse());
  EXPECT_EQ(Write(ipc).result.nCode, kSettingCodeWriteKeliuIpc) << "not 4: the camera parameters report their own";
}

// All reads share one command code; one posted while another still waits
// for a worker must not push the waiting one out unanswered.
TEST_F(DeviceSettingFaults, EveryReadIsAnsweredWhileOthersWaitForAWorker) {
  cloudsim::Fault hold = cloudsim::Fault::Delay(60000);
  // Six of the ten reads are held at the relay; the remaining ones pass once a worker takes them.
  hold.times = 6;
  sim_->InjectFault(cloudsim::RouteKey{kMiddleware, "POST", kRelayPath}, hold);
  // Kept in ascending order, because the answered types are sorted before the two lists are
  // compared.
  const std::vector<uint32_t> types = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14};
  for (const uint32_t type : types) {
    const SdkDeviceSettingParam record = Record(type);
    ASSERT_EQ(Sdk_Get_Device_Setting(&record), 0);
  }
  ASSERT_TRUE(WaitSent(kMiddleware, kRelayPath, 4));
  sim_->ReleaseHeld();
  ASSERT_TRUE(vextest::WaitUntil([&] {
    // Released again on each poll: a read that was still queued at the first release reaches the
    // relay later and may be held in its turn. Without this it would sit out the long delay.
    sim_->ReleaseHeld();
    return OfId(host_.Notices(), SDKMSG_GET_DEVICE_SETTING).size() >= types.size();
  }, 20000));
  std::vector<uint32_t> answered;
  for (const RecordedNotice& n : OfId(host_.Notices(), SDKMSG_GET_DEVICE_SETTING)) {
    // The type in the echoed record tells which read was answered. Comparing the sorted types
    // finds a missing read as well as one answered twice.
    answered.push_back(Record<SdkDeviceSettingParam>(n.extra).emType);
  }
  std::sort(answered.begin(), answered.end());
  EXPECT_EQ(answered, types);
}

TEST_F(DeviceSettingFaults, TheScreenshotIsDownloadedIntoTheFile) {
  const std::string path = folder_.File("front.bmp");
  EXPECT_EQ(Screenshot(Shot(path)).nCode, 0);
  const auto sent = Sent(kStatgin, "/device/screenshot/batch");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.body,
            "devices=[{\"device_auto_id\":7003,\"channel_id\":2,\"device_sn\":\"VXT000000000003\"}]");
  std::string served;
  ASSERT_EQ(HttpGet(sim_->BaseUrl(kStatgin) + "/screenshot/7003_2.bmp", served, false), 0);
  // Keeps the comparison below from passing on two empty bodies.
  ASSERT_GT(served.size(), 54u);
  EXPECT_EQ(vextest::ReadFile(path), served) << "the file holds the picture the service took";
}

TEST_F(DeviceSettingFaults, AScreenshotThatCannotBeStoredSafelyIsRefused) {
  struct ShotCase {
    const char* what;
    std::string answer;  // empty: the simulator's own
    std::string path;
    int32_t code;
  };
  const std::string picture = sim_->BaseUrl(kStatgin) + "/screenshot/7003_2.bmp";
  // The first four cases spoil the answer and give a usable path; the last three leave the answer
  // to the simulator and spoil the path. That is why the two groups expect different codes.
  const std::vector<ShotCase> cases = {
      {"a local file address", "{\"code\":0,\"msg\":\"ok\",\"data\":[{\"img_url\":\"file:///etc/hostname\"}]}",
       folder_.File("local.bmp"), kSdkCodeUnparsableAnswer},
      {"an ftp address", "{\"code\":0,\"msg\":\"ok\",\"data\":[{\"img_url\":\"ftp://127.0.0.1/a.bmp\"}]}",
       folder_.File("ftp.bmp"), kSdkCodeUnparsableAnswer},
      {"no screenshot", "{\"code\":0,\"msg\":\"ok\",\"data\":[]}", folder_.File("none.bmp"), kSdkCodeUnparsableAnswer},
      {"an address that is a number", "{\"code\":0,\"msg\":\"ok\",\"data\":[{\"img_url\":7}]}",
       folder_.File("number.bmp"), kSdkCodeUnparsableAnswer},
      {"a path ending in ..", "", folder_.File("sub") + "/..", kSdkCodeUnknownServiceCode},
      {"a path ending in a separator", "", folder_.File("sub") + "/", kSdkCodeUnknownServiceCode},
      {"a folder that does not exist", "", folder_.File("missing") + "/shot.bmp", kSdkCodeUnknownServiceCode},
  };
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.answer.empty()) ScriptScreenshot(c.answer);
    EXPECT_EQ(Screenshot(Shot(c.path)).nCode, c.code);
    // Asks for a regular file and not for mere existence, as some of these paths name a folder.
    EXPECT_FALSE(std::filesystem::is_regular_file(c.path));
  }
  // Finds what the check by path cannot, such as a file stored under another name or a missing
  // folder created on the way.
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << "nothing was written anywhere";

  sim_->InjectFault(cloudsim::RouteKey{kStatgin, "POST", "/device/screenshot/batch"}, cloudsim::Fault::Refuse());
  EXPECT_EQ(Screenshot(Shot(folder_.File("refused.bmp"))).nCode, kSettingCodePostTimeout);
}

}  // namespace
