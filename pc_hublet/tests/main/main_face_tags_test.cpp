// A member's tags through the main module: hublet hands the web-API client
// an array of its own, which the client frees once it has taken the
// request (hublet frees it when the client refuses it). The request carries
// every tag and the caller's list stays its own; each request is answered
// by its notification, a failure included.
#include <apigate/face_list_api.h>
#include <cloudsim/services.h>

#include <cstring>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

SdkFaceTagItem MemberTag(const char* userId, int32_t tagId) {
  SdkFaceTagItem tag{};
  std::strncpy(tag.id, userId, sizeof(tag.id) - 1);
  tag.tag_id = tagId;
  return tag;
}

class MainFaceTags : public maintest::MainHub {
 protected:
  std::vector<int64_t> WorldTagIds() const {
    std::vector<int64_t> ids;
    for (const cloudsim::FaceTag& tag : sim_->WorldCopy().faces.tags) ids.push_back(tag.id);
    return ids;
  }
};

TEST_F(MainFaceTags, PostedTagsReachTheServiceAndTheCallersListStaysItsOwn) {
  ASSERT_TRUE(SignIn());
  const std::vector<int64_t> ids = WorldTagIds();
  ASSERT_GE(ids.size(), 2u) << "the world has member tags";
  const std::vector<SdkFaceTagItem> tags = {MemberTag("FU1002", static_cast<int32_t>(ids[0])),
                                            MemberTag("FU1002", static_cast<int32_t>(ids[1]))};
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Main().SetFaceUserTag(tags), 0);
    const maintest::Seen answer = WaitFor(WM_HUB_SET_FACE_USER_TAG_RSP, static_cast<size_t>(round));
    EXPECT_EQ(answer.wParam, 0u);
    EXPECT_EQ(tags[1].tag_id, ids[1]) << "the caller's list is untouched";
  }
  const std::vector<cloudsim::JournalEntry> bound = sim_->JournalFor(cloudsim::kWebsiteService, "/face/add_user_tag");
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0].request.Value("user_id"), "FU1002");
  EXPECT_EQ(bound[0].request.Value("tag_id_str"), std::to_string(ids[0]) + "," + std::to_string(ids[1]));
}

TEST_F(MainFaceTags, AnEmptyListIsRefusedAndTagsBeforeALoginFailWithoutARequest) {
  EXPECT_NE(Main().SetFaceUserTag({}), 0) << "an empty list is refused before anything is handed over";
  // Before a login the request is taken (the client owns the array from
  // there) and answered with a failure; nothing reaches the service.
  const std::vector<SdkFaceTagItem> tags = {MemberTag("FU1002", 1)};
  ASSERT_EQ(Main().SetFaceUserTag(tags), 0);
  const maintest::Seen refused = WaitFor(WM_HUB_SET_FACE_USER_TAG_RSP);
  EXPECT_NE(refused.wParam, 0u);
  EXPECT_EQ(RequestsOf(cloudsim::kWebsiteService, "/face/add_user_tag"), 0u);
}

}  // namespace
