// Cash statistics and the overlay's display settings against the
// simulator: today's stores and their kept lists, a range over a month end,
// the counts per time slot and store, and the settings with their defaults.
#include <cstring>
#include <string>
#include <vector>

#include "cash_fixture.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

using ApigateCashStats = CashFixture;

// The statistics request fills three store lists that stay behind in the SDK, and
// Sdk_Get_Cash_Stores hands them over and empties them. The test reads before the request, after
// it, and once more.
TEST_F(ApigateCashStats, TodaysStoresAreKeptUntilTheirReaderTakesThem) {
  // The 99 in each list proves that the call clears its outputs even when it has nothing to
  // deliver.
  std::vector<int32_t> bound{99}, quiet{99}, unbound{99};
  EXPECT_EQ(Sdk_Get_Cash_Stores(&bound, &quiet, &unbound), 0);
  EXPECT_TRUE(bound.empty() && quiet.empty() && unbound.empty()) << "nothing kept before an answer";

  // 31 May 2024 at noon: the store 301 traded, 302 has no binding any more.
  vextest::ScopedManualClock clock(1'000'000, static_cast<int64_t>(LocalMidnight(2024, 5, 31) + 12 * 3600) * 1000);
  sim_->EditWorld([](cloudsim::World& world) { world.cash.bindings.pop_back(); });
  // No date is passed in: both dates in the body come from the manual clock, so the clock must be
  // in place before this call.
  const auto notices = Run([] { return Sdk_Statictis_Cash_Stores(); }, SDKMSG_STATICTIS_CASH_STORES);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  const auto info = Record<SdkCashStatisticsInfo>(notices.back().extra);
  EXPECT_EQ(info.nTradeTotal, 3);
  EXPECT_EQ(info.nBoundStores, 1);
  EXPECT_EQ(info.nBoundStoresWithoutTrades, 0);
  // Store 302 still counts through its trades although its binding is gone; it moves to the
  // unbound list instead of disappearing.
  EXPECT_EQ(info.nUnboundStores, 1);
  EXPECT_EQ(LastSent(kPos, "/store/trade/tradeNum").body, "&start_date=2024-05-31&end_date=2024-05-31");

  EXPECT_EQ(Sdk_Get_Cash_Stores(&bound, &quiet, &unbound), 0);
  EXPECT_EQ(bound, std::vector<int32_t>{301});
  EXPECT_TRUE(quiet.empty());
  EXPECT_EQ(unbound, std::vector<int32_t>{302});
  EXPECT_EQ(Sdk_Get_Cash_Stores(&bound, &quiet, &unbound), 0);
  EXPECT_TRUE(bound.empty() && unbound.empty()) << "taken once";
  // Null outputs are accepted and the call still returns 0.
  EXPECT_EQ(Sdk_Get_Cash_Stores(nullptr, nullptr, nullptr), 0);
}

// The last argument is the number of days added to the start, so 0 is a single day, 1 from 31 May
// ends on 1 June, and 3 from 30 December ends on 2 January.
TEST_F(ApigateCashStats, ARangeOverAMonthEndEndsInTheNextMonth) {
  const int32_t may31 = LocalMidnight(2024, 5, 31);
  auto notices = Run([&] { return Sdk_Statictis_Cash_Overlay("301", 6, may31, 1); }, SDKMSG_STATICTIS_CASH_OVERLAY);
  EXPECT_EQ(LastSent(kPos, "/store/trade/tradeNum").body, "store_ids=301&start_date=2024-05-31&end_date=2024-06-01");
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(notices.back().Result().nExtra, 6) << "the caller's kind";
  const auto info = Record<SdkCashStatisticsInfo>(notices.back().extra);
  // Both ends of the range count: two days with two trades each give 4.
  EXPECT_EQ(info.nTradeTotal, 4) << "two trades each day";
  EXPECT_EQ(info.nStoresWithTrades, 1);

  // A year end carries too; no store ids leave the key out.
  Run([&] { return Sdk_Statictis_Cash_Overlay(nullptr, 6, LocalMidnight(2018, 12, 30), 3); },
      SDKMSG_STATICTIS_CASH_OVERLAY);
  // Without store ids the body begins with the ampersand of the next parameter.
  EXPECT_EQ(LastSent(kPos, "/store/trade/tradeNum").body, "&start_date=2018-12-30&end_date=2019-01-02");

  // Unreachable: the kind still comes back, without a record.
  Unreachable(kPos, "POST", "/store/trade/tradeNum");
  notices = Run([&] { return Sdk_Statictis_Cash_Overlay("301", 6, may31, 0); }, SDKMSG_STATICTIS_CASH_OVERLAY);
  EXPECT_EQ(notices.back().Result().nCode, 1);
  EXPECT_EQ(notices.back().Result().nExtra, 6);
  // The record is missing on failure, so a reader has to look at the code or the size before
  // copying it out.
  EXPECT_TRUE(notices.back().extra.empty());
}

TEST_F(ApigateCashStats, TheAnalysisCountsPerSlotAndStoreInOneBlock) {
  const int32_t may31 = LocalMidnight(2024, 5, 31);
  const auto notices =
      Run([&] { return Sdk_Analysis_Cash_Overlay("301,302", 0, may31, 1); }, SDKMSG_ANALYSIS_CASH_OVERLAY);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  const std::vector<uint8_t>& block = notices.back().extra;
  // The block is a 16-byte head, 24 four-byte slot counts and two eight-byte store rows: 16 + 96 +
  // 16 = 128 bytes. The copies below rely on this size, hence the ASSERT.
  ASSERT_EQ(block.size(), 16u + 24 * 4 + 2 * 8) << "24 hourly slots and two stores";
  SdkCashAnalysisInfo head{};
  std::memcpy(&head, block.data(), sizeof(head));
  EXPECT_EQ(head.nStartTime, may31);
  EXPECT_EQ(head.nDayCount, 1);
  EXPECT_EQ(head.nSlotCount, 24);
  EXPECT_EQ(head.nStoreCount, 2);
  int32_t nine = 0;
  // Slots follow the head directly and are indexed by hour, so hour 9 lies at 16 + 36 = 52.
  std::memcpy(&nine, block.data() + 16 + 9 * 4, 4);
  EXPECT_EQ(nine, 1) << "the trade at 09:15";
  SdkCashAnalysisStoreRow rows[2] = {};
  // The store rows start after the last slot, at 16 + 96 = 112, and follow the order of the ids
  // asked for.
  std::memcpy(rows, block.data() + 16 + 24 * 4, sizeof(rows));
  EXPECT_EQ(rows[0].nStoreId, 301);
  EXPECT_EQ(rows[0].nTradeCount, 4);
  EXPECT_EQ(rows[1].nStoreId, 302);

  // An answer without one of the lists has no block, and still code 0.
  Script(kPos, "POST", "/store/trade/tradeNumByTimeQuantum", 0, R"({"item":[{"num":"1"}]})");
  const auto partial =
      Run([&] { return Sdk_Analysis_Cash_Overlay("301", 0, may31, 0); }, SDKMSG_ANALYSIS_CASH_OVERLAY);
  EXPECT_EQ(partial.back().Result().nCode, 0);
  // Code 0 alone does not promise a block; a caller must check that extra is filled before reading
  // a head from it.
  EXPECT_TRUE(partial.back().extra.empty());
}

TEST_F(ApigateCashStats, TheOverlaySettingsAndTheirDefaults) {
  auto notices = Run([] { return Sdk_Get_Cash_Overlay_Setting(); }, SDKMSG_GET_CASH_OVERLAY_SETTING);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  auto setting = Record<SdkCashOverlaySetting>(notices.back().extra);
  EXPECT_EQ(setting.nAdvanceTime, 5);
  // A display time that is present but below 1 becomes 20, which differs from the 10 used when the
  // settings are missing.
  EXPECT_EQ(setting.nDisplayTime, 20) << "a display time below 1";
  EXPECT_EQ(setting.stDeviceSn.byIgnore, 1);
  EXPECT_STREQ(setting.stDeviceSn.achTitle, "Till");
  EXPECT_STREQ(setting.stTradeNo.achTitle, "Receipt");
  EXPECT_EQ(setting.stPayType.byIgnore, 1);
  // Absent keys: 1 for these, 0 for the others.
  EXPECT_EQ(setting.stStoreName.byIgnore, 1);
  EXPECT_EQ(setting.stTradeType.byIgnore, 1);
  EXPECT_EQ(setting.stTradePlaces.byIgnore, 1);
  EXPECT_EQ(setting.nSaleTypeIgnore, 1);
  EXPECT_EQ(setting.nSaleModelIgnore, 1);
  EXPECT_EQ(setting.stCoupon.byIgnore, 0);
  EXPECT_STREQ(TextOf(notices.back().Result()).c_str(), "");

  // Settings without "ignores", and a service out of reach: the defaults.
  sim_->EditWorld([](cloudsim::World& world) { world.cash.overlayJson.clear(); });
  notices = Run([] { return Sdk_Get_Cash_Overlay_Setting(); }, SDKMSG_GET_CASH_OVERLAY_SETTING);
  setting = Record<SdkCashOverlaySetting>(notices.back().extra);
  EXPECT_EQ(setting.nAdvanceTime, 10);
  EXPECT_EQ(setting.nDisplayTime, 10);
  // The 1 for an absent store name key applies only when "ignores" exists. Without that object the
  // same field is 0.
  EXPECT_EQ(setting.stStoreName.byIgnore, 0);
  Unreachable(kStandard, "GET", "/pos/config/play");
  notices = Run([] { return Sdk_Get_Cash_Overlay_Setting(); }, SDKMSG_GET_CASH_OVERLAY_SETTING);
  // Unlike the statistics, a failed settings read still delivers a full record, so the overlay has
  // usable times along with code 1.
  EXPECT_EQ(notices.back().Result().nCode, 1);
  setting = Record<SdkCashOverlaySetting>(notices.back().extra);
  EXPECT_EQ(setting.nAdvanceTime, 10);
  EXPECT_EQ(setting.nDisplayTime, 10);
}

}  // namespace
