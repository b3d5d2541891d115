// A write and a read of each family of settings against the simulator's
// cameras: what a write sets, the next read gives back.
#include "device_setting_fixture.h"

namespace {

// Writes settings to the simulator's cameras and reads them back through the same exports,
// comparing field by field. WriteThenRead carries most of this: it posts the write, waits for its
// result, then posts a read that holds just the keys of the setting. State lives in the simulated
// camera, so later steps of a test build on earlier writes, and several tests read a starting
// value first to prove that the write changed it. The value block is shared by many types, so what
// nWidth or nLevel means depends on the type of the record.
class DeviceSettingRoundTrip : public DeviceSettingFixture {
 protected:
  // Writes the record (code 0 expected) and reads its type back.
  SdkDeviceSettingParam WriteThenRead(const SdkDeviceSettingParam& written) {
    EXPECT_EQ(Write(written).result.nCode, 0) << "write of type " << written.emType;
    // Starts from a zeroed record and not from a copy of the written one, so a value found in the
    // result must have come from the camera's answer.
    SdkDeviceSettingParam read = Record(written.emType, written.dwChannelId, written.dwDeviceAutoId);
    // The algorithm type and the serial are part of what some types ask for, so the read has to
    // name the same ones as the write.
    read.wAlgType = written.wAlgType;
    std::memcpy(read.achDeviceSn, written.achDeviceSn, sizeof(read.achDeviceSn));
    const Outcome outcome = Read(read);
    EXPECT_EQ(outcome.result.nCode, 0) << "read of type " << written.emType;
    return outcome.record;
  }
};

TEST_F(DeviceSettingRoundTrip, ImageAndStreamSettings) {
  EXPECT_EQ(Read(Record(emSettingFramerate)).record.value.nValue, 20) << "the world's camera runs at 20";
  SdkDeviceSettingParam rate = Record(emSettingSubFramerate);
  rate.value.nValue = 12;
  EXPECT_EQ(WriteThenRead(rate).value.nValue, 12);
  // Guards against a sub stream write landing on the main stream: 12 was written there, and 20
  // must still be read here.
  EXPECT_EQ(Read(Record(emSettingFramerate)).record.value.nValue, 20) << "the main stream keeps its rate";

  SdkDeviceSettingParam quality = Record(emSettingImageQuality);
  // The plus, ampersand, quotes, percent sign and blanks have a meaning in a form body or in JSON,
  // so the text survives only if both layers escape and restore it.
  SetText(quality.value.achText, "a+b&c \"best\" 100%");
  EXPECT_STREQ(WriteThenRead(quality).value.achText, "a+b&c \"best\" 100%");

  SdkDeviceSettingParam resolution = Record(emSettingResolvePower);
  resolution.value.nWidth = 1280;
  resolution.value.nHeight = 720;
  const SdkDeviceSettingParam shown = WriteThenRead(resolution);
  EXPECT_EQ(shown.value.nWidth, 1280);
  EXPECT_EQ(shown.value.nHeight, 720);
  // In a resolution answer nValue is the length of the two parallel lists, so index 2 is the last
  // supported pair, 640 by 360.
  ASSERT_EQ(shown.value.nValue, 3) << "three supported resolutions";
  EXPECT_EQ(shown.value.anWidthList[2], 640);
  EXPECT_EQ(shown.value.anHeightList[2], 360);

  SdkDeviceSettingParam bitrate = Record(emSettingBitrate);
  SetText(bitrate.value.achRateType, "cbr");
  bitrate.value.nValue = 1024;
  const SdkDeviceSettingParam rated = WriteThenRead(bitrate);
  EXPECT_STREQ(rated.value.achRateType, "cbr");
  EXPECT_EQ(rated.value.nValue, 1024);

  EXPECT_EQ(Read(Record(emSettingWideDynamic)).record.value.nValue, 4) << "on at level 4";
  SdkDeviceSettingParam wide = Record(emSettingWideDynamic);
  // The sign carries the switch. On is the level itself, so 4 is on at level 4; off is -(level +
  // 1), so level 5 gives -6. The extra 1 keeps off at level 0, which is -1, apart from on at level
  // 0.
  wide.value.nValue = -6;
  EXPECT_EQ(WriteThenRead(wide).value.nValue, -6) << "off, level 5";

  SdkDeviceSettingParam backlight = Record(emSettingBacklightComp);
  backlight.value.nValue = 1;
  backlight.value.nLevel = 9;
  const SdkDeviceSettingParam lit = WriteThenRead(backlight);
  EXPECT_EQ(lit.value.nValue, 1);
  EXPECT_EQ(lit.value.nLevel, 9);
  // On a read nWidth brings back the highest level the camera allows; the write left it at 0.
  EXPECT_EQ(lit.value.nWidth, 15) << "level maximum";

  SdkDeviceSettingParam inhibition = Record(emSettingLightInhibition);
  inhibition.value.nValue = 1;
  // A marker and not a level: the camera's level 3 has to survive while the strength changes to 6.
  inhibition.value.nLevel = 65535;
  inhibition.value.nStrength = 6;
  const SdkDeviceSettingParam inhibited = WriteThenRead(inhibition);
  EXPECT_EQ(inhibited.value.nLevel, 3) << "65535 leaves the level as the camera has it";
  EXPECT_EQ(inhibited.value.nStrength, 6);
  EXPECT_EQ(inhibited.value.anWidthList[0], 10) << "strength maximum";

  SdkDeviceSettingParam feature = Record(emSettingThirdpartyFeature);
  feature.value.nWidth = 2;
  feature.value.nHeight = 1;
  feature.value.nValue = 3;
  const SdkDeviceSettingParam featured = WriteThenRead(feature);
  EXPECT_EQ(featured.value.nWidth, 2);
  EXPECT_EQ(featured.value.nHeight, 1);
  EXPECT_EQ(featured.value.nValue, 3);
  // The written record holds 0 in nLevel, yet 2 comes back, so a zero there does not overwrite the
  // camera's mode.
  EXPECT_EQ(featured.value.nLevel, 2) << "the snap mode the write did not name stays";
}

TEST_F(DeviceSettingRoundTrip, BacklightOfAnotherCameraModelIsRefused) {
  // Device 7002 is a different camera from the fixture's 7003. The failure still echoes the
  // record, which lets the caller see which request it belongs to.
  const Outcome outcome = Read(Record(emSettingBacklightComp, 1, 7002));
  EXPECT_EQ(outcome.result.nCode, kSettingCodeReadBacklight);
  EXPECT_EQ(outcome.record.dwDeviceAutoId, 7002) << "the record comes back";
}

TEST_F(DeviceSettingRoundTrip, ChannelNameAndMotionDetection) {
  SdkDeviceSettingParam name = Record(emSettingOSDChannelName);
  // The \xc3\xa9 pairs are the UTF-8 bytes of an accented e. With the ampersand and the percent
  // sign they check that the name passes through unchanged, byte for byte.
  SetText(name.value.achText, "Till & 50% \xc3\xa9t\xc3\xa9");
  name.value.nLevel = 30;
  name.value.nStrength = 40;
  const SdkDeviceSettingParam named = WriteThenRead(name);
  EXPECT_STREQ(named.value.achText, "Till & 50% \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(named.value.nLevel, 30);
  EXPECT_EQ(named.value.nStrength, 40);

  SdkDeviceSettingParam motion = Record(emSettingMoveSensitivity);
  motion.motion.nPeriodCount = 1;
  SetText(motion.motion.stPeriod[0].achStart, "09:00:00");
  SetText(motion.motion.stPeriod[0].achEnd, "17:00:00");
  motion.motion.stPeriod[0].nWeek = 31;
  motion.motion.nRegionLeft = 10;
  motion.motion.nRegionTop = 20;
  motion.motion.nRegionRight = 300;
  motion.motion.nRegionBottom = 200;
  motion.motion.nSensitivity = 5;
  motion.motion.nSnapshotSwitch = 1;
  const SdkDeviceSettingParam moved = WriteThenRead(motion);
  EXPECT_EQ(moved.motion.nPeriodCount, 1);
  EXPECT_STREQ(moved.motion.stPeriod[0].achEnd, "17:00:00");
  EXPECT_EQ(moved.motion.stPeriod[0].nWeek, 31);
  EXPECT_EQ(moved.motion.nRegionRight, 300);
  EXPECT_EQ(moved.motion.nSensitivity, 5);
  EXPECT_EQ(moved.motion.nSnapshotSwitch, 1);
  // The switch that was left at 0 stays 0 although the snapshot switch next to it was set, so the
  // two are not mixed up.
  EXPECT_EQ(moved.motion.nMotionSwitch, 0);

  // The limits come from a read type of their own but arrive in the same motion block. The
  // sensitivity of 5 written above lies within the 1 to 6 reported here.
  const Outcome range = Read(Record(emSettingMoveSensitivityRange));
  EXPECT_EQ(range.result.nCode, 0);
  EXPECT_EQ(range.record.motion.nSensitivityMin, 1);
  EXPECT_EQ(range.record.motion.nSensitivityMax, 6);
  EXPECT_EQ(range.record.motion.nSensitivityStep, 1);
}

TEST_F(DeviceSettingRoundTrip, AnalyticsRules) {
  SdkDeviceSettingParam face = Record(emSettingFaceRule);
  face.faceRule.face_rule_switch = 1;
  // Deliberately too large. The write's own notice shows the count cut to 10, and the read
  // confirms that the camera holds 10 points, of which index 9 is the last.
  face.faceRule.nPointCount = 15;
  for (int i = 0; i < kRulePoints; ++i) face.faceRule.point_list[i] = {static_cast<int16_t>(i), -2};
  face.faceRule.inter_pupil_rect = {1, 2, 30, 40};
  // With this flag one face write also carries the passenger lines. They are read back further
  // down under a different type.
  face.bSetFmixRule = 1;
  face.faceRule.pass_store_switch = 1;
  face.faceRule.in_store_lines[0] = {11, 12};
  const Outcome written = Write(face);
  EXPECT_EQ(written.result.nCode, 0);
  EXPECT_EQ(written.record.faceRule.nPointCount, 10) << "a count above 10 goes out as 10";
  SdkDeviceSettingParam asked = Record(emSettingFaceRule);
  // Filled with 9s so that the height of 40 in the result proves the read replaced the caller's
  // rectangle.
  asked.faceRule.inter_pupil_rect = {9, 9, 9, 9};
  const SdkDeviceSettingParam ruled = Read(asked).record;
  EXPECT_EQ(ruled.faceRule.face_rule_switch, 1);
  EXPECT_EQ(ruled.faceRule.nPointCount, 10);
  EXPECT_EQ(ruled.faceRule.point_list[9].pos_x, 9);
  EXPECT_EQ(ruled.faceRule.point_list[9].pos_y, -2);
  EXPECT_EQ(ruled.faceRule.inter_pupil_rect.height, 40);
  const SdkDeviceSettingParam lines = Read(Record(emSettingFmixRule)).record;
  EXPECT_EQ(lines.faceRule.pass_store_switch, 1) << "the face write sent the passenger lines too";
  EXPECT_EQ(lines.faceRule.in_store_lines[0].pos_y, 12);

  SdkDeviceSettingParam area = Record(emSettingKeliuArea);
  area.keliuArea.nPointCount2 = 3;
  area.keliuArea.point_list2[2] = {7, 8};
  // Only region 2 has points. Empty regions are not kept as gaps, so it returns at index 0, and
  // its fourth point, written at [2][3], is found at [0][3].
  area.keliuArea.anRegionCount[2] = 4;
  area.keliuArea.non_check_point[2][3] = {5, 5};
  const SdkDeviceSettingParam counted = WriteThenRead(area);
  EXPECT_EQ(counted.keliuArea.nPointCount, 0) << "the write sent an empty first list";
  EXPECT_EQ(counted.keliuArea.nPointCount2, 3);
  EXPECT_EQ(counted.keliuArea.point_list2[2].pos_y, 8);
  EXPECT_EQ(counted.keliuArea.anRegionCount[0], 4) << "the one region written comes back first";
  EXPECT_EQ(counted.keliuArea.non_check_point[0][3].pos_x, 5);

  SdkDeviceSettingParam car = Record(emSettingCarportRule);
  SetText(car.achDeviceSn, "VXT000000000003");
  car.value.nWidth = 10;
  car.value.nHeight = 20;
  car.value.nStrength = 300;
  car.value.nLevel = 400;
  const SdkDeviceSettingParam parked = WriteThenRead(car);
  EXPECT_EQ(parked.value.nWidth, 10);
  EXPECT_EQ(parked.value.nStrength, 300);
  EXPECT_EQ(parked.value.nLevel, 400);
}

TEST_F(DeviceSettingRoundTrip, SdCardStateModeAndPlan) {
  SdkDeviceSettingParam card = Record(emSettingSDCardInfo);
  card.storage.record_status = 2;
  card.storage.mode = kRecordModePlan;
  card.storage.support[0] = kRecordModeNormal;
  card.storage.support[1] = kRecordModeMotion;
  card.storage.support[2] = kRecordModePlan;
  // The later period is put first on purpose. The plan read below expects the periods in the order
  // written, not sorted by time.
  card.storage.week[6][0] = {{22, 0, 0}, {23, 59, 59}};
  card.storage.week[6][1] = {{1, 0, 0}, {2, 0, 0}};
  const SdkDeviceSettingParam state = WriteThenRead(card);
  EXPECT_EQ(state.storage.record_status, 2);
  EXPECT_EQ(state.storage.total_vol, 30436);
  // The simulated card has 12800 left of 30436, which makes 17636 used.
  EXPECT_EQ(state.storage.used_vol, 30436 - 12800);
  EXPECT_STREQ(state.storage.vol_unit, "MB");

  // The single card write above set the state, the mode and the plan together, but each is read
  // back with a type of its own.
  const SdkDeviceSettingParam mode = Read(Record(emSettingRecordMode)).record;
  EXPECT_EQ(mode.storage.mode, kRecordModePlan);
  EXPECT_EQ(mode.storage.support[0], kRecordModeNormal);
  EXPECT_EQ(mode.storage.support[2], kRecordModePlan);

  const SdkDeviceSettingParam plan = Read(Record(emSettingStoragePlan)).record;
  EXPECT_EQ(plan.storage.bAllDayMode, 0) << "a plan write always turns the all-day mode off";
  EXPECT_EQ(plan.storage.week[6][0].end[1], 59);
  EXPECT_EQ(plan.storage.week[6][1].start[0], 1);

  SdkDeviceSettingParam stop = Record(emSettingSDCardInfo);
  stop.storage.record_status = 1;
  EXPECT_EQ(WriteThenRead(stop).storage.record_status, 1);
}

TEST_F(DeviceSettingRoundTrip, AlgorithmParameters) {
  SdkDeviceSettingParam ai = Record(emSettingAIParam);
  ai.wAlgType = 2;
  // Read first so that the write can turn over each flag checked below: index 0 goes from 1 to 0,
  // and indexes 1 and 3 go from 0 to 1. A write without effect would fail all three checks.
  const SdkDeviceSettingParam before = Read(ai).record;
  EXPECT_EQ(before.value.anWidthList[0], 1) << "PT uploads in store";
  EXPECT_EQ(before.value.anWidthList[1], 0);
  EXPECT_EQ(before.value.anWidthList[3], 0);
  ai.value.anWidthList[0] = 0;
  ai.value.anWidthList[1] = 1;
  ai.value.anWidthList[3] = 1;
  const SdkDeviceSettingParam after = WriteThenRead(ai);
  EXPECT_EQ(after.value.anWidthList[0], 0);
  EXPECT_EQ(after.value.anWidthList[1], 1);
  EXPECT_EQ(after.value.anWidthList[3], 1);

  SdkDeviceSettingParam ipc = Record(emSettingKeliuIpcParam);
  SetText(ipc.achDeviceSn, "VXT000000000003");
  // The write must carry the values the camera has now as well as the wanted ones, so the record
  // is filled from a read first.
  ipc = Read(ipc).record;
  EXPECT_EQ(ipc.keliuIpc.current.dis, 45) << "the world's camera counts at 45";
  EXPECT_FLOAT_EQ(ipc.keliuIpc.current.overlap, 0.3f);
  EXPECT_EQ(ipc.keliuIpc.current.pic_num, 3);
  // Copied whole before two fields are changed, so that the fields not meant to change are sent
  // with the camera's values.
  ipc.keliuIpc.wanted = ipc.keliuIpc.current;
  ipc.keliuIpc.wanted.dis = 50;
  ipc.keliuIpc.wanted.overlap = 0.7f;
  const SdkDeviceSettingParam saved = WriteThenRead(ipc);
  EXPECT_EQ(saved.keliuIpc.current.dis, 50);
  EXPECT_FLOAT_EQ(saved.keliuIpc.current.overlap, 0.7f);
  // ipc still names 45 as the current distance while the camera is at 50 since the first save. A
  // write based on outdated values is refused rather than applied over newer ones.
  EXPECT_EQ(Write(ipc).result.nCode, kSettingCodeWriteKeliuIpc) << "the old values are no longer the camera's";

  SdkDeviceSettingParam filter = Record(emSettingKeliuCloudParam);
  filter.value.nValue = 3;
  EXPECT_EQ(WriteThenRead(filter).value.nValue, 3);
}

TEST_F(DeviceSettingRoundTrip, VersionAndBitrateRead) {
  const Outcome version = Read(Record(emSettingDeviceVersion));
  EXPECT_EQ(version.result.nCode, 0);
  EXPECT_STREQ(version.record.value.achText, "V5.2.1 build 260310");
  // Nothing is written in this test, so both reads show the camera's starting values.
  const Outcome sub = Read(Record(emSettingSubBitrate));
  EXPECT_EQ(sub.result.nCode, 0);
  EXPECT_STREQ(sub.record.value.achRateType, "cbr");
  EXPECT_EQ(sub.record.value.nValue, 512);
}

}  // namespace
