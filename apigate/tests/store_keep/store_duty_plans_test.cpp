// Store-duty plans end to end against the simulator's plan service: the
// plan list, the alarm pager along the cursor, a plan's whole life, and the
// requests that are refused or fail.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/store_keep_api.h"
#include "core/param_block.h"
#include "duty_fixture.h"

namespace {

// One decoded SDKMSG_GET_MOTION_LIST2 notice: four leading integers, then the motion records that
// fill the rest of its extra bytes.
struct DutyPlanPage {
  int32_t planId = 0;
  int32_t pageIndex = 0;
  int32_t cursor = 0;
  int32_t nextCursor = 0;
  std::vector<SdkMotionInfo> items;
};

// Splits the extra bytes by position, so the order of the four head values here must match the
// order in which the notice is written.
DutyPlanPage ReadPage(const RecordedNotice& notice) {
  DutyPlanPage page;
  int32_t head[4] = {};
  // The copy is capped at the bytes present; a notice shorter than the head leaves the remaining
  // values at 0.
  std::memcpy(head, notice.extra.data(), std::min(sizeof(head), notice.extra.size()));
  page.planId = head[0];
  page.pageIndex = head[1];
  page.cursor = head[2];
  page.nextCursor = head[3];
  // Records start right after the 16-byte head. The bound takes whole records only, so a trailing
  // fragment is dropped and the copy never reads past the end.
  for (size_t at = sizeof(head); at + sizeof(SdkMotionInfo) <= notice.extra.size(); at += sizeof(SdkMotionInfo)) {
    SdkMotionInfo motion{};
    // Copying avoids reading a struct in place from a byte buffer that need not be aligned for it.
    std::memcpy(&motion, notice.extra.data() + at, sizeof(motion));
    page.items.push_back(motion);
  }
  return page;
}

// Plans and FindPlan show what the service holds after a change, while Pages turns the pager's
// notices into DutyPlanPage values in their order of arrival.
class StoreDutyPlans : public DutyFixture {
 protected:
  // Every call runs a fresh list request to its end notice, so the result shows the service's
  // state at that moment and never an earlier copy.
  std::vector<SdkPlanInfo> Plans() {
    const auto notices = Run([] { return Sdk_Get_Plan_List(); }, SDKMSG_GET_PLAN_LIST_END);
    std::vector<SdkPlanInfo> plans;
    for (const RecordedNotice& n : OfId(notices, SDKMSG_GET_PLAN_LIST_ITEM)) plans.push_back(Record<SdkPlanInfo>(n.data));
    return plans;
  }

  // The result points into the caller's vector and is valid only as long as that vector lives; an
  // id that is not listed gives nullptr.
  static const SdkPlanInfo* FindPlan(const std::vector<SdkPlanInfo>& plans, int32_t id) {
    for (const SdkPlanInfo& plan : plans) {
      if (plan.nPlanId == id) return &plan;
    }
    return nullptr;
  }

  std::vector<DutyPlanPage> Pages(const std::vector<RecordedNotice>& notices) {
    std::vector<DutyPlanPage> pages;
    for (const RecordedNotice& n : OfId(notices, SDKMSG_GET_MOTION_LIST2)) pages.push_back(ReadPage(n));
    return pages;
  }
};

TEST_F(StoreDutyPlans, ListReportsEachPlanWithItsDailyWindow) {
  const auto notices = Run([] { return Sdk_Get_Plan_List(); }, SDKMSG_GET_PLAN_LIST_END);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_PLAN_LIST, SDKMSG_GET_PLAN_LIST_ITEM, SDKMSG_GET_PLAN_LIST_ITEM,
                                            SDKMSG_GET_PLAN_LIST_END}));
  EXPECT_EQ(notices[0].Result().nCode, 0);
  // The end notice is a bare marker and carries no plan record.
  EXPECT_TRUE(notices.back().data.empty());
  EXPECT_EQ(LastTarget(cloudsim::kPlanService, "/plan/all"), "/plan/all?token=" + Token() + "&av=1&platform=pc");
  const SdkPlanInfo night = Record<SdkPlanInfo>(notices[1].data);
  EXPECT_EQ(night.nPlanId, 41);
  EXPECT_EQ(night.nStoreId, 301);
  EXPECT_STREQ(night.achStartTime, "22:00:00");
  EXPECT_STREQ(night.achEndTime, "06:00:00") << "a window across midnight ends with its second pair";
  EXPECT_STREQ(night.achStoreName, "North One");
  EXPECT_EQ(night.nCount, 20);
  EXPECT_EQ(night.nPlanStatus, 1);
  EXPECT_STREQ(night.achPicUrl, "https://pictures.example/duty/41/19.jpg");
  const SdkPlanInfo day = Record<SdkPlanInfo>(notices[2].data);
  EXPECT_STREQ(day.achStartTime, "08:00:00");
  EXPECT_STREQ(day.achEndTime, "18:00:00");
  EXPECT_EQ(day.nPlanStatus, 0);
  // A plan without a picture reports an empty text.
  EXPECT_EQ(day.achPicUrl[0], '\0');
}

TEST_F(StoreDutyPlans, PagerFollowsTheCursorToTheEndAndResumesFromOne) {
  // The arguments are the plan, the first page index, the number of pages and the starting cursor.
  // Each page brings its own SDKMSG_GET_MOTION_LIST2, so the wait is for three of them, although
  // ten pages are allowed.
  auto notices = Run([] { return Sdk_Get_Motion_List2(41, 0, 10, 0); }, SDKMSG_GET_MOTION_LIST2, 3);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_MOTION_LIST, SDKMSG_GET_MOTION_LIST2, SDKMSG_GET_MOTION_LIST,
                                            SDKMSG_GET_MOTION_LIST2, SDKMSG_GET_MOTION_LIST, SDKMSG_GET_MOTION_LIST2}));
  EXPECT_EQ(notices[0].Result().nExtra, 41);
  std::vector<DutyPlanPage> pages = Pages(notices);
  ASSERT_EQ(pages.size(), 3u);
  // The columns are page index, cursor used, next cursor and number of items. The 9 + 9 + 2 items
  // make up the plan's 20 alarms, and a next cursor of -1 marks the last page.
  const int32_t expected[][4] = {{0, 0, 9, 9}, {1, 9, 18, 9}, {2, 18, -1, 2}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].planId, 41);
    EXPECT_EQ(pages[i].pageIndex, expected[i][0]);
    EXPECT_EQ(pages[i].cursor, expected[i][1]);
    EXPECT_EQ(pages[i].nextCursor, expected[i][2]);
    EXPECT_EQ(pages[i].items.size(), static_cast<size_t>(expected[i][3]));
  }
  // Alarms come highest number first: page one opens with number 19, id 9000 + 4100 + 19 = 13119,
  // and page three closes with number 0.
  EXPECT_EQ(pages[0].items[0].nId, 9000 + 4100 + 19);
  EXPECT_STREQ(pages[2].items[1].achPicUrl, "https://pictures.example/duty/41/0.jpg");
  EXPECT_EQ(pages[2].items[1].nPlanId, 41);
  const auto sent = Sent(cloudsim::kPlanService, "/plan/alarm/cursor");
  ASSERT_EQ(sent.size(), 3u);
  // The first request has no cursor key, since it starts from cursor 0; the later ones carry the
  // next cursor of the page before.
  EXPECT_EQ(sent[0].request.target,
            "/plan/alarm/cursor?&av=1&platform=pc&token=" + Token() + "&plan_id=41&count=9");
  EXPECT_EQ(sent[1].request.Value("cursor"), "9");
  EXPECT_EQ(sent[2].request.Value("cursor"), "18");

  // Resuming takes the page index and the cursor from the caller: index 1 with cursor 9 fetches
  // the same page as the second one above.
  notices = Run([] { return Sdk_Get_Motion_List2(41, 1, 1, 9); }, SDKMSG_GET_MOTION_LIST2);
  pages = Pages(notices);
  ASSERT_EQ(pages.size(), 1u) << "one page asked, one page fetched";
  EXPECT_EQ(pages[0].pageIndex, 1);
  EXPECT_EQ(pages[0].cursor, 9);
  EXPECT_EQ(pages[0].nextCursor, 18);
  EXPECT_EQ(SentValue(cloudsim::kPlanService, "/plan/alarm/cursor", "cursor"), "9");
}

TEST_F(StoreDutyPlans, PagerEndsAtAnEmptyPageARepeatedCursorOrNoPagesAsked) {
  // Plan 42 has no alarms, so SDKMSG_GET_MOTION_LIST3 arrives alone, with code 0 and the plan's
  // id, and no page notice precedes it.
  auto notices = Run([] { return Sdk_Get_Motion_List2(42, 0, 5, 0); }, SDKMSG_GET_MOTION_LIST3);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_MOTION_LIST3}));
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 42);

  ASSERT_EQ(Sdk_Get_Motion_List2(41, 0, 0, 0), 0);
  // No notice is awaited for a request of zero pages, so the queue is drained before the journal
  // is counted.
  Drain();
  // The single entry is the request made for plan 42 above.
  EXPECT_EQ(Sent(cloudsim::kPlanService, "/plan/alarm/cursor").size(), 1u) << "no pages asked, nothing sent";

  // A service that names the same next cursor again would keep the pager
  // going for every page asked.
  sim_->Script(cloudsim::RouteKey{cloudsim::kPlanService, "GET", "/plan/alarm/cursor"},
               cloudsim::Answer::Envelope(0, "ok", R"({"items":[{"id":"1"}],"next_cursor":"5"})"));
  // Fifty pages are allowed, but the first answer leads to cursor 5 and the second names 5 again,
  // which ends the run after two pages.
  notices = Run([] { return Sdk_Get_Motion_List2(41, 0, 50, 0); }, SDKMSG_GET_MOTION_LIST2, 2);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_MOTION_LIST2).size(), 2u);
  // One request for plan 42 and two from this run make three.
  EXPECT_EQ(Sent(cloudsim::kPlanService, "/plan/alarm/cursor").size(), 3u) << "the cursor 5 was followed once";
}

TEST_F(StoreDutyPlans, APlanIsCreatedChangedClosedOpenedAndDeleted) {
  std::vector<SdkUserInfo> receivers(1);
  receivers[0].dwUserId = 501;
  // The first field is the plan id, still 0 because the plan does not exist yet; only the device
  // and the channel go into the request.
  std::vector<SdkPlanChannelItem> cameras = {{0, 7001, 1}};
  auto notices = Run([&] { return Sdk_Create_Plan(301, "23:00:00", "05:00:00", &receivers, &cameras); },
                     SDKMSG_CREATE_PLAN);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  // A window that ends earlier than it starts is sent as two pairs split at midnight: 23:00:00 to
  // 23:59:59, then 00:00:00 to 05:00:00.
  EXPECT_EQ(Sent(cloudsim::kPlanService, "/plan/add").back().request.body,
            "store_id=301&execute_cycle=[[\"23:00:00\",\"23:59:59\"],[\"00:00:00\",\"05:00:00\"]]&user_ids=501"
            "&devices=[{\"device_auto_id\":7001,\"channel_id\":1}]");
  std::vector<SdkPlanInfo> plans = Plans();
  ASSERT_EQ(plans.size(), 3u);
  // The service assigns the id and lists the new plan after the two existing ones. All later steps
  // work on this id.
  const int32_t id = plans.back().nPlanId;
  EXPECT_STREQ(plans.back().achStartTime, "23:00:00");
  EXPECT_STREQ(plans.back().achEndTime, "05:00:00");

  receivers.resize(2);
  receivers[1].dwUserId = 502;
  cameras.push_back({0, 7003, 1});
  // Equal start and end times are not treated as crossing midnight: they go out as one pair, as
  // the check of execute_cycle below shows.
  notices = Run([&] { return Sdk_Modify_Plan(id, "08:00:00", "08:00:00", &receivers, &cameras); },
                SDKMSG_MODIFY_PLAN);
  // The size is asserted first, because the next lines decode the extra bytes as a plan record.
  ASSERT_EQ(notices.back().extra.size(), sizeof(SdkPlanInfo));
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(Record<SdkPlanInfo>(notices.back().extra).nPlanId, id);
  EXPECT_EQ(SentValue(cloudsim::kPlanService, "/plan/edit", "execute_cycle"), R"([["08:00:00","08:00:00"]])");

  notices = Run([&] { return Sdk_Get_Recv_User_List(id); }, SDKMSG_GET_RECV_USER_LIST_END);
  const auto users = OfId(notices, SDKMSG_GET_RECV_USER_LIST_ITEM);
  // Two receivers, and further down two cameras, show that the edit stored the longer lists and
  // not those the plan was created with.
  ASSERT_EQ(users.size(), 2u);
  const SdkUserInfo alice = Record<SdkUserInfo>(users[0].data);
  EXPECT_EQ(alice.dwRoleLevel, id) << "the first field names the plan";
  EXPECT_EQ(alice.dwUserId, 501);
  EXPECT_STREQ(alice.achRealName, "Alice Owner");
  EXPECT_STREQ(alice.achMobile, "13800000001");
  notices = Run([&] { return Sdk_Get_Plan_Channel_List(id); }, SDKMSG_GET_PLAN_CHANNEL_LIST2);
  const auto channels = OfId(notices, SDKMSG_GET_PLAN_CHANNEL_LIST_ITEM);
  ASSERT_EQ(channels.size(), 2u);
  const SdkPlanChannelItem second = Record<SdkPlanChannelItem>(channels[1].data);
  // The plan id was posted as 0 and comes back filled in.
  EXPECT_EQ(second.nPlanId, id);
  EXPECT_EQ(second.nDeviceAutoId, 7003);
  EXPECT_EQ(notices.back().Result().nExtra, id);

  // One row for each status change: the call to post, the notice that answers it, the path it must
  // reach and the status the plan list must show afterwards.
  struct Step {
    int (*post)(int);
    int resultId;
    const char* path;
    int32_t status;
  };
  // Closing comes first, so that opening has to move the status from 0 back to 1 and cannot pass
  // on a plan that was open all along.
  const Step steps[] = {{&Sdk_Get_Close_Plan, SDKMSG_GET_CLOSE_PLAN, "/plan/close", 0},
                        {&Sdk_Get_Open_Plan, SDKMSG_GET_OPEN_PLAN, "/plan/open", 1}};
  for (const Step& step : steps) {
    notices = Run([&] { return step.post(id); }, step.resultId);
    EXPECT_EQ(notices.back().Result().nCode, 0) << step.path;
    EXPECT_EQ(notices.back().Result().nExtra, id);
    EXPECT_EQ(Sent(cloudsim::kPlanService, step.path).back().request.body, "plan_id=" + std::to_string(id));
    ASSERT_NE(FindPlan(Plans(), id), nullptr);
    // Plans() returns a temporary that lives until the end of this expression, so the pointer may
    // be read here but must not be kept in a variable.
    EXPECT_EQ(FindPlan(Plans(), id)->nPlanStatus, step.status) << step.path;
  }
  notices = Run([&] { return Sdk_Get_Delete_Plan(id); }, SDKMSG_GET_DELETE_PLAN);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  // A deleted plan leaves the list altogether instead of staying there with another status.
  EXPECT_EQ(FindPlan(Plans(), id), nullptr);
}

// Two creations are posted back to back without waiting in between, so receivers or cameras shared
// between pending requests would show up in the wrong body.
TEST_F(StoreDutyPlans, EachChangeSendsItsOwnReceiversAndCameras) {
  std::vector<SdkUserInfo> first(1);
  first[0].dwUserId = 501;
  std::vector<SdkUserInfo> second(1);
  second[0].dwUserId = 502;
  const std::vector<SdkPlanChannelItem> cameras = {{0, 7002, 2}};
  // WaitFor takes a total, so the results already recorded are counted first and two are added to
  // them.
  const size_t before = OfId(host_.Notices(), SDKMSG_CREATE_PLAN).size();
  // A null camera list is accepted and sent as an empty array.
  ASSERT_EQ(Sdk_Create_Plan(302, "09:00:00", "10:00:00", &first, nullptr), 0);
  ASSERT_EQ(Sdk_Create_Plan(302, "11:00:00", "12:00:00", &second, &cameras), 0);
  WaitFor(SDKMSG_CREATE_PLAN, before + 2);
  Drain();
  // The two bodies are told apart by their window and not by position, so the test holds whichever
  // request reaches the service first.
  for (const cloudsim::JournalEntry& entry : Sent(cloudsim::kPlanService, "/plan/add")) {
    const bool morning = entry.request.Value("execute_cycle").find("09:00:00") != std::string::npos;
    EXPECT_EQ(entry.request.Value("user_ids"), morning ? "501" : "502");
    EXPECT_EQ(entry.request.Value("devices"), morning ? "[]" : R"([{"device_auto_id":7002,"channel_id":2}])");
  }
}

TEST_F(StoreDutyPlans, RefusalsAndFailuresAreReportedUnderTheRequestsResult) {
  // A pager request without its whole parameter record is not read past.
  auto notices = Run([&] { return manager_->Post(12, 2053, NewIntBlock(41), nullptr, false); },
                     SDKMSG_GET_MOTION_LIST);
  // Code 1 comes from the missing parameters alone: the journal below shows that no request was
  // sent.
  EXPECT_EQ(notices.back().Result().nCode, 1);
  EXPECT_TRUE(Sent(cloudsim::kPlanService, "/plan/alarm/cursor").empty());

  sim_->Script(cloudsim::RouteKey{cloudsim::kPlanService, "GET", "/plan/all"}, cloudsim::Answer::Text(200, "<html>"));
  // The wait is for the opening notice, since neither items nor an end notice follow a list that
  // cannot be read.
  notices = Run([] { return Sdk_Get_Plan_List(); }, SDKMSG_GET_PLAN_LIST);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_PLAN_LIST}));
  // An answer that arrives but is no JSON gives code 2, while the refused connection below gives
  // code 1.
  EXPECT_EQ(notices[0].Result().nCode, 2);

  sim_->InjectFault(cloudsim::RouteKey{cloudsim::kPlanService, "GET", "/plan/device/all"}, cloudsim::Fault::Refuse());
  notices = Run([] { return Sdk_Get_Plan_Channel_List(41); }, SDKMSG_GET_PLAN_CHANNEL_LIST);
  EXPECT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_PLAN_CHANNEL_LIST}));
  EXPECT_EQ(notices[0].Result().nCode, 1);
  // Removes the scripted page and the fault, so the last request meets the service's own
  // behaviour.
  sim_->ClearScripts();

  notices = Run([] { return Sdk_Get_Open_Plan(999); }, SDKMSG_GET_OPEN_PLAN);
  EXPECT_NE(notices.back().Result().nCode, 0) << "the service does not know the plan";
  // The plan id is reported even though the service does not know it, so the caller can tell which
  // request failed; the service's message comes along as text.
  EXPECT_EQ(notices.back().Result().nExtra, 999);
  EXPECT_STREQ(notices.back().Result().achReserved, "plan not found");
}

}  // namespace
