// What the device-group exports put into their messages, how the handlers
// take damaged blocks, and the answer to a request the pool cannot take.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "apigate/device_group_records.h"
#include "core/interface_classes.h"
#include "core/param_block.h"
#include "held_pool.h"
#include "requests/device_groups/device_group_blocks.h"

namespace {

class ApigateDeviceGroupExports : public HeldPoolTest {
 protected:
  // The requests obtained through Take are released first, while the base fixture is still set up.
  void TearDown() override {
    ReleaseTaken();
    HeldPoolTest::TearDown();
  }
};

// Copies the bytes instead of casting the pointer, because a block is plain memory and the offset
// need not suit an int32_t.
int32_t GroupIntAt(const void* block, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof(value));
  return value;
}

// The text must end with a zero inside the block; the string comparisons read up to it.
const char* TextAt(const void* block, size_t offset) { return static_cast<const char*>(block) + offset; }

// Every number in the head is different, so a field written to the wrong offset shows up as a
// wrong value and cannot pass by chance.
PollGroupInfo SampleTour() {
  PollGroupInfo group{};
  std::strcpy(group.group_name, "Morning");
  group.group_id = 12;
  group.time_interval = 30;
  group.order_field = 4;
  group.auto_start_time = 3600;
  group.auto_end_time = 7200;
  group.state = 11;
  group.channels = {{7001, 1, 301}, {7002, 2, 302}};
  return group;
}

SdkCustomChannelInfo SampleCustom(int32_t flag) {
  SdkCustomChannelInfo group{};
  group.name_flag = flag;
  group.group_id = 9;
  std::strcpy(group.group_name, "Doors");
  group.channels = {{5, 2}, {5, 3}};
  return group;
}

// The offsets are written out as numbers on purpose: writer and handler must agree on them, and a
// changed record should fail here. Each block is a fixed head followed by its channel entries, and
// the head holds their count.
TEST_F(ApigateDeviceGroupExports, RecordBlocksKeepTheirLayout) {
  // With the workers held, posted requests stay where they are, and Take picks them up by their
  // number, counted from 1 in the order of posting.
  HoldWorkers();
  const PollGroupInfo tour = SampleTour();
  ASSERT_EQ(Sdk_Add_PollGroup(&tour), 0);
  SdkRequest add = Take(1);
  EXPECT_EQ(add.nGroup, 5);
  EXPECT_EQ(add.nCmd, 2088);
  // The head is 64 bytes of name and five integers of 4 bytes, 84 in all. Two channels of 12 bytes
  // bring the block to 108.
  ASSERT_EQ(ParamBlockSize(add.pParam1), 84u + 2 * 12);
  EXPECT_STREQ(TextAt(add.pParam1, 0), "Morning");
  EXPECT_EQ(GroupIntAt(add.pParam1, 64), 30);
  EXPECT_EQ(GroupIntAt(add.pParam1, 68), 4);
  EXPECT_EQ(GroupIntAt(add.pParam1, 72), 3600);
  EXPECT_EQ(GroupIntAt(add.pParam1, 76), 7200);
  EXPECT_EQ(GroupIntAt(add.pParam1, 80), 2);
  // Skips one entry of 12 bytes to reach the second channel's device. Its store follows 8 bytes
  // later, at 84 + 20.
  EXPECT_EQ(GroupIntAt(add.pParam1, 84 + 12), 7002);
  EXPECT_EQ(GroupIntAt(add.pParam1, 84 + 20), 302);
  EXPECT_EQ(add.pParam2, nullptr);

  ASSERT_EQ(Sdk_Modify_PollGroup(&tour), 0);
  SdkRequest modify = Take(2);
  EXPECT_EQ(modify.nCmd, 2089);
  // As large as the add block but ordered differently: five integers come first, starting with the
  // id, and the name follows at 20. There is no order_field here.
  ASSERT_EQ(ParamBlockSize(modify.pParam1), 84u + 2 * 12);
  EXPECT_EQ(GroupIntAt(modify.pParam1, 0), 12);
  EXPECT_EQ(GroupIntAt(modify.pParam1, 4), 30);
  EXPECT_EQ(GroupIntAt(modify.pParam1, 8), 3600);
  EXPECT_EQ(GroupIntAt(modify.pParam1, 12), 7200);
  EXPECT_EQ(GroupIntAt(modify.pParam1, 16), 2);
  EXPECT_STREQ(TextAt(modify.pParam1, 20), "Morning");
  EXPECT_EQ(GroupIntAt(modify.pParam1, 84), 7001);

  // Flag 0 is posted first and becomes request 3; flag 1 becomes request 4.
  for (const int32_t flag : {0, 1}) {
    const SdkCustomChannelInfo custom = SampleCustom(flag);
    ASSERT_EQ(Sdk_Modify_CustomChannel(&custom), 0);
  }
  SdkRequest withName = Take(3);
  EXPECT_EQ(withName.nCmd, 2085);
  // Three integers and the 64 bytes of name make a head of 76. Entries are 8 bytes here, a device
  // and a channel, so 76 + 12 is the channel of the second one.
  ASSERT_EQ(ParamBlockSize(withName.pParam1), 76u + 2 * 8);
  EXPECT_STREQ(TextAt(withName.pParam1, 12), "Doors");
  EXPECT_EQ(GroupIntAt(withName.pParam1, 76 + 12), 3);
  SdkRequest withoutName = Take(4);
  // With flag 1 the name is left out altogether and the entries start right after the three
  // integers, at 12. A reader must look at the flag before it can find them.
  ASSERT_EQ(ParamBlockSize(withoutName.pParam1), 12u + 2 * 8);
  EXPECT_EQ(GroupIntAt(withoutName.pParam1, 0), 1);
  EXPECT_EQ(GroupIntAt(withoutName.pParam1, 4), 9);
  EXPECT_EQ(GroupIntAt(withoutName.pParam1, 8), 2);
  EXPECT_EQ(GroupIntAt(withoutName.pParam1, 12), 5);

  const SdkCustomChannelInfo custom = SampleCustom(0);
  ASSERT_EQ(Sdk_Add_CustomChannel(&custom), 0);
  SdkRequest customAdd = Take(5);
  EXPECT_EQ(customAdd.nCmd, 2084);
  // This head is the name and the count only, 64 + 4 bytes; it has neither flag nor id.
  ASSERT_EQ(ParamBlockSize(customAdd.pParam1), 68u + 2 * 8);
  EXPECT_EQ(GroupIntAt(customAdd.pParam1, 64), 2);
  EXPECT_EQ(GroupIntAt(customAdd.pParam1, 68 + 8), 5);

  SdkPollConfigInfo config{};
  config.win_nums = 3;
  config.win_map[2] = 44;
  ASSERT_EQ(Sdk_Set_PollConfig(&config), 0);
  SdkRequest set = Take(6);
  EXPECT_EQ(set.nCmd, 2097);
  ASSERT_EQ(ParamBlockSize(set.pParam1), 116u);
  // The map begins after three integers, at 12, so win_map[2] lies 8 bytes further on.
  EXPECT_EQ(GroupIntAt(set.pParam1, 12 + 8), 44);
}

TEST_F(ApigateDeviceGroupExports, SimpleExportsPostTheirCommandsAndNeverReplace) {
  HoldWorkers();
  struct Case {
    std::function<int()> post;
    int command;
    // Holds at most one value; empty means that the command has no number to pass.
    std::vector<int32_t> first;
    const char* firstText;
    const char* secondText;
  };
  const Case cases[] = {
      {[] { return Sdk_Delete_PollGroup(7); }, 2090, {7}, nullptr, nullptr},
      {[] { return Sdk_Get_PollGroup(); }, 2091, {}, nullptr, nullptr},
      {[] { return Sdk_Get_PollGroup(); }, 2091, {}, nullptr, nullptr},
      {[] { return Sdk_Get_PollGroup_State(); }, 2092, {}, nullptr, nullptr},
      {[] { return Sdk_Share_PollGroup("1,2", "501"); }, 2094, {}, "1,2", "501"},
      {[] { return Sdk_Share_PollGroup(nullptr, "501"); }, 2094, {}, nullptr, "501"},
      {[] { return Sdk_Order_PollGroup("2_1,1_2"); }, 2095, {}, "2_1,1_2", nullptr},
      {[] { return Sdk_Get_PollConfig(); }, 2096, {}, nullptr, nullptr},
      {[] { return Sdk_Delete_CustomChannel(8); }, 2086, {8}, nullptr, nullptr},
      {[] { return Sdk_Get_CustomChannel(); }, 2087, {}, nullptr, nullptr},
  };
  int sequence = 0;
  // Everything is posted before anything is taken. The two equal list requests thus wait side by
  // side, which is the only way to see that the second does not replace the first.
  for (const Case& c : cases) {
    ASSERT_EQ(c.post(), 0) << c.command;
  }
  for (const Case& c : cases) {
    const SdkRequest request = Take(++sequence);  // the second list request stayed too
    EXPECT_EQ(request.nGroup, 5) << c.command;
    EXPECT_EQ(request.nCmd, c.command);
    if (!c.first.empty()) {
      ASSERT_EQ(ParamBlockSize(request.pParam1), 4u) << c.command;
      EXPECT_EQ(GroupIntAt(request.pParam1, 0), c.first[0]);
    } else if (c.firstText != nullptr) {
      EXPECT_STREQ(static_cast<const char*>(request.pParam1), c.firstText);
    } else {
      // Also covers sharing with a null first text: it stays null, and the second text keeps its
      // place in pParam2.
      EXPECT_EQ(request.pParam1, nullptr) << c.command;
    }
    if (c.secondText != nullptr) {
      EXPECT_STREQ(static_cast<const char*>(request.pParam2), c.secondText);
    } else {
      EXPECT_EQ(request.pParam2, nullptr) << c.command;
    }
  }
}

TEST_F(ApigateDeviceGroupExports, NullRecordsPostNothing) {
  HoldWorkers();
  EXPECT_EQ(Sdk_Add_PollGroup(nullptr), -1);
  EXPECT_EQ(Sdk_Modify_PollGroup(nullptr), -1);
  EXPECT_EQ(Sdk_Set_PollConfig(nullptr), -1);
  EXPECT_EQ(Sdk_Add_CustomChannel(nullptr), -1);
  EXPECT_EQ(Sdk_Modify_CustomChannel(nullptr), -1);
  // A valid request posted after the five refused ones must get number 1.
  ASSERT_EQ(Sdk_Get_PollGroup(), 0);
  EXPECT_EQ(Take(1).nCmd, 2091) << "nothing was numbered for the refused calls";
}

// Calls the readers directly, without a pool, and then a handler, to show how it reports a block
// that its reader refused.
TEST_F(ApigateDeviceGroupExports, DamagedBlocksAreRefusedBeforeAnythingIsSent) {
  const PollGroupInfo tour = SampleTour();
  // The intact block is read first. That proves that the refusals below come from the damage and
  // not from the sample.
  void* good = NewPollGroupAddBlock(tour);
  PollGroupInfo read;
  ASSERT_TRUE(ReadPollGroupAddBlock(good, &read));
  EXPECT_STREQ(read.group_name, "Morning");
  ASSERT_EQ(read.channels.size(), 2u);
  EXPECT_EQ(read.channels[1].store_id, 302);

  struct Case {
    const char* name;
    size_t cutBytes;   // taken off the end of the good block
    int32_t count;     // written over the count
  };
  // The good block has 108 bytes for two channels. A count of 3 would need 120 and a count of 1
  // only 96, and both are refused: the size must match the count exactly, not just be large
  // enough. The last case cuts 98 bytes and leaves 10, less than a head.
  for (const Case& c : {Case{"one byte short", 1, 2}, Case{"count too large", 0, 3}, Case{"negative count", 0, -1},
                        Case{"count too small", 0, 1}, Case{"head only, cut", 84 + 24 - 10, 2}}) {
    const size_t size = ParamBlockSize(good) - c.cutBytes;
    void* bad = NewCopyBlock(good, size);
    // The count sits at offset 80, the last integer of the head. The ten-byte block does not reach
    // that far, so writing there would run past its end.
    if (size >= 84) std::memcpy(static_cast<unsigned char*>(bad) + 80, &c.count, sizeof(c.count));
    EXPECT_FALSE(ReadPollGroupAddBlock(bad, &read)) << c.name;
    // The same bytes also go to readers that expect another layout, and these have to refuse them
    // as well.
    EXPECT_FALSE(ReadPollGroupModifyBlock(bad, &read)) << c.name;
    SdkCustomChannelInfo custom;
    EXPECT_FALSE(ReadCustomChannelAddBlock(bad, &custom)) << c.name;
    FreeParamBlock(bad);
  }
  EXPECT_FALSE(ReadPollGroupAddBlock(nullptr, &read));

  // A handler given a damaged block reports the request as not sent.
  void* bad = NewCopyBlock(good, 10);
  CDeviceGroupInterface task(1);
  // Dispatch returns 1 here and for the unknown code below, so its return value does not tell the
  // two apart; the notice does.
  EXPECT_EQ(task.Dispatch(2088, bad, nullptr), 1);
  ASSERT_TRUE(host_.WaitForCount(1));
  EXPECT_EQ(host_.Notices()[0].msgId, SDKMSG_ADD_POLL_GROUP);
  EXPECT_EQ(host_.Notices()[0].Result().nCode, 1);
  EXPECT_EQ(task.Dispatch(1914, nullptr, nullptr), 1) << "a code outside the family does nothing";
  EXPECT_EQ(host_.Notices().size(), 1u);
  FreeParamBlock(bad);
  FreeParamBlock(good);
}

// Needs neither host nor pool, since it only looks commands up and runs no handler.
TEST(ApigateDeviceGroupTable, EveryCodeHasItsHandlerAndFailureResult) {
  struct Case {
    int command;
    int failureResultId;
  };
  // A 0 means that the command has no message for a failure. Code 2092, the state request, is one
  // of these, which is why it stays silent when the pool is full.
  const Case cases[] = {{2084, SDKMSG_ADD_CUSTOM_CHANNEL}, {2085, SDKMSG_MODIFY_CUSTOM_CHANNEL},
                        {2086, SDKMSG_DELETE_CUSTOM_CHANNEL}, {2087, SDKMSG_GET_CUSTOM_CHANNEL},
                        {2088, SDKMSG_ADD_POLL_GROUP}, {2089, SDKMSG_MODIFY_POLL_GROUP},
                        {2090, SDKMSG_DELETE_POLL_GROUP}, {2091, SDKMSG_GET_POLL_GROUP},
                        {2092, 0}, {2093, 0}, {2094, SDKMSG_SHARE_POLL_GROUP}, {2095, SDKMSG_ORDER_POLL_GROUP},
                        {2096, SDKMSG_GET_POLL_CONFIG}, {2097, SDKMSG_SET_POLL_CONFIG}};
  CDeviceGroupInterface task(1);
  for (const Case& c : cases) {
    const CDeviceGroupInterface::Command* row = CDeviceGroupInterface::FindCommand(c.command);
    ASSERT_NE(row, nullptr) << c.command;
    EXPECT_NE(row->handler, nullptr) << c.command;
    EXPECT_EQ(task.FailureResultId(c.command), c.failureResultId) << c.command;
  }
  // 2083 and 2098 are the direct neighbours of the range, so an error of one at either end would
  // show.
  for (const int outside : {2083, 2098, 1914}) {
    EXPECT_EQ(CDeviceGroupInterface::FindCommand(outside), nullptr) << outside;
    EXPECT_EQ(task.FailureResultId(outside), 0) << outside;
  }
}

// The exports return 0 even though the pool is full; the host learns of the failure from a notice
// with code 1. Of the three requests, the state request in the middle has no failure message, so
// two notices are expected, in the order of posting.
TEST_F(ApigateDeviceGroupExports, RequestsThePoolCannotTakeAreAnsweredAsNotSent) {
  FillPool();
  ASSERT_EQ(Sdk_Get_PollGroup(), 0);
  ASSERT_EQ(Sdk_Get_PollGroup_State(), 0);
  const SdkPollConfigInfo config{};
  ASSERT_EQ(Sdk_Set_PollConfig(&config), 0);
  ASSERT_TRUE(host_.WaitForCount(2));
  const auto notices = host_.Notices();
  ASSERT_EQ(notices.size(), 2u) << "the state request reports nothing";
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_POLL_GROUP);
  EXPECT_EQ(notices[0].Result().nCode, 1);
  EXPECT_EQ(notices[1].msgId, SDKMSG_SET_POLL_CONFIG);
  EXPECT_EQ(notices[1].Result().nCode, 1);
}

}  // namespace
