// Cash overlay, cashier loss prevention and scan code end to end: the
// paged lists kept with their paging, the unusual-cashier key that keeps an
// older answer out, the statistics with their store lists, the abnormal
// trade types (the built-in ones after a failed answer), a scan-code
// answer passed on, and nothing left after a logout.
#include <apigate/cash_overlay_api.h>
#include <cloudsim/services.h>

#include <cstring>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"
#include "modules/main/data_cache.h"

namespace {

using maintest::Seen;

// Used by the fault scripts as well as the request counts, so the counts are taken on the same
// path that was delayed or refused.
constexpr char kAbnormalPath[] = "/pos/abnormal/list";

// Builds a one-day query from local midnight of 31 May 2024. The value-initialised struct leaves
// the text fields empty, and a test copies in the ones it needs. The tag comes back as lParam of
// the answer's notification, as 55 and 9 do below.
SdkLossPreventParam CashQuery(int page, int size, int tag) {
  SdkLossPreventParam query{};
  query.nPage = page;
  query.nPageSize = size;
  query.nRequestTag = tag;
  query.nStartTime = maintest::LocalMidnight(2024, 5, 31);
  query.nDayCount = 1;
  return query;
}

class MainCash : public maintest::MainHub {
 protected:
  // The cashiers of store 301 that sold trades of type 1, ten a page.
  void ListCashiers() {
    // The ASSERT leaves just this helper when it fails, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    SdkLossPreventParam query = CashQuery(1, 10, 0);
    std::strcpy(query.achTradeType, "1");
    ASSERT_EQ(Main().GetCashHouseList(&query, "301"), 0);
    WaitFor(WM_HUB_CASH_HOUSE_LIST_RSP);
  }
};

TEST_F(MainCash, UnusualCashiersAreKeptWithTheirPagingUnderTheKeyOfTheirRequest) {
  ASSERT_TRUE(SignIn());
  // Three unusual cashiers at two a page make two pages, so the held page has 2 items while nTotal
  // is 3 and nPageCount is 2. A larger page size would make those numbers equal and hide a mix-up.
  const SdkLossPreventParam query = CashQuery(1, 2, 55);
  ASSERT_EQ(Main().GetCashExceptList(&query, "301,302"), 0);
  const Seen answer = WaitFor(WM_HUB_CASH_EXCEPT_LIST_RSP);
  EXPECT_EQ(answer.wParam, 0u);
  EXPECT_EQ(answer.lParam, 55) << "the key of the request";
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, "/pos/loss_prevent/get_unusual_cashier_list"), 1u);

  SdkCashPageInfo paging{};
  std::vector<SdkCashExceptItem> items;
  ASSERT_EQ(Main().GetCashExceptListData(&paging, &items), 2);
  EXPECT_EQ(paging.nTotal, 3);
  EXPECT_EQ(paging.nPageCount, 2);
  EXPECT_STREQ(items[0].stHead.achTradeId, "T-301-1");

  // An item of another request's key (an answer to an older request) is
  // not taken.
  SdkCashExceptItem stale = items[0];
  std::strcpy(stale.stHead.achTradeId, "T-OLD");
  int32_t oldKey = 54;
  // The item is handed straight to the handler with key 54 while the current request has 55. The
  // count staying at 2 shows it was dropped. Reading with two null pointers is allowed and gives
  // just the count.
  Main().OnGetCashExceptListItem(&stale, &oldKey);
  EXPECT_EQ(Main().GetCashExceptListData(nullptr, nullptr), 2);

  Main().Reset();
  EXPECT_EQ(Main().GetCashExceptListData(&paging, &items), 0) << "nothing of the account that left";
  // The struct still holds nTotal 3 from the read above, so 0 here shows that the getter writes
  // the emptied paging out and does not leave the caller's values standing.
  EXPECT_EQ(paging.nTotal, 0);
}

TEST_F(MainCash, CashierAndTradeListsShareTheirPagingAndEachRequestStartsAfresh) {
  ASSERT_TRUE(SignIn());
  ASSERT_NO_FATAL_FAILURE(ListCashiers());
  std::vector<SdkCashHouseItem> cashiers;
  SdkCashPageInfo paging{};
  ASSERT_EQ(Main().GetCashHouseListData(&paging, &cashiers), 3);
  EXPECT_STREQ(cashiers[0].achCashierName, "Carol");

  // The trade list has a request and a notification of its own, yet its rows are read through
  // GetCashHouseListData. The count goes from 3 to 1, not to 4, because the new request does not
  // add to the rows of the old one.
  SdkLossPreventParam view = CashQuery(1, 10, 12);
  std::strcpy(view.achType, "refunds");
  std::strcpy(view.achTradeId, "T-302-1");
  ASSERT_EQ(Main().ViewTradeList(&view), 0);
  WaitFor(WM_HUB_VIEW_CASH_LIST_RSP);
  ASSERT_EQ(Main().GetCashHouseListData(&paging, &cashiers), 1) << "the trade list replaced the cashier list";
  EXPECT_EQ(paging.nTotal, 1);
}

// The page asks for the unusual cashiers as it opens and for the cashiers
// when its tab is chosen: whichever answer lands last, each list reads the
// paging of its own answer.
TEST_F(MainCash, TheUnusualCashierAndCashierListsKeepThePagingOfTheirOwnAnswers) {
  ASSERT_TRUE(SignIn());
  ASSERT_NO_FATAL_FAILURE(ListCashiers());
  // The two requests differ in page size on purpose. Both lists have three rows in total, so
  // nTotal could not tell their paging apart, but 3 rows at 10 a page make 1 page and at 2 a page
  // make 2.
  const SdkLossPreventParam unusualQuery = CashQuery(1, 2, 56);
  ASSERT_EQ(Main().GetCashExceptList(&unusualQuery, "301,302"), 0);
  WaitFor(WM_HUB_CASH_EXCEPT_LIST_RSP);

  SdkCashPageInfo cashierPaging{}, unusualPaging{};
  ASSERT_EQ(Main().GetCashHouseListData(&cashierPaging, nullptr), 3);
  ASSERT_EQ(Main().GetCashExceptListData(&unusualPaging, nullptr), 2);
  EXPECT_EQ(cashierPaging.nPageSize, 10);
  EXPECT_EQ(cashierPaging.nPageCount, 1) << "the cashier list took the unusual cashiers' paging";
  EXPECT_EQ(unusualPaging.nPageSize, 2);
  EXPECT_EQ(unusualPaging.nPageCount, 2);

  // Now the cashiers are asked for after the unusual cashiers, the reverse of the order above. The
  // unusual list must keep both its 2 items and its 2 pages.
  ASSERT_NO_FATAL_FAILURE(ListCashiers());
  ASSERT_EQ(Main().GetCashExceptListData(&unusualPaging, nullptr), 2);
  EXPECT_EQ(unusualPaging.nPageCount, 2) << "a new cashier request cleared the unusual cashiers' paging";
}

TEST_F(MainCash, TheStoreRankingAndAnalysisAreKeptApart) {
  ASSERT_TRUE(SignIn());
  const SdkLossPreventParam query = CashQuery(1, 10, 9);
  ASSERT_EQ(Main().AnalyCashStoreRank(&query, "301,302"), 0);
  const Seen ranked = WaitFor(WM_HUB_CASH_STORE_RANK_RSP);
  EXPECT_EQ(ranked.lParam, 9);
  std::vector<SdkCashStoreAnalysisItem> ranking;
  SdkCashPageInfo paging{};
  // The getter returns the number of rows held. It equals nTotal here because the whole ranking
  // fits on the one page of ten that was asked for.
  const int count = Main().GetCashStoreRankData(&paging, &ranking);
  EXPECT_GT(count, 0);
  EXPECT_EQ(paging.nTotal, count);
  std::vector<SdkCashStoreAnalysisItem> analysis;
  // This test never requests the analysis, so a count above 0 would mean that the ranking answer
  // had been stored in the wrong list.
  EXPECT_EQ(Main().GetCashStoreData(&paging, &analysis), 0);
}

TEST_F(MainCash, TheStatisticsBringTheirSummaryAndTheThreeStoreLists) {
  ASSERT_TRUE(SignIn());
  ASSERT_EQ(Main().StatisticsCashStores(), 0);
  WaitFor(WM_HUB_CASH_STORE_STATISTICS_RSP);
  SdkCashStatisticsInfo summary{};
  Main().GetCashStatistics(&summary);
  std::vector<int32_t> bound, quiet, unbound;
  Main().GetCashStoreList(0, &bound);
  Main().GetCashStoreList(1, &quiet);
  Main().GetCashStoreList(2, &unbound);
  // A store put in two lists would raise the sum to 3 and a lost one would lower it to 1. The
  // comparisons with the summary that follow then check each list by itself.
  EXPECT_EQ(bound.size() + quiet.size() + unbound.size(), 2u) << "each of the two stores in one list";
  EXPECT_EQ(static_cast<int32_t>(bound.size()), summary.nBoundStores);
  EXPECT_EQ(static_cast<int32_t>(quiet.size()), summary.nBoundStoresWithoutTrades);
  EXPECT_EQ(static_cast<int32_t>(unbound.size()), summary.nUnboundStores);
  // Index 3 is past the three lists. The vector starts with a 7 so that the test can tell a call
  // that leaves it alone from one that empties it.
  std::vector<int32_t> untouched{7};
  Main().GetCashStoreList(3, &untouched);
  EXPECT_EQ(untouched, (std::vector<int32_t>{7}));
}

TEST_F(MainCash, TheAbnormalTypesComeFromTheServiceOnce) {
  // A slow service: the page keeps asking while the answer is on its way.
  Fault(cloudsim::kStandardService, kAbnormalPath, cloudsim::Fault::Delay(1500));
  ASSERT_TRUE(SignIn());
  std::vector<SdkCashAbnormalItem> types;
  // GetAbnormalList reads the held types and also asks for them when there are none, so each round
  // of this wait is another chance to send a request. The delayed answer makes sure there are many
  // such rounds.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Main().GetAbnormalList(&types) > 0; }, 10000));
  ASSERT_EQ(types.size(), 3u) << "each type once, however many requests were asked before the answer";
  EXPECT_EQ(types[1].nAbnormalType, 3);
  EXPECT_STREQ(types[1].achTypeName, "Void item");
  // The count may be 1 or 2 depending on timing, so it is kept as a baseline. The last check
  // compares against it and not against a fixed number.
  const size_t asked = RequestsOf(cloudsim::kStandardService, kAbnormalPath);
  EXPECT_LE(asked, 2u) << "the sign-in's request and one asked while none was answered, however often it was asked";
  EXPECT_EQ(Main().GetAbnormalList(&types), 3);
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, kAbnormalPath), asked) << "held types are not asked again";
}

TEST_F(MainCash, AFailedAbnormalAnswerGivesTheBuiltInTypesAndNoFurtherRequest) {
  Fault(cloudsim::kStandardService, kAbnormalPath, cloudsim::Fault::ServiceCode(500, "busy"));
  ASSERT_TRUE(SignIn());
  std::vector<SdkCashAbnormalItem> types;
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Main().GetAbnormalList(&types) > 0; }, 10000));
  // The comparison is by position, so the built-in order counts too: type 7 comes before type 6.
  const std::vector<int32_t> expected{1, 2, 3, 4, 5, 7, 6};
  std::vector<int32_t> kinds;
  for (const SdkCashAbnormalItem& type : types) kinds.push_back(type.nAbnormalType);
  EXPECT_EQ(kinds, expected);
  EXPECT_STREQ(types[0].achTypeName, "STRING_CASHP_VIP") << "the language key, for the client to show";
  const size_t asked = RequestsOf(cloudsim::kStandardService, kAbnormalPath);
  // Empties the cache behind the module's back. With the built-in types still held, the next call
  // would be answered from them, and the unchanged request count would prove nothing about the
  // failure being remembered.
  CDataCache::GetInstance()->AbnormalTypes().clear();
  EXPECT_EQ(Main().GetAbnormalList(&types), 0);
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, kAbnormalPath), asked) << "the failure stopped the requests";
}

TEST_F(MainCash, AScanCodeAnswerIsPassedOnWithItsRecord) {
  ASSERT_TRUE(SignIn());
  ASSERT_EQ(Main().ScanCodeGetDeviceList(301), 0);
  // The answer carries its result in wParam and its channel list in lParam. The test checks just
  // that both are set and does not read through them.
  const Seen devices = WaitFor(WM_HUB_SCAN_DEVICE_LIST_RSP);
  EXPECT_NE(devices.wParam, 0u) << "the result";
  EXPECT_NE(devices.lParam, 0) << "the copied channel list";
}

}  // namespace
