// The device requests of the widget family end to end: the widget check of
// a channel, the functions of a device's model and one ability of an NVR
// channel, as sent and as read back, with unreadable and refused answers.
#include "widget_fixture.h"

namespace {

constexpr char kCheckPath[] = "/widget/device/check";
constexpr char kModelPath[] = "/device/device_model_list";
constexpr char kAbilityPath[] = "/device/common/get_nvrchannel_abl_req";

class ApigateWidgetDevices : public WidgetFixture {
 protected:
  // Posts one request and returns its only notice once the pool stopped.
  template <typename Post>
  RecordedNotice RunOne(Post post) {
    // The count is taken before posting, since the notice may arrive on another thread before
    // post() has even returned.
    const size_t before = host_.Notices().size();
    EXPECT_EQ(post(), 0);
    EXPECT_TRUE(vextest::WaitUntil([&] { return host_.Notices().size() > before; }));
    // The first notice ends the wait, but a second could still be on its way. Only after the pool
    // has stopped does a count of one prove that the request was answered once.
    Drain();
    const auto notices = Since(before);
    EXPECT_EQ(notices.size(), 1u);
    // An empty record stands in when nothing came, so the checks in the calling test fail without
    // an index past the end.
    return notices.empty() ? RecordedNotice{} : notices[0];
  }

  RecordedNotice Check(const char* widgetId, int deviceAutoId, int channelId, uint32_t replyWindow = 0x10020) {
    // The zeroed record supplies the NUL after any id shorter than its field.
    SdkCheckDevicePermissionParam param{};
    // The whole width may be used, without a NUL.
    std::memcpy(param.achWidgetID, widgetId, std::min(std::strlen(widgetId), sizeof(param.achWidgetID)));
    param.nDeviceAutoId = deviceAutoId;
    param.nChannelId = channelId;
    param.hReplyWnd = replyWindow;
    return RunOne([&] { return Sdk_Check_Device_Permission(&param); });
  }

  // The parameter is taken by value, so the caller's record stays as it was and the copy lives
  // until the notice has arrived.
  RecordedNotice Ability(SdkQueryDeviceFunctionParam param) {
    return RunOne([&] { return Sdk_Query_DeviceFunction(&param); });
  }
};

// A granted check gives code 0 and a refused one code 2. In both cases the reply window comes back
// in nExtra and the whole parameter in extra, so the receiver can tell which window and which
// channel the answer is for.
TEST_F(ApigateWidgetDevices, WidgetCheckGrantsOnlyAChannelTheWidgetIsEnabledOn) {
  const RecordedNotice granted = Check("1000063", 7001, 1, 0x10020);
  EXPECT_EQ(LastTarget(kStandard, kCheckPath), std::string(kCheckPath) + "?token=" + Token() +
                                                   "&av=1&platform=pc&widget_id=1000063&device_auto_id=7001&channel_id=1");
  ASSERT_EQ(granted.msgId, SDKMSG_CHECK_DEVICE_PERMISSION);
  EXPECT_EQ(granted.Result().nCode, 0);
  EXPECT_EQ(granted.Result().nExtra, 0x10020);
  EXPECT_STREQ(granted.Result().achReserved, "");
  const auto echoed = Record<SdkCheckDevicePermissionParam>(granted.extra);
  EXPECT_STREQ(echoed.achWidgetID, "1000063");
  EXPECT_EQ(echoed.nDeviceAutoId, 7001);
  EXPECT_EQ(echoed.nChannelId, 1);
  EXPECT_EQ(echoed.hReplyWnd, 0x10020u);

  struct Case {
    const char* widget;
    int device;
    int channel;
  };
  // Not enabled there, an unknown device, an unknown channel: never granted.
  for (const Case& c : {Case{"1000094", 7001, 1}, Case{"1000063", 9999, 1}, Case{"1000063", 7001, 2}}) {
    SCOPED_TRACE(std::string(c.widget) + " " + std::to_string(c.device) + "/" + std::to_string(c.channel));
    const RecordedNotice refused = Check(c.widget, c.device, c.channel, 0x20030);
    EXPECT_EQ(refused.Result().nCode, 2);
    EXPECT_EQ(refused.Result().nExtra, 0x20030);
    EXPECT_EQ(refused.extra.size(), sizeof(SdkCheckDevicePermissionParam));
  }
}

// A cut connection gives code 1, and an answer that arrives but cannot be read as expected gives
// 2, the same code as a refused widget. None of these failures may look like a grant, and each
// still returns the reply window and the parameter.
TEST_F(ApigateWidgetDevices, WidgetCheckFailures) {
  struct Case {
    cloudsim::Fault fault;
    int code;
  };
  for (const Case& c : {Case{cloudsim::Fault::Close(0), 1}, Case{cloudsim::Fault::NonJson(), 2},
                        Case{cloudsim::Fault::WrongJsonType("data"), 2}, Case{cloudsim::Fault::Html404(), 2}}) {
    // The fault of the case before is removed first, so that it cannot answer in place of the new
    // one.
    sim_->ClearScripts();
    Fault(kStandard, kCheckPath, c.fault);
    const RecordedNotice notice = Check("1000063", 7001, 1, 0x30040);
    EXPECT_EQ(notice.Result().nCode, c.code);
    EXPECT_EQ(notice.Result().nExtra, 0x30040);
    EXPECT_EQ(notice.extra.size(), sizeof(SdkCheckDevicePermissionParam));
  }
}

TEST_F(ApigateWidgetDevices, WidgetIdStaysOneBoundedValue) {
  // At 20 characters this id fits its field. Unescaped, its ampersand would add a channel_id
  // parameter of its own, so the value must be read back whole.
  Check("1000063&channel_id=1", 7001, 1);
  auto sent = Sent(kStandard, kCheckPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.Value("widget_id"), "1000063&channel_id=1");

  // With all 32 bytes used there is no NUL to stop at, so the request must take the id by the
  // width of its field; reading on would add bytes of the next member.
  const std::string full(32, '9');  // fills the field without a NUL
  Check(full.c_str(), 7001, 1);
  sent = Sent(kStandard, kCheckPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].request.Value("widget_id"), full);
}

// Each code has a fixed slot, and the slot holds the code itself or 0. "4,9,10,22" fills slots 0
// to 2, while 22 has no slot and shows in nDeviceFuncType instead. "5,6,99, 11" fills slots 3 and
// 4 and leaves the first three at 0, so the slots are not packed from the front.
TEST_F(ApigateWidgetDevices, ModelFunctionsFillTheirSlots) {
  // Channel 0 means the device as a whole: the request then has no channel_id, while the call for
  // channel 2 further down sends one.
  RecordedNotice notice = RunOne([] { return Sdk_Get_DeviceFunction_User("7001", 0); });
  EXPECT_EQ(LastTarget(kBase, kModelPath),
            std::string(kModelPath) + "?&av=1&platform=pc&token=" + Token() + "&device_auto_id=7001");
  ASSERT_EQ(notice.msgId, SDKMSG_GET_DEVICE_FUNCTION_USER);
  EXPECT_EQ(notice.Result().nCode, 0);
  EXPECT_EQ(notice.Result().nExtra, 0);
  auto info = Record<SdkDeviceFunctionInfo>(notice.extra);
  EXPECT_EQ(info.nReserved, 0);
  EXPECT_EQ(info.nActiveStatus, 1);
  EXPECT_EQ(info.nDeviceFuncType, 8) << "the model lists function 22";
  EXPECT_EQ(info.nDeviceAutoId, 7001);
  EXPECT_EQ(info.nChannelId, 0);
  const int32_t expectedFirst[kDeviceFunctionSlots] = {4, 9, 10, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kDeviceFunctionSlots; ++i) EXPECT_EQ(info.anFunction[i], expectedFirst[i]) << i;
  EXPECT_STREQ(info.achOemDeviceSn, "OEM-7001");
  EXPECT_STREQ(info.achDeviceId, "VXT0000001");
  EXPECT_STREQ(info.achDeviceFunction, "4,9,10,22");

  // "5,6,99, 11": 99 is no slot's code and " 11" is not "11".
  notice = RunOne([] { return Sdk_Get_DeviceFunction_User("7003", 2); });
  EXPECT_NE(LastTarget(kBase, kModelPath).find("&device_auto_id=7003&channel_id=2"), std::string::npos);
  EXPECT_EQ(notice.Result().nExtra, 2);
  info = Record<SdkDeviceFunctionInfo>(notice.extra);
  const int32_t expectedSecond[kDeviceFunctionSlots] = {0, 0, 0, 5, 6, 0, 0, 0, 0};
  for (int i = 0; i < kDeviceFunctionSlots; ++i) EXPECT_EQ(info.anFunction[i], expectedSecond[i]) << i;
  EXPECT_EQ(info.nDeviceFuncType, 2);
  EXPECT_EQ(info.nActiveStatus, 0);
  EXPECT_EQ(info.nChannelId, 2);
}

// The channel always returns in nExtra, because the record cannot tell it: after a refusal or an
// unreadable answer every byte of the record is 0, and after a cut connection there is no record
// at all.
TEST_F(ApigateWidgetDevices, ModelFunctionFailuresCarryTheChannel) {
  // Refused: the mapped code and a zeroed record.
  RecordedNotice notice = RunOne([] { return Sdk_Get_DeviceFunction_User("9999", 3); });
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300004));
  EXPECT_EQ(notice.Result().nExtra, 3);
  ASSERT_EQ(notice.extra.size(), sizeof(SdkDeviceFunctionInfo));
  EXPECT_EQ(notice.extra, std::vector<uint8_t>(sizeof(SdkDeviceFunctionInfo), 0));

  // A null device id does not stop the call: the request still goes out with its device_auto_id
  // parameter, and the service's refusal becomes the result.
  notice = RunOne([] { return Sdk_Get_DeviceFunction_User(nullptr, 0); });
  EXPECT_NE(LastTarget(kBase, kModelPath).find("&device_auto_id="), std::string::npos);
  EXPECT_EQ(notice.Result().nCode, ServerCodeToSdkCode(300001));

  Fault(kBase, kModelPath, cloudsim::Fault::NonJson());
  notice = RunOne([] { return Sdk_Get_DeviceFunction_User("7001", 4); });
  EXPECT_EQ(notice.Result().nCode, 2);
  EXPECT_EQ(notice.Result().nExtra, 4);
  EXPECT_EQ(notice.extra, std::vector<uint8_t>(sizeof(SdkDeviceFunctionInfo), 0));

  sim_->ClearScripts();
  Fault(kBase, kModelPath, cloudsim::Fault::Close(0));
  notice = RunOne([] { return Sdk_Get_DeviceFunction_User("7001", 5); });
  EXPECT_EQ(notice.Result().nCode, 1);
  EXPECT_EQ(notice.Result().nExtra, 5);
  EXPECT_TRUE(notice.extra.empty()) << "no record after a transport failure";
}

// The caller counts channels from 1 and the service from 0, so channel 2 is asked for as 1.
// Channel 0 is not lowered to -1 but stays 0, and therefore asks the same as channel 1. Type 3
// sends no abl_name and still gets an answer.
TEST_F(ApigateWidgetDevices, NvrAbilityCountsChannelsFromZero) {
  struct Case {
    int device;
    int channel;
    int type;
    const char* query;  // the end of the request line
    int code;
    int value;
  };
  const Case cases[] = {
      {7003, 2, kAbilityTalk, "&device_auto_id=7003&channel=1&abl_name=talk", 0, 1},
      {7003, 3, kAbilityTalk, "&device_auto_id=7003&channel=2&abl_name=talk", 0, 0},
      {7003, 1, kAbilityTalk, "&device_auto_id=7003&channel=0&abl_name=talk", 0, 0},
      {7003, 0, kAbilityTalk, "&device_auto_id=7003&channel=0&abl_name=talk", 0, 0},
      {7003, 4, kAbilityTalk, "&device_auto_id=7003&channel=3&abl_name=talk", 0, 1},
      {7001, 1, 3, "&device_auto_id=7001&channel=0", 0, 0},
      // Channel 5 is the service's channel 4, which the device lacks.
      {7003, 5, kAbilityTalk, "&device_auto_id=7003&channel=4&abl_name=talk", ServerCodeToSdkCode(300005), 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // The value starts at 77, which none of the good answers gives: a successful answer replaces
    // it, even with 0, and a refused one leaves it.
    SdkQueryDeviceFunctionParam param{301, c.device, c.channel, c.type, 77, 0x5151};
    const RecordedNotice notice = Ability(param);
    const std::string target = LastTarget(kBase, kAbilityPath);
    EXPECT_EQ(target, std::string(kAbilityPath) + "?&av=1&platform=pc&token=" + Token() + c.query);
    ASSERT_EQ(notice.msgId, SDKMSG_QUERY_DEVICE_FUNCTION);
    EXPECT_EQ(notice.Result().nCode, c.code);
    const auto back = Record<SdkQueryDeviceFunctionParam>(notice.extra);
    EXPECT_EQ(back.nAbilityValue, c.value);
    EXPECT_EQ(back.nUserData, 0x5151);
    EXPECT_EQ(back.nStoreId, 301);
    // The echo keeps the caller's own numbering: channel 4 comes back as 4 although the request
    // asked for 3.
    EXPECT_EQ(back.nChannelId, c.channel);
  }
}

// Whatever goes wrong, the value stays at the -9 it was sent with, so only the result code tells a
// failure from an answer. The user data returns as well, for matching the reply to its request.
TEST_F(ApigateWidgetDevices, NvrAbilityFailuresLeaveTheValue) {
  struct Case {
    cloudsim::Fault fault;
    int code;
  };
  for (const Case& c : {Case{cloudsim::Fault::Close(0), 1}, Case{cloudsim::Fault::NonJson(), 2},
                        Case{cloudsim::Fault::ServiceCode(100001), ServerCodeToSdkCode(100001)}}) {
    sim_->ClearScripts();
    Fault(kBase, kAbilityPath, c.fault);
    const RecordedNotice notice = Ability(SdkQueryDeviceFunctionParam{0, 7003, 2, kAbilityTalk, -9, 12});
    EXPECT_EQ(notice.Result().nCode, c.code);
    const auto back = Record<SdkQueryDeviceFunctionParam>(notice.extra);
    EXPECT_EQ(back.nAbilityValue, -9);
    EXPECT_EQ(back.nUserData, 12);
  }
  sim_->ClearScripts();
  // Here abl_val is a JSON number; the result 7 shows that the value need not come as text.
  ScriptBody(kBase, kAbilityPath, R"({"code":0,"data":{"abl_val":7}})");
  EXPECT_EQ(Record<SdkQueryDeviceFunctionParam>(
                Ability(SdkQueryDeviceFunctionParam{0, 7003, 2, kAbilityTalk, -9, 12}).extra)
                .nAbilityValue,
            7)
      << "a number is read as its text";
}

}  // namespace
