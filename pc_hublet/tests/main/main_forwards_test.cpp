// The passed-on requests and the store tags end to end: the slot call, the
// request in the simulator's journal and the notification.
#include <apigate/apigate.h>
#include <cloudsim/services.h>

#include <vector>

#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

class MainForwards : public maintest::MainHub {};

TEST_F(MainForwards, PassedOnRequestsReachTheServiceAndTheirAnswersTheClient) {
  ASSERT_TRUE(SignIn());
  ASSERT_EQ(Main().GetProjectAngle(9001, 501), 0);
  WaitFor(WM_HUB_PROJECT_ANGLE_RSP);
  EXPECT_EQ(RequestsOf(cloudsim::kWebsiteService, "/group/get_project_angle"), 1u);
  ASSERT_EQ(Main().GetUserConfig(), 0);
  WaitFor(WM_HUB_USER_CONFIG_RSP);
  EXPECT_EQ(RequestsOf(cloudsim::kExamineService, "/user/config"), 1u);
}

TEST_F(MainForwards, StoreTagsComeFreshAndARefusedListTellsNothing) {
  ASSERT_TRUE(SignIn());
  ASSERT_EQ(Main().GetStoreTagList(), 0);
  const Seen tag = WaitFor(WM_HUB_STORE_TAG_LIST_RSP);
  EXPECT_EQ(RequestsOf(cloudsim::kBaseService, "/store/list_tag"), 1u);
  EXPECT_EQ(tag.wParam, 0u) << "a fresh list is told without a result";
  std::vector<SdkStoreTagInfo> tags;
  Main().GetStoreTagList2(&tags);
  EXPECT_FALSE(tags.empty()) << "the web-API client keeps the tags it told";

  // A refused list and the stores of one tag (no request of the service)
  // tell nothing; the next fresh list is the only one told.
  Fault(cloudsim::kBaseService, "/store/list_tag", cloudsim::Fault::ServiceCode(500, "busy"));
  ASSERT_EQ(Main().GetStoreTagList(), 0);
  ASSERT_TRUE(WaitForRequests(cloudsim::kBaseService, "/store/list_tag", 2));
  ASSERT_EQ(Main().GetStoreListFromTag(tags.empty() ? 1 : tags[0].nTagId), 0);
  sim_->ClearScripts();
  ASSERT_EQ(Main().GetStoreTagList(), 0);
  WaitFor(WM_HUB_STORE_TAG_LIST_RSP, 2);
  EXPECT_EQ(RequestsOf(cloudsim::kBaseService, "/store/list_tag"), 3u) << "the stores of a tag asked the service";
  EXPECT_EQ(CountOf(WM_HUB_STORE_TAG_LIST_RSP), 2u) << "a refused list was told";
}

}  // namespace
