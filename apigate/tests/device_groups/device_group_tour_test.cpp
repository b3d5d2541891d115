// Tour groups end to end against the simulator: add, list, modify, delete,
// order and share round trips, the running states, the check of one group,
// and what the add and modify bodies carry.
#include "device_group_fixture.h"

namespace {

class ApigateDeviceGroupTour : public DeviceGroupFixture {
 protected:
  // Runs one add and takes the new group's id from nExtra of its result notice. The checks are
  // non-fatal, so after a refused add the caller goes on with whatever nExtra held, and its later
  // checks fail as well.
  int32_t Add(const PollGroupInfo& group) {
    const auto notices = Run([&] { return Sdk_Add_PollGroup(&group); }, SDKMSG_ADD_POLL_GROUP);
    const SdkResult result = Only(notices, SDKMSG_ADD_POLL_GROUP).Result();
    EXPECT_EQ(result.nCode, 0) << result.achReserved;
    EXPECT_GT(result.nExtra, 0) << "the new group's id";
    return result.nExtra;
  }
};

// Takes one group through its whole life. Each step uses the id the add returned, so the order of
// the steps matters: the modify needs the group to exist, and the last delete needs it to be gone.
TEST_F(ApigateDeviceGroupTour, AddListModifyDeleteRoundTrip) {
  // A channel is given as device, channel, store: {7003, 4, 301} is channel 4 of device 7003 in
  // store 301. The two entries differ in device and channel, so a swapped order would show in the
  // list.
  PollGroupInfo group = MakeTour(kAwkwardName, {{7001, 1, 301}, {7003, 4, 301}});
  // Replaces the 15 set by MakeTour, to reach the case where an add turns 0 into 20.
  group.time_interval = 0;
  const int32_t id = Add(group);

  // The name travelled as one encoded value and the service kept it whole.
  const cloudsim::Request added = LastSent("/Round/add_group");
  EXPECT_EQ(added.Value("group_name"), kAwkwardName);
  // The check above reads the decoded value; this one pins the raw bytes. A space must go out as
  // %20 and the plus sign as %2B, and the closing & shows that the value ends there.
  EXPECT_NE(added.body.find("group_name=Front%20%26%20back%20%3D%201%2B1%20%E5%89%8D%E9%97%A8&"), std::string::npos)
      << added.body;
  EXPECT_EQ(added.Value("time_interval"), "20") << "an add sends 0 as 20";
  EXPECT_EQ(added.Value("is_auto"), "0");
  // MakeTour leaves both automatic times at their defaults, which count as no schedule: is_auto is
  // 0 and the start time key is absent rather than empty.
  EXPECT_EQ(added.Find("auto_start_time"), nullptr);
  EXPECT_EQ(added.Value("device_str"),
            R"([{"store_id":301,"device_auto_id":7001,"channel_id":1},{"store_id":301,"device_auto_id":7003,"channel_id":4}])");

  std::vector<TourItem> tours = ListTours();
  ASSERT_EQ(tours.size(), 1u);
  EXPECT_STREQ(tours[0].head.group_name, kAwkwardName);
  EXPECT_EQ(tours[0].head.group_id, id);
  EXPECT_EQ(tours[0].head.time_interval, 20);
  EXPECT_EQ(tours[0].head.order_field, 1);
  EXPECT_EQ(tours[0].extraSize, 4u) << "the first item carries itself as extra";
  ASSERT_EQ(tours[0].channels.size(), 2u);
  // Index 1 is checked because it shows both that the second channel survived and that the list
  // kept the order of the add.
  EXPECT_EQ(tours[0].channels[1].device_auto_id, 7003);
  EXPECT_EQ(tours[0].channels[1].channel_id, 4);
  EXPECT_EQ(tours[0].channels[1].store_id, 301);

  PollGroupInfo changed = MakeTour("Evening", {{7002, 2, 302}});
  changed.group_id = id;
  // Unlike the add, a modify sends 0 unchanged, as the body check below expects time_interval=0.
  changed.time_interval = 0;
  // 0 is midnight, a real start time, and not the same as no schedule: the modify must send
  // is_auto=1 and 00:00:00. The end, 64800 seconds, is 18 hours and goes out as 18:00:00.
  changed.auto_start_time = 0;
  changed.auto_end_time = 64800;
  const auto modified = Run([&] { return Sdk_Modify_PollGroup(&changed); }, SDKMSG_MODIFY_POLL_GROUP);
  EXPECT_EQ(Only(modified, SDKMSG_MODIFY_POLL_GROUP).Result().nCode, 0);
  EXPECT_EQ(Only(modified, SDKMSG_MODIFY_POLL_GROUP).Result().nExtra, id);
  const cloudsim::Request update = LastSent("/Round/update_group");
  // rfind from position 0 that returns 0 means the body starts with this text, so the order of
  // these first keys is checked along with their values.
  EXPECT_EQ(update.body.rfind("group_id=" + std::to_string(id) + "&group_name=Evening&time_interval=0&is_auto=1&", 0),
            0u)
      << update.body;
  EXPECT_EQ(update.Value("auto_start_time"), "00:00:00");
  EXPECT_EQ(update.Value("auto_end_time"), "18:00:00");
  EXPECT_EQ(update.Find("order_field"), nullptr) << "a modify carries no order";

  tours = ListTours();
  ASSERT_EQ(tours.size(), 1u);
  EXPECT_STREQ(tours[0].head.group_name, "Evening");
  // The service holds clock texts and the list item holds seconds, so these two checks cover the
  // way back: 18:00:00 becomes 64800 again.
  EXPECT_EQ(tours[0].head.auto_start_time, 0u);
  EXPECT_EQ(tours[0].head.auto_end_time, 64800u);
  ASSERT_EQ(tours[0].channels.size(), 1u);
  EXPECT_EQ(tours[0].channels[0].device_auto_id, 7002);

  const auto deleted = Run([&] { return Sdk_Delete_PollGroup(id); }, SDKMSG_DELETE_POLL_GROUP);
  EXPECT_EQ(Only(deleted, SDKMSG_DELETE_POLL_GROUP).Result().nCode, 0);
  EXPECT_EQ(Only(deleted, SDKMSG_DELETE_POLL_GROUP).Result().nExtra, id);
  const auto empty = Run([] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP);
  ASSERT_EQ(empty.size(), 1u) << "an empty list sends no item and no state";
  EXPECT_EQ(empty[0].Result().nCode, 0);

  // Deleting it again is refused, and the result still names the group.
  const auto again = Run([&] { return Sdk_Delete_PollGroup(id); }, SDKMSG_DELETE_POLL_GROUP);
  // Asks only for a code above 2, so the test does not depend on which refusal code the service
  // picks.
  EXPECT_GT(Only(again, SDKMSG_DELETE_POLL_GROUP).Result().nCode, 2);
  EXPECT_EQ(Only(again, SDKMSG_DELETE_POLL_GROUP).Result().nExtra, id);
}

// Both groups are added with order_field 1, so the expected positions 1 and 2 come from the order
// request and not from the adds.
TEST_F(ApigateDeviceGroupTour, OrderRoundTripReordersTheList) {
  const int32_t first = Add(MakeTour("First", {{7001, 1, 301}}));
  const int32_t second = Add(MakeTour("Second", {}));
  // The text is a comma-separated list of id_position pairs. With ids 11 and 12 it would be
  // 12_1,11_2, which puts the second group first.
  const std::string order = std::to_string(second) + "_1," + std::to_string(first) + "_2";
  const auto ordered = Run([&] { return Sdk_Order_PollGroup(order.c_str()); }, SDKMSG_ORDER_POLL_GROUP);
  EXPECT_EQ(Only(ordered, SDKMSG_ORDER_POLL_GROUP).Result().nCode, 0);
  // The whole body is compared: one key, with the underscores and commas left unencoded.
  EXPECT_EQ(LastSent("/Round/set_order_group").body, "str_order_field=" + order);

  const std::vector<TourItem> tours = ListTours();
  ASSERT_EQ(tours.size(), 2u);
  EXPECT_EQ(tours[0].head.group_id, second);
  EXPECT_EQ(tours[0].head.order_field, 1);
  EXPECT_EQ(tours[0].channels.size(), 0u) << "a group without channels is still listed";
  EXPECT_EQ(tours[0].extraSize, 4u);
  EXPECT_EQ(tours[1].head.group_id, first);
  EXPECT_EQ(tours[1].extraSize, 0u) << "only the first item carries the extra record";

  // An order naming a group that does not exist is refused.
  const auto refused = Run([] { return Sdk_Order_PollGroup("999999_1"); }, SDKMSG_ORDER_POLL_GROUP);
  EXPECT_GT(Only(refused, SDKMSG_ORDER_POLL_GROUP).Result().nCode, 2);
}

TEST_F(ApigateDeviceGroupTour, ShareMakesTheGroupVisibleToTheOtherUser) {
  const int32_t id = Add(MakeTour("Shared", {{7001, 1, 301}}));
  const std::string ids = std::to_string(id);
  const auto shared = Run([&] { return Sdk_Share_PollGroup(ids.c_str(), "502,503"); }, SDKMSG_SHARE_POLL_GROUP);
  EXPECT_EQ(Only(shared, SDKMSG_SHARE_POLL_GROUP).Result().nCode, 0);
  EXPECT_EQ(LastSent("/Round/share_groups").body, "group_ids=" + ids + "&user_ids=502,503");

  const auto unknownUser = Run([&] { return Sdk_Share_PollGroup(ids.c_str(), "999"); }, SDKMSG_SHARE_POLL_GROUP);
  EXPECT_GT(Only(unknownUser, SDKMSG_SHARE_POLL_GROUP).Result().nCode, 2);

  // One list missing: an empty body, which the service refuses.
  const auto missing = Run([&] { return Sdk_Share_PollGroup(ids.c_str(), nullptr); }, SDKMSG_SHARE_POLL_GROUP);
  EXPECT_GT(Only(missing, SDKMSG_SHARE_POLL_GROUP).Result().nCode, 2);
  EXPECT_EQ(LastSent("/Round/share_groups").body, "");

  // The requests below run as the other user, so this has to come after the shares, which the
  // owner must send.
  SignIn("bob@testmart.example");
  const std::vector<TourItem> tours = ListTours();
  ASSERT_EQ(tours.size(), 1u);
  EXPECT_EQ(tours[0].head.group_id, id);
  EXPECT_STREQ(tours[0].head.group_name, "Shared");
}

TEST_F(ApigateDeviceGroupTour, RunningGroupsAreReportedByListStateAndCheck) {
  PollGroupInfo allDay = MakeTour("All day", {{7001, 1, 301}});
  // 0 to 86399 seconds is 00:00:00 to 23:59:59, so the group is running at whatever hour the test
  // is run. The second group has no schedule and stays idle.
  allDay.auto_start_time = 0;
  allDay.auto_end_time = 86399;
  const int32_t running = Add(allDay);
  const int32_t idle = Add(MakeTour("By hand", {{7004, 1, 301}}));

  const auto list = Run([] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP);
  // Two items, one state for the running group and the closing result make four. The idle group
  // gets no state notice here. The check is fatal because the lines below index up to 3.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].msgId, SDKMSG_GET_POLL_GROUP_ITEM);
  EXPECT_EQ(list[1].msgId, SDKMSG_GET_POLL_GROUP_ITEM);
  EXPECT_EQ(TourOf(list[0]).head.auto_end_time, 86399u);
  ASSERT_EQ(list[2].msgId, SDKMSG_POLL_GROUP_STATE) << "states follow all items";
  // A state notice carries the group id as its data and the state as its extra.
  EXPECT_EQ(Record<int32_t>(list[2].data), running);
  EXPECT_EQ(Record<int32_t>(list[2].extra), kPollGroupRunningState);
  EXPECT_EQ(list[3].msgId, SDKMSG_GET_POLL_GROUP);

  // The state request reports every group with its own value and no result.
  const size_t mark = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_PollGroup_State(), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return After(mark).size() >= 2; }));
  const auto states = After(mark);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(LastSent("/Round/groups").Value("stateonly"), "1");
  EXPECT_EQ(Record<int32_t>(states[0].data), running);
  EXPECT_EQ(Record<int32_t>(states[0].extra), 1);
  EXPECT_EQ(Record<int32_t>(states[1].data), idle);
  EXPECT_EQ(Record<int32_t>(states[1].extra), 0);

  // The item notice is itself the last one to wait for. An idle group is checked on purpose: the
  // reply holds the full item whether or not the group runs, with the group id as extra.
  const auto checked = Run([&] { return Sdk_CheckPollGroupState(idle); }, SDKMSG_CHECK_POLL_GROUP_STATE_ITEM);
  const RecordedNotice item = Only(checked, SDKMSG_CHECK_POLL_GROUP_STATE_ITEM);
  EXPECT_EQ(TourOf(item).head.group_id, idle);
  EXPECT_STREQ(TourOf(item).head.group_name, "By hand");
  EXPECT_EQ(Record<int32_t>(item.extra), idle);
}

TEST_F(ApigateDeviceGroupTour, ChannelsTheWorldDoesNotHaveAreRefused) {
  // Device 7001 is used with channel 1 elsewhere in these tests, so channel 9 is the one wrong
  // part of this add.
  const auto refused =
      Run([] { PollGroupInfo g = MakeTour("Bad", {{7001, 9, 301}}); return Sdk_Add_PollGroup(&g); },
          SDKMSG_ADD_POLL_GROUP);
  const SdkResult result = Only(refused, SDKMSG_ADD_POLL_GROUP).Result();
  EXPECT_GT(result.nCode, 2);
  EXPECT_EQ(result.nExtra, 0) << "no group was made";
  EXPECT_STREQ(result.achReserved, "channel not found");
  // Listing afterwards proves that the refused add left nothing behind, which the result code
  // alone would not show.
  EXPECT_TRUE(ListTours().empty());
}

}  // namespace
