// The device commands as they reach the relay, byte for byte: the body of
// every command word, with the record fields that shape it.
#include <functional>

#include "device_setting_fixture.h"

namespace {

// One row of the table: a command word, the record fields it needs and the exact relay bodies it
// must cause.
struct BodyCase {
  const char* what;
  // Selects Write or Read. Many words serve both, and the body's command name then changes from
  // get_ to set_.
  bool write;
  uint32_t type;
  // May be null when the word alone shapes the body; the loop tests for that before calling it.
  std::function<void(SdkDeviceSettingParam&)> fill;
  std::vector<std::string> bodies;  // what reached the relay, in order
};

using P = SdkDeviceSettingParam;

class DeviceSettingBodies : public DeviceSettingFixture {};

// Builds one record per row, sends it and compares everything the relay received. The third
// argument of Body is 1 for the sub channel. Several settings have a second word ten higher for
// it, such as 0 and 10 for the bitrate or 1 and 11 for the frame rate.
TEST_F(DeviceSettingBodies, EachCommandWordGoesOutAsTheCameraExpectsIt) {
  // The rate type decides whether the size is sent. On word 0, vbr with 2048 sends only the type.
  // The comparison is case-sensitive, so VBR with 512 sends the size under a key named after the
  // type. Word 8 sends the size for vbr too.
  const auto rate = [](const char* type, int size) {
    return [type, size](P& p) {
      SetText(p.value.achRateType, type);
      p.value.nValue = size;
    };
  };
  // The same field ends up under different keys: rate, interval, value or, for wide dynamic, a
  // switch and a level. There a negative number means off with the level kept: -6 gives switch 0
  // and level 5, while 0 gives switch 1 and level 0.
  const auto value = [](int v) { return [v](P& p) { p.value.nValue = v; }; };
  // Words 20 and 23 both write wide dynamic, 21 and 24 the backlight, and 26 and 27 share the
  // passenger-line commands, so a change to one word should be checked against its partner's rows.
  const std::vector<BodyCase> cases = {
      {"main bitrate read", false, 0, nullptr, {Body("get_bitrate_req")}},
      {"sub bitrate read", false, 10, nullptr, {Body("get_bitrate_req", "", 1)}},
      {"frame rate read", false, 1, nullptr, {Body("get_frame_rate_req")}},
      {"sub I-frame read", false, 12, nullptr, {Body("get_iframe_interval_req", "", 1)}},
      {"contrast read", false, 4, nullptr, {Body("get_picture_contrast_req")}},
      {"sub sharpening read", false, 16, nullptr, {Body("get_picture_sharpening_req", "", 1)}},
      {"quality read", false, 7, nullptr, {Body("get_picture_quality_req")}},
      {"sub resolution read", false, 19, nullptr, {Body("get_stream_resolution_req", "", 1)}},
      {"wide dynamic read", false, 23, nullptr, {Body("get_wide_dynamic_req")}},
      {"backlight read", false, 21, nullptr, {Body("get_backlight_compensation_req")}},
      {"light inhibition read", false, 25, nullptr, {Body("get_light_inhibition_req")}},
      {"thirdparty read", false, 30, nullptr, {Body("get_thirdparty_feature_req")}},
      {"channel name read", false, 34, nullptr, {Body("get_channel_name_req")}},
      {"motion read", false, 35, nullptr, {Body("get_motion_detect_req")}},
      {"passenger lines read on the sub channel", false, 27, nullptr, {Body("get_fmix_rule_req", "", 1)}},
      {"card read", false, 42, nullptr, {Body("query_device_tfcard_info_req")}},
      {"record mode read", false, 43, nullptr, {Body("get_record_mode_req")}},
      {"plan read", false, 44, nullptr, {Body("get_storage_plan_req")}},
      {"AI read of kind JJ", false, 45, [](P& p) { p.wAlgType = 8; },
       {Body("get_extra_alg_parameter_req", ",\"alg\":\"JJ\"")}},
      {"AI read of a kind without name", false, 45, [](P& p) { p.wAlgType = 3; },
       {Body("get_extra_alg_parameter_req")}},
      {"vbr bitrate write", true, 0, rate("vbr", 2048), {Body("set_bitrate_req", ",\"type\":\"vbr\"")}},
      {"VBR in capitals is another kind", true, 10, rate("VBR", 512),
       {Body("set_bitrate_req", ",\"type\":\"VBR\",\"VBR\":{\"size\":512}", 1)}},
      {"rate type write always sizes", true, 8, rate("vbr", 1024),
       {Body("set_bitrate_req", ",\"type\":\"vbr\",\"vbr\":{\"size\":1024}")}},
      {"sub frame rate write", true, 11, value(12), {Body("set_frame_rate_req", ",\"rate\":12", 1)}},
      {"I-frame write", true, 2, value(40), {Body("set_iframe_interval_req", ",\"interval\":40")}},
      {"sub sharpening write", true, 16, value(61), {Body("set_picture_sharpening_req", ",\"value\":61", 1)}},
      {"quality write keeps + and & inside the form value", true, 7,
       [](P& p) { SetText(p.value.achText, "a+b&c \"q\""); },
       {Body("set_picture_quality_req", ",\"quality\":\"a%2Bb%26c%20\\\"q\\\"\"")}},
      {"resolution write", true, 9,
       [](P& p) {
         p.value.nWidth = 1280;
         p.value.nHeight = 720;
       },
       {Body("set_stream_resolution_req", ",\"resolution\":{\"width\":1280,\"height\":720}")}},
      {"wide dynamic off keeps the level", true, 20, value(-6),
       {Body("set_wide_dynamic_req", ",\"switch\":0,\"level\":5")}},
      {"wide dynamic on at 0", true, 23, value(0), {Body("set_wide_dynamic_req", ",\"switch\":1,\"level\":0")}},
      {"backlight on with the level kept", true, 21,
       [](P& p) {
         p.value.nValue = 1;
         // 65535 marks a level to be left as it is, so the body has no level key at all. The next
         // row shows the other way to lose it: with the switch off, a level of 7 is not sent
         // either.
         p.value.nLevel = 65535;
       },
       {Body("set_backlight_compensation_req", ",\"onoff\":1")}},
      {"backlight off sends only the switch", true, 24,
       [](P& p) { p.value.nLevel = 7; }, {Body("set_backlight_compensation_req", ",\"onoff\":0")}},
      {"light inhibition with a level", true, 22,
       [](P& p) {
         p.value.nValue = 1;
         p.value.nLevel = 4;
         // The same mark on a second field: the level of 4 is sent, and nothing is sent for the
         // strength.
         p.value.nStrength = 65535;
       },
       {Body("set_light_inhibition_req", ",\"onoff\":1,\"level\":4")}},
      {"thirdparty write", true, 29,
       [](P& p) {
         // Borrowed fields: the width carries imagemode, the height facescene and the plain value
         // backlight. The numbers go out as JSON strings, so 2 becomes "2".
         p.value.nWidth = 2;
         p.value.nHeight = 1;
         p.value.nValue = 3;
       },
       {Body("set_thirdparty_feature_req",
             ",\"third_party_name\":\"JL\",\"feature_list\":[{\"name\":\"imagemode\",\"value\":\"2\"},"
             "{\"name\":\"facescene\",\"value\":\"1\"},{\"name\":\"backlight\",\"value\":\"3\"}]")}},
      {"channel name write encodes its data", true, 34,
       [](P& p) {
         // The whole data part of this command is form-encoded, quotes and braces included, and a
         // space becomes a plus sign. The quality row above differs: it encodes only the
         // characters inside its value, and a space there is %20.
         SetText(p.value.achText, "Till & 50%");
         // The strength field carries the left position and the level field the top one, so 16 and
         // 8 come out as left 16 and top 8.
         p.value.nStrength = 16;
         p.value.nLevel = 8;
       },
       {Body("set_channel_name_req",
             "%2C%22name%22%3A%22Till+%26+50%25%22%2C%22position%22%3A%7B%22left%22%3A16%2C%22top%22%3A8%7D")}},
      {"motion write with an empty rectangle", true, 35,
       [](P& p) {
         // The count decides how many periods are sent, so it must match the entries filled in
         // below.
         p.motion.nPeriodCount = 2;
         SetText(p.motion.stPeriod[0].achStart, "08:00:00");
         SetText(p.motion.stPeriod[0].achEnd, "12:00:00");
         // The weekday is sent as it stands, so 1 stays 1. The storage plan further down counts
         // differently.
         p.motion.stPeriod[0].nWeek = 1;
         SetText(p.motion.stPeriod[1].achStart, "13:00:00");
         SetText(p.motion.stPeriod[1].achEnd, "18:00:00");
         p.motion.stPeriod[1].nWeek = 2;
         p.motion.nRegionLeft = 10;
         // Left and right are both 10, so the rectangle has no width and region_list is sent
         // empty, even though a bottom edge is set.
         p.motion.nRegionRight = 10;
         p.motion.nRegionBottom = 50;
         p.motion.nSensitivity = 4;
         p.motion.nMotionSwitch = 1;
       },
       {Body("set_motion_detect_req",
             ",\"period_list\":[{\"start\":\"08:00:00\",\"end\":\"12:00:00\",\"week\":1},{\"start\":\"13:00:00\","
             "\"end\":\"18:00:00\",\"week\":2}],\"region_list\":[],\"sensitivity\":4,\"switch\":1,"
             "\"snapshot_switch\":0")}},
      {"recording stop is the whole chain", true, 42, [](P& p) { p.storage.record_status = 1; },
       {Body("stop_device_tfcard_record_req")}},
      {"recording start in plan mode sends status, mode and plan", true, 42,
       [](P& p) {
         // Status 2 starts recording and sends three commands in a fixed order: start, mode, plan.
         // Status 1, in the row above, stops it with a single command.
         p.storage.record_status = 2;
         // Mode 3 goes out as the word plan.
         p.storage.mode = 3;
         p.storage.support[0] = 1;
         // Index 1 is left unset between two filled entries, and the expected support_list holds
         // only "normal", the text for the first one.
         p.storage.support[2] = 3;
         // The expected plan carries bAllDayMode 0, so this value must not show up in the body.
         p.storage.bAllDayMode = 1;
         // Days are stored from index 0 and sent from 1, so week[1] becomes week 2. The hour,
         // minute and second are padded to two digits, and the unused slots add no periods.
         p.storage.week[1][0] = {{8, 0, 0}, {12, 30, 0}};
       },
       {Body("start_device_tfcard_record_req"),
        Body("set_record_mode_req", ",\"sub_channel\":0,\"mode\":\"plan\",\"support_list\":\"normal\""),
        Body("set_storage_plan_req",
             ",\"bAllDayMode\":0,\"period_list\":[{\"week\":2,\"start\":\"08:00:00\",\"end\":\"12:30:00\"}]")}},
      {"AI write of kind JJ", true, 45,
       [](P& p) {
         p.wAlgType = 8;
         // A negative entry counts as true: upload_in_store is true, while the upload flags this
         // row leaves alone are false.
         p.value.anWidthList[0] = -1;
         // The only other entry this row sets; all three show_detect flags are expected to be
         // true.
         p.value.anWidthList[3] = 1;
       },
       {Body("set_extra_alg_parameter_req",
             ",\"JJ\":{\"upload_in_store\":true,\"upload_pass\":false,\"upload_out_store\":false},"
             "\"show_detect_region\":true,\"show_detect_target_main\":true,\"show_detect_target_sub\":true")}},
      {"face rule write with the passenger lines", true, 26,
       [](P& p) {
         // This flag sends word 26 to the relay as set_fmix_rule_req. Without it the same word
         // goes to the base service, as the face rule write in the endpoint test shows.
         p.bSetFmixRule = 1;
         p.faceRule.pass_store_switch = 1;
         // Only the second point is set. Both line lists still go out with two points each, the
         // unset ones as 0,0.
         p.faceRule.in_store_lines[1] = {5, 6};
       },
       {Body("set_fmix_rule_req",
             ",\"pass_store_switch\":1,\"pass_store_osd_switch\":0,\"pass_store_width_ratio_level\":0,"
             "\"in_store_lines\":[{\"pos_x\":0,\"pos_y\":0},{\"pos_x\":5,\"pos_y\":6}],\"pass_store_lines\":["
             "{\"pos_x\":0,\"pos_y\":0},{\"pos_x\":0,\"pos_y\":0}]")}},
  };
  for (const BodyCase& c : cases) {
    // Adds the row's name to a failure message, since all rows fail on the same lines.
    SCOPED_TRACE(c.what);
    // Without this the relay bodies of earlier rows would be compared as well.
    sim_->ClearJournal();
    // A new record for each row keeps fields set by one row out of the next.
    SdkDeviceSettingParam record = Record(c.type);
    if (c.fill) c.fill(record);
    const Outcome outcome = c.write ? Write(record) : Read(record);
    EXPECT_EQ(outcome.result.nCode, 0);
    // Compares the whole list, so an additional, missing or reordered command fails, not just a
    // wrong body.
    EXPECT_EQ(RelayBodies(), c.bodies);
  }
}

TEST_F(DeviceSettingBodies, TheSerialIsTheRequestsNumberAndTheChannelCountsFromZero) {
  // Two identical reads, so the serial is what tells their bodies apart.
  Read(Record(emSettingFramerate, 1));
  Read(Record(emSettingFramerate, 1));
  const auto sent = Sent(kMiddleware, kRelayPath);
  // The matches below point into these stored bodies, so the list has to outlive them.
  ASSERT_EQ(sent.size(), 2u);
  const std::regex serial("\"serial\":\"([0-9]+)\"");
  std::smatch first;
  std::smatch second;
  ASSERT_TRUE(std::regex_search(sent[0].request.body, first, serial));
  ASSERT_TRUE(std::regex_search(sent[1].request.body, second, serial));
  // Checks the step and not the start value: if the first request carries 5, the second must carry
  // 6.
  EXPECT_EQ(std::stoi(second[1]), std::stoi(first[1]) + 1) << "one number per request";
  // The record asks for channel 1 and the relay gets 0.
  EXPECT_NE(sent[0].request.body.find("\"channel\":0,"), std::string::npos) << sent[0].request.body;
  EXPECT_EQ(sent[0].request.target, "/middleware/device/set?v=1") << "the relay carries no token";
}

// Covers the commands that go to a service path of their own and not through the relay. The target
// and body are compared as whole strings, so the order of the keys counts.
TEST_F(DeviceSettingBodies, TheServiceEndpointsGetTheirKeysInOrder) {
  struct EndpointCase {
    const char* what;
    bool write;
    uint32_t type;
    std::function<void(SdkDeviceSettingParam&)> fill;
    int service;
    const char* path;
    std::string target;  // after the token
    // Empty in the rows whose parameters all travel in the target.
    std::string body;
  };
  const std::vector<EndpointCase> cases = {
      {"face rule read", false, 26, nullptr, kBase, "/device/common/get_face_rule_req",
       "&platform=pc&device_auto_id=7003&channel=2&sub_channel=0", ""},
      {"face rule write", true, 26,
       [](P& p) {
         // Only the first two points are sent; the count, not the size of the array, sets the
         // limit.
         p.faceRule.nPointCount = 2;
         p.faceRule.point_list[0] = {1, 2};
         // A negative coordinate goes out unchanged.
         p.faceRule.point_list[1] = {-3, 4};
         p.faceRule.inter_pupil_rect = {5, 6, 70, 80};
       },
       kBase, "/device/common/set_face_rule_req", "&platform=pc",
       "device_auto_id=7003&channel=2&sub_channel=0&face_rule_switch=0&point_list=[{\"pos_x\":1,\"pos_y\":2},"
       "{\"pos_x\":-3,\"pos_y\":4}]&inter_pupil_rect={\"x\":5,\"y\":6,\"width\":70,\"height\":80}"},
      {"counting areas write names only regions of three points", true, 47,
       [](P& p) {
         // Region index 0 has three points and is sent with id 1. Region index 1 has two, which is
         // too few, and is left out of non_check_point.
         p.keliuArea.anRegionCount[0] = 3;
         p.keliuArea.anRegionCount[1] = 2;
         // Sets the third point of the first region; the other two go out as 0,0.
         p.keliuArea.non_check_point[0][2] = {9, 9};
       },
       kBase, "/device/common/set_face_rule_req", "&platform=pc",
       "device_auto_id=7003&channel=2&sub_channel=0&face_rule_switch=1&upload_picture_number=1&point_list=[]&"
       "point_list2=[]&non_check_point=[{\"id\":1,\"point\":[{\"pos_x\":0,\"pos_y\":0},{\"pos_x\":0,\"pos_y\":0},"
       "{\"pos_x\":9,\"pos_y\":9}]}]"},
      {"sensitivity range", false, 36, nullptr, kBase, "/device/device_sensitivity",
       "&av=1&platform=pc&device_auto_id=7003&channel_id=2", ""},
      {"version", false, 46, nullptr, kBase, "/device/common/get_device_version_req",
       "&platform=pc&device_auto_id=7003&channel=2", ""},
      {"car park read", false, 37, [](P& p) { SetText(p.achDeviceSn, "VXT000000000003"); }, kStandard,
       "/cheliu/cardevice/pointarea", "&platform=pc", "&sn=VXT000000000003"},
      {"car park write", true, 37,
       [](P& p) {
         // The car park commands name the device by its serial number, not by device_auto_id, and
         // their body starts with an ampersand.
         SetText(p.achDeviceSn, "VXT000000000003");
         // The four plain fields stand for two corners: width and height are x1 and y1, strength
         // and level are x2 and y2. Four different numbers make a mix-up visible.
         p.value.nWidth = 1;
         p.value.nHeight = 2;
         p.value.nStrength = 3;
         p.value.nLevel = 4;
       },
       kStandard, "/cheliu/cardevice/setpointarea", "&platform=pc",
       "&sn=VXT000000000003&coordinate=[{\"x1\":1,\"y1\":2,\"x2\":3,\"y2\":4}]"},
      {"camera parameters read", false, 48, [](P& p) { SetText(p.achDeviceSn, "VXT000000000003"); }, kStandard,
       "/device_param_setting/jj/setting", "&platform=pc&device_id=VXT000000000003", ""},
      {"cloud filter read", false, 49, nullptr, kStandard, "/service_setting/jj_setting",
       "&platform=pc&device_auto_id=7003", ""},
      {"cloud filter write", true, 49,
       [](P& p) {
         // Sent as b_auto_id, with the filter taken from nValue. The store and device ids in
         // store_devices are JSON strings, unlike the numbers in the tour bodies.
         p.dwBAutoId = 90;
         p.value.nValue = 2;
       },
       kStandard, "/service_setting/jj_setting/save_human_filter", "&platform=pc",
       "b_auto_id=90&filter=2&store_devices=[{\"store_id\":\"301\",\"device_auto_id\":\"7003\"}]"},
  };
  // Read once, as the rows share one sign-in and the target must contain exactly this token.
  const std::string token = manager_->GetToken();
  for (const EndpointCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim_->ClearJournal();
    SdkDeviceSettingParam record = Record(c.type);
    if (c.fill) c.fill(record);
    // The outcome is ignored, since this test is about the request that was sent.
    c.write ? Write(record) : Read(record);
    const auto sent = Sent(c.service, c.path);
    // Fatal, because the lines below read the first entry; a failure here also ends the rows that
    // follow.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request.target, std::string(c.path) + "?token=" + token + c.target);
    EXPECT_EQ(sent[0].request.body, c.body);
  }
}

}  // namespace
