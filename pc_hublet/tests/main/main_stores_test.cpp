// Stores, groups and the organisation refresh end to end: a login, the
// refresh through the device module's fast group list or (token login) the
// module's own group and store lists, the retry rule, the narrowing to the
// token's store and a logout in the middle of a store load.
#include <apigate/apigate.h>

#include <string>
#include <vector>

#include "hublet/hublet.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"
#include "hub/notify_queue.h"
#include "modules/login/store_registry.h"

namespace {

using maintest::Seen;

constexpr char kStoreListPath[] = "/store/visible_stores";
constexpr char kGroupListPath[] = "/store/user_groups";

// The order of the groups is kept, so comparing the result with a list checks the sorting as well
// as the members.
std::vector<int> GroupIds(const std::vector<GroupInfo>& groups) {
  std::vector<int> ids;
  for (const GroupInfo& group : groups) ids.push_back(group.nGroupId);
  return ids;
}

class MainStores : public maintest::MainHub {};

TEST_F(MainStores, ALoginThenTheRefreshLoadsStoresAndGroupsAndSaysTheOrganisationIsReady) {
  ASSERT_TRUE(SignIn());
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY);
  EXPECT_EQ(Main().StoreListFinished(), 1);
  EXPECT_EQ(Main().GroupListFinished(), 1);

  SdkStoreInfo store{};
  ASSERT_EQ(Main().GetStoreInfo(301, &store), 1);
  EXPECT_STREQ(store.achStoreName, "North One");
  EXPECT_EQ(Main().GetStoreInfo(999, &store), 0);
  EXPECT_EQ(Main().IsControlledStore(301), 1) << "the fast list marks the owner's stores";
  EXPECT_EQ(Main().IsControlledStore(302), 0);

  std::vector<GroupInfo> groups;
  Main().GetGroupList(&groups);
  // The company root first, then by (parent, sort): 10 under the root, the
  // two regions under 10, the stores under their regions.
  EXPECT_EQ(GroupIds(groups), (std::vector<int>{2, 10, 11, 12, 301, 302}));
  EXPECT_EQ(groups[0].nParentId, 1);
  EXPECT_EQ(CountOf(WM_HUB_ORG_LIST_FAILED), 0u);

  // Both vectors start with a 99 that belongs to no list, so the checks also show that the call
  // replaces old content instead of appending to it.
  std::vector<int> plain{99}, flagged{99};
  // The result is the size of both lists together, here 2 plain and 0 flagged.
  EXPECT_EQ(Main().GetStoreIdLists(&plain, &flagged), 2);
  EXPECT_EQ(plain, (std::vector<int>{301, 302}));
  EXPECT_TRUE(flagged.empty()) << "no store of the list is flagged";
}

TEST_F(MainStores, AWidgetSceneRequestRefillsTheCachedScenesAndIsAnswered) {
  ASSERT_TRUE(SignIn());
  const SdkWidgetSceneParam storeScene{1, 301, 7001, 1};
  const SdkWidgetSceneParam general{1, 0, 0, 0};
  const struct {
    const SdkWidgetSceneParam* param;
    std::vector<std::string> titles;
  } rows[] = {{&storeScene, {"Dwell time", "Crowd size"}}, {&general, {"Dwell time"}}};
  // Notifications pile up over the rows, so each row waits for its own number; waiting for the
  // first one again would return at once with the earlier row's answer.
  size_t answers = 0;
  for (const auto& row : rows) {
    ASSERT_EQ(Main().GetWidgetScene(row.param), 0);
    const Seen answer = WaitFor(WM_HUB_WIDGET_SCENE_RSP, ++answers);
    EXPECT_EQ(answer.wParam, 0u);
    std::vector<SdkWidgetSceneItem> scenes;
    // The result is 0 although scenes are returned, so it is not a count; the titles carry the
    // check.
    EXPECT_EQ(Main().GetWidgetSceneData(&scenes), 0);
    std::vector<std::string> titles;
    for (const SdkWidgetSceneItem& scene : scenes) titles.push_back(scene.achTitle);
    // The second row expects one title. Scenes left over from the first row would add "Dwell time"
    // and "Crowd size" in front of it.
    EXPECT_EQ(titles, row.titles) << "emptied before each request";
  }
  ASSERT_EQ(Main().GetWidgetStoreList("1000094"), 0);
  const Seen stores = WaitFor(WM_HUB_WIDGET_STORE_LIST_RSP);
  EXPECT_EQ(stores.wParam, 0u) << "the result code";
}

TEST_F(MainStores, AWidgetStoreAnswerSplitsItsGroupsAndStoresOnceByTheStoreFlag) {
  ASSERT_TRUE(SignIn());
  // The refresh comes first so that the organisation's own lists exist for the second read at the
  // end of the test.
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY);
  ASSERT_EQ(Main().GetWidgetStoreList("1000094"), 0);
  ASSERT_EQ(WaitFor(WM_HUB_WIDGET_STORE_LIST_RSP).wParam, 0u);
  // The small world's application 1000094 has a camera of store 301, in
  // region 11 of company 10.
  std::vector<int> groups{99}, stores{99};
  // 3 is two groups plus one store. Store 302 is absent because the answer covers only the
  // application's own branch.
  EXPECT_EQ(Main().GetStoreIdLists(&groups, &stores), 3);
  EXPECT_EQ(groups, (std::vector<int>{10, 11}));
  EXPECT_EQ(stores, (std::vector<int>{301}));
  // The answer's list is taken once; then the organisation's copies.
  EXPECT_EQ(Main().GetStoreIdLists(&groups, &stores), 2);
  EXPECT_EQ(groups, (std::vector<int>{301, 302}));
  EXPECT_TRUE(stores.empty());
}

TEST_F(MainStores, ATokenLoginNarrowsStoresAndGroupsToItsStoreAndItsAncestors) {
  ASSERT_TRUE(TokenSignIn(301));
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY);
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  EXPECT_EQ(registry->StoreCount(), 1);
  EXPECT_TRUE(registry->IsStoreKnown(301));
  std::vector<GroupInfo> chain;
  registry->GetGroups(&chain);
  // The registry lists the chain from the store upwards, the reverse of the root-first order of
  // the full group list, and the company root 2 is not part of it.
  EXPECT_EQ(GroupIds(chain), (std::vector<int>{301, 11, 10})) << "the store's node, then its ancestors";
  ASSERT_EQ(registry->FetchEntryCount(), 1) << "the store-node list holds the one store";

  // The worker then asks for the controlled stores and the answer marks them.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return registry->IsControlledStore(301); }, 10000));
  EXPECT_FALSE(Main().Worker().Running()) << "the controlled list ends the worker's loop";
  const std::vector<cloudsim::JournalEntry> lists = sim_->JournalFor(cloudsim::kBaseService, kStoreListPath);
  // The size is asserted before the second entry is indexed. The first request is the plain list,
  // the second the controlled one, told apart by is_owner.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1].request.Value("is_owner"), "1");
}

TEST_F(MainStores, ALaterTokenRefreshStartsTheEndedWorkerAgainAndLoadsTheStoreAgain) {
  ASSERT_TRUE(TokenSignIn(301));
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY);
  // The controlled list has to arrive before the second refresh. Only then has the worker's loop
  // ended, and the refresh really has to start it again.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return CStoreRegistry::GetInstance()->IsControlledStore(301); }, 10000));
  ASSERT_FALSE(Main().Worker().Running());
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY, 2);
  EXPECT_TRUE(CStoreRegistry::GetInstance()->IsStoreKnown(301));
  // Each refresh asks for two lists, so two refreshes make 4 requests. The ready notification can
  // come before the last controlled list is asked, hence the wait.
  EXPECT_TRUE(WaitForRequests(cloudsim::kBaseService, kStoreListPath, 4)) << "two plain and two controlled lists";
}

class MainStoresWithStoreThree : public maintest::MainHub {
 protected:
  // SetUp applies this before the hub is initialised, so store 3 is in the world from the first
  // request on. It hangs under region 11, like an ordinary store.
  void EditWorld(cloudsim::World& world) override {
    cloudsim::Store three;
    three.id = 3;
    three.groupId = 11;
    three.name = "Unfiled";
    three.ownerUserId = 501;
    world.stores.push_back(three);
  }
};

TEST_F(MainStoresWithStoreThree, TheStoreNodeListNeverTakesStoreThree) {
  ASSERT_TRUE(TokenSignIn(3));
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY);
  EXPECT_TRUE(CStoreRegistry::GetInstance()->IsStoreKnown(3));
  // Store 3 is known to the registry like any other, yet it adds no entry here, whereas the same
  // login for store 301 gives one.
  EXPECT_EQ(CStoreRegistry::GetInstance()->FetchEntryCount(), 0);
}

TEST_F(MainStores, ATokenStoreMissingFromTheListLeavesTheRegistryEmptyAndStillCompletes) {
  // The token names a store that the world does not hold, so the narrowing matches nothing. The
  // refresh must still end with the ready notification, or the wait below would fail.
  ASSERT_TRUE(TokenSignIn(777));
  Main().RefreshOrg();
  WaitFor(WM_HUB_GROUP_LIST_READY);
  EXPECT_EQ(CStoreRegistry::GetInstance()->StoreCount(), 0);
  EXPECT_EQ(CStoreRegistry::GetInstance()->GroupCount(), 0);
}

TEST_F(MainStores, ALogoutDuringAStoreLoadDropsItsLateAnswersAndRepeatsNothing) {
  ASSERT_TRUE(TokenSignIn(301));
  // The delay of 20 seconds is longer than the 10 seconds the waits allow, so the list is still
  // unanswered when the logout comes.
  sim_->InjectFault({cloudsim::kBaseService, "GET", kStoreListPath}, cloudsim::Fault::Delay(20000));
  Main().RefreshOrg();
  // Without this wait the logout could come before the request was sent, and no load would be
  // under way to interrupt.
  ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, kStoreListPath, 1));
  Logout();
  // What the web-API client reports of the load that was under way: a
  // failure (the session's token is gone) and a complete list.
  SdkResult refused{};
  refused.nCode = 3;
  SdkResult ok{};
  // The late answers are handed in directly, failure first: the failure must not start a repeat,
  // and the successes after it must not mark the lists as finished.
  OnHubNotify(SDKMSG_GET_STORE_LIST, &refused, nullptr, sizeof(refused), 0);
  OnHubNotify(SDKMSG_GET_STORE_LIST, &ok, nullptr, sizeof(ok), 0);
  OnHubNotify(SDKMSG_GET_STORE_LIST_END, &ok, nullptr, sizeof(ok), 0);
  OnHubNotify(SDKMSG_GET_GROUP_LIST_END, &ok, nullptr, sizeof(ok), 0);
  // The checks below expect nothing to have happened, so everything still queued has to be
  // delivered before they are made.
  hubtest::PumpIdle();
  EXPECT_EQ(CountOf(WM_HUB_GROUP_LIST_READY), 0u);
  EXPECT_EQ(CountOf(WM_HUB_ORG_LIST_FAILED), 0u);
  EXPECT_EQ(CStoreRegistry::GetInstance()->StoreCount(), 0);
  EXPECT_EQ(Main().StoreListFinished(), 0);
  EXPECT_EQ(Main().GroupListFinished(), 0);
  EXPECT_EQ(Main().Worker().QueuedJobs(), 0u) << "no repeat for the account that left";
  EXPECT_EQ(Main().OrgRefreshing(), 0);
  // Lets the held answer go before TearDown stops the simulator.
  sim_->ReleaseHeld();
}

// The retry rule on the manual clock: every repeat is asked at once, none
// waits for time to pass.
class MainStoreRetries : public maintest::MainHub {
 protected:
  bool ManualTime() const override { return true; }
};

TEST_F(MainStoreRetries, AStoreListIsAskedAtMostFourTimesInARowAndEachRefreshGetsItsOwnSeries) {
  struct Case {
    int failures;
    bool ready;
  };
  // With 4 refusals the whole series fails and the failure is told. With 3 the fourth request gets
  // through and the refresh completes.
  const Case cases[] = {{4, false}, {3, true}};
  ASSERT_TRUE(TokenSignIn(301));
  size_t asked = 0;
  for (const Case& c : cases) {
    cloudsim::Fault refused = cloudsim::Fault::ServiceCode(500, "busy");
    refused.times = c.failures;
    sim_->InjectFault({cloudsim::kBaseService, "GET", kStoreListPath}, refused);
    // Both counts are taken before the refresh because notifications of the earlier case stay in
    // the log; the checks compare against them instead of against zero.
    const size_t failed = CountOf(WM_HUB_ORG_LIST_FAILED);
    const size_t ready = CountOf(WM_HUB_GROUP_LIST_READY);
    Main().RefreshOrg();
    if (c.ready) {
      WaitFor(WM_HUB_GROUP_LIST_READY, ready + 1);
      EXPECT_EQ(CountOf(WM_HUB_ORG_LIST_FAILED), failed) << c.failures;
    } else {
      const Seen given = WaitFor(WM_HUB_ORG_LIST_FAILED, failed + 1);
      EXPECT_NE(given.result.nCode, 0);
      // The fault refuses exactly four requests, so a fifth attempt would succeed and show up here
      // as a ready notification.
      EXPECT_EQ(CountOf(WM_HUB_GROUP_LIST_READY), ready);
    }
    // Both cases use four requests: 4 refused, or 3 refused and 1 answered. The total waited for
    // is therefore at least 4 and then at least 8.
    asked += 4;
    EXPECT_TRUE(WaitForRequests(cloudsim::kBaseService, kStoreListPath, asked));
    // Removes what is left of the script so that it cannot refuse requests of the next case.
    sim_->ClearScripts();
  }
}

}  // namespace
