// POS trade lists against the simulator: by time range, by cursor, by trade
// number with its follow-up bindings, page by page; the receipt rows and
// amounts, rows beyond the tables, values of unexpected types, a lost
// session and user texts that stay one value.
#include <cstring>
#include <string>

#include "cash_fixture.h"
#include "core/result_codes.h"

namespace {

using ApigateCashTrades = CashFixture;

// Mode selects the kind of list: 0 goes by time range or cursor, 1 by trade number and 3 by pages
// of stores. The key is the caller's own number and comes back in the trades and the closing
// notice. Store 301 is preset, but the trade number and store page requests below do not send it.
SdkTradeListParam TradeQuery(int mode, int key) {
  SdkTradeListParam query{};
  query.nMode = mode;
  query.nKey = key;
  query.nStoreId = 301;
  return query;
}

// A list is an opening notice with the result and the query, one LIST2 per trade, and a closing
// LIST3.
TEST_F(ApigateCashTrades, ATimeRangeListsTheStoresTradesOfItsDevicesWithTheirReceipts) {
  SdkTradeListParam query = TradeQuery(0, 41);
  // Both times must be filled for the request to go to the timescope path; with one missing, the
  // cursor path is used.
  std::strcpy(query.achStartTime, "2024-05-31 00:00:00");
  std::strcpy(query.achEndTime, "2024-05-31 23:59:59");
  std::strcpy(query.achDeviceIds, "8101");
  const auto notices = Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, SDKMSG_GET_TRADE_LIST3);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GET_TRADE_LIST, SDKMSG_GET_TRADE_LIST2, SDKMSG_GET_TRADE_LIST2,
                                            SDKMSG_GET_TRADE_LIST3}));
  EXPECT_EQ(notices[0].Result().nCode, 0);
  EXPECT_EQ(notices[0].Result().nExtra, 0) << "the mode";
  EXPECT_EQ(Record<SdkTradeListParam>(notices[0].extra).nKey, 41) << "the query as posted";
  const auto sent = LastSent(kStandard, "/pos/trade/store/timescope");
  EXPECT_EQ(sent.Value("start_time"), "2024-05-31 00:00:00");
  EXPECT_EQ(sent.Value("device_ids"), "8101");

  const std::vector<TradeInfo> trades = Trades(notices);
  const TradeInfo& first = trades[0];
  EXPECT_EQ(first.nKey, 41);
  EXPECT_STREQ(first.achTradeId, "T-301-1");
  EXPECT_EQ(first.nStoreId, 301);
  EXPECT_STREQ(first.achStoreName, "North One");
  EXPECT_STREQ(first.achDeviceAutoId, "8101");
  EXPECT_STREQ(first.achShipAddress, "1 North Road & Co");
  EXPECT_STREQ(first.achPayType, "cash");
  // The fraction is cut towards zero; rounding down would give -4.
  EXPECT_EQ(first.nVipBalance, -3) << "-3.7 with its fraction dropped";
  EXPECT_DOUBLE_EQ(first.dVipScore, 12.5);
  EXPECT_DOUBLE_EQ(first.dTotalAccount, 25.5);
  EXPECT_DOUBLE_EQ(first.dChange, 0.7);
  ASSERT_EQ(first.nGoodsCount, 2);
  // nGoodsCount is the number of rows, while nGoodsTotal adds up the counts inside them: two rows
  // hold five pieces.
  EXPECT_EQ(first.nGoodsTotal, 5);
  EXPECT_STREQ(first.stGoods[0].achTitle, "Milk");
  EXPECT_DOUBLE_EQ(first.stGoods[1].dDiscount, 1.2);
  EXPECT_STREQ(first.stGoods[0].achSaleModel, "unit");
  ASSERT_EQ(first.nSettlementCount, 2);
  EXPECT_STREQ(first.stSettlements[1].achTitle, "Card");
  EXPECT_DOUBLE_EQ(first.stSettlements[0].dAmount, 25.0);
  ASSERT_EQ(first.nPromotionCount, 1);
  EXPECT_STREQ(first.stPromotions[0].achTitle, "Bread week");
  EXPECT_STREQ(first.achCaseText, "");
  // The second trade has no payment type, so a record reused without clearing would still say
  // "cash" here.
  EXPECT_STREQ(trades[1].achPayType, "") << "nothing carries over from the trade before";

  const SdkResult closing = notices[3].Result();
  // The two fields change meaning between notices: the opening one has the result code in nCode
  // and the mode in nExtra, the closing one has the mode in nCode and the key in nExtra.
  EXPECT_EQ(closing.nCode, 0) << "the end names the mode";
  EXPECT_EQ(closing.nExtra, 41) << "and the key";
  EXPECT_EQ(TextOf(closing), "0");
  EXPECT_TRUE(notices[3].extra.empty());
}

TEST_F(ApigateCashTrades, ACursorWalksTheStoresTradesPageByPage) {
  // The store's four trades, two a page: each trade of a page carries the
  // page's cursor and the next one, and the last page has no next cursor.
  const auto page = [&](const char* cursor) {
    SdkTradeListParam query = TradeQuery(0, 7);
    // A start without an end does not make a range. The text is not even a time, which shows that
    // it is not sent as one.
    std::strcpy(query.achStartTime, "only one time");
    std::strcpy(query.achCursor, cursor);
    return Trades(Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, SDKMSG_GET_TRADE_LIST3));
  };
  const auto first = page("");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_STREQ(first[0].achTradeId, "T-301-1");
  EXPECT_STREQ(first[1].achTradeId, "T-301-2");
  EXPECT_STREQ(first[1].achCurrentCursor, "");
  EXPECT_STREQ(first[1].achNextCursor, "2");
  // Any trade of the page would do, as each one carries the same next cursor.
  const auto second = page(first[0].achNextCursor);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_STREQ(second[0].achTradeId, "T-301-3") << "the next month's trades follow";
  EXPECT_STREQ(second[1].achTradeId, "T-301-4");
  EXPECT_STREQ(second[0].achCurrentCursor, "2");
  // An empty next cursor means the end. A caller has to stop on it, because passing an empty
  // cursor asks for the first page again.
  EXPECT_STREQ(second[0].achNextCursor, "");
  EXPECT_EQ(Sent(kStandard, "/pos/trade/store/timescope").size(), 0u) << "one time alone is no time scope";
  EXPECT_EQ(LastSent(kStandard, "/pos/trade/store/cursor").Value("cursor"), "2");
}

// The bindings can only be asked for once the trades are known, since the store ids come from
// them. Both are then posted with the bindings first, so a receiver already has them when the
// trades arrive.
TEST_F(ApigateCashTrades, ATradeNumberAsksForTheBindingsOfItsStoresFirst) {
  SdkTradeListParam query = TradeQuery(1, 3);
  std::strcpy(query.achTradeNo, "RET-7");
  query.nCount = 10;
  query.nPage = 1;
  const auto notices = Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, SDKMSG_GET_TRADE_LIST3);
  // Trades of the stores 302, 301 and 301: one follow-up for "302,301",
  // without its failure result or closing item, before the list itself.
  EXPECT_EQ(Ids(notices),
            (std::vector<int>{SDKMSG_GET_STORES_POS_BIND, SDKMSG_GET_STORES_POS_BIND, SDKMSG_GET_STORES_POS_BIND2,
                              SDKMSG_GET_STORES_POS_BIND2, SDKMSG_GET_TRADE_LIST, SDKMSG_GET_TRADE_LIST2,
                              SDKMSG_GET_TRADE_LIST2, SDKMSG_GET_TRADE_LIST2, SDKMSG_GET_TRADE_LIST3}));
  // Each store is asked for once, in the order of first appearance: trades of 302, 301 and 301
  // give "302,301".
  EXPECT_EQ(LastSent(kPos, "/store/device/binding/all").body, "store_id=302,301");
  EXPECT_EQ(TextOf(notices[0].Result()), "302");
  EXPECT_EQ(TextOf(notices[1].Result()), "301");
  // Tag 4 is what suppresses the closing item, so the trade list follows the bindings directly.
  EXPECT_EQ(notices[1].Result().nExtra, 4);
  EXPECT_EQ(Record<PosBindInfo>(notices[2].extra).nPosDeviceId, 8201);
  EXPECT_EQ(Record<PosBindInfo>(notices[3].extra).nCameraDeviceId, 7003);
  EXPECT_EQ(LastSent(kStandard, "/pos/trade/page").body, "&trade_no=RET-7&count=10&page=1");
}

TEST_F(ApigateCashTrades, StorePagesCarryThePaging) {
  SdkTradeListParam query = TradeQuery(3, 9);
  std::strcpy(query.achStartTime, "2024-05-31 00:00:00");
  std::strcpy(query.achEndTime, "2024-06-01 23:59:59");
  // Five trades at two a page make three pages, and page 2 holds two of them.
  query.nCount = 2;
  query.nPage = 2;
  const auto notices = Run([&] { return Sdk_Get_Trade_List(&query, "301,302"); }, SDKMSG_GET_TRADE_LIST3);
  EXPECT_EQ(Trades(notices).size(), 2u);
  const SdkResult closing = notices.back().Result();
  // This 3 is the mode, not an error, although the opening notice uses 3 as the code of an empty
  // list.
  EXPECT_EQ(closing.nCode, 3);
  EXPECT_EQ(closing.nExtra, 9);
  EXPECT_EQ(TextOf(closing), "3");
  const auto page = Record<SdkTradePageInfo>(notices.back().extra);
  EXPECT_EQ(page.nCurrentPage, 2);
  EXPECT_EQ(page.nPageSize, 2);
  EXPECT_EQ(page.nTotalCount, 5);
  EXPECT_EQ(page.nPages, 3);
  // The space in a time is escaped as %20, while the colons and the commas between store ids stay
  // as they are.
  EXPECT_EQ(LastSent(kStandard, "/pos/trade/page").body,
            "&store_ids=301,302&count=2&page=2&start_time=2024-05-31%2000:00:00&end_time=2024-06-01%2023:59:59");
}

TEST_F(ApigateCashTrades, RowsBeyondTheTablesAreDroppedAndNullRowsStayEmpty) {
  std::string goods;
  // 120 rows overrun the goods table of 100, and the row at index 2 is null to show that a gap
  // does not shift its neighbours.
  for (int i = 0; i < 120; ++i) {
    goods += i == 0 ? "" : ",";
    goods += i == 2 ? "null" : R"({"count":"1","commodity_title":"G)" + std::to_string(i) + R"("})";
  }
  std::string settlements, promotions;
  for (int i = 0; i < 12; ++i) settlements += std::string(i ? "," : "") + R"({"settlement_title":"S"})";
  for (int i = 0; i < 3; ++i) promotions += std::string(i ? "," : "") + R"({"promotion_title":"P"})";
  Script(kStandard, "GET", "/pos/trade/store/cursor", 0,
         R"({"current_cursor":"c1","next_cursor":"c2","items":[{"trade_id":"X","trade_no":")" + std::string(300, 'n') +
             R"(","commodities":[)" + goods + R"(],"settlements":[)" + settlements + R"(],"promotions":[)" +
             promotions + R"(],"total_account":"abc","change":""}]})");
  // With neither times nor a cursor set, mode 0 takes the cursor path, which is the one scripted
  // above.
  SdkTradeListParam query = TradeQuery(0, 1);
  const auto trades = Trades(Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, SDKMSG_GET_TRADE_LIST3));
  ASSERT_EQ(trades.size(), 1u);
  const TradeInfo& trade = trades[0];
  EXPECT_EQ(trade.nGoodsCount, 100);
  // Each kept row has a count of 1 except the null one, so 100 rows add up to 99.
  EXPECT_EQ(trade.nGoodsTotal, 99) << "the null row counts but holds nothing";
  EXPECT_STREQ(trade.stGoods[2].achTitle, "");
  // The null row keeps its slot, so table indexes still match the positions in the answer.
  EXPECT_STREQ(trade.stGoods[3].achTitle, "G3");
  EXPECT_STREQ(trade.stGoods[99].achTitle, "G99");
  EXPECT_EQ(trade.nSettlementCount, 10);
  EXPECT_EQ(trade.nPromotionCount, 3);
  // The 300 characters are cut to 255, which leaves one byte of a 256-byte field for the
  // terminator.
  EXPECT_EQ(std::strlen(trade.achTradeNo), 255u);
  EXPECT_STREQ(trade.achCurrentCursor, "c1");
  EXPECT_DOUBLE_EQ(trade.dTotalAccount, 0) << "no number in the text";
  EXPECT_DOUBLE_EQ(trade.dChange, 0);
}

TEST_F(ApigateCashTrades, AnswersOfUnexpectedTypesEndTheListWithoutKillingTheWorker) {
  // Each case pairs an answer with the code of the opening notice and the number of trades that
  // follow. Wrong types inside a trade, or elements that are no objects, still yield one record
  // each; only a missing list of items gives code 3.
  struct Case {
    const char* data;
    int32_t code;
    size_t trades;
  };
  const Case cases[] = {
      {R"({"items":"none"})", 3, 0},
      {R"({"items":[{"store_id":{},"trade_no":[1],"commodities":{"a":1},"settlements":[[1]],"vip_balance":{}}]})", 0,
       1},
      {R"({"items":[7, null, "x"]})", 0, 3},
      {R"([1,2])", 3, 0},
  };
  for (const Case& c : cases) {
    // The script of the previous case is dropped first, so each answer is tested alone.
    sim_->ClearScripts();
    Script(kStandard, "GET", "/pos/trade/store/cursor", 0, c.data);
    SdkTradeListParam query = TradeQuery(0, 2);
    // With a code other than 0 the opening notice is also the last one. Waiting for LIST3 would
    // then wait for a message that is not sent.
    const int closing = c.code == 0 ? SDKMSG_GET_TRADE_LIST3 : SDKMSG_GET_TRADE_LIST;
    const auto notices = Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, closing);
    // at(0) throws if no such notice came, where an index would read past the end.
    EXPECT_EQ(OfId(notices, SDKMSG_GET_TRADE_LIST).at(0).Result().nCode, c.code) << c.data;
    EXPECT_EQ(Trades(notices).size(), c.trades) << c.data;
  }
}

TEST_F(ApigateCashTrades, ALostSessionIsReportedWithItsOwnCode) {
  // The token is replaced before the request, so the simulator refuses the session rather than
  // finding no trades.
  manager_->SetToken("no-such-session");
  SdkTradeListParam query = TradeQuery(0, 2);
  const auto notices = Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, SDKMSG_GET_TRADE_LIST);
  const int32_t code = notices.back().Result().nCode;
  EXPECT_NE(code, 0);
  EXPECT_NE(code, 3) << "not an empty list: the session is gone";
  EXPECT_EQ(code, ServerCodeToSdkCode(701008));
  // A failed list has no closing notice, so a caller must finish on the opening one when its code
  // is not 0.
  EXPECT_TRUE(OfId(Since(0), SDKMSG_GET_TRADE_LIST3).empty());
}

TEST_F(ApigateCashTrades, TheTradeNumberStaysOneValueAndAMissingQueryPostsNothing) {
  SdkTradeListParam query = TradeQuery(1, 3);
  // If the ampersand went out unescaped, the service would see a number "RET-7" and a second page
  // parameter. The two checks below cover both halves of that.
  std::strcpy(query.achTradeNo, "RET-7&page=9");
  query.nCount = 10;
  query.nPage = 1;
  const auto notices = Run([&] { return Sdk_Get_Trade_List(&query, nullptr); }, SDKMSG_GET_TRADE_LIST);
  EXPECT_EQ(LastSent(kStandard, "/pos/trade/page").Value("trade_no"), "RET-7&page=9");
  EXPECT_EQ(LastSent(kStandard, "/pos/trade/page").Value("page"), "1");
  EXPECT_EQ(notices.back().Result().nCode, 3) << "no trade has that number";
  // A missing query is refused through the return value, unlike a null store list for the
  // bindings, which returns 0.
  EXPECT_EQ(Sdk_Get_Trade_List(nullptr, nullptr), -1);
}

}  // namespace
