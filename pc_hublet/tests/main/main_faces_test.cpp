// Faces end to end: the two arrival lists kept with their paging, and a
// member's details asked from the network once, then answered from the
// cache inside the asking call (also to a client that calls in again
// from that notification), asked anew with force, and gone after a logout.
#include <apigate/face_list_api.h>
#include <cloudsim/services.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hublet/face_list_page.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

// Requests are counted on this path to tell an answer from the cache from one fetched anew, since
// both arrive as the same notification.
constexpr char kDetailPath[] = "/member/user/detail";

// The struct starts zeroed and one byte less than the field is copied, so user_id stays terminated
// even when the given id is too long and gets cut.
SdkFaceUserParam Member(const char* userId) {
  SdkFaceUserParam query{};
  query.store_id = 301;
  std::strncpy(query.user_id, userId, sizeof(query.user_id) - 1);
  return query;
}

class MainFaces : public maintest::MainHub {
 protected:
  size_t DetailRequests() const { return RequestsOf(cloudsim::kWebsiteService, kDetailPath); }
};

TEST_F(MainFaces, ArrivalsFillListZeroAndOneUsersArrivalsListOne) {
  ASSERT_TRUE(SignIn());
  SdkFaceListParam query{};
  // Two a page out of three arrivals: nCount and the entries must say 2 while nTotal says 3, which
  // shows that the total comes from the answer and not from the rows held.
  query.limit = 2;
  query.page = 1;
  query.start_time = maintest::LocalMidnight(2024, 5, 20);
  query.days = 1;
  ASSERT_EQ(Main().GetFaceList(&query, "301"), 0);
  const Seen all = WaitFor(WM_HUB_FACE_LIST_RSP);
  EXPECT_EQ(all.wParam, 0u);
  EXPECT_EQ(all.lParam, 0) << "list 0";
  const FaceListPage* page = Main().GetFaceListItem(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->nPageNo, 1);
  EXPECT_EQ(page->nPageSize, 2);
  EXPECT_EQ(page->nTotal, 3);
  ASSERT_EQ(page->nCount, 2);
  ASSERT_EQ(page->entries.size(), 2u);
  EXPECT_STREQ(page->entries[0].user_id, "FU1001");

  // This query names a user and passes no stores. That choice sends the answer to list 1, and
  // lParam tells the client which list to read.
  SdkFaceListParam mine{};
  std::strcpy(mine.user_id, "FU1001");
  ASSERT_EQ(Main().GetFaceList(&mine, nullptr), 0);
  // The first answer has already been recorded under the same message, so the wait asks for the
  // second one.
  const Seen one = WaitFor(WM_HUB_FACE_LIST_RSP, 2);
  EXPECT_EQ(one.lParam, 1) << "one user's arrivals go to list 1";
  EXPECT_EQ(Main().GetFaceListItem(0)->nCount, 2) << "list 0 keeps its page";
  EXPECT_FALSE(Main().GetFaceListItem(1)->entries.empty());
}

TEST_F(MainFaces, AnEmptyPageIsToldApartFromAnAnswerThatCouldNotBeRead) {
  ASSERT_TRUE(SignIn());
  SdkFaceListParam query{};
  query.limit = 20;
  query.page = 1;
  // A day in 2020, on which the world has no arrivals. The service answers properly but with no
  // rows, and wParam then carries kFaceListNoArrival instead of 0.
  query.start_time = maintest::LocalMidnight(2020, 1, 6);
  query.days = 1;
  ASSERT_EQ(Main().GetFaceList(&query, "301"), 0);
  EXPECT_EQ(WaitFor(WM_HUB_FACE_LIST_RSP).wParam, kFaceListNoArrival) << "a range without arrivals";

  // The same query is sent again, so the body that is not JSON is the one difference between the
  // two answers. Their codes must differ, or a client would show a broken answer as a day without
  // visitors.
  sim_->InjectFault({cloudsim::kWebsiteService, "POST", "/face/get"}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Main().GetFaceList(&query, "301"), 0);
  const WPARAM unreadable = WaitFor(WM_HUB_FACE_LIST_RSP, 2).wParam;
  EXPECT_NE(unreadable, 0u);
  EXPECT_NE(unreadable, kFaceListNoArrival) << "an answer that could not be read is no empty page";
}

TEST_F(MainFaces, HeldDetailsAreAnsweredInsideTheCallAndForceAsksAgain) {
  ASSERT_TRUE(SignIn());
  const SdkFaceUserParam query = Member("FU1002");
  ASSERT_EQ(Main().GetFaceUserDetail(&query, 0), 0);
  const Seen fetched = WaitFor(WM_HUB_FACE_USER_DETAIL_RSP);
  EXPECT_EQ(fetched.wParam, 0u);
  EXPECT_EQ(DetailRequests(), 1u);
  SdkFaceUserDetailInfo detail{};
  SdkFaceConsumptionInfo record{};
  std::vector<SdkFaceTagItem> tags;
  Main().GetFaceUserDetailData("FU1002", &detail, &record, &tags);
  EXPECT_STREQ(detail.realname, "Bo Chen");

  // From the cache: the notification comes before the call returns, and
  // the client may call in again from inside it.
  SdkFaceUserDetailInfo inside{};
  auto previous = relay_.onMessage;
  // Reads the cache from within the notification, while GetFaceUserDetail is still on the stack.
  // It then hands the message on and returns the earlier handler's result, so the relay goes on
  // working as before.
  relay_.onMessage = [&](UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_HUB_FACE_USER_DETAIL_RSP) Main().GetFaceUserDetailData("FU1002", &inside, nullptr, nullptr);
    return previous(msg, w, l);
  };
  EXPECT_EQ(Main().GetFaceUserDetail(&query, 0), 0);
  // No messages are pumped between the call and this check, so a second notification can only have
  // been sent before the call returned.
  ASSERT_EQ(CountOf(WM_HUB_FACE_USER_DETAIL_RSP), 2u) << "answered inside the call";
  const Seen cached = SeenOf(WM_HUB_FACE_USER_DETAIL_RSP)[1];
  EXPECT_EQ(cached.wParam, 0u);
  EXPECT_EQ(cached.lParam, reinterpret_cast<LPARAM>(&query)) << "the caller's own query";
  EXPECT_STREQ(inside.realname, "Bo Chen");
  relay_.onMessage = previous;
  // Gives a request that was wrongly sent time to reach the simulator before the count is taken.
  hubtest::PumpIdle();
  EXPECT_EQ(DetailRequests(), 1u) << "no request for held details";

  ASSERT_EQ(Main().GetFaceUserDetail(&query, 1), 0);
  WaitFor(WM_HUB_FACE_USER_DETAIL_RSP, 3);
  EXPECT_EQ(DetailRequests(), 2u) << "force drops the held details and asks";

  Main().Reset();
  SdkFaceUserDetailInfo gone{};
  // The same read gave "Bo Chen" without a request before the reset. Now it must leave the name
  // empty, or the next account would see this one's member.
  Main().GetFaceUserDetailData("FU1002", &gone, nullptr, nullptr);
  EXPECT_STREQ(gone.realname, "") << "nothing of the account that left";
}

}  // namespace
