/*
 * Checks the parts of CDataCache that depend on the clock or on the signed-in account. Bind and
 * audio queries are asked just inside and exactly at their limits of one minute and five minutes,
 * on a clock that the test moves by hand. Asking is not neutral: an accepted query is recorded and
 * governs the next answer. After a sign-in with another account, the next GetInstance hands out an
 * emptied cache, so the tests fetch the pointer again; the last one does so from six threads at
 * once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <vexor/base/clock.h>

#include "hub/hublet_manager.h"
#include "hublet/hublet.h"
#include "modules/main/data_cache.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

// Audios are grouped by queryKey, and within a group the id identifies the entry.
SdkTymbrAudioItem Audio(const char* id, const char* queryKey, int start, int end) {
  SdkTymbrAudioItem audio{};
  std::strncpy(audio.id, id, sizeof(audio.id) - 1);
  std::strncpy(audio.achQueryKey, queryKey, sizeof(audio.achQueryKey) - 1);
  audio.start_time = start;
  audio.end_time = end;
  return audio;
}

SdkTymbrAudioListParam Query(const char* key, int channel, int start, int end) {
  SdkTymbrAudioListParam query{};
  std::strncpy(query.achQueryKey, key, sizeof(query.achQueryKey) - 1);
  query.channel_id = channel;
  query.start_time = start;
  query.end_time = end;
  return query;
}

SdkTymbrBindItem Bind(const char* sn, int channel, int storeId) {
  SdkTymbrBindItem bind{};
  std::strncpy(bind.sn, sn, sizeof(bind.sn) - 1);
  bind.channel_id = channel;
  bind.store_id = storeId;
  return bind;
}

// Login needs the main manager to exist. A failed assertion leaves only this helper, so the
// calling test would continue without a sign-in.
void SignIn(const char* account) {
  ASSERT_NE(GetMainManager(), nullptr);
  SdkLoginParam param{};
  std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
  Login(&param);
}

class HubletCache : public ::testing::Test {
 protected:
  // Time stands still unless a test advances it, which makes the limits exact to the millisecond.
  vextest::ScopedManualClock clock_;
};

TEST_F(HubletCache, BindQueriesAreThrottledForAMinuteOnTheClock) {
  CDataCache* cache = CDataCache::GetInstance();
  EXPECT_TRUE(cache->CanQueryTymbrBind(0));
  EXPECT_TRUE(cache->CanQueryTymbrBind(0)) << "key 0 is never recorded";
  // This first ask for key 5 starts its minute; the allowed answer is what records it.
  EXPECT_TRUE(cache->CanQueryTymbrBind(5));
  SdkTymbrBindItem bind = Bind("door", 2, 301);
  cache->AddTymbrBind(&bind);
  EXPECT_TRUE(cache->FindTymbrBind(301, "door", 2));
  clock_->AdvanceMs(59'999);
  // A refused ask does not restart the minute, or the one at 59'999 + 1 = 60'000 ms would be
  // refused too.
  EXPECT_FALSE(cache->CanQueryTymbrBind(5)) << "just inside the minute";
  EXPECT_TRUE(cache->CanQueryTymbrBind(6)) << "per key";
  clock_->AdvanceMs(1);
  EXPECT_TRUE(cache->CanQueryTymbrBind(5)) << "a minute on";
  cache->ForgetTymbrBinds(301);
  EXPECT_FALSE(cache->FindTymbrBind(301, "door", 2)) << "emptied for the new answer";
  EXPECT_FALSE(cache->FindTymbrBind(0, "door", 2));
}

TEST_F(HubletCache, AudioQueriesUseTheCacheOnlyWhileItIsRecent) {
  CDataCache* cache = CDataCache::GetInstance();
  SdkTymbrAudioListParam first = Query("store-1", 1, 1000, 5000);
  // 1 means that the audios must be fetched, and the query becomes the one kept; 0 means that the
  // cache can answer.
  EXPECT_EQ(cache->CheckTymbrQuery(&first), 1);
  struct Case {
    SdkTymbrAudioListParam query;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {Query("store-1", 1, 2000, 4000), 0, "inside the range"},
      {Query("store-1", 2, 2000, 4000), 1, "another channel"},
      {Query("store-1", 1, 500, 5000), 1, "a range the cache does not cover"},
      {Query("store-2", 1, 1000, 5000), 1, "another key"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cache->CheckTymbrQuery(&c.query), c.expected) << c.why;
    // Every accepted query becomes the kept one; put the first one back.
    if (c.expected == 1) {
      // Five minutes make whatever query is now kept too old, so the first one is accepted again
      // and each case starts from the same state.
      clock_->AdvanceMs(300'000);
      ASSERT_EQ(cache->CheckTymbrQuery(&first), 1);
    }
  }
  clock_->AdvanceMs(299'999);
  // An answer from the cache does not renew the five minutes: one millisecond later the same query
  // is fetched again.
  EXPECT_EQ(cache->CheckTymbrQuery(&first), 0) << "just inside five minutes";
  clock_->AdvanceMs(1);
  EXPECT_EQ(cache->CheckTymbrQuery(&first), 1) << "five minutes on, fetched again";
  EXPECT_EQ(cache->CheckTymbrQuery(&first), 0) << "and that answer is the recent one";
}

TEST_F(HubletCache, AudiosAreUpsertedSortedAndCutByOverlap) {
  CDataCache* cache = CDataCache::GetInstance();
  SdkTymbrAudioItem late = Audio("a2", "own", 150, 300);
  SdkTymbrAudioItem touching = Audio("a3", "own", 200, 250);
  SdkTymbrAudioItem early = Audio("a1", "own", 50, 120);
  SdkTymbrAudioItem replaced = Audio("a1", "own", 90, 110);
  // Added out of order, with a1 twice, so that sorting by start and replacing by id are both
  // exercised.
  for (const SdkTymbrAudioItem* a : {&late, &touching, &early, &replaced}) cache->AddTymbrAudio(a);
  std::vector<SdkTymbrAudioItem> out(3);
  // In the window 100 to 200, a1 (90 to 110) and a2 (150 to 300) overlap. a3 starts at 200 and
  // only touches the end, so it is left out.
  EXPECT_EQ(cache->GetTymbrAudios("own", 100, 200, &out), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_STREQ(out[0].id, "a1");
  EXPECT_EQ(out[0].start_time, 90) << "upserted by id";
  EXPECT_STREQ(out[1].id, "a2");
  SdkTymbrAudioItem found{};
  EXPECT_EQ(cache->FindTymbrAudio("own", "a3", &found), 1);
  EXPECT_EQ(found.start_time, 200);
  EXPECT_EQ(cache->FindTymbrAudio("own", "zz", &found), 0);
  EXPECT_STREQ(found.id, "") << "zeroed when absent";
  cache->RemoveTymbrAudio("own");
  EXPECT_EQ(cache->GetTymbrAudios("own", 0, 1000, &out), 0);
  EXPECT_TRUE(out.empty());
}

TEST_F(HubletCache, AnotherAccountStartsWithAnEmptyCache) {
  SignIn("hal");
  CDataCache* cache = CDataCache::GetInstance();
  SdkTymbrAudioItem audio = Audio("a1", "own", 0, 100);
  cache->AddTymbrAudio(&audio);
  SdkTymbrBindItem bind = Bind("door", 1, 9);
  cache->AddTymbrBind(&bind);
  SdkTymbrAudioListParam query = Query("k", 1, 0, 100);
  cache->CheckTymbrQuery(&query);
  cache->CanQueryTymbrBind(9);
  cache->StoreReportFlags()[301] = true;
  SignIn("ivy");
  // The pointer is taken again because the cache is emptied on the first use after the sign-in.
  cache = CDataCache::GetInstance();
  std::vector<SdkTymbrAudioItem> out;
  EXPECT_EQ(cache->GetTymbrAudios("own", 0, 100, &out), 0);
  EXPECT_TRUE(cache->StoreReportFlags().empty());
  EXPECT_FALSE(cache->FindTymbrBind(9, "door", 1));
  // The clock has not moved, so under the same account this query would get 0, and the bind query
  // below would be refused.
  EXPECT_EQ(cache->CheckTymbrQuery(&query), 1) << "the former account's query does not answer";
  EXPECT_TRUE(cache->CanQueryTymbrBind(9));
}

// Several threads take the cache first after a sign-in (the client's call,
// the message pull, the cash lists): exactly one of them empties it, so what
// the first one stored is still there for the others.
TEST_F(HubletCache, TheFirstUsesAfterASignInEmptyTheCacheOnce) {
  constexpr int kThreads = 6;
  for (int round = 0; round < 40; ++round) {
    // A new account name in every round makes each sign-in one that requires emptying.
    SignIn(("racer-" + std::to_string(round)).c_str());
    std::mutex storeLock;
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> users;
    // The keys start at 3 because key 0 is never recorded and could not show a loss.
    for (int key = 3; key < 3 + kThreads; ++key) {
      users.emplace_back([key, &storeLock, &waiting] {
        // Each thread counts itself in and spins until all six have arrived, so they reach
        // GetInstance as nearly together as possible.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        CDataCache* cache = CDataCache::GetInstance();
        // The lock covers only the storing. GetInstance stays outside it, since the race between
        // first uses is what is being tested.
        std::lock_guard<std::mutex> guard(storeLock);
        cache->CanQueryTymbrBind(key);
      });
    }
    for (std::thread& user : users) user.join();
    CDataCache* cache = CDataCache::GetInstance();
    // Every key was recorded a moment ago on a clock that stands still, so each must be refused.
    // An allowed key means that a second emptying removed it.
    for (int key = 3; key < 3 + kThreads; ++key)
      ASSERT_FALSE(cache->CanQueryTymbrBind(key)) << "round " << round << ": key " << key << " was dropped";
  }
}

}  // namespace
