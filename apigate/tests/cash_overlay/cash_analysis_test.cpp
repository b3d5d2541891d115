// Loss-prevention analyses against the simulator: SKU lines and the
// abnormality of a receipt, the overview, the store ranking and analysis,
// and the abnormal-trade types.
#include <cstring>
#include <string>
#include <vector>

#include "cash_fixture.h"

namespace {

using ApigateCashAnalysis = CashFixture;

// Checks the loss analyses by comparing both ends of a call: the request the simulator received
// and the notices that came back. Run cuts the notices at the closing id, so items are read from
// the front and the result from the back, with single records and page information in the closing
// notice's extra bytes. Query objects are reused within a test, and values left over from an
// earlier call are part of what the later one checks. Scripted answers supply the cases the small
// world lacks.
TEST_F(ApigateCashAnalysis, SkuLinesAndTheAbnormalityOfAReceipt) {
  auto notices = Run([] { return Sdk_Get_Cash_Sku("T-301-1", 31); }, SDKMSG_GET_CASH_SKU);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_CASH_SKU_ITEM, SDKMSG_GET_CASH_SKU_ITEM, SDKMSG_GET_CASH_SKU}));
  EXPECT_STREQ(Record<SdkCashSkuItem>(notices[0].data).achSku, "SKU-MILK");
  EXPECT_STREQ(Record<SdkCashSkuItem>(notices[1].data).achCommodityTitle, "Bread");
  // The second argument is a request tag, handed back unchanged so that a caller can match the
  // result to its request.
  EXPECT_EQ(notices.back().Result().nExtra, 31);
  EXPECT_STREQ(notices.back().Result().achReserved, "") << "the SKU result carries no message";

  // Without a trade id the key is left out; no "data" is code 3 with the tag.
  notices = Run([] { return Sdk_Get_Cash_Sku(nullptr, 32); }, SDKMSG_GET_CASH_SKU);
  // A null pointer from Find means the key is absent, which differs from a key with an empty
  // value.
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/sku").Find("trade_id"), nullptr);
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_GET_CASH_SKU});
  EXPECT_EQ(notices.back().Result().nCode, 3);
  EXPECT_EQ(notices.back().Result().nExtra, 32);

  notices = Run([] { return Sdk_Find_Cash_Unusual("T-301-1"); }, SDKMSG_FIND_CASH_UNUSUAL);
  auto unusual = Record<SdkCashUnusualInfo>(notices.back().extra);
  EXPECT_EQ(unusual.nStatus, 1);
  EXPECT_EQ(unusual.nEventId, 77);
  EXPECT_STREQ(unusual.achTradeId, "") << "only the state and the event";
  // The first entry is passed over because is_unusual is 0, although its status is 1. The second
  // is taken with status 2 and the third is never reached, so is_unusual alone decides, not the
  // status.
  Script(kStandard, "GET", "/pos/loss_prevent/find_unusual", 0,
         R"([{"is_unusual":"0","status":"1","event_id":"5"},{"is_unusual":"1","status":"2","event_id":"77"},)"
         R"({"is_unusual":"1","status":"1","event_id":"9"}])");
  notices = Run([] { return Sdk_Find_Cash_Unusual("T-x"); }, SDKMSG_FIND_CASH_UNUSUAL);
  unusual = Record<SdkCashUnusualInfo>(notices.back().extra);
  EXPECT_EQ(unusual.nStatus, 2) << "the first match";
  EXPECT_EQ(unusual.nEventId, 77);
}

TEST_F(ApigateCashAnalysis, TheOverviewOfARange) {
  SdkLossPreventParam query{};
  auto notices = Run([&] { return Sdk_OverviewCash(&query, nullptr); }, SDKMSG_OVERVIEW_CASH);
  // A zeroed query without stores has no range to send, so the body stays empty.
  EXPECT_TRUE(LastSent(kStandard, "/pos/loss_prevent/analyse/overview").body.empty());
  auto info = Record<SdkCashOverviewInfo>(notices.back().extra);
  EXPECT_EQ(info.nTotalOrderCount, 5);
  EXPECT_EQ(info.nTotalUnusualCount, 3);
  // The cases by type: 0 (a case read from its sub trades), 3 and 5.
  EXPECT_EQ(info.stRates[1].nType, 3);
  EXPECT_STREQ(info.stRates[1].achName, "Void item");
  EXPECT_EQ(info.stRates[1].nCount, 1);
  // One case of the three, given as the text to show and not as a number.
  EXPECT_STREQ(info.stRates[1].achRate, "33%");
  EXPECT_STREQ(info.stRates[2].achName, "Cancelled trade");
  EXPECT_EQ(info.stRates[3].nType, 0) << "entries not filled stay zero";

  // The range crosses the end of the year: 30 December plus 3 days is 2 January, so the end date
  // needs real calendar arithmetic.
  query.nStartTime = LocalMidnight(2018, 12, 30);
  query.nDayCount = 3;
  Run([&] { return Sdk_OverviewCash(&query, "301"); }, SDKMSG_OVERVIEW_CASH);
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/analyse/overview").body,
            "&start_date=2018-12-30&end_date=2019-01-02&store_ids=301");

  std::string rates;
  // Twenty entries whose type equals their position, so the type found in a slot also proves that
  // the order was kept.
  for (int i = 0; i < 20; ++i) rates += std::string(i ? "," : "") + R"({"type":")" + std::to_string(i) + R"("})";
  Script(kStandard, "POST", "/pos/loss_prevent/analyse/overview", 0,
         R"({"total_order_cnt":"9","unusual_rate_list":[)" + rates + "]}");
  notices = Run([&] { return Sdk_OverviewCash(&query, nullptr); }, SDKMSG_OVERVIEW_CASH);
  info = Record<SdkCashOverviewInfo>(notices.back().extra);
  EXPECT_EQ(info.nTotalOrderCount, 9);
  EXPECT_EQ(info.stRates[15].nType, 15) << "sixteen of the twenty";
  // A null query is turned down by the return value. It is called outside Run, which expects 0 and
  // then waits for a notice.
  EXPECT_EQ(Sdk_OverviewCash(nullptr, nullptr), -1);
}

TEST_F(ApigateCashAnalysis, TheRankingPagesTheStoresMostCasesFirst) {
  SdkLossPreventParam query{};
  query.nPage = 1;
  // One store per page, so that the two stores need two pages and the first page shows which one
  // ranks first.
  query.nPageSize = 1;
  query.bOrder = 1;
  query.nRequestTag = 66;
  auto notices = Run([&] { return Sdk_AnalyCash_StoreRank(&query, "301,302"); }, SDKMSG_ANALY_CASH_STORE_RANK);
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/analyse/store_rank").body,
            "&page=1&page_size=1&order=1&store_ids=301,302");
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_ANALY_CASH_STORE_RANK_ITEM, SDKMSG_ANALY_CASH_STORE_RANK}));
  const auto top = Record<SdkCashStoreAnalysisItem>(notices[0].data);
  EXPECT_EQ(top.nStoreId, 301);
  EXPECT_EQ(top.nUnusualCount, 2);
  // The two cases of store 301 are of different types and fill one slot each.
  EXPECT_EQ(top.stRates[0].nType, 0);
  EXPECT_EQ(top.stRates[1].nType, 5);
  EXPECT_EQ(notices.back().Result().nExtra, 66);
  const auto page = Record<SdkCashPageInfo>(notices.back().extra);
  EXPECT_EQ(page.nTotal, 2);
  // Two stores at one per page give two pages.
  EXPECT_EQ(page.nPageCount, 2);

  // The store analysis is never ordered and hands back no tag.
  query.nPage = 2;
  query.nPageSize = 0;
  notices = Run([&] { return Sdk_AnalyCash_Store(&query, nullptr); }, SDKMSG_ANALY_CASH_STORE);
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/analyse/store").body, "&page=2");
  EXPECT_EQ(notices.back().Result().nExtra, 0);
  // The page size is also the divisor of the page count; with 0 the count is simply 0.
  EXPECT_EQ(Record<SdkCashPageInfo>(notices.back().extra).nPageCount, 0) << "no page size";

  // A second store without "unusual_list" has no rates; an empty list is 3.
  Script(kStandard, "POST", "/pos/loss_prevent/analyse/store_rank", 0,
         R"({"total":"2","list":[{"store_id":"1","unusual_list":[{"type":"4"}]},{"store_id":"2"}]})");
  notices = Run([&] { return Sdk_AnalyCash_StoreRank(&query, nullptr); }, SDKMSG_ANALY_CASH_STORE_RANK);
  ASSERT_EQ(OfId(notices, SDKMSG_ANALY_CASH_STORE_RANK_ITEM).size(), 2u);
  // The slot must not keep type 4 from the store before it: nothing is carried over between these
  // items.
  EXPECT_EQ(Record<SdkCashStoreAnalysisItem>(notices[1].data).stRates[0].nType, 0);
  sim_->ClearScripts();
  Script(kStandard, "POST", "/pos/loss_prevent/analyse/store_rank", 0, R"({"total":"0","list":[]})");
  notices = Run([&] { return Sdk_AnalyCash_StoreRank(&query, nullptr); }, SDKMSG_ANALY_CASH_STORE_RANK);
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_ANALY_CASH_STORE_RANK});
  EXPECT_EQ(notices.back().Result().nCode, 3);
  // The page information comes even with code 3. The scripted answer names no page, so the 2 is
  // the query's own.
  EXPECT_EQ(Record<SdkCashPageInfo>(notices.back().extra).nPage, 2);
}

TEST_F(ApigateCashAnalysis, TheAbnormalTradeTypes) {
  auto notices = Run([] { return Sdk_Get_AbnormalList(); }, SDKMSG_GET_ABNORMAL_LIST);
  ASSERT_EQ(OfId(notices, SDKMSG_GET_ABNORMAL_LIST_ITEM).size(), 3u);
  // Items precede the result, so index 0 is the first type.
  const auto first = Record<SdkCashAbnormalItem>(notices[0].data);
  EXPECT_EQ(first.nAbnormalType, 1);
  EXPECT_STREQ(first.achTypeName, "Refund");
  EXPECT_EQ(notices.back().Result().nCode, 0);

  // A refusal by the service, as opposed to an empty success: no items are sent.
  Script(kStandard, "GET", "/pos/abnormal/list", 305003, "[]");
  notices = Run([] { return Sdk_Get_AbnormalList(); }, SDKMSG_GET_ABNORMAL_LIST);
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_GET_ABNORMAL_LIST});
  EXPECT_NE(notices.back().Result().nCode, 0);
  // The service's message is passed on to the caller here, whereas the SKU result leaves that text
  // empty.
  EXPECT_STREQ(notices.back().Result().achReserved, "scripted");
}

}  // namespace
