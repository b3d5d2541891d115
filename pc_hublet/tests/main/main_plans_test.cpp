// Store-keep plans end to end: the plan list of the controlled stores, a
// plan's alarms, receivers and cameras (read back from inside their own
// notification), plan changes and their effect on the cached lists, and
// the customer-flow requests.
#include <apigate/store_keep_api.h>
#include <cloudsim/services.h>

#include <functional>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

constexpr int kNightPlan = 41;  // store 301, the owner's controlled store
constexpr int kDayPlan = 42;    // store 302, not controlled
constexpr int kKeliuService = 5;

class MainPlans : public maintest::MainHub {
 protected:
  // Plans are filtered by the controlled stores, so the organisation has to be loaded before a
  // plan list is asked for.
  void SignInAndLoad() {
    ASSERT_TRUE(SignIn());
    Main().RefreshOrg();
    WaitFor(WM_HUB_GROUP_LIST_READY);
  }

  // Calls `inside` from within the next notification `msg` the relay gets.
  void DuringNotification(UINT msg, std::function<void()> inside) {
    auto previous = relay_.onMessage;
    // The old handler is copied into the new one and still gets each message, for msg after inside
    // has run. The wrapper stays installed, so whatever inside refers to must live as long as msg
    // can arrive.
    relay_.onMessage = [=](UINT m, WPARAM w, LPARAM l) {
      if (m == msg) inside();
      return previous(m, w, l);
    };
  }

  std::vector<int> PlanIds() {
    std::vector<int> ids;
    for (const SdkPlanInfo& plan : *Main().GetPlanListData()) ids.push_back(plan.nPlanId);
    return ids;
  }

  void LoadPlans() {
    // Counted before the request goes out, so that an end already seen is not taken for the new
    // one: the second load starts at 1 and waits for 2.
    const size_t before = CountOf(WM_HUB_PLAN_LIST_FIN);
    ASSERT_EQ(Main().GetPlanList(), 0);
    WaitFor(WM_HUB_PLAN_LIST_FIN, before + 1);
  }
};

TEST_F(MainPlans, ThePlanListHoldsOnlyPlansOfControlledStores) {
  SignInAndLoad();
  LoadPlans();
  EXPECT_EQ(RequestsOf(cloudsim::kPlanService, "/plan/all"), 1u);
  EXPECT_EQ(PlanIds(), (std::vector<int>{kNightPlan})) << "plan 42 belongs to a store the user does not control";
  EXPECT_EQ(CountOf(WM_HUB_PLAN_LIST_RSP), 0u) << "a successful list is told only by its end";

  LoadPlans();
  // A reload that appended would give 41 twice.
  EXPECT_EQ(PlanIds(), (std::vector<int>{kNightPlan})) << "a new request starts the list afresh";
}

TEST_F(MainPlans, ReceiversAndCamerasAreReadFromInsideTheirOwnNotification) {
  SignInAndLoad();
  std::vector<SdkPlanChannelItem> inside;
  DuringNotification(WM_HUB_PLAN_DEVICE_LIST_RSP, [&] { Main().GetPlanDeviceListData(kNightPlan, &inside); });
  // A return of 0 means the request was taken; the list itself is read once its notification has
  // come.
  ASSERT_EQ(Main().GetPlanDeviceList(kNightPlan), 0);
  WaitFor(WM_HUB_PLAN_DEVICE_LIST_RSP);
  ASSERT_EQ(inside.size(), 2u) << "the plan lock is not held while the client is told";
  EXPECT_EQ(inside[0].nDeviceAutoId, 7001);
  EXPECT_EQ(inside[1].nChannelId, 2);

  ASSERT_EQ(Main().GetRecvUserList(kNightPlan), 0);
  WaitFor(WM_HUB_RECV_USER_LIST_RSP);
  // Starts with one blank entry to show that the getter replaces the caller's contents: appending
  // would give 3.
  std::vector<SdkUserInfo> receivers{SdkUserInfo{}};
  Main().GetRecvUserListData(kNightPlan, &receivers);
  ASSERT_EQ(receivers.size(), 2u);
  EXPECT_EQ(receivers[0].dwUserId, 501);
  Main().GetRecvUserListData(kDayPlan, &receivers);
  EXPECT_TRUE(receivers.empty());

  // Asking again replaces the plan's entries rather than adding to them.
  ASSERT_EQ(Main().GetPlanDeviceList(kNightPlan), 0);
  // Waits for the second notification, as the first is already recorded and would end the wait at
  // once.
  WaitFor(WM_HUB_PLAN_DEVICE_LIST_RSP, 2);
  std::vector<SdkPlanChannelItem> channels;
  Main().GetPlanDeviceListData(kNightPlan, &channels);
  EXPECT_EQ(channels.size(), 2u);
}

TEST_F(MainPlans, AlarmPagesReachTheClientAndStayReadableUntilThePlanIsAskedAgain) {
  SignInAndLoad();
  ASSERT_EQ(Main().GetMotionList(kNightPlan), 0);
  const Seen page = WaitFor(WM_HUB_MOTION_LIST_NTF);
  EXPECT_NE(page.lParam, 0) << "the page record goes with the notification";
  std::vector<SdkMotionInfo> alarms;
  Main().GetMotionListData(kNightPlan, &alarms);
  ASSERT_FALSE(alarms.empty());
  EXPECT_EQ(alarms[0].nPlanId, kNightPlan);
  EXPECT_STREQ(alarms[0].achAlias, "Cam 7003-2");
  // The vector still holds plan 41's alarms, so an empty result shows that the getter clears it
  // and keeps alarms apart by plan.
  Main().GetMotionListData(kDayPlan, &alarms);
  EXPECT_TRUE(alarms.empty());
}

TEST_F(MainPlans, DeletingAPlanDropsItWithItsReceiversAndCameras) {
  SignInAndLoad();
  LoadPlans();
  // Receivers and cameras are loaded first; without that the empty lists at the end would prove
  // nothing about the delete.
  Main().GetRecvUserList(kNightPlan);
  WaitFor(WM_HUB_RECV_USER_LIST_RSP);
  Main().GetPlanDeviceList(kNightPlan);
  WaitFor(WM_HUB_PLAN_DEVICE_LIST_RSP);

  ASSERT_EQ(Main().DeletePlan(kNightPlan), 0);
  WaitFor(WM_HUB_DELETE_PLAN_RSP);
  EXPECT_EQ(RequestsOf(cloudsim::kPlanService, "/plan/destroy"), 1u);
  // Read without a new LoadPlans, so the delete itself has to take the plan out of the cached
  // list.
  EXPECT_TRUE(PlanIds().empty());
  std::vector<SdkUserInfo> receivers;
  Main().GetRecvUserListData(kNightPlan, &receivers);
  EXPECT_TRUE(receivers.empty());
  std::vector<SdkPlanChannelItem> channels;
  Main().GetPlanDeviceListData(kNightPlan, &channels);
  EXPECT_TRUE(channels.empty());
}

TEST_F(MainPlans, AModifiedPlanTakesItsNewTimesAndOpenOrCloseOnlyReport) {
  SignInAndLoad();
  LoadPlans();
  ASSERT_EQ(Main().ModifyPlan(kNightPlan, "21:30:00", "05:45:00", {}, {SdkPlanChannelItem{kNightPlan, 7001, 1}}), 0);
  const Seen modified = WaitFor(WM_HUB_MODIFY_PLAN_RSP);
  EXPECT_NE(modified.lParam, 0) << "the echoed plan goes with the notification";
  ASSERT_EQ(Main().GetPlanListData()->size(), 1u);
  // This reference points into the module's own list. It is used before the next plan request and
  // fetched anew afterwards, since a later answer may change the list.
  const SdkPlanInfo& plan = Main().GetPlanListData()->front();
  EXPECT_STREQ(plan.achStartTime, "21:30:00");
  EXPECT_STREQ(plan.achEndTime, "05:45:00");

  ASSERT_EQ(Main().ClosePlan(kNightPlan), 0);
  WaitFor(WM_HUB_CLOSE_PLAN_RSP);
  ASSERT_EQ(Main().OpenPlan(kNightPlan), 0);
  WaitFor(WM_HUB_OPEN_PLAN_RSP);
  EXPECT_EQ(RequestsOf(cloudsim::kPlanService, "/plan/close"), 1u);
  EXPECT_EQ(PlanIds(), (std::vector<int>{kNightPlan}));
  EXPECT_STREQ(Main().GetPlanListData()->front().achStartTime, "21:30:00");
}

TEST_F(MainPlans, ANewPlanIsReportedAndALogoutEmptiesThePlanLists) {
  SignInAndLoad();
  LoadPlans();
  ASSERT_EQ(Main().CreatePlan(301, "20:00:00", "21:00:00", {}, {SdkPlanChannelItem{0, 7003, 2}}), 0);
  WaitFor(WM_HUB_CREATE_PLAN_RSP);
  EXPECT_EQ(RequestsOf(cloudsim::kPlanService, "/plan/add"), 1u);

  Main().Reset();
  // GetPlanListData has to return a usable list even after Reset, as its result is dereferenced
  // without a null check.
  EXPECT_TRUE(Main().GetPlanListData()->empty()) << "the plans belong to the account that left";
}

TEST_F(MainPlans, TheCustomerFlowRequestsSendTheirStoresAndForwardTheDailyCounts) {
  SignInAndLoad();
  ASSERT_EQ(Main().KeliuLiving(301), 0);
  WaitFor(WM_HUB_KELIU_LIVING_RSP);
  ASSERT_EQ(Main().GetKeliuMsg({3, 14, 159}), 0);
  // The request is awaited in the simulator's journal, since what is checked is the text sent: the
  // ids joined by commas in the given order.
  ASSERT_TRUE(WaitForRequests(kKeliuService, "/detail/daily", 1));
  const auto sent = sim_->JournalFor(kKeliuService, "/detail/daily");
  ASSERT_EQ(sent.size(), 1u);
  const std::string* ids = sent[0].request.Find("store_ids");
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(*ids, "3,14,159");

  // An empty store list is still sent, with store_ids present but empty; a missing field would
  // make Find return null.
  ASSERT_EQ(Main().GetKeliuMsg({}), 0);
  ASSERT_TRUE(WaitForRequests(kKeliuService, "/detail/daily", 2));
  const std::string* none = sim_->JournalFor(kKeliuService, "/detail/daily")[1].request.Find("store_ids");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(*none, "");
}

}  // namespace
