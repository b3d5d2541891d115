// POS bindings of stores, the POS device settings (device list, bind,
// unbind) and the human-detection areas against the simulator.
#include <cstdio>
#include <cstring>
#include <string>

#include "cash_fixture.h"
#include "requests/cash_overlay/cash_setting_record.h"

namespace {

using cashsetting::SettingRequest;
using ApigateCashPos = CashFixture;

// Every field a test leaves alone goes out as zero, because the record is value-initialised before
// the type and store are set. The type picks the operation: in these tests 31 reads a store's
// device list, 32 binds, 33 unbinds, 38 reads or writes one area and 39 writes a batch of areas.
SettingRequest Setting(int type, int storeId) {
  SettingRequest request{};
  request.type = type;
  request.storeId = storeId;
  return request;
}

// The tag, the second argument, steers how the list ends, so the same call is run with 0, 4, 7 and
// 5 to cover a normal end, no end, an empty list and a failure.
TEST_F(ApigateCashPos, StoreBindingsAnnounceEachStoreThenTheirBindingsThenTheEnd) {
  auto notices = Run([] { return Sdk_Get_Stores_PosBind("301,302", 0); }, SDKMSG_GET_STORES_POS_BIND_ITEM);
  // The order is grouped by kind, not by store: both stores first, then both bindings. It is an
  // ASSERT because the lines below index up to notices[4].
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_STORES_POS_BIND, SDKMSG_GET_STORES_POS_BIND,
                                            SDKMSG_GET_STORES_POS_BIND2, SDKMSG_GET_STORES_POS_BIND2,
                                            SDKMSG_GET_STORES_POS_BIND_ITEM}));
  EXPECT_EQ(TextOf(notices[0].Result()), "301");
  EXPECT_EQ(TextOf(notices[1].Result()), "302");
  const auto binding = Record<PosBindInfo>(notices[2].extra);
  EXPECT_EQ(binding.nStoreId, 301);
  EXPECT_EQ(binding.nPosDeviceId, 8101);
  EXPECT_EQ(binding.nCameraDeviceId, 7003);
  EXPECT_EQ(binding.nChannelId, 1);
  EXPECT_STREQ(binding.achCreateTime, "2024-02-01 10:00:00");
  // The end item carries the caller's tag as four raw bytes. The size is asserted before the copy,
  // and tag starts at -1 so that a 0 read back must have come from the notice.
  ASSERT_EQ(notices[4].data.size(), 4u);
  int32_t tag = -1;
  std::memcpy(&tag, notices[4].data.data(), 4);
  EXPECT_EQ(tag, 0);

  // A store's own text goes out as one value; tag 4 leaves out the end, and
  // a store without bindings is announced alone.
  notices = Run([] { return Sdk_Get_Stores_PosBind("999", 4); }, SDKMSG_GET_STORES_POS_BIND);
  EXPECT_EQ(TextOf(notices.back().Result()), "999");
  // Without tag 4 a list without bindings still ends, so its caller moves on.
  notices = Run([] { return Sdk_Get_Stores_PosBind("999", 7); }, SDKMSG_GET_STORES_POS_BIND_ITEM);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_STORES_POS_BIND, SDKMSG_GET_STORES_POS_BIND_ITEM}));
  std::memcpy(&tag, notices[1].data.data(), 4);
  EXPECT_EQ(tag, 7);
  EXPECT_EQ(Sdk_Get_Stores_PosBind(nullptr, 0), 0);

  // Not reachable: a failure result, except with tag 4.
  Unreachable(kPos, "POST", "/store/device/binding/all");
  notices = Run([] { return Sdk_Get_Stores_PosBind("301", 5); }, SDKMSG_GET_STORES_POS_BIND);
  // A failure arrives under the same message id as a store announcement, so only the code tells
  // them apart. The tag 5 comes back in nExtra.
  EXPECT_EQ(notices.back().Result().nCode, 1);
  EXPECT_EQ(notices.back().Result().nExtra, 5);
}

TEST_F(ApigateCashPos, TheDeviceListOfAStoreComesWithItsBindings) {
  SettingRequest request = Setting(31, 301);
  const auto notices = Run([&] { return Sdk_Get_Device_Setting(&request); }, SDKMSG_GET_DEVICE_SETTING);
  // One request yields two lists: the store, its two devices and SETTING3, then the whole binding
  // sequence of the store, and SDKMSG_GET_DEVICE_SETTING only after both. A caller waiting for
  // that last message has seen everything.
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_DEVICE_SETTING2, SDKMSG_GET_DEVICE_SETTING4,
                                            SDKMSG_GET_DEVICE_SETTING4, SDKMSG_GET_DEVICE_SETTING3,
                                            SDKMSG_GET_STORES_POS_BIND, SDKMSG_GET_STORES_POS_BIND2,
                                            SDKMSG_GET_STORES_POS_BIND_ITEM, SDKMSG_GET_DEVICE_SETTING}));
  EXPECT_EQ(TextOf(notices[0].Result()), "301");
  const auto device = Record<PosMachineInfo>(notices[1].extra);
  EXPECT_EQ(device.nStoreId, 301);
  EXPECT_EQ(device.nDeviceAutoId, 8101);
  EXPECT_STREQ(device.achDeviceId, "POS-301-A");
  EXPECT_STREQ(device.achAlias, "Front till");
  EXPECT_TRUE(notices[5].data.empty()) << "a binding of the store list has no header";
  EXPECT_EQ(Record<PosBindInfo>(notices[5].extra).nPosDeviceId, 8101);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(Record<SettingRequest>(notices.back().extra).storeId, 301);
  // The body is compared as raw text, so the leading ampersand counts too.
  EXPECT_EQ(LastSent(kPos, "/store/device/binding/all").body, "&store_id=301");
}

// The steps build on each other in one simulated world: store 301 starts with one binding, has two
// after the bind and one again after the unbind, which is why the second unbind finds nothing to
// remove.
TEST_F(ApigateCashPos, BindingAndUnbindingChangeTheStoresBindingsAndEndAsAReadDoes) {
  SettingRequest bind = Setting(32, 301);
  bind.deviceAutoId = 7003;
  bind.channelId = 2;
  bind.posDeviceId = 8102;
  auto notices = Run([&] { return Sdk_Set_Device_Setting(&bind); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_STORES_POS_BIND2).size(), 2u) << "the new binding is listed";
  // A successful bind is answered by a fresh read of the list and ends under the read's message,
  // so code that waits for SDKMSG_SET_DEVICE_SETTING after a bind would never be woken.
  EXPECT_TRUE(OfId(Since(0), SDKMSG_SET_DEVICE_SETTING).empty());
  EXPECT_EQ(LastSent(kPos, "/user/store/device/binding/add").body,
            "&store_id=301&camera_device_id=7003&pos_device_id=8102&channel_id=2");

  // Copying the bind request keeps camera, channel and POS device identical, so the unbind names
  // exactly the binding just added.
  SettingRequest unbind = bind;
  unbind.type = 33;
  notices = Run([&] { return Sdk_Set_Device_Setting(&unbind); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_STORES_POS_BIND2).size(), 1u);

  // Unbinding what is not bound is refused; so is a POS device of another store.
  notices = Run([&] { return Sdk_Set_Device_Setting(&unbind); }, SDKMSG_GET_DEVICE_SETTING);
  // A refused change is not followed by a read: the closing notice with code 300 stands alone,
  // without devices or bindings.
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_GET_DEVICE_SETTING});
  EXPECT_EQ(notices.back().Result().nCode, 300);
  // bind still has type 32, since only its copy was turned into an unbind; the changed POS device
  // is the sole reason for this refusal.
  bind.posDeviceId = 8201;
  notices = Run([&] { return Sdk_Set_Device_Setting(&bind); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 300);
}

TEST_F(ApigateCashPos, AStoreWithoutDevicesAndAnUnreachableService) {
  SettingRequest request = Setting(31, 302);
  // Dropping the last device leaves store 302 without any, while its binding stays in the world.
  // That is why the expected sequence has no SETTING2 or SETTING4 but still lists one binding.
  sim_->EditWorld([](cloudsim::World& world) { world.cash.devices.pop_back(); });
  auto notices = Run([&] { return Sdk_Get_Device_Setting(&request); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_DEVICE_SETTING3, SDKMSG_GET_STORES_POS_BIND,
                                            SDKMSG_GET_STORES_POS_BIND2, SDKMSG_GET_STORES_POS_BIND_ITEM,
                                            SDKMSG_GET_DEVICE_SETTING}));
  Unreachable(kPos, "GET", "/store/device/all");
  notices = Run([&] { return Sdk_Get_Device_Setting(&request); }, SDKMSG_GET_DEVICE_SETTING);
  // When the device list fails, the bindings are not asked for either, so just the closing notice
  // arrives.
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_GET_DEVICE_SETTING});
  EXPECT_EQ(notices.back().Result().nCode, 300) << "not the transport's 1";
}

// An area's one-element type list may hold a number past the signed 64-bit
// range: the read keeps its decimal text and still answers.
TEST_F(ApigateCashPos, AnAreaTypeNumberPastTheSignedRangeKeepsItsText) {
  // The number is 2^64 - 1, above the signed maximum of 9223372036854775807, so a conversion to
  // int64_t could not hold it. Width and height come as quoted text and must still be read as
  // numbers.
  Script(kStandard, "GET", "/hot_area/setting/get_by_sn", 0,
         R"({"resolution":{"width":"1920","height":"1080"},"is_effect":1,"p_type":[18446744073709551615]})");
  SettingRequest read = Setting(38, 301);
  read.deviceAutoId = 7003;
  read.channelId = 2;
  const auto notices = Run([&] { return Sdk_Get_Device_Setting(&read); }, SDKMSG_GET_DEVICE_SETTING);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().msgId, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  const SettingRequest back = Record<SettingRequest>(notices.back().extra);
  EXPECT_EQ(back.area.width, 1920);
  EXPECT_STREQ(back.area.pType, "18446744073709551615");
}

// One area goes through its whole life here, and its vertical axis is the trap: y is sent as
// given, but records handed back hold 1000 minus y.
TEST_F(ApigateCashPos, AnAreaIsAddedReadBackAndDeleted) {
  SettingRequest write = Setting(38, 301);
  write.deviceAutoId = 7003;
  write.channelId = 2;
  write.area.width = 1920;
  write.area.height = 1080;
  write.area.effect = 1;
  write.area.pointCount = 2;
  write.area.points[0] = {10, 200};
  write.area.points[1] = {30, 400};
  // The ampersand checks that the type text is escaped on the way out; unescaped, it would split
  // the parameter and Value would return just the part before it.
  std::strcpy(write.area.pType, "door & till");
  auto notices = Run([&] { return Sdk_Set_Device_Setting(&write); }, SDKMSG_SET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  const SettingRequest added = Record<SettingRequest>(notices.back().extra);
  EXPECT_GT(added.area.areaId, 0) << "the new area's id";
  // The record returned by the write is already flipped: 1000 - 200 = 800, although the service
  // was sent 200.
  EXPECT_EQ(added.area.points[0].y, 800);
  const auto sent = LastSent(kStandard, "/hot_area/setting/add");
  EXPECT_EQ(sent.Value("p_type"), "door & till");
  EXPECT_EQ(sent.Value("coordinate"), R"([{"x":10,"y":200},{"x":30,"y":400}])");
  EXPECT_EQ(sent.Value("resolution"), R"({"width":"1920","height":"1080"})");

  SettingRequest read = Setting(38, 301);
  read.deviceAutoId = 7003;
  read.channelId = 2;
  notices = Run([&] { return Sdk_Get_Device_Setting(&read); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  const SettingRequest back = Record<SettingRequest>(notices.back().extra);
  EXPECT_EQ(back.area.areaId, added.area.areaId);
  EXPECT_EQ(back.area.width, 1920);
  EXPECT_EQ(back.area.effect, 1);
  EXPECT_EQ(back.area.pointCount, 2);
  // Only y is mirrored; x comes back as it was written.
  EXPECT_EQ(back.area.points[1].x, 30);
  EXPECT_EQ(back.area.points[1].y, 600) << "1000 minus the 400 stored";
  EXPECT_STREQ(back.area.pType, "door & till");

  SettingRequest remove = back;
  remove.type = 38;
  // Effect 3 turns this write into a delete. The area id it needs comes along in the copy of the
  // record read back.
  remove.area.effect = 3;
  remove.area.pointCount = 0;
  notices = Run([&] { return Sdk_Set_Device_Setting(&remove); }, SDKMSG_SET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  // The id is cleared in the returned record, so it no longer names the deleted area.
  EXPECT_EQ(Record<SettingRequest>(notices.back().extra).area.areaId, 0);
  EXPECT_EQ(LastSent(kStandard, "/hot_area/setting/delete").Value("id"), std::to_string(added.area.areaId));
  // The delete carries its id outside the body, unlike the store bindings, whose parameters are
  // compared in the body.
  EXPECT_TRUE(LastSent(kStandard, "/hot_area/setting/delete").body.empty());

  // A read that cannot reach the service fails with the area read's code.
  Unreachable(kStandard, "GET", "/hot_area/setting/get_by_sn");
  notices = Run([&] { return Sdk_Get_Device_Setting(&read); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 314);
}

// Three areas share one outline. Slots 0 and 2 keep id 0 and are added, while slot 1 names an area
// and is updated instead.
TEST_F(ApigateCashPos, ABatchGoesOnAfterARefusedAreaAndCountsIt) {
  SettingRequest batch = Setting(39, 301);
  batch.deviceAutoId = 7003;
  batch.channelId = 1;
  batch.batch.width = 640;
  batch.batch.height = 480;
  // Twelve is more than the ten points that are kept; the count comes back as 10 below.
  batch.batch.pointCount = 12;
  batch.batch.areaCount = 3;
  batch.batch.areaIds[1] = 999;  // no such area: its update is refused
  for (int i = 0; i < 10; ++i) batch.batch.points[i] = {static_cast<int16_t>(i), 5};
  for (int i = 0; i < 3; ++i) std::snprintf(batch.batch.pTypes[i], 32, "p%d", i);
  const auto notices = Run([&] { return Sdk_Set_Device_Setting(&batch); }, SDKMSG_SET_DEVICE_SETTING);
  // One refusal is enough for code 338, even though the other two areas were stored. The ids
  // written back show which ones succeeded.
  EXPECT_EQ(notices.back().Result().nCode, 338);
  const SettingRequest after = Record<SettingRequest>(notices.back().extra);
  // The count returns as 3 + 1 = 4, so after a refusal it must not be used as the number of filled
  // id slots.
  EXPECT_EQ(after.batch.areaCount, 4) << "three sent, one refused";
  EXPECT_EQ(after.batch.pointCount, 10);
  EXPECT_GT(after.batch.areaIds[0], 0);
  EXPECT_GT(after.batch.areaIds[2], after.batch.areaIds[0]) << "the third was still sent";
  EXPECT_EQ(after.batch.points[0].y, 5) << "the shared outline stays as given";
  EXPECT_EQ(Sent(kStandard, "/hot_area/setting/add").size(), 2u);
  EXPECT_EQ(LastSent(kStandard, "/hot_area/setting/add").Value("p_type"), "p2");
}

}  // namespace
