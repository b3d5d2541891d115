// Store and group lists end to end: the store cache read back through
// Get_StoreList, the parent rule, the positional fast groups and the
// extended list's follow-up.
#include "core/sdk_request.h"
#include "held_pool.h"
#include "requests/stores/webinterface_stores.h"
#include "requests/web_interface.h"
#include "store_fixture.h"

namespace {

// Fixture for the list tests below. Only the last one makes workers wait on the gate; for the
// others, opening it at the end changes nothing.
class ApigateStoreLists : public StoreFixture {
 protected:
  // The pool's workers may still be leaving the gate's wait when the test
  // body ends, so the gate lives until the pool has been joined.
  void TearDown() override {
    // Must come before the base class's teardown, which joins the workers through Sdk_Free: a
    // worker still waiting on a closed gate would never finish, and the join would hang.
    gate_.Open();
    StoreFixture::TearDown();
  }

  Gate gate_;
};

// Notices add up over the whole test, so the second request waits for four in all and finds its
// own at indexes 2 and 3. Each list is requested only after the previous one's end notice, which
// is when the cache is read.
TEST_F(ApigateStoreLists, PlainAndOwnerStoreListsFillTheCacheUnderTheirOwnIds) {
  ASSERT_EQ(Sdk_Get_Store_List(0), 0);
  auto notices = WaitNotices(2);
  ASSERT_EQ(notices[0].msgId, SDKMSG_GET_STORE_LIST);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_STREQ(notices[0].Result().achReserved, "success");
  EXPECT_EQ(notices[1].msgId, SDKMSG_GET_STORE_LIST_END);
  std::vector<SdkStoreInfo> stores;
  Get_StoreList(&stores);
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0].nStoreId, 301);
  EXPECT_STREQ(stores[0].achStoreName, "North One");
  EXPECT_STREQ(stores[0].achStoreCode, "N001");
  EXPECT_EQ(stores[0].nUserId, 501);
  EXPECT_STREQ(stores[0].achUserName, "13800000001");
  EXPECT_EQ(stores[1].nStoreStatus, 0) << "the plain list carries no status";
  EXPECT_EQ(SentTo(kBase).back().request.Header("Accept-Encoding").find("gzip") != std::string::npos, true);

  ASSERT_EQ(Sdk_Get_Store_List(1), 0);
  notices = WaitNotices(4);
  EXPECT_EQ(notices[2].msgId, SDKMSG_GET_STORE_LIST2);
  EXPECT_EQ(notices[3].msgId, SDKMSG_GET_STORE_LIST_END2);
  EXPECT_EQ(SentTo(kBase).back().request.Value("is_owner"), "1");
  // Emptied first, so the size checked next counts this read alone. One store with status 1 then
  // shows that the owner list took the place of the two status-less entries.
  stores.clear();
  Get_StoreList(&stores);
  ASSERT_EQ(stores.size(), 1u) << "only the store user 501 controls";
  EXPECT_EQ(stores[0].nStoreId, 301);
  EXPECT_EQ(stores[0].nStoreStatus, 1);
}

// Fills the cache with two stores, then has the service refuse the same list. The refusal brings
// one notice, carrying a nonzero code and the service's own message, and the earlier stores must
// still be readable.
TEST_F(ApigateStoreLists, RefusedStoreListKeepsTheCache) {
  ASSERT_EQ(Sdk_Get_Store_List(0), 0);
  WaitNotices(2);
  Script(kBase, "GET", "/store/visible_stores", 300003, "[]");
  ASSERT_EQ(Sdk_Get_Store_List(0), 0);
  auto notices = WaitNotices(3);
  EXPECT_EQ(notices[2].msgId, SDKMSG_GET_STORE_LIST);
  EXPECT_NE(notices[2].Result().nCode, 0);
  EXPECT_STREQ(notices[2].Result().achReserved, "scripted");
  // The group list serves as a fence. Its seven notices bring the total to ten, so an end notice
  // sent for the refused list would be in by then, and the count of one below would fail.
  ASSERT_EQ(Sdk_Get_Group_List(), 0);  // runs after the refusal was reported
  notices = WaitNotices(3 + 7);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_STORE_LIST_END).size(), 1u);
  std::vector<SdkStoreInfo> cached;
  Get_StoreList(&cached);
  EXPECT_EQ(cached.size(), 2u);
}

TEST_F(ApigateStoreLists, GroupListHangsTopLevelGroupsUnderTheHostRoot) {
  ASSERT_EQ(Sdk_Get_Group_List(), 0);
  // 3 groups and 2 stores of the small world between the result and the end.
  const auto notices = WaitNotices(7);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_GROUP_LIST);
  EXPECT_EQ(notices[6].msgId, SDKMSG_GET_GROUP_LIST_END);
  const auto items = OfId(notices, SDKMSG_GET_GROUP_LIST_ITEM);
  ASSERT_EQ(items.size(), 5u);
  const auto root = Record<GroupInfo>(items[0].data);
  EXPECT_EQ(root.nGroupId, 10);
  // The service's parent 0 is reported as 2, while North, at depth 2, keeps its real parent 10.
  EXPECT_EQ(root.nParentId, 2) << "parent 0";
  const auto north = Record<GroupInfo>(items[1].data);
  EXPECT_EQ(north.nParentId, 10);
  EXPECT_EQ(north.nDepth, 2);
  EXPECT_STREQ(north.achGroupName, "North");
  const auto store = Record<GroupInfo>(items[3].data);
  EXPECT_EQ(store.bIsStore, 1);
  EXPECT_EQ(store.nSort, 4);
  EXPECT_EQ(SentTo(kBase).back().request.rawQuery.find("&av=1&limit=1&platform=pc") != std::string::npos, true);

  // Each row meets one half of the parent rule. Group 70 names parent 57 but has depth 1; group 71
  // has depth 2 but names parent 1. Both come out under 2, and the null entry yields no item.
  Script(kBase, "GET", "/store/user_groups", 0,
         R"([{"group_id":"70","parent_id":"57","depth":"1","is_store":"0"},)"
         R"({"group_id":"71","parent_id":"1","depth":"2","is_store":"1"},null])");
  ASSERT_EQ(Sdk_Get_Group_List(), 0);
  // After the first seven notices, index 7 is the new result, 8 and 9 are the two items and 10 is
  // the end.
  const auto again = WaitNotices(7 + 4);
  const auto first = Record<GroupInfo>(again[8].data);
  const auto second = Record<GroupInfo>(again[9].data);
  EXPECT_EQ(first.nParentId, 2) << "depth 1";
  EXPECT_EQ(second.nParentId, 2) << "parent 1";
  EXPECT_EQ(again[10].msgId, SDKMSG_GET_GROUP_LIST_END);
}

// Runs three answers through the fast list: the small world's own, a scripted one with rows of
// unusual length, and one without rows. The groups arrive as the ordinary group item notices, and
// the stores are read from the cache.
TEST_F(ApigateStoreLists, FastGroupListDeliversGroupsAndReplacesTheStoreCache) {
  ASSERT_EQ(Sdk_Get_FastGroup_List(), 0);
  const auto notices = WaitNotices(7);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_FAST_GROUP_LIST);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_GROUP_LIST_ITEM).size(), 5u);
  EXPECT_EQ(notices[6].msgId, SDKMSG_GET_FAST_GROUP_LIST_ITEM);
  EXPECT_EQ(SentTo(kBase).back().request.Value("av"), "2");
  std::vector<SdkStoreInfo> stores;
  Get_StoreList(&stores);
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0].nStoreId, 301);
  EXPECT_EQ(stores[0].bControlled, 1);
  EXPECT_EQ(stores[0].nStoreStatus, 1);
  EXPECT_EQ(stores[1].bControlled, 0);
  EXPECT_EQ(stores[1].nStoreStatus, 2);
  EXPECT_EQ(stores[1].bIsStore, 0);

  // A store row of exactly ten cells has no status cell: 2.
  Script(kBase, "GET", "/store/flash_user_groups", 0,
         R"({"data":[["88","Ten","10","2","1","1","C88","1","501","alice"],["89","Short","10"]]})");
  ASSERT_EQ(Sdk_Get_FastGroup_List(), 0);
  // Three more notices: the result, one item for row 88 and the closing one. The three-cell row 89
  // adds neither a notice nor a store; the last step relies on this when it looks for its result
  // at index 10.
  WaitNotices(7 + 3);
  stores.clear();
  Get_StoreList(&stores);
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_EQ(stores[0].nStoreStatus, 2);
  EXPECT_EQ(stores[0].bControlled, 1);
  EXPECT_STREQ(stores[0].achStoreCode, "C88");

  sim_->ClearScripts();
  // The envelope itself succeeds, but its data has no inner data array, so the request reports
  // code 2.
  Script(kBase, "GET", "/store/flash_user_groups", 0, R"({"total":0})");
  ASSERT_EQ(Sdk_Get_FastGroup_List(), 0);
  const auto last = WaitNotices(11);
  EXPECT_EQ(last[10].msgId, SDKMSG_GET_FAST_GROUP_LIST);
  EXPECT_EQ(last[10].Result().nCode, 2) << "no data.data";
}

// With module 3 the list normally leads to a follow-up request. Here both stores have
// is_widget_expired 4 and neither is usable, so the chain ends at once with a successful EX2
// result, and the service has seen a single request.
TEST_F(ApigateStoreLists, ExtendedListOfThePlateModuleWithoutStoresEndsTheChain) {
  SdkStoreListExParam param{};
  std::strcpy(param.achWidgetId, "1000091");
  param.nWithExpiredWidget = 1;
  param.nWithModule = 3;
  Script(kStandard, "GET", "/business/group/store/all", 0,
         R"({"items":[{"store_id":"12","is_widget_expired":"4"},{"store_id":"15","is_widget_expired":"4"}]})");
  ASSERT_EQ(Sdk_Get_Store_List_Ex(&param), 0);
  const auto notices = WaitNotices(1);
  EXPECT_EQ(notices[0].msgId, SDKMSG_GET_STORE_LIST_EX2);
  EXPECT_EQ(notices[0].Result().nCode, 0);
  const auto sentEx = SentTo(kStandard);
  ASSERT_EQ(sentEx.size(), 1u);
  EXPECT_EQ(sentEx[0].request.rawQuery.find("&widget_id=1000091&with_expired_widget=1&with_module=3") !=
                std::string::npos,
            true);
  EXPECT_EQ(sentEx[0].request.Header("Accept-Encoding").find("gzip"), std::string::npos);

  // Another module: a success sends nothing; a failure sends its code alone.
  sim_->ClearScripts();
  param.nWithModule = 1;
  ASSERT_EQ(Sdk_Get_Store_List_Ex(&param), 0);
  // A success with module 1 gives no notice to wait for, so the journal is watched instead; the
  // first of the two requests is the module 3 one. Waiting here also keeps the fault set next from
  // reaching this request.
  ASSERT_TRUE(WaitSent(kStandard, "/business/group/store/all", 2));
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "GET", "/business/group/store/all"}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Sdk_Get_Store_List_Ex(&param), 0);
  const auto after = WaitNotices(2);
  // One notice from the first part and one from the failure. Had the silent success reported
  // anything, it would have shown up here as well.
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].msgId, SDKMSG_GET_STORE_LIST_EX);
  EXPECT_EQ(after[1].Result().nCode, 2);
  EXPECT_STREQ(after[1].Result().achReserved, "");
}

TEST_F(ApigateStoreLists, PlateModuleFollowsUpWithTheUsableStoresInAnswerOrder) {
  Script(kStandard, "GET", "/business/group/store/all", 0,
         R"({"items":[{"store_id":"12","is_widget_expired":"1"},{"store_id":"7","is_widget_expired":"4"},)"
         R"(null,{"store_id":"15","is_widget_expired":"0"}]})");
  // Busy workers keep the follow-up pending, so it can be looked at.
  ASSERT_TRUE(HoldEveryWorker(manager_->Pool(), gate_));
  SdkStoreListExParam param{};
  param.nWithModule = 3;
  CWebInterface task(0);
  // Called directly on the test's thread, so the follow-up is already queued when the call returns
  // and no waiting is needed.
  OnGetStoreListExReq(task, &param, nullptr);
  ASSERT_EQ(manager_->PendingCount(), 1u);
  SdkRequest followUp{};
  ASSERT_EQ(manager_->TakePendingRequest(1, &followUp), 1);
  EXPECT_EQ(followUp.nGroup, 8);
  EXPECT_EQ(followUp.nCmd, 2147);
  ASSERT_NE(followUp.pParam1, nullptr);
  // Store 7 is dropped for its value 4 and the null entry is skipped; 12 with value 1 and 15 with
  // value 0 remain, joined by a comma in the order of the answer.
  EXPECT_STREQ(static_cast<const char*>(followUp.pParam1), "12,15");
  // The request was taken out of the queue by hand, so no worker will release its parameter
  // blocks; the test has to.
  ReleaseRequestBlocks(followUp);
  EXPECT_TRUE(host_.Notices().empty()) << "the follow-up answers for the chain";
}

}  // namespace
