// Custom channel lists and tour groups of the device module against the
// simulator's tour and custom-channel endpoints: adds reported after the
// reloaded list, deletes and changes kept in step, and the local reorder and
// tour state marks.
#include <cstring>
#include <string>
#include <vector>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"

namespace {

using devtest::kBaseService;

// A name that must survive a form body: separators, a plus and non-ASCII.
constexpr char kTourName[] = "Front & back = 1+1 \xe2\x9c\x93";

// The group id stays zero because the service assigns it on the add. The first two numbers of a
// channel are read back as device_auto_id and channel_id.
PollGroupInfo TourOf(const char* name, int interval = 15) {
  PollGroupInfo group{};
  std::strncpy(group.group_name, name, sizeof(group.group_name) - 1);
  group.time_interval = interval;
  group.channels = {{7001, 1, 301}, {7003, 2, 301}};
  return group;
}

// Records every relayed message together with how many groups the device module held at that
// moment. Tests can then check what was already in place when the client was told, which looking
// at the lists afterwards could not show.
class HubletDeviceGroups : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    StartSignedIn();
    // Installed after the sign-in, so seen_ holds only what the test itself sets off.
    relay_->onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      Seen seen{msg, {}, 0, 0, Device()->GetPollGroupList()->size(), Device()->GetCustomChannelList()->size()};
      // Only these messages carry a pointer to an SdkResult in wParam. Others may carry a plain
      // number there, so a message must be added to this list before its result is read, and never
      // on a guess.
      const bool carriesResult = msg == WM_HUB_ADD_POLL_GROUP_RSP || msg == WM_HUB_POLL_GROUP_RSP ||
                                 msg == WM_HUB_DELETE_POLL_GROUP_RSP || msg == WM_HUB_MODIFY_POLL_GROUP_RSP ||
                                 msg == WM_HUB_ADD_CUSTOM_CHANNEL_RSP || msg == WM_HUB_CUSTOM_CHANNEL_RSP ||
                                 msg == WM_HUB_DELETE_CUSTOM_CHANNEL_RSP || msg == WM_HUB_MODIFY_CUSTOM_CHANNEL_RSP;
      // Copied by value, because the pointer is relied on only while the message is being handled.
      if (carriesResult) seen.result = *reinterpret_cast<const SdkResult*>(wParam);
      // For this message both parameters are pointers to 32-bit numbers: the group id and the
      // state code.
      if (msg == WM_HUB_POLL_GROUP_ITEM_NTF) {
        seen.groupId = *reinterpret_cast<const int32_t*>(wParam);
        seen.code = *reinterpret_cast<const int32_t*>(lParam);
      }
      seen_.push_back(seen);
      return 0;
    };
  }

  // The field order must match the braces that fill it in the callback. The result is set only for
  // the answer messages, and groupId and code only for the tour state message; elsewhere they stay
  // zero.
  struct Seen {
    UINT msg;
    SdkResult result;
    int32_t groupId;
    int32_t code;
    size_t toursHeld;
    size_t customHeld;
  };

  // Returns copies in order of arrival, so the last element is the newest and later messages do
  // not disturb a result already taken.
  std::vector<Seen> Of(UINT msg) {
    std::vector<Seen> out;
    for (const Seen& s : seen_) {
      if (s.msg == msg) out.push_back(s);
    }
    return out;
  }

  // Adds a tour group and waits for the add's notification.
  Seen AddTour(const char* name) {
    PollGroupInfo group = TourOf(name);
    // Answers to earlier adds stay recorded, so the wait is for one more than there were. Without
    // the count, a second add would be satisfied by the first one's answer.
    const size_t before = Of(WM_HUB_ADD_POLL_GROUP_RSP).size();
    EXPECT_EQ(Device()->AddPollGroup(&group), 0);
    EXPECT_TRUE(WaitRelay(WM_HUB_ADD_POLL_GROUP_RSP, before + 1));
    return Of(WM_HUB_ADD_POLL_GROUP_RSP).back();
  }

  // Feeds a state message in as the SDK would, with both numbers passed by address and size.
  void DeliverState(int32_t groupId, int32_t state) {
    Deliver(SDKMSG_POLL_GROUP_STATE, &groupId, sizeof(groupId), &state, sizeof(state));
  }

  std::vector<Seen> seen_;
};

// Follows one add from request to notification: the service accepts it, the module reloads the
// list, and only then does the client hear. The name has characters that a form body must escape,
// so it also proves the encoding both ways.
TEST_F(HubletDeviceGroups, AnAddedTourGroupIsReportedWithItsIdAfterTheReloadedList) {
  const Seen added = AddTour(kTourName);
  EXPECT_EQ(added.result.nCode, 0);
  ASSERT_NE(added.result.nExtra, 0) << "the new group id travels in the extra word";
  EXPECT_EQ(added.toursHeld, 1u) << "the reloaded list was in before the client heard";
  EXPECT_TRUE(Of(WM_HUB_POLL_GROUP_RSP).empty()) << "the reload is the add's, not a list answer";

  const std::vector<PollGroupInfo>& tours = *Device()->GetPollGroupList();
  ASSERT_EQ(tours.size(), 1u);
  EXPECT_EQ(tours[0].group_id, added.result.nExtra);
  EXPECT_STREQ(tours[0].group_name, kTourName);
  EXPECT_EQ(tours[0].order_field, 1);
  ASSERT_EQ(tours[0].channels.size(), 2u);
  EXPECT_EQ(tours[0].channels[1].device_auto_id, 7003);
  EXPECT_EQ(tours[0].channels[1].channel_id, 2);

  const auto adds = Sim().JournalFor(kBaseService, "/Round/add_group");
  const auto lists = Sim().JournalFor(kBaseService, "/Round/groups");
  ASSERT_EQ(adds.size(), 1u);
  ASSERT_FALSE(lists.empty());
  // The journal numbers its requests, so a higher number on the last list request proves that it
  // followed the add.
  EXPECT_GT(lists.back().sequence, adds[0].sequence);

  // A second group takes the next position; a plain list answer is a list
  // answer again.
  AddTour("Second");
  EXPECT_EQ(Device()->GetPollGroupList()->back().order_field, 2);
  // An explicit request does produce the list answer that the reload after an add kept back.
  Device()->GetPollGroup();
  ASSERT_TRUE(WaitRelay(WM_HUB_POLL_GROUP_RSP));
  EXPECT_EQ(Device()->GetPollGroupList()->size(), 2u);
}

TEST_F(HubletDeviceGroups, DeletesAndChangesKeepTheListInStep) {
  EXPECT_EQ(Device()->DeletePollGroup("nobody"), -1);
  const int32_t first = AddTour("Twice").result.nExtra;
  const int32_t second = AddTour("Twice").result.nExtra;
  // Two groups may share a name, so the id is what tells them apart in the checks below.
  ASSERT_NE(first, second);

  // A copy is edited, so the held list can show 45 only if the accepted change was carried over to
  // it.
  PollGroupInfo changed = (*Device()->GetPollGroupList())[1];
  changed.time_interval = 45;
  EXPECT_EQ(Device()->ModifyPollGroup(&changed), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_MODIFY_POLL_GROUP_RSP));
  EXPECT_EQ(Of(WM_HUB_MODIFY_POLL_GROUP_RSP)[0].result.nCode, 0);
  EXPECT_EQ((*Device()->GetPollGroupList())[1].time_interval, 45);

  // Deleting goes by name and takes the first match; the group that remains is the second, with
  // the changed interval of 45.
  EXPECT_EQ(Device()->DeletePollGroup("Twice"), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_DELETE_POLL_GROUP_RSP));
  const std::vector<PollGroupInfo>& tours = *Device()->GetPollGroupList();
  ASSERT_EQ(tours.size(), 1u) << "a name held twice deletes the first only";
  EXPECT_EQ(tours[0].group_id, second);

  // The service's own list agrees.
  Device()->GetPollGroup();
  // The answer replaces the held list with the service's, which shows that the delete and the
  // change were made there and not just locally.
  ASSERT_TRUE(WaitRelay(WM_HUB_POLL_GROUP_RSP));
  ASSERT_EQ(Device()->GetPollGroupList()->size(), 1u);
  EXPECT_EQ((*Device()->GetPollGroupList())[0].time_interval, 45);
}

TEST_F(HubletDeviceGroups, AnAddedCustomChannelListIsReportedAfterTheReloadedList) {
  SdkCustomChannelInfo list{};
  std::strncpy(list.group_name, "Tills & doors", sizeof(list.group_name) - 1);
  // Device 7002 is listed before 7001 on purpose, to see that the order given survives the round
  // trip.
  list.channels = {{7002, 1}, {7001, 1}};
  EXPECT_EQ(Device()->AddCustomChannel(&list), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_ADD_CUSTOM_CHANNEL_RSP));
  const Seen added = Of(WM_HUB_ADD_CUSTOM_CHANNEL_RSP)[0];
  EXPECT_EQ(added.result.nCode, 0);
  EXPECT_EQ(added.customHeld, 1u);
  EXPECT_TRUE(Of(WM_HUB_CUSTOM_CHANNEL_RSP).empty());
  const std::vector<SdkCustomChannelInfo>& lists = *Device()->GetCustomChannelList();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_STREQ(lists[0].group_name, "Tills & doors");
  ASSERT_EQ(lists[0].channels.size(), 2u);
  EXPECT_EQ(lists[0].channels[0].device_auto_id, 7002);

  EXPECT_EQ(Device()->DeleteCustomChannel("Tills & doors"), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_DELETE_CUSTOM_CHANNEL_RSP));
  EXPECT_TRUE(Device()->GetCustomChannelList()->empty());
  // The name is gone from the held list, so a second delete is turned down with -1.
  EXPECT_EQ(Device()->DeleteCustomChannel("Tills & doors"), -1);
}

TEST_F(HubletDeviceGroups, AFailedAddIsForwardedAndChangesNothing) {
  // Only the add request is made to fail; the list endpoint still works, so the missing reload
  // below is the module's own choice.
  Sim().InjectFault({kBaseService, "POST", "/Round/add_group"}, cloudsim::Fault::ServiceCode(300001, "bad group"));
  PollGroupInfo group = TourOf("Refused");
  Device()->AddPollGroup(&group);
  ASSERT_TRUE(WaitRelay(WM_HUB_ADD_POLL_GROUP_RSP));
  // The refusal reaches the client through the same message as a success, so a client has to look
  // at nCode before using the id.
  EXPECT_NE(Of(WM_HUB_ADD_POLL_GROUP_RSP)[0].result.nCode, 0);
  EXPECT_TRUE(Device()->GetPollGroupList()->empty());
  EXPECT_TRUE(Sim().JournalFor(kBaseService, "/Round/groups").empty()) << "no reload after a refusal";
}

TEST_F(HubletDeviceGroups, ReorderingMovesTheGroupsAndRenumbersThem) {
  for (const char* name : {"A", "B", "C"}) AddTour(name);
  // Each entry names the old position of the group that moves to this place: 2, 0, 1 turns A, B, C
  // into C, A, B. Read the other way round, it would give B, C, A.
  const std::vector<int> order = {2, 0, 1};
  EXPECT_EQ(Device()->ReorderPollGroups(&order), 0);
  const std::vector<PollGroupInfo>& tours = *Device()->GetPollGroupList();
  ASSERT_EQ(tours.size(), 3u);
  EXPECT_STREQ(tours[0].group_name, "C");
  EXPECT_STREQ(tours[1].group_name, "A");
  EXPECT_STREQ(tours[2].group_name, "B");
  // Positions count from 1, so the vector index is always one less than order_field.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tours[static_cast<size_t>(i)].order_field, i + 1);
}

TEST_F(HubletDeviceGroups, AStopAfterARunIsReportedOnce) {
  const int32_t id = AddTour("Running").result.nExtra;
  // Three states go in and two messages come out: 11 passes through unchanged, the first 0 after
  // it is reported as 22, and the second 0 is dropped because the group is no longer marked as
  // running.
  DeliverState(id, 11);
  DeliverState(id, 0);
  DeliverState(id, 0);
  const std::vector<Seen> states = Of(WM_HUB_POLL_GROUP_ITEM_NTF);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].groupId, id);
  EXPECT_EQ(states[0].code, 11);
  EXPECT_EQ(states[1].code, 22);
}

}  // namespace
