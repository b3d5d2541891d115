/*
 * Checks the in-memory cache of audios, binds and past queries, which decides whether a new
 * request is needed. Bind queries are limited by the process clock, so the fixture installs a
 * manual one; audio queries carry their own time and are compared with the remembered query. The
 * permission calls are not plain reads: a positive answer records the query, so the order of calls
 * within a test matters. The last test signs in twice to show that nothing passes from one account
 * to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <vexor/base/clock.h>

#include "hub/hublet_manager.h"
#include "hublet/hublet.h"
#include "modules/main/data_cache.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

// The struct starts zeroed and the copy stops one byte short, so long text is cut but stays
// terminated.
TymbrAudio Audio(const char* id, const char* owner, int start, int end) {
  TymbrAudio audio{};
  std::strncpy(audio.audioId, id, sizeof(audio.audioId) - 1);
  std::strncpy(audio.ownerKey, owner, sizeof(audio.ownerKey) - 1);
  audio.startTime = start;
  audio.endTime = end;
  return audio;
}

// The start and end bound the range asked for; the last argument is when the question is put, in
// seconds, and is independent of the fixture's clock.
TymbrQuery Query(const char* key, int kind, int start, int end, int time) {
  TymbrQuery query{};
  std::strncpy(query.queryKey, key, sizeof(query.queryKey) - 1);
  query.kind = kind;
  query.startTime = start;
  query.endTime = end;
  query.queryTime = time;
  return query;
}

// The owner of a bind is a number, the same key that CanQueryTymbrBind limits, while an audio's
// owner is text.
TymbrBind Bind(const char* text, int value, int owner) {
  TymbrBind bind{};
  std::strncpy(bind.bindText, text, sizeof(bind.bindText) - 1);
  bind.bindValue = value;
  bind.ownerKey = owner;
  return bind;
}

// Returns void because a fatal assertion requires it. Such a failure leaves only this helper, and
// the calling test runs on.
void SignIn(const char* account) {
  ASSERT_NE(GetMainManager(), nullptr);
  SdkLoginParam param{};
  std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
  Login(&param);
}

class HubletCache : public ::testing::Test {
 protected:
  // Time moves only through AdvanceMs, so the one-minute limit is tested without waiting.
  vextest::ScopedManualClock clock_;
};

TEST_F(HubletCache, BindQueriesAreThrottledForAMinuteOnTheClock) {
  CDataCache* cache = CDataCache::GetInstance();
  EXPECT_TRUE(cache->CanQueryTymbrBind(0));
  EXPECT_TRUE(cache->CanQueryTymbrBind(0)) << "key 0 is never recorded";
  EXPECT_TRUE(cache->CanQueryTymbrBind(5));
  // The bind is added after the permitted query because granting one empties that key's list.
  TymbrBind bind = Bind("door", 2, 5);
  cache->AddTymbrBind(&bind);
  EXPECT_TRUE(cache->FindTymbrBind(5, "door", 2));
  clock_->AdvanceMs(59'000);
  EXPECT_FALSE(cache->CanQueryTymbrBind(5));
  EXPECT_TRUE(cache->CanQueryTymbrBind(6)) << "per key";
  EXPECT_TRUE(cache->FindTymbrBind(5, "door", 2)) << "a refused query keeps the list";
  // Brings the total to 60 seconds, the first moment a new query is allowed. The refusal at 59
  // seconds did not restart the wait.
  clock_->AdvanceMs(1'000);
  EXPECT_TRUE(cache->CanQueryTymbrBind(5));
  EXPECT_FALSE(cache->FindTymbrBind(5, "door", 2)) << "emptied for the new answer";
  EXPECT_FALSE(cache->FindTymbrBind(0, "door", 2));
}

TEST_F(HubletCache, AudioQueriesUseTheCacheOnlyWhileItIsRecent) {
  CDataCache* cache = CDataCache::GetInstance();
  TymbrQuery first = Query("store-1", 1, 1000, 5000, 100000);
  // An answer of 1 means the data must be fetched, and the query is remembered as the one later
  // checks compare with; 0 means the cache covers it.
  EXPECT_EQ(cache->CheckTymbrQuery(&first), 1);
  struct Case {
    TymbrQuery query;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {Query("store-1", 1, 2000, 4000, 100000 + 10), 0, "inside the range, answered ten seconds ago"},
      {Query("store-1", 1, 1000, 5000, 100000 + 300), 0, "five minutes is still recent"},
      {Query("store-1", 2, 2000, 4000, 100000 + 10), 1, "another kind"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cache->CheckTymbrQuery(&c.query), c.expected) << c.why;
    // The query of another kind has replaced the remembered one. Asking the first again puts it
    // back, so that the wider range below is refused for its range and not for its kind.
    if (c.expected == 1) cache->CheckTymbrQuery(&first);
  }
  TymbrQuery wider = Query("store-1", 1, 500, 5000, 100000 + 20);
  EXPECT_EQ(cache->CheckTymbrQuery(&wider), 1) << "a range the cache does not cover";
  // The age counts from the wider query at 100020, so 301 seconds is one past the limit that 300
  // still met.
  TymbrQuery stale = Query("store-1", 1, 1000, 5000, 100000 + 20 + 301);
  EXPECT_EQ(cache->CheckTymbrQuery(&stale), 1) << "an answer older than five minutes is fetched again";
  TymbrQuery other = Query("store-2", 1, 1000, 5000, 100000 + 330);
  EXPECT_EQ(cache->CheckTymbrQuery(&other), 1);
}

// For the window 100 to 200, a1 (90 to 110) and a2 (150 to 300) overlap, while a3 starts exactly
// at 200 and is left out. They are added out of order, so the result also shows the sorting by
// start time.
TEST_F(HubletCache, AudiosAreUpsertedSortedAndCutByOverlap) {
  CDataCache* cache = CDataCache::GetInstance();
  TymbrAudio late = Audio("a2", "own", 150, 300);
  TymbrAudio touching = Audio("a3", "own", 200, 250);
  TymbrAudio early = Audio("a1", "own", 50, 120);
  TymbrAudio replaced = Audio("a1", "own", 90, 110);
  for (const TymbrAudio* a : {&late, &touching, &early, &replaced}) cache->AddTymbrAudio(a);
  // Starts with three blank entries, so a size of 2 afterwards shows that old contents are
  // replaced and not appended to.
  std::vector<TymbrAudio> out(3);
  EXPECT_EQ(cache->GetTymbrAudios("own", 100, 200, &out), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_STREQ(out[0].audioId, "a1");
  EXPECT_EQ(out[0].startTime, 90) << "upserted by id";
  EXPECT_STREQ(out[1].audioId, "a2");
  TymbrAudio found{};
  cache->FindTymbrAudio("own", "a3", &found);
  EXPECT_EQ(found.startTime, 200);
  cache->FindTymbrAudio("own", "zz", &found);
  EXPECT_STREQ(found.audioId, "") << "zeroed when absent";
  cache->RemoveTymbrAudio("own");
  EXPECT_EQ(cache->GetTymbrAudios("own", 0, 1000, &out), 0);
  EXPECT_TRUE(out.empty());
}

TEST_F(HubletCache, AnotherAccountStartsWithAnEmptyCache) {
  SignIn("hal");
  CDataCache* cache = CDataCache::GetInstance();
  TymbrAudio audio = Audio("a1", "own", 0, 100);
  cache->AddTymbrAudio(&audio);
  TymbrBind bind = Bind("door", 1, 9);
  cache->AddTymbrBind(&bind);
  // Asked again unchanged after the second sign-in; under the first account the same query would
  // be answered from the cache.
  TymbrQuery query = Query("k", 1, 0, 100, 5000);
  cache->CheckTymbrQuery(&query);
  SignIn("ivy");
  cache = CDataCache::GetInstance();
  std::vector<TymbrAudio> out;
  EXPECT_EQ(cache->GetTymbrAudios("own", 0, 100, &out), 0);
  EXPECT_FALSE(cache->FindTymbrBind(9, "door", 1));
  EXPECT_EQ(cache->CheckTymbrQuery(&query), 1) << "the former account's query does not answer";
  EXPECT_TRUE(cache->CanQueryTymbrBind(9));
}

}  // namespace
