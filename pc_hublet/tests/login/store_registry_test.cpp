/*
 * Checks the in-memory registry of channels, stores, groups and store fetch entries, without any
 * sign-in or network. The tests share one process-wide instance, so SetUp has to empty its four
 * collections before each of them. Several calls also move state forward, such as handing out new
 * channels or the next batch of store ids, so the order of the calls within a test matters.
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
  std::strncpy(info.achSerial, key, sizeof(info.achSerial) - 1);
  return info;
}

// Everything but the id stays zero, and the duplicate check in StoresAndGroups relies on nUserId
// being 0 here.
SdkStoreInfo Store(int id) {
  SdkStoreInfo store{};
  store.nStoreId = id;
  return store;
}

// Each test starts from an empty registry, as a sign-in after a logout does.
class HubletStoreRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_->ClearChannels();
    registry_->ClearStores();
    registry_->ClearGroups();
    registry_->ClearFetchEntries();
  }
  CStoreRegistry* registry_ = CStoreRegistry::GetInstance();
};

TEST_F(HubletStoreRegistry, ChannelsAreFoundByKeyPositionAndStore) {
  EXPECT_EQ(registry_->GetChannelByKey("1#0@1"), nullptr);
  registry_->AddChannel(Channel(10, 1, 1, "1#0@1"));
  // Same key, device and channel as the row before but another store: both are kept, and only a
  // lookup that names the store can reach this one.
  registry_->AddChannel(Channel(20, 1, 1, "1#0@1"));
  registry_->AddChannel(Channel(0, 3, 2, ""));
  registry_->AddChannel(Channel(20, 5, 2, "5#0@2"));
  EXPECT_EQ(registry_->GetChannelByKey("1#0@1")->nStoreId, 10) << "the first of a key";
  // Store 0 matches any store when searching, so the first row with device 1 and channel 1 wins,
  // the one of store 10.
  EXPECT_EQ(registry_->FindChannel(0, 1, 1)->nStoreId, 10);
  EXPECT_EQ(registry_->FindChannel(20, 1, 1)->nStoreId, 20);
  EXPECT_EQ(registry_->FindChannel(30, 1, 1), nullptr);
  EXPECT_TRUE(registry_->HasChannel(0, 3, 2)) << "store 0 is held in the list";
  // The wildcard works one way only: a channel held under store 0 is not found when store 20 is
  // asked for.
  EXPECT_FALSE(registry_->HasChannel(20, 3, 2));
  EXPECT_EQ(registry_->GetChannelIdByKey("5#0@2"), 2);
  EXPECT_EQ(registry_->GetChannelIdByKey("9#0@9"), -1);
  EXPECT_EQ(registry_->GetStoreDeviceIds("20"), (std::vector<int>{1, 5}));
  EXPECT_TRUE(registry_->GetStoreDeviceIds("x").empty());
}

TEST_F(HubletStoreRegistry, NewChannelsAreHandedOutOnce) {
  registry_->AddChannel(Channel(1, 1, 1, "a"));
  registry_->AddChannel(Channel(1, 2, 1, "b"));
  bool more = true;
  std::vector<SdkChannelInfo> out;
  registry_->TakeNewChannels(&more, &out);
  EXPECT_FALSE(more);
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  registry_->TakeNewChannels(&more, &out);
  EXPECT_TRUE(out.empty());
  registry_->AddChannel(Channel(1, 3, 1, "c"));
  registry_->TakeNewChannels(&more, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nDeviceAutoId, 3);
  // Clearing must also forget what was handed out. Three channels were taken before it and two are
  // added after, so a position left at 3 would hide both d and e.
  registry_->ClearChannels();
  EXPECT_EQ(registry_->GetChannelByKey("a"), nullptr);
  registry_->AddChannel(Channel(1, 4, 1, "d"));
  registry_->AddChannel(Channel(1, 5, 1, "e"));
  out.clear();
  registry_->TakeNewChannels(&more, &out);
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(HubletStoreRegistry, StoreBatchesTakeThreeHundredIdsAtATime) {
  for (int id = 1; id <= 750; ++id) registry_->AddFetchEntry(StoreFetchEntry{id, 0, 0});
  // Ids number one more than the commas, except that an empty text holds none. The separate check
  // for a trailing comma matters because 299 ids with one would also count as 300.
  auto count = [](const std::string& text) { return text.empty() ? 0 : 1 + int(std::count(text.begin(), text.end(), ',')); };
  const std::string first = registry_->BuildStoreIdBatch(false);
  EXPECT_EQ(count(first), 300);
  EXPECT_EQ(first.substr(0, 6), "1,2,3,");
  EXPECT_NE(first.back(), ',');
  EXPECT_EQ(count(registry_->BuildStoreIdBatch(false)), 300);
  EXPECT_EQ(count(registry_->BuildStoreIdBatch(false)), 150);
  EXPECT_EQ(registry_->BuildStoreIdBatch(false), "");
  EXPECT_EQ(registry_->BuildStoreIdBatch(true), "");
  // State 4 counts as ended and keeps the entry, whereas state 1 drops it: 750 entries become 749,
  // and no ended one is left.
  registry_->SetFetchState(5, 4);
  EXPECT_TRUE(registry_->HasEndedFetch());
  registry_->SetFetchState(5, 1);
  EXPECT_EQ(registry_->FetchEntryCount(), 749);
  EXPECT_FALSE(registry_->HasEndedFetch());
  registry_->AddPendingRequest();
  EXPECT_EQ(registry_->RemovePendingRequest(), 0);
}

TEST_F(HubletStoreRegistry, StoresAndGroups) {
  registry_->SetStoreList({Store(0), Store(7), Store(8)});
  EXPECT_FALSE(registry_->IsStoreKnown(0));
  EXPECT_TRUE(registry_->IsStoreKnown(7));
  // Marking affects only stores already listed: 7 becomes controlled, 99 is not taken in, and 8
  // stays as it was.
  registry_->MarkControlledStores({Store(7), Store(99)});
  EXPECT_TRUE(registry_->IsControlledStore(7));
  EXPECT_FALSE(registry_->IsControlledStore(8));
  EXPECT_FALSE(registry_->IsControlledStore(99));
  SdkStoreInfo again = Store(7);
  again.nUserId = 5;
  registry_->AddStore(again);
  EXPECT_EQ(registry_->GetStore(7)->nUserId, 0) << "the held record stays";

  GroupInfo group{};
  group.nGroupId = 3;
  group.nSort = 9;
  registry_->AddGroup(group);
  EXPECT_EQ(registry_->GetGroupSort(3), 9);
  EXPECT_EQ(registry_->GetGroupSort(4), 0);
  // The argument is a position, not a group id. With one group held, 1 is past the end and changes
  // nothing, while 0 removes group 3.
  registry_->RemoveGroupAt(1);
  EXPECT_EQ(registry_->GroupCount(), 1);
  registry_->RemoveGroupAt(0);
  EXPECT_FALSE(registry_->HasGroup(3));
}

}  // namespace
