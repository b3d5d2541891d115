/*
 * Checks the lists that tie trades and minute playback to windows. Trades are stored once for each
 * window, key and number, with window 0 standing for unbound ones; trade plays form a queue from
 * which each window takes its unplayed numbers; minute plays are looked up by device serial.
 * Lookups that find nothing give zeros, an empty string or false, and the tests pin those answers
 * down because callers have to tell them from real records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "modules/qzsdk/registry/minute_plays.h"
#include "modules/qzsdk/registry/trade_lists.h"

namespace {

constexpr uint32_t kTradeWndA = 0x10000;
constexpr uint32_t kTradeWndB = 0x20000;

// A trade is 46792 bytes: the tests build them on the heap.
std::unique_ptr<TradeInfo> Trade(uint32_t window, int32_t key, const char* number) {
  auto trade = std::make_unique<TradeInfo>();
  // nKey carries the window and nStoreId the key, which is why the tests compare nKey with a
  // window.
  trade->nKey = static_cast<int32_t>(window);
  trade->nStoreId = key;
  // strncpy adds no terminator when the number fills the field, so the copy stops one short of the
  // end.
  std::strncpy(trade->achTradeId, number, sizeof(trade->achTradeId) - 1);
  std::strcpy(trade->achNextCursor, "next");
  return trade;
}

class TradeListsTest : public ::testing::Test {
 protected:
  bool Add(uint32_t window, int32_t key, const char* number) { return lists_.AddTrade(*Trade(window, key, number)); }
  TradeLists lists_;
};

TEST_F(TradeListsTest, ATradeIsKeptOncePerWindow) {
  struct Case {
    uint32_t window;
    int32_t key;
    const char* number;
    bool added;
  };
  // Only the second row repeats window, key and number together. The other rows differ from the
  // first in one of the three, which leaves window A with three trades.
  const Case cases[] = {
      {kTradeWndA, 1, "T1", true},  {kTradeWndA, 1, "T1", false}, {kTradeWndB, 1, "T1", true},
      {kTradeWndA, 2, "T1", true},  {kTradeWndA, 1, "T2", true},  {0, 1, "T1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Add(c.window, c.key, c.number), c.added) << c.window << c.number;
  EXPECT_EQ(lists_.GetTradesOfWindow(kTradeWndA).size(), 3u);
  EXPECT_EQ(lists_.GetUnboundTrades().size(), 1u);
  EXPECT_EQ(lists_.FirstTradeText(kTradeWndA), "next");
  EXPECT_EQ(lists_.FirstTradeText(kTradeWndB), "") << "the first trade belongs to window A";
  lists_.RemoveTrades(kTradeWndA);
  // What remains is T1 of window B and the unbound T1.
  EXPECT_EQ(lists_.CountTrades(), 2);
  lists_.RemoveTrades(0);
  EXPECT_EQ(lists_.CountTrades(), 0) << "window 0 empties the list, bound trades included";
}

TEST_F(TradeListsTest, AnUnknownOrMissingNumberFindsARecordOfZeros) {
  Add(kTradeWndA, 1, "T1");
  EXPECT_EQ(lists_.FindTradeByNumber("T1").nKey, static_cast<int32_t>(kTradeWndA));
  for (const char* number : {"T9", "", static_cast<const char*>(nullptr)}) {
    const TradeInfo found = lists_.FindTradeByNumber(number);
    // An unbound trade has nKey 0 too, so the number is checked as well.
    EXPECT_EQ(found.nKey, 0);
    EXPECT_STREQ(found.achTradeId, "");
  }
}

TEST_F(TradeListsTest, TheTradeListStaysBounded) {
  // The loop runs kMaxTrades + 1 times, so the last add pushes T0 out.
  for (size_t i = 0; i <= TradeLists::kMaxTrades; ++i) Add(kTradeWndA, 1, ("T" + std::to_string(i)).c_str());
  EXPECT_EQ(static_cast<size_t>(lists_.CountTrades()), TradeLists::kMaxTrades);
  EXPECT_EQ(lists_.FindTradeByNumber("T0").nKey, 0) << "the oldest made room";
}

TEST_F(TradeListsTest, EachUnplayedTradeOfAWindowIsHandedOutOnceOldestFirst) {
  lists_.AddTradePlay("N1", kTradeWndA);
  lists_.AddTradePlay("N2", kTradeWndA);
  lists_.AddTradePlay("N3", kTradeWndB);
  lists_.AddTradePlay(nullptr, kTradeWndA);
  EXPECT_TRUE(lists_.MarkTradePlayed("N3"));
  EXPECT_FALSE(lists_.MarkTradePlayed("N9"));
  EXPECT_FALSE(lists_.MarkTradePlayed(nullptr));
  EXPECT_EQ(lists_.TakeTradePlay(kTradeWndA), "N1");
  EXPECT_EQ(lists_.TakeTradePlay(kTradeWndA), "N2");
  EXPECT_EQ(lists_.TakeTradePlay(kTradeWndA), "");
  EXPECT_EQ(lists_.TakeTradePlay(kTradeWndB), "") << "N3 was played";
  // Taking a number does not delete its entry: N1 and N2 are still listed, and each call removes
  // one of them. The third call fails, which also shows that the null number was never added.
  EXPECT_TRUE(lists_.RemoveTradePlay(kTradeWndA));
  EXPECT_TRUE(lists_.RemoveTradePlay(kTradeWndA));
  EXPECT_FALSE(lists_.RemoveTradePlay(kTradeWndA));
}

TEST_F(TradeListsTest, ALongTradeNumberIsKeptAsItsFirst32Characters) {
  const std::string longNumber(40, '7');
  lists_.AddTradePlay(longNumber.c_str(), kTradeWndA);
  EXPECT_EQ(lists_.TakeTradePlay(kTradeWndA), std::string(32, '7'));
  // The 40 characters given here must be cut to 32 as well, or the stored number would not match.
  EXPECT_TRUE(lists_.MarkTradePlayed(longNumber.c_str()));
}

TEST(MinutePlayListTest, TheOlderEntryOfASerialAnswersAndEveryEntryPauses) {
  MinutePlayList plays;
  EXPECT_TRUE(plays.AddMinutePlay({kTradeWndA, "sn", kMinutePlayPlaying}));
  // A repeat is the same window with the same serial. The same serial in window B is a second
  // entry, and a blank serial is refused.
  EXPECT_FALSE(plays.AddMinutePlay({kTradeWndA, "sn", kMinutePlayPlaying}));
  EXPECT_TRUE(plays.AddMinutePlay({kTradeWndB, "sn", kMinutePlayPlaying}));
  EXPECT_FALSE(plays.AddMinutePlay({kTradeWndB, "", kMinutePlayPlaying}));
  EXPECT_EQ(plays.FindMinutePlay("sn")->window, kTradeWndA);
  EXPECT_EQ(plays.GetMinutePlayWindow("other"), 0u);
  EXPECT_EQ(plays.GetMinutePlayWindow(nullptr), 0u);
  EXPECT_FALSE(plays.ResumeMinutePlay("sn")) << "playing already";
  EXPECT_TRUE(plays.PauseMinutePlays("sn"));
  EXPECT_TRUE(plays.ResumeMinutePlay("sn"));
  EXPECT_EQ(plays.FindMinutePlay("sn")->state, kMinutePlayPlaying);
  plays.RemoveMinutePlays("sn");
  // Both entries of the serial are gone, since window B's would otherwise answer now.
  EXPECT_FALSE(plays.FindMinutePlay("sn"));
  EXPECT_FALSE(plays.PauseMinutePlays("sn"));
}

}  // namespace
