/*
 * Exercises the OrgDataProc singleton, which keeps groups and items in hash buckets and can also
 * link the groups into a tree. The fixture resets the store around each test, so a test starts
 * with just the base group, id 1 and type 0. Groups go in first, then the items that name them as
 * owner. CreateGroupTree has to run before a tree walk, while lookups and hash walks need no tree.
 * The callbacks report through variables at file level, which the tests read after the walk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hublet/org_data_proc.h"

namespace {

tagGroup Group(int32_t type, uint32_t id, uint32_t parent, const char* name = "g") {
  tagGroup group{};
  group.nType = type;
  group.dwId = id;
  group.dwParentId = parent;
  // Copying one byte less than the array holds leaves the last zero of group{} in place, so a
  // longer name is cut but still terminated.
  std::strncpy(group.szName, name, sizeof(group.szName) - 1);
  return group;
}

tagItem Item(uint32_t group, const char* key, uint32_t hashKey) {
  tagItem item{};
  item.dwGroupId = group;
  std::strncpy(item.szKey, key, sizeof(item.szKey) - 1);
  item.dwHashKey = hashKey;
  return item;
}

// The order of the ids here is the order of the walk. SetUp clears the list, and a test that walks
// twice clears it in between.
std::vector<uint32_t> g_visited;
int RecordGroup(_UGROUP* group, void*) {
  g_visited.push_back(group->group.dwId);
  return 1;
}
int g_itemsLeft = 0;
// Returns 1 to go on and 0 to stop. Starting from 2, the first call returns 1 and the second 0; a
// third call would leave -1, so the remaining value shows where the walk ended.
int CountItem(_UITEM*) { return --g_itemsLeft > 0 ? 1 : 0; }

class HubletOrgData : public ::testing::Test {
 protected:
  void SetUp() override {
    store_->ResetOrganlStructure(1);
    g_visited.clear();
  }
  // The store is one shared instance, so groups and items of a finished test would otherwise reach
  // the next user of it.
  void TearDown() override { store_->ResetOrganlStructure(1); }
  OrgDataProc* store_ = OrgDataProc::Instance();
};

TEST_F(HubletOrgData, StartsWithTheBaseGroupAndRefusesDuplicates) {
  tagGroup* base = store_->QueryGroupInfo(1, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_STREQ(base->szName, "org_base_1.0");
  EXPECT_EQ(base->dwParentId, 0u);
  tagGroup first = Group(1, 10, 1, "first");
  tagGroup again = Group(1, 10, 1, "again");
  EXPECT_EQ(store_->InsertGroup(&first), 1);
  EXPECT_EQ(store_->InsertGroup(&again), 0);
  EXPECT_STREQ(store_->QueryGroupInfo(10, 1)->szName, "first");
  tagGroup otherType = Group(0, 10, 1);
  EXPECT_EQ(store_->InsertGroup(&otherType), 1) << "id is unique together with type";
  EXPECT_EQ(store_->InsertGroup(nullptr), 0);
}

TEST_F(HubletOrgData, ItemsCountUpTheTreeButNotIntoTheBaseGroup) {
  tagGroup upper = Group(0, 5, 1);
  tagGroup owner = Group(1, 10, 5);
  ASSERT_EQ(store_->InsertGroup(&upper), 1);
  ASSERT_EQ(store_->InsertGroup(&owner), 1);
  // The count goes up from group 10 to its parent 5 and stops short of group 1, the base group.
  tagItem item = Item(10, "cam-1", 12345);
  EXPECT_EQ(store_->InsertItem(&item), 1);
  EXPECT_EQ(store_->QueryGroupInfo(10, 1)->nItemCount, 1);
  EXPECT_EQ(store_->QueryGroupInfo(5, 0)->nItemCount, 1);
  EXPECT_EQ(store_->QueryGroupInfo(1, 0)->nItemCount, 0);
  tagItem underUpper = Item(5, "cam-2", 1);
  EXPECT_EQ(store_->InsertItem(&underUpper), 0) << "a group of type 0 owns no items";
  EXPECT_EQ(store_->InsertItem(nullptr), 0);
}

TEST_F(HubletOrgData, ItemsAreFoundByHashKeyAndKeyTogether) {
  tagGroup owner = Group(1, 10, 1);
  ASSERT_EQ(store_->InsertGroup(&owner), 1);
  tagItem a = Item(10, "cam-1", 20001);
  tagItem b = Item(10, "cam-2", 1);  // same bucket as a
  ASSERT_EQ(store_->InsertItem(&a), 1);
  ASSERT_EQ(store_->InsertItem(&b), 1);
  ASSERT_NE(store_->QueryItemInfo(20001, "cam-1"), nullptr);
  EXPECT_EQ(store_->QueryItemInfo(1, "cam-2")->dwHashKey, 1u);
  // Asking with 1 finds the item stored under 20001: once the bucket is chosen, the full hash key
  // is not compared.
  EXPECT_EQ(store_->QueryItemInfo(1, "cam-1"), &store_->QueryItemInfo(20001, "cam-1")[0])
      << "the bucket and the key text decide";
  EXPECT_EQ(store_->QueryItemInfo(7, "cam-1"), nullptr) << "another hash key, another bucket";
  EXPECT_EQ(store_->QueryItemInfo(1, "cam-3"), nullptr);
}

TEST_F(HubletOrgData, TheTreeIsBuiltInBucketOrderAndWalkedAfterTheChildren) {
  // Group 205 goes in first, so a walk that meets 3 before it cannot be following the order of
  // insertion.
  tagGroup groups[] = {Group(0, 205, 1), Group(0, 3, 1), Group(1, 7, 3), Group(1, 8, 3)};
  for (auto& g : groups) ASSERT_EQ(store_->InsertGroup(&g), 1);
  store_->CreateGroupTree();
  _UGROUP* root = store_->GetRootGroup();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->group.dwId, 1u);
  EXPECT_EQ(store_->ListForEachGroupFromTree(root, &RecordGroup, nullptr), 1);
  // Bucket 3 (id 3) comes before bucket 5 (id 205); children before parents.
  EXPECT_EQ(g_visited, (std::vector<uint32_t>{7, 8, 3, 205, 1}));
  g_visited.clear();
  store_->CreateGroupTree();
  store_->ListForEachGroupFromTree(store_->GetRootGroup(), &RecordGroup, nullptr);
  EXPECT_EQ(g_visited.size(), 5u) << "a second build links nobody twice";
}

TEST_F(HubletOrgData, ALoopOfParentIdsEndsTheBuildAndTheCount) {
  tagGroup loopA = Group(0, 20, 21);
  tagGroup loopB = Group(0, 21, 20);
  tagGroup owner = Group(1, 22, 20);
  tagGroup selfParent = Group(1, 1, 1);  // id 1 again, other type, its own parent
  for (auto* g : {&loopA, &loopB, &owner, &selfParent}) ASSERT_EQ(store_->InsertGroup(g), 1);
  // The count climbs from 22 to 20 and 21 and would then meet 20 again. It has to end there, with
  // one count in each.
  tagItem item = Item(22, "k", 3);
  EXPECT_EQ(store_->InsertItem(&item), 1);
  EXPECT_EQ(store_->QueryGroupInfo(20, 0)->nItemCount, 1);
  EXPECT_EQ(store_->QueryGroupInfo(21, 0)->nItemCount, 1);
  store_->CreateGroupTree();
  EXPECT_EQ(store_->ListForEachGroupFromTree(store_->GetRootGroup(), &RecordGroup, nullptr), 1);
  // Both entries have id 1: the group of type 1 hangs under the base group and is visited before
  // it. Groups 20, 21 and 22 have no path to the root, so the walk leaves them out.
  EXPECT_EQ(g_visited, (std::vector<uint32_t>{1, 1}));
}

TEST_F(HubletOrgData, HashWalksStopAtTheFirstRefusal) {
  tagGroup owner = Group(1, 10, 1);
  ASSERT_EQ(store_->InsertGroup(&owner), 1);
  for (uint32_t i = 0; i < 5; ++i) {
    std::string key = "cam-" + std::to_string(i);
    tagItem item = Item(10, key.c_str(), i);
    ASSERT_EQ(store_->InsertItem(&item), 1);
  }
  // More than the five items, so the callback refuses nothing and 100 - 5 = 95 remain.
  g_itemsLeft = 100;
  EXPECT_EQ(store_->ListForEachItemFromHash(&CountItem), 1);
  EXPECT_EQ(g_itemsLeft, 95);
  g_itemsLeft = 2;
  EXPECT_EQ(store_->ListForEachItemFromHash(&CountItem), 0);
  EXPECT_EQ(g_itemsLeft, 0);
  EXPECT_EQ(store_->ListForEachItemFromHash(nullptr), 0);
  EXPECT_EQ(store_->ListForEachGroupFromHash(&RecordGroup, nullptr), 1);
  EXPECT_EQ(g_visited, (std::vector<uint32_t>{1, 10}));
}

TEST_F(HubletOrgData, AResetFreesEverythingWithOrWithoutATree) {
  tagGroup owner = Group(1, 10, 1);
  tagGroup orphan = Group(1, 30, 99);  // never reachable from the root
  ASSERT_EQ(store_->InsertGroup(&owner), 1);
  ASSERT_EQ(store_->InsertGroup(&orphan), 1);
  tagItem a = Item(10, "a", 1);
  tagItem b = Item(30, "b", 2);
  ASSERT_EQ(store_->InsertItem(&a), 1);
  // This item belongs to a group outside the tree, so a reset that only followed the tree would
  // miss both.
  ASSERT_EQ(store_->InsertItem(&b), 1);
  store_->ResetOrganlStructure(0);  // no tree built: the leak checker sees any node left behind
  EXPECT_EQ(store_->QueryGroupInfo(1, 0), nullptr);
  EXPECT_EQ(store_->QueryItemInfo(1, "a"), nullptr);
  EXPECT_EQ(store_->GetRootGroup(), nullptr);
  ASSERT_EQ(store_->InsertGroup(&owner), 1) << "the base group is not needed to insert";
  ASSERT_EQ(store_->InsertGroup(&orphan), 1);
  ASSERT_EQ(store_->InsertItem(&b), 1);
  store_->CreateGroupTree();
  EXPECT_EQ(store_->GetRootGroup(), nullptr) << "no group of id 1 and type 0";
  store_->ResetOrganlStructure(1);
  EXPECT_NE(store_->QueryGroupInfo(1, 0), nullptr);
  EXPECT_EQ(store_->QueryGroupInfo(30, 1), nullptr);
}

}  // namespace
