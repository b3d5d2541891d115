// The customer-flow keep-alive and today's daily counts, with "today" taken
// from the manual clock.
#include <ctime>
#include <string>

#include "car_license/plate_fixture.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

using ApigateKeliu = PlateFixture;

// Noon UTC keeps the local date at 2024-03-01 in zones from UTC-12 up to just short of UTC+12.
constexpr int64_t kWallMs = 1'709'294'400'000;  // 2024-03-01 12:00 UTC

// The expected day follows the time zone of the machine, because localtime_r reads the zone of the
// process. The text takes 10 characters and a terminator, which fit in the 16 bytes.
std::string LocalDay(int64_t wallMs) {
  const auto seconds = static_cast<time_t>(wallMs / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[16] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
  return text;
}

TEST_F(ApigateKeliu, KeepAliveCarriesTheStoreOnEveryPath) {
  ASSERT_EQ(Sdk_Keliu_Living(301), 0);
  auto notices = Until(SDKMSG_KELIU_LIVING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(notices.back().Result().nExtra, 301);
  const auto sent = Sent(kKeliu, "/keep/living");
  ASSERT_EQ(sent.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // query begins with exactly this text.
  EXPECT_EQ(sent[0].request.rawQuery.rfind("&av=1&platform=pc&token=", 0), 0u);

  // The number of notices so far marks where the next wait begins, so the result already received
  // for 301 is not taken for the one of 999.
  size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Keliu_Living(999), 0);
  notices = Until(SDKMSG_KELIU_LIVING, before);
  EXPECT_NE(notices.back().Result().nCode, 0);
  EXPECT_EQ(notices.back().Result().nExtra, 999);

  // With the connection closed the call still returns 0. The failure arrives later as code 1, and
  // the store number still comes with it.
  sim_->InjectFault(cloudsim::RouteKey{kKeliu, "GET", "/keep/living"}, cloudsim::Fault::Close());
  before = host_.Notices().size();
  ASSERT_EQ(Sdk_Keliu_Living(302), 0);
  notices = Until(SDKMSG_KELIU_LIVING, before);
  EXPECT_EQ(notices.back().Result().nCode, 1);
  EXPECT_EQ(notices.back().Result().nExtra, 302);
}

TEST_F(ApigateKeliu, DailyCountsOfTodayComeAfterTheirResult) {
  // The clock has to be replaced before the request is made, since the day in the query is taken
  // from it.
  vextest::ScopedManualClock clock(1'000'000, kWallMs);
  ASSERT_EQ(Sdk_Get_Keliu_Msg("301,302"), 0);
  const auto notices = Until(SDKMSG_GET_KELIU_MSG);
  // Until waits just for the result, and the two store records come after it. The order can be
  // compared once all three notices are in.
  ASSERT_TRUE(host_.WaitForCount(3));
  const auto all = host_.Notices();
  ASSERT_EQ(Ids(all), (std::vector<int>{SDKMSG_GET_KELIU_MSG, SDKMSG_GET_KELIU_MSG_ITEM, SDKMSG_GET_KELIU_MSG_ITEM}));
  const auto first = Record<SdkKeliuMsgItem>(all[1].data);
  EXPECT_EQ(first.store_id, 301);
  EXPECT_EQ(first.entry_count, 120);
  EXPECT_EQ(first.pass_count, 480);
  EXPECT_EQ(std::string(first.date), LocalDay(kWallMs));
  const std::string query = Sent(kKeliu, "/detail/daily").back().request.rawQuery;
  const std::string day = LocalDay(kWallMs);
  EXPECT_NE(query.find("&start_time=" + day + "&end_time=" + day + "&av=1&platform=pc&store_ids=301,302"),
            std::string::npos);
}

TEST_F(ApigateKeliu, ElementsStartClearedAndANullDataIsNoSuccess) {
  // Store "12ab" reads as 12. Its two list entries share one record, so the later one stays: 3
  // entries on "d2". The null element yields no record, which makes "13" the third notice.
  Script(kKeliu, "GET", "/detail/daily", 0,
         R"([{"store_id":"12ab","list":[{"entry_count":1,"pass_count":2,"date":"d1"},)"
         R"({"entry_count":3,"pass_count":4,"date":"d2"}]},null,{"store_id":"13"}])");
  ASSERT_EQ(Sdk_Get_Keliu_Msg(""), 0);
  ASSERT_TRUE(host_.WaitForCount(3));
  auto all = host_.Notices();
  const auto first = Record<SdkKeliuMsgItem>(all[1].data);
  EXPECT_EQ(first.store_id, 12);
  EXPECT_EQ(first.entry_count, 3);
  EXPECT_STREQ(first.date, "d2");
  const auto second = Record<SdkKeliuMsgItem>(all[2].data);
  // This store has no list, so its counts and date must be empty and not left over from store 12.
  EXPECT_EQ(second.store_id, 13);
  EXPECT_EQ(second.entry_count, 0);
  EXPECT_STREQ(second.date, "");
  // An empty store list is accepted and the key is still sent, while the null pointer at the end
  // of this test is refused with -1.
  EXPECT_NE(Sent(kKeliu, "/detail/daily").back().request.rawQuery.find("&store_ids="), std::string::npos);

  sim_->ClearScripts();
  Script(kKeliu, "GET", "/detail/daily", 0, "null");
  const size_t before = host_.Notices().size();
  ASSERT_EQ(Sdk_Get_Keliu_Msg("301"), 0);
  const auto notices = Until(SDKMSG_GET_KELIU_MSG, before);
  EXPECT_EQ(notices.back().Result().nCode, 0) << "a null \"data\" lists no stores";
  EXPECT_EQ(Sdk_Get_Keliu_Msg(nullptr), -1);
}

}  // namespace
