/*
 * Checks how the process-wide registry holds and looks up channels, store id batches, stores and
 * groups. Small builders make zero-filled SDK records, which the tests add and then read back. No
 * test empties the registry before it starts, so the exact counts and the first null lookup need
 * one that nothing has filled earlier in the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modules/login/store_registry.h"

namespace {

SdkChannelInfo Channel(int store, int device, int channel, const char* key) {
  SdkChannelInfo info{};
  info.nStoreId = store;
  info.nDeviceAutoId = device;
  info.nChannelId = channel;
  // Copying one byte less than the array leaves the last zero in place, so a longer key is cut but
  // stays terminated.
  std::strncpy(info.achSerial, key, sizeof(info.achSerial) - 1);
  return info;
}

SdkStoreInfo Store(int id) {
  SdkStoreInfo store{};
  store.nStoreId = id;
  return store;
}

TEST(HubletStoreRegistry, ChannelsAreFoundByKeyPositionAndStore) {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  EXPECT_EQ(registry->GetChannelByKey("1#0@1"), nullptr);
  registry->AddChannel(Channel(10, 1, 1, "1#0@1"));
  registry->AddChannel(Channel(20, 1, 1, "1#0@1"));
  registry->AddChannel(Channel(0, 3, 2, ""));
  registry->AddChannel(Channel(20, 5, 2, "5#0@2"));
  EXPECT_EQ(registry->GetChannelByKey("1#0@1")->nStoreId, 10) << "the first of a key";
  // Store 0 in a query matches a channel of another store, here the first added at device 1,
  // channel 1.
  EXPECT_EQ(registry->FindChannel(0, 1, 1)->nStoreId, 10);
  EXPECT_EQ(registry->FindChannel(20, 1, 1)->nStoreId, 20);
  EXPECT_EQ(registry->FindChannel(30, 1, 1), nullptr);
  EXPECT_TRUE(registry->HasChannel(0, 3, 2)) << "store 0 is held in the list";
  // The match works one way: a channel held under store 0 is not found when store 20 is asked for.
  EXPECT_FALSE(registry->HasChannel(20, 3, 2));
  EXPECT_EQ(registry->GetChannelIdByKey("5#0@2"), 2);
  EXPECT_EQ(registry->GetChannelIdByKey("9#0@9"), -1);
  EXPECT_EQ(registry->GetStoreDeviceIds("20"), (std::vector<int>{1, 5}));
  EXPECT_TRUE(registry->GetStoreDeviceIds("x").empty());
}

TEST(HubletStoreRegistry, NewChannelsAreHandedOutOnce) {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  registry->AddChannel(Channel(1, 1, 1, "a"));
  registry->AddChannel(Channel(1, 2, 1, "b"));
  // Starts true so that the check below proves the call wrote it.
  bool more = true;
  std::vector<SdkChannelInfo> out;
  registry->TakeNewChannels(&more, &out);
  EXPECT_FALSE(more);
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  registry->TakeNewChannels(&more, &out);
  EXPECT_TRUE(out.empty());
  registry->AddChannel(Channel(1, 3, 1, "c"));
  registry->TakeNewChannels(&more, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nDeviceAutoId, 3);
  registry->ClearChannels();
  EXPECT_EQ(registry->GetChannelByKey("a"), nullptr);
  // Three channels were handed out before the clear; a hand-out position that survived it would
  // hide these two.
  registry->AddChannel(Channel(1, 4, 1, "d"));
  registry->AddChannel(Channel(1, 5, 1, "e"));
  out.clear();
  registry->TakeNewChannels(&more, &out);
  EXPECT_EQ(out.size(), 2u);
}

TEST(HubletStoreRegistry, StoreBatchesTakeThreeHundredIdsAtATime) {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  for (int id = 1; id <= 750; ++id) registry->AddFetchEntry(StoreFetchEntry{id, 0, 0});
  // Ids are one more than the commas, except that an empty text holds none.
  auto count = [](const std::string& text) { return text.empty() ? 0 : 1 + int(std::count(text.begin(), text.end(), ',')); };
  const std::string first = registry->BuildStoreIdBatch(false);
  EXPECT_EQ(count(first), 300);
  EXPECT_EQ(first.substr(0, 6), "1,2,3,");
  EXPECT_NE(first.back(), ',');
  EXPECT_EQ(count(registry->BuildStoreIdBatch(false)), 300);
  EXPECT_EQ(count(registry->BuildStoreIdBatch(false)), 150);
  EXPECT_EQ(registry->BuildStoreIdBatch(false), "");
  EXPECT_EQ(registry->BuildStoreIdBatch(true), "");
  // State 4 counts as ended but keeps the entry; state 1 then removes it, leaving 750 - 1 = 749
  // and none ended.
  registry->SetFetchState(5, 4);
  EXPECT_TRUE(registry->HasEndedFetch());
  registry->SetFetchState(5, 1);
  EXPECT_EQ(registry->FetchEntryCount(), 749);
  EXPECT_FALSE(registry->HasEndedFetch());
  registry->AddPendingRequest();
  EXPECT_EQ(registry->RemovePendingRequest(), 0);
}

TEST(HubletStoreRegistry, StoresAndGroups) {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  registry->SetStoreList({Store(0), Store(7), Store(8)});
  EXPECT_FALSE(registry->IsStoreKnown(0));
  EXPECT_TRUE(registry->IsStoreKnown(7));
  // Marking reaches only stores already in the list, so 99 stays uncontrolled.
  registry->MarkControlledStores({Store(7), Store(99)});
  EXPECT_TRUE(registry->IsControlledStore(7));
  EXPECT_FALSE(registry->IsControlledStore(8));
  EXPECT_FALSE(registry->IsControlledStore(99));
  SdkStoreInfo again = Store(7);
  again.nUserId = 5;
  registry->AddStore(again);
  EXPECT_EQ(registry->GetStore(7)->nUserId, 0) << "the held record stays";

  GroupInfo group{};
  group.nGroupId = 3;
  group.nSort = 9;
  registry->AddGroup(group);
  EXPECT_EQ(registry->GetGroupSort(3), 9);
  EXPECT_EQ(registry->GetGroupSort(4), 0);
  // With one group held, index 1 is past the end and changes nothing; index 0 removes it.
  registry->RemoveGroupAt(1);
  EXPECT_EQ(registry->GroupCount(), 1);
  registry->RemoveGroupAt(0);
  EXPECT_FALSE(registry->HasGroup(3));
}

}  // namespace
