// Custom channel groups end to end against the simulator: add, list,
// modify with and without the name, delete, and the list elements that the
// list leaves out.
#include "device_group_fixture.h"

namespace {

class ApigateDeviceGroupCustom : public DeviceGroupFixture {
 protected:
  // Checks only that the add succeeded and returns no id; tests that need the id take it from the
  // list.
  void Add(const SdkCustomChannelInfo& group) {
    const auto notices = Run([&] { return Sdk_Add_CustomChannel(&group); }, SDKMSG_ADD_CUSTOM_CHANNEL);
    EXPECT_EQ(Only(notices, SDKMSG_ADD_CUSTOM_CHANNEL).Result().nCode, 0);
  }
};

// Follows one group through its whole life. The steps build on each other: the id comes from the
// first list, and each modify is checked against what the step before left in the service.
TEST_F(ApigateDeviceGroupCustom, AddListModifyDeleteRoundTrip) {
  // The same device appears twice with different channels, which shows that entries are kept per
  // channel and not merged per device.
  Add(MakeCustom(kAwkwardName, {{7003, 2}, {7003, 3}}));
  const cloudsim::Request added = LastSent("/device/channel_custom_add");
  // Value gives the field back decoded, so it equals the original name, while the raw body checked
  // next still shows the encoding. An unencoded ampersand would end the field early.
  EXPECT_EQ(added.Value("group_name"), kAwkwardName);
  EXPECT_NE(added.body.find("%26"), std::string::npos) << "the ampersand of the name is encoded: " << added.body;
  // Each channel is an object of its own, with the device as key and the channel as value, so one
  // device can occur more than once.
  EXPECT_EQ(added.Value("device_str"), R"([{"7003":"2"},{"7003":"3"}])");

  std::vector<ChannelGroupItem> groups = ListChannelGroups();
  ASSERT_EQ(groups.size(), 1u);
  const int32_t id = groups[0].head.group_id;
  EXPECT_GT(id, 0);
  EXPECT_STREQ(groups[0].head.group_name, kAwkwardName);
  EXPECT_EQ(groups[0].extraSize, 4u);
  ASSERT_EQ(groups[0].entries.size(), 2u);
  EXPECT_EQ(groups[0].entries[1].device_auto_id, 7003);
  EXPECT_EQ(groups[0].entries[1].channel_id, 3);

  // Flag 1: the name stays out of the body and the service keeps the old one.
  SdkCustomChannelInfo keepName = MakeCustom("ignored", {{7001, 1}});
  keepName.group_id = id;
  keepName.name_flag = 1;
  auto modified = Run([&] { return Sdk_Modify_CustomChannel(&keepName); }, SDKMSG_MODIFY_CUSTOM_CHANNEL);
  EXPECT_EQ(Only(modified, SDKMSG_MODIFY_CUSTOM_CHANNEL).Result().nCode, 0);
  // A successful modify leaves nExtra at 0, unlike the delete further down, which names its group.
  EXPECT_EQ(Only(modified, SDKMSG_MODIFY_CUSTOM_CHANNEL).Result().nExtra, 0);
  // Compares the complete body, so a group_name field sent by mistake would show even if the
  // service ignored it.
  EXPECT_EQ(LastSent("/device/channel_custom_update").body,
            "group_id=" + std::to_string(id) + R"(&device_str=[{"7001":"1"}])");
  groups = ListChannelGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_STREQ(groups[0].head.group_name, kAwkwardName);
  // The new channels replace the old ones: the two entries of device 7003 are gone and only the
  // one sent now remains.
  ASSERT_EQ(groups[0].entries.size(), 1u);
  EXPECT_EQ(groups[0].entries[0].device_auto_id, 7001);

  // Flag 0: the name goes between the id and the channels.
  SdkCustomChannelInfo rename = MakeCustom("Doors", {{7002, 2}});
  rename.group_id = id;
  modified = Run([&] { return Sdk_Modify_CustomChannel(&rename); }, SDKMSG_MODIFY_CUSTOM_CHANNEL);
  EXPECT_EQ(Only(modified, SDKMSG_MODIFY_CUSTOM_CHANNEL).Result().nCode, 0);
  EXPECT_EQ(LastSent("/device/channel_custom_update").body,
            "group_id=" + std::to_string(id) + R"(&group_name=Doors&device_str=[{"7002":"2"}])");
  groups = ListChannelGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_STREQ(groups[0].head.group_name, "Doors");

  const auto deleted = Run([&] { return Sdk_Delete_CustomChannel(id); }, SDKMSG_DELETE_CUSTOM_CHANNEL);
  EXPECT_EQ(Only(deleted, SDKMSG_DELETE_CUSTOM_CHANNEL).Result().nCode, 0);
  EXPECT_EQ(Only(deleted, SDKMSG_DELETE_CUSTOM_CHANNEL).Result().nExtra, id);
  EXPECT_EQ(LastSent("/device/channel_custom_delete").Value("group_id"), std::to_string(id));
  // The service still lists the deleted group, flagged; the client drops it.
  const auto list = Run([] { return Sdk_Get_CustomChannel(); }, SDKMSG_GET_CUSTOM_CHANNEL);
  // Only the final result arrives, with code 0: a list with nothing left to show is a success.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Result().nCode, 0);
  // The question mark matters. The paths for add, update and delete begin with the same letters,
  // and without it the search would match them too.
  EXPECT_NE(sim_->Journal().back().request.target.find("/device/channel_custom?"), std::string::npos);

  // A second delete is refused by the service and still names the group.
  const auto again = Run([&] { return Sdk_Delete_CustomChannel(id); }, SDKMSG_DELETE_CUSTOM_CHANNEL);
  EXPECT_GT(Only(again, SDKMSG_DELETE_CUSTOM_CHANNEL).Result().nCode, 2);
  EXPECT_EQ(Only(again, SDKMSG_DELETE_CUSTOM_CHANNEL).Result().nExtra, id);
}

// Of four elements only the last becomes an item. Group 1 is flagged as removed although it still
// has a channel, the second is null, and group 2 has no channels. One item and the final result
// make the two notices.
TEST_F(ApigateDeviceGroupCustom, ListLeavesOutRemovedAndEmptyGroups) {
  Script(kBase, "GET", "/device/channel_custom", 0,
         R"([{"id":"1","group_name":"gone","status":1,"custom":[{"device_auto_id":5,"channel_id":1}]},
             null,
             {"id":"2","group_name":"empty","status":0,"custom":[]},
             {"id":"3","group_name":"kept","status":0,
              "custom":[{"device_auto_id":5,"channel_id":2},{"device_auto_id":"6","channel_id":"3"}]}])");
  const auto notices = Run([] { return Sdk_Get_CustomChannel(); }, SDKMSG_GET_CUSTOM_CHANNEL);
  ASSERT_EQ(notices.size(), 2u);
  const ChannelGroupItem kept = ChannelGroupOf(notices[0]);
  EXPECT_EQ(kept.head.group_id, 3);
  EXPECT_STREQ(kept.head.group_name, "kept");
  EXPECT_EQ(kept.extraSize, 4u);
  ASSERT_EQ(kept.entries.size(), 2u);
  EXPECT_EQ(kept.entries[0].device_auto_id, 5);
  EXPECT_EQ(kept.entries[0].channel_id, 2);
  EXPECT_EQ(kept.entries[1].device_auto_id, 6) << "numbers sent as texts read alike";
  EXPECT_EQ(notices[1].msgId, SDKMSG_GET_CUSTOM_CHANNEL);
  EXPECT_EQ(notices[1].Result().nCode, 0);

  // A name longer than the field is cut to 63 bytes.
  const std::string longName(100, 'n');
  sim_->ClearScripts();
  Script(kBase, "GET", "/device/channel_custom", 0,
         R"([{"id":"4","group_name":")" + longName + R"(","status":0,"custom":[{"device_auto_id":5,"channel_id":2}]}])");
  const auto cut = Run([] { return Sdk_Get_CustomChannel(); }, SDKMSG_GET_CUSTOM_CHANNEL);
  ASSERT_EQ(cut.size(), 2u);
  // Reading the field as a C string also checks that it is terminated: 63 letters and the closing
  // zero.
  EXPECT_EQ(std::string(ChannelGroupOf(cut[0]).head.group_name), longName.substr(0, 63));
}

TEST_F(ApigateDeviceGroupCustom, ChannelsTheWorldDoesNotHaveAreRefused) {
  const auto refused = Run(
      [] {
        // The record lives only until the lambda returns, before the result is awaited, so the
        // export must have taken what it needs by then.
        SdkCustomChannelInfo group = MakeCustom("Bad", {{4242, 1}});
        return Sdk_Add_CustomChannel(&group);
      },
      SDKMSG_ADD_CUSTOM_CHANNEL);
  EXPECT_GT(Only(refused, SDKMSG_ADD_CUSTOM_CHANNEL).Result().nCode, 2);
  EXPECT_STREQ(Only(refused, SDKMSG_ADD_CUSTOM_CHANNEL).Result().achReserved, "device not found");
  // The empty list shows that the refused add left no group behind.
  EXPECT_TRUE(ListChannelGroups().empty());
}

}  // namespace
