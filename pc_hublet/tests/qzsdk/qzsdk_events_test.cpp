// The player module's store events, task state, signed URLs, business
// configuration and pushed alarm sounds, end to end through hublet's queue.
#include <gtest/gtest.h>

#include <apigate/apigate.h>
#include <apigate/event_records.h>
#include <apigate/result_ids.h>
#include <cloudsim/services.h>
#include <netlet/netlet.h>

#include <cstring>
#include <string>
#include <vector>

#include "hub/notify_queue.h"
#include "hublet/hublet.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "qzsdk_request_hub.h"

namespace {

using requesthub::kStoreId;

using StoreEvents = requesthub::RequestHub;

// The service's answer arrives through the queue as one finishing message. Only the presence of a
// value in lParam is checked, not what it holds.
TEST_F(StoreEvents, ACreatedStoreEventReachesTheClientWithTheEventTheServiceMade) {
  SdkStoreEventInfo event;
  event.store_id = kStoreId;
  event.event_type = 1;
  event.score_mode = 1;
  std::strcpy(event.description, "blocked exit");
  ASSERT_EQ(Module().CreateStoreEvent(&event), 0);
  const requesthub::Heard done = WaitFor(WM_HUB_CREATE_STORE_EVENT_FIN);
  EXPECT_EQ(done.result.nCode, 0);
  EXPECT_NE(done.lParam, 0) << "the created event";
  // WaitFor has returned by now, so zero here means the finishing message was not preceded by an
  // RSP message.
  EXPECT_EQ(CountOf(WM_HUB_CREATE_STORE_EVENT_RSP), 0u);
}

TEST_F(StoreEvents, TheTaskStateAnswerIsPassedOn) {
  ASSERT_EQ(Module().CheckTaskState(42), 0);
  EXPECT_EQ(WaitFor(WM_HUB_CHECK_TASK_STATE_RSP).result.nCode, 0);
}

// The second argument of BatchSignedUrl picks the direction: 1 sends the list out for signing, 0
// moves the kept answer into the caller's vector.
TEST_F(StoreEvents, ABatchOfURLsIsSignedByTheServiceAndMovedToTheCallerOnce) {
  // The answer is no player notification: a probe module hears it.
  hubtest::ProbeModule probe({SDKMSG_BATCH_MARLISK_SIGNED_URL});
  // Starts at -1 so that an answer without a result record fails the later check against 0.
  int answerCode = -1;
  probe.inspect = [&](int, void* data, void*) {
    if (data) answerCode = static_cast<const SdkResult*>(data)->nCode;
  };
  // The probe joins before the request goes out, so the answer cannot pass unheard.
  hubtest::JoinDriver(&probe);
  std::vector<std::string> urls = {"https://files.example/a.jpg", "https://files.example/b.jpg"};
  ASSERT_EQ(Module().BatchSignedUrl(&urls, 1, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return !probe.Calls().empty(); }));
  ASSERT_EQ(answerCode, 0);
  std::vector<std::string> signedUrls;
  Module().BatchSignedUrl(&signedUrls, 0, 0);
  ASSERT_EQ(signedUrls.size(), 2u);
  // rfind with position 0 matches only at the start, so 0 means the signed URL begins with the
  // original one, in the order the URLs were sent.
  EXPECT_EQ(signedUrls[0].rfind(urls[0], 0), 0u) << signedUrls[0];
  EXPECT_NE(signedUrls[0], urls[0]) << "signed";
  EXPECT_EQ(signedUrls[1].rfind(urls[1], 0), 0u) << signedUrls[1];
  std::vector<std::string> again;
  Module().BatchSignedUrl(&again, 0, 0);
  EXPECT_TRUE(again.empty()) << "the kept list was moved out";
}

TEST_F(StoreEvents, ABusinessConfigurationWithTheWatermarkGivesThePlayersTheWatermarkPicture) {
  // Calls noted while the bed was set up are dropped, so the single setWaterMarkPath below belongs
  // to this answer.
  Facade().ClearCalls();
  // The same message may have been told earlier, so the wait is for one more than the count taken
  // here.
  const size_t before = CountOf(WM_HUB_BUS_CONFIG_DETAIL_RSP);
  ASSERT_EQ(Sdk_Get_Bus_Config_Detail(), 0);
  EXPECT_EQ(WaitFor(WM_HUB_BUS_CONFIG_DETAIL_RSP, before + 1).result.nCode, 0);
  EXPECT_EQ(Facade().CallsOf("setWaterMarkPath").size(), 1u);
}

struct PushCase {
  int32_t kind;
  int32_t subType;
  int sound;  // the worker command, 0 for none
};

TEST_F(StoreEvents, APushedMessageOfKindTwoQueuesTheSoundOfItsSubType) {
  // Sub types 21, 23, 18 and 8 map to commands 2 to 5. The last two rows queue nothing: one has a
  // mapped sub type under kind 1, the other a sub type without a sound.
  const PushCase cases[] = {{2, 21, 2}, {2, 23, 3}, {2, 18, 4}, {2, 8, 5}, {1, 21, 0}, {2, 36, 0}};
  for (const PushCase& c : cases) {
    // PushSoundCommand sees no kind. For the kind 1 row it would answer 2 for sub type 21, while
    // that row expects 0.
    if (c.kind == 2) {
      EXPECT_EQ(CQzSdk::PushSoundCommand(c.subType), c.sound) << c.subType;
    }
    // The counter runs on across the cases, so each case compares with its own starting value.
    const uint64_t turns = Module().WorkerTurns();
    NetResult result{};
    PushMessage message{};
    message.nKind = c.kind;
    message.nSubType = c.subType;
    OnHubNotify(NET_NTF_PUSH_MESSAGE, &result, &message, sizeof(result), sizeof(message));
    Bed().loop().Pump();
    if (c.sound != 0) {
      EXPECT_TRUE(PumpUntil([&] { return Module().WorkerTurns() == turns + 1; })) << c.subType;
    } else {
      EXPECT_EQ(Module().WorkerTurns(), turns) << c.kind << "/" << c.subType;
    }
  }
}

}  // namespace

namespace {

// An account with the event right: its login asks for the event levels.
class EventLists : public requesthub::RequestHub {
 protected:
  void EditWorld(cloudsim::World& world) override {
    for (cloudsim::UserRights& rights : world.widgets.rights) {
      if (rights.userId == 501) rights.permissions.push_back("1000067");
    }
  }
};

TEST_F(EventLists, TheDeviceModuleReadsTheLevelsAndTemplateItemsAfterTheLogin) {
  HubletDevice* devices = GetDevicePtr();
  std::vector<EventLevelInfo> levels;
  // Nothing in the test asks for the levels; the login did, so the getter is polled until its
  // count reaches 3.
  ASSERT_TRUE(PumpUntil([&] { return devices->GetEventLevels(&levels) == 3; }));
  EXPECT_STREQ(levels[0].achTitle, "Urgent");

  ASSERT_EQ(devices->GetEventTemple(0), 0);
  WaitFor(WM_HUB_EVENT_TEMPLATE_FIN);
  std::vector<EventTempleItem> items;
  devices->GetEventTempleItems(11, 0, &items);
  ASSERT_EQ(items.size(), 9u);
  EventTempleItem one;
  // The fill makes bytes that the getter leaves unwritten visible.
  std::memset(&one, 0x5a, sizeof(one));
  devices->GetEventTempleItem(11, items[2].nId, &one);
  EXPECT_STREQ(one.achTitle, items[2].achTitle);
  // The record still holds the item found above, so the zero check proves that a miss overwrites
  // it.
  devices->GetEventTempleItem(11, -7, &one);
  const std::vector<char> zero(sizeof(one), 0);
  EXPECT_EQ(std::memcmp(&one, zero.data(), zero.size()), 0) << "an absent item reads as zero bytes";

  // Asking again starts the item list afresh.
  ASSERT_EQ(devices->GetEventTemple(0), 0);
  // Read without pumping the queue in between: the list is empty because the new request cleared
  // it, and the second answer is not in yet.
  devices->GetEventTempleItems(11, 0, &items);
  EXPECT_TRUE(items.empty());
  WaitFor(WM_HUB_EVENT_TEMPLATE_FIN, 2);
  devices->GetEventTempleItems(11, 0, &items);
  // Nine again and not eighteen: the second answer does not pile up on the first.
  EXPECT_EQ(items.size(), 9u);
}

}  // namespace
