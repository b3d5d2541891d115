// Loss prevention against the simulator: the unusual-cashier list with the
// sub-trade rules (a table of sub-trade fixtures), the cashier lists, the
// receipt detail and the marking of cases.
#include <cstring>
#include <string>
#include <vector>

#include "cash_fixture.h"
#include "core/result_codes.h"

namespace {

using ApigateCashLoss = CashFixture;

// Checks the loss list, the cashier lists, the receipt detail and the marking of cases from query
// to notices. LossQuery gives a zeroed query with page, page size and request tag, and a test adds
// the filters it needs; fields left at zero are expected to be missing from the request body. Run
// then posts the call and ExceptItems or OfId picks out the records. The central rule is how an
// entry of type 0 takes its head from its sub trades, which a table of scripted entries walks
// through. Marked cases stay marked in the simulator, so the marking comes before the list that
// shows its effect.
SdkLossPreventParam LossQuery(int page, int pageSize, int tag) {
  SdkLossPreventParam query{};
  query.nPage = page;
  query.nPageSize = pageSize;
  query.nRequestTag = tag;
  return query;
}

TEST_F(ApigateCashLoss, UnusualCashiersOfARangeWithTheirCasesAndPaging) {
  SdkLossPreventParam query = LossQuery(1, 2, 55);
  query.nStartTime = LocalMidnight(2024, 5, 31);
  // One day on from 31 May ends the range on 1 June, so the end date crosses a month.
  query.nDayCount = 1;
  query.bOrder = 1;
  // The ampersand must reach the service as part of the title. It goes out as %26 and the spaces
  // as %20, while the commas between store ids stay plain.
  std::strcpy(query.achCommodityTitle, "Milk & Bread");
  const auto notices =
      Run([&] { return Sdk_Get_Cash_ExceptList(&query, "301,302"); }, SDKMSG_GET_CASH_EXCEPT_LIST);
  // The whole body is compared, so the order of the keys and the leading ampersand are fixed as
  // well.
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/get_unusual_cashier_list").body,
            "&start_date=2024-05-31&end_date=2024-06-01&store_ids=301,302&page=1&page_size=2"
            "&commodity_title=Milk%20%26%20Bread&order=1");
  const auto items = ExceptItems(notices);
  ASSERT_EQ(items.size(), 2u) << "one page of the three cases";
  int32_t tag = 0;
  // The request tag travels with the items too, in the first four extra bytes. It is copied out
  // because a byte buffer gives no promise of alignment for an int32_t.
  std::memcpy(&tag, OfId(notices, SDKMSG_GET_CASH_EXCEPT_LIST_ITEM)[0].extra.data(), 4);
  EXPECT_EQ(tag, 55);

  // U1: type 0 with sub trades [A, B unusual, C]: B speaks for the entry.
  const SdkCashExceptItem& first = items[0];
  EXPECT_STREQ(first.stHead.achId, "S2");
  EXPECT_STREQ(first.stHead.achTradeId, "T-301-1");
  EXPECT_STREQ(first.stHead.achStoreName, "North One");
  EXPECT_EQ(first.stHead.nEventId, 77);
  EXPECT_EQ(first.stHead.nType, 3);
  EXPECT_STREQ(first.achTitle, "Void item");
  // The count covers all three sub trades, but the unusual one has moved into the head. Just the
  // two others are in slots, so the count is not the number of filled slots.
  EXPECT_EQ(first.nSubTradeCount, 3);
  EXPECT_STREQ(first.stSubTrades[0].achId, "S1");
  EXPECT_STREQ(first.stSubTrades[1].achId, "S3");
  // U2: a case of its own type is unusual as a whole; its title_json a text.
  EXPECT_EQ(items[1].stHead.bUnusual, 1);
  // An entry with a type of its own counts as one unusual sub trade although it lists none.
  EXPECT_EQ(items[1].nUnusualSubTradeCount, 1);
  // The keys are read by length, here one character, and not up to a terminator.
  EXPECT_EQ(std::string(items[1].achTitleKeys, 1), "1");

  const SdkResult closing = notices.back().Result();
  EXPECT_EQ(closing.nCode, 0);
  EXPECT_EQ(closing.nExtra, 55);
  const auto page = Record<SdkCashPageInfo>(notices.back().extra);
  EXPECT_EQ(page.nPage, 1);
  EXPECT_EQ(page.nPageSize, 2);
  EXPECT_EQ(page.nTotal, 3);
  // Three cases at two per page are rounded up to two pages.
  EXPECT_EQ(page.nPageCount, 2);
}

TEST_F(ApigateCashLoss, TheSubTradeRulesOverATableOfFixtures) {
  // One row of the table: the JSON that follows the entry's id, then the values expected in the
  // item. The slots name the sub trades expected from the front and may be fewer than the count;
  // the keys are the expected title keys joined together.
  struct Fixture {
    const char* name;
    std::string entry;
    std::string id;
    int32_t type;
    int32_t unusual;
    int32_t unusualSubTrades;
    int32_t subTrades;
    std::vector<std::string> slots;
    std::string keys;
  };
  const std::string a = R"({"id":"A","type":"2","is_unusual":"0","title":"a"})";
  // The one sub trade whose title_json is an object: its keys 2 and 5 give "25" when it takes the
  // head. In the other rows the keys come out as "1".
  const std::string b = R"({"id":"B","type":"3","is_unusual":"1","title":"b","title_json":{"2":"x","5":"y"}})";
  const std::string c = R"({"id":"C","type":"4","is_unusual":"0","title":"c"})";
  const std::string d = R"({"id":"D","type":"6","is_unusual":"1","title":"d"})";
  // Type 6 without being unusual, for the rule that such a first sub trade gives the entry type 1
  // and not 6.
  const std::string six = R"({"id":"E","type":"6","is_unusual":"0"})";
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += std::string(i ? "," : "") + R"({"id":"Z)" + std::to_string(i) + R"(","type":"2"})";
  // Trace of the second row: A is passed over, B takes the head, C is passed over, then D is
  // unusual too and takes the head from B. B is put behind the others, so the slots read A, C, B,
  // with two unusual and four in total. In the row of twenty, the reading stops at sixteen and the
  // type 2 comes from the first sub trade.
  const Fixture fixtures[] = {
      {"one unusual among three", R"("type":"0","sub_trade":[)" + a + "," + b + "," + c + "]", "B", 3, 1, 1, 3,
       {"A", "C"}, "25"},
      {"a later unusual of type 6 takes the entry", R"("type":"0","sub_trade":[)" + a + "," + b + "," + c + "," + d + "]",
       "D", 6, 1, 2, 4, {"A", "C", "B"}, "1"},
      {"no sub trades keeps type 0", R"("type":"0")", "E0", 0, 0, 0, 0, {}, "1"},
      {"none unusual: the first one's type, 1 for type 6", R"("type":"0","sub_trade":[)" + six + "," + a + "]", "E0", 1,
       0, 0, 2, {"E", "A"}, "1"},
      {"twenty read as sixteen", R"("type":"0","sub_trade":[)" + twenty + "]", "E0", 2, 0, 0, 16, {"Z0", "Z1"}, "1"},
      {"a typed entry does not read its sub trades", R"("type":"5","sub_trade":[)" + b + "]", "E0", 5, 1, 1, 0, {}, "1"},
      {"sub trades of the wrong type", R"("type":"0","sub_trade":{"id":"B"})", "E0", 0, 0, 0, 0, {}, "1"},
  };
  for (const Fixture& f : fixtures) {
    // The previous row's answer is dropped first, so that a row is judged by its own entry.
    sim_->ClearScripts();
    // The entry's own id is "E0" in every row. Finding "B" or "D" in the head therefore proves
    // that a sub trade took it over, and "E0" that none did.
    Script(kStandard, "POST", "/pos/loss_prevent/get_unusual_cashier_list", 0,
           R"({"total":"1","list":[{"id":"E0",)" + f.entry + "}]}");
    const SdkLossPreventParam query = LossQuery(1, 10, 1);
    const auto items =
        ExceptItems(Run([&] { return Sdk_Get_Cash_ExceptList(&query, nullptr); }, SDKMSG_GET_CASH_EXCEPT_LIST));
    // Stops here if the item is missing, because the next line indexes the list.
    ASSERT_EQ(items.size(), 1u) << f.name;
    const SdkCashExceptItem& item = items[0];
    EXPECT_EQ(std::string(item.stHead.achId), f.id) << f.name;
    EXPECT_EQ(item.stHead.nType, f.type) << f.name;
    EXPECT_EQ(item.stHead.bUnusual, f.unusual) << f.name;
    EXPECT_EQ(item.nUnusualSubTradeCount, f.unusualSubTrades) << f.name;
    EXPECT_EQ(item.nSubTradeCount, f.subTrades) << f.name;
    for (size_t i = 0; i < f.slots.size(); ++i) {
      EXPECT_EQ(std::string(item.stSubTrades[i].achId), f.slots[i]) << f.name << " slot " << i;
    }
    // The key count gives the length of the text, so a wrong count fails as well as a wrong key.
    EXPECT_EQ(std::string(item.achTitleKeys, static_cast<size_t>(item.nTitleKeyCount)), f.keys) << f.name;
  }
  EXPECT_TRUE(LastSent(kStandard, "/pos/loss_prevent/get_unusual_cashier_list").Find("store_ids") == nullptr)
      << "no store ids given";
}

TEST_F(ApigateCashLoss, AnEmptyListARefusalAndAnUnreachableService) {
  // Page 2 and tag 8 are unusual enough to be recognised in the answers, which do not contain
  // them.
  const SdkLossPreventParam query = LossQuery(2, 10, 8);
  Script(kStandard, "POST", "/pos/loss_prevent/get_unusual_cashier_list", 0, R"({"total":"0","list":[]})");
  auto notices = Run([&] { return Sdk_Get_Cash_ExceptList(&query, ""); }, SDKMSG_GET_CASH_EXCEPT_LIST);
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_GET_CASH_EXCEPT_LIST});
  EXPECT_EQ(notices.back().Result().nCode, 3);
  const auto page = Record<SdkCashPageInfo>(notices.back().extra);
  // The scripted answer gives a total but no page, so this is the page of the query.
  EXPECT_EQ(page.nPage, 2);
  EXPECT_EQ(page.nTotal, 0);
  const auto sent = LastSent(kStandard, "/pos/loss_prevent/get_unusual_cashier_list");
  // A null list leaves the key out, as the table test shows, while an empty text sends it with an
  // empty value. The check must stop the test on failure, since the pointer is dereferenced next.
  ASSERT_NE(sent.Find("store_ids"), nullptr) << "an empty text is still given";
  EXPECT_EQ(*sent.Find("store_ids"), "");

  sim_->ClearScripts();
  Script(kStandard, "POST", "/pos/loss_prevent/get_cashier_list", 305003, "null");
  notices = Run([&] { return Sdk_Get_Cash_HouseList(&query, nullptr); }, SDKMSG_GET_CASH_HOUSE_LIST);
  EXPECT_EQ(Ids(notices), std::vector<int>{SDKMSG_GET_CASH_HOUSE_LIST});
  // The service's own code is not handed through: it is translated to an SDK code first.
  EXPECT_EQ(notices.back().Result().nCode, ServerCodeToSdkCode(305003));

  // This comes last because the fault refuses further requests to the service, not just those to
  // this path.
  Unreachable(kStandard, "POST", "/pos/loss_prevent/get_unusual_cashier_list");
  notices = Run([&] { return Sdk_Get_Cash_ExceptList(&query, nullptr); }, SDKMSG_GET_CASH_EXCEPT_LIST);
  EXPECT_EQ(notices.back().Result().nCode, 1);
  // The tag comes back even when no answer arrived, so the caller can still match the failure. The
  // page information is missing, unlike with the empty list above.
  EXPECT_EQ(notices.back().Result().nExtra, 8);
  EXPECT_TRUE(notices.back().extra.empty());
  // A null query fails at once through the return value, so there is no notice to wait for.
  EXPECT_EQ(Sdk_Get_Cash_ExceptList(nullptr, nullptr), -1);
}

TEST_F(ApigateCashLoss, CashierListsAndTheViewedListNumberedFromOne) {
  SdkLossPreventParam query = LossQuery(1, 10, 0);
  query.bCoupon = 1;
  std::strcpy(query.achTradeType, "1");
  auto notices = Run([&] { return Sdk_Get_Cash_HouseList(&query, "301"); }, SDKMSG_GET_CASH_HOUSE_LIST);
  // No start time, status or order is set, and none of their keys appear. The coupon flag and the
  // trade type follow the paging.
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/get_cashier_list").body,
            "&store_ids=301&page=1&page_size=10&is_coupon=1&trade_type=1");
  auto items = OfId(notices, SDKMSG_GET_CASH_HOUSE_LIST_ITEM);
  ASSERT_EQ(items.size(), 3u) << "the store's trades of type 1";
  const auto first = Record<SdkCashHouseItem>(items[0].data);
  // In this list the head's id is the trade id; the viewed list further down puts a running number
  // there.
  EXPECT_STREQ(first.stHead.achId, "T-301-1");
  EXPECT_STREQ(first.achCashierName, "Carol");
  EXPECT_DOUBLE_EQ(first.dOriginPrice, 25.5);
  EXPECT_DOUBLE_EQ(first.dFactPrice, 24.3);
  EXPECT_EQ(first.nGoodsCount, 2);
  EXPECT_EQ(first.stHead.nStatus, 0);

  SdkLossPreventParam view = LossQuery(1, 10, 12);
  std::strcpy(view.achType, "refunds");
  std::strcpy(view.achTradeId, "T-302-1");
  notices = Run([&] { return Sdk_View_Trade_List(&view); }, SDKMSG_VIEW_TRADE_LIST);
  // The viewed list sends its items under the cashier list's item id. What tells the two apart is
  // the closing id, so a client must keep track of which list it asked for.
  items = OfId(notices, SDKMSG_GET_CASH_HOUSE_LIST_ITEM);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_STREQ(Record<SdkCashHouseItem>(items[0].data).stHead.achId, "1") << "its position";
  EXPECT_STREQ(Record<SdkCashHouseItem>(items[0].data).achOriginalTradeNo, "");
  const SdkResult closing = notices.back().Result();
  EXPECT_EQ(TextOf(closing), "refunds") << "the query's type, not the service's message";
  EXPECT_EQ(closing.nExtra, 12);
  EXPECT_EQ(Record<SdkCashPageInfo>(notices.back().extra).nTotal, 1);
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/view_cashier_list").Value("trade_id"), "T-302-1");
}

TEST_F(ApigateCashLoss, TheReceiptDetailOfATrade) {
  SdkTradeInfoParam query{};
  // Both the trade id and the original number are filled in, to see which of them is sent when a
  // key is given.
  std::strcpy(query.achTradeId, "T-301-1");
  std::strcpy(query.achOriginalTradeNo, "N301-0001");
  query.nKey = 7;
  query.nRequestTag = 21;
  const auto notices = Run([&] { return Sdk_Get_Trade_Info(&query); }, SDKMSG_GET_TRADE_INFO);
  const auto sent = LastSent(kStandard, "/pos/loss_prevent/get_receipt_detail");
  EXPECT_EQ(sent.Value("trade_id"), "T-301-1");
  EXPECT_EQ(sent.Find("original_trade_no"), nullptr) << "a key of its own leaves the number out";
  EXPECT_EQ(notices.back().Result().nCode, 0);
  EXPECT_EQ(notices.back().Result().nExtra, 21);
  const auto trade = Record<TradeInfo>(notices.back().extra);
  EXPECT_EQ(trade.nKey, 7);
  // The original number was not sent, yet it comes back as the case text of the record.
  EXPECT_STREQ(trade.achCaseText, "N301-0001");
  EXPECT_STREQ(trade.achTradeId, "T-301-1");
  // The total is a figure of the receipt, while nGoodsCount below is the number of goods lines
  // filled in: 5 against 2. Loops over the lines must use the count.
  EXPECT_EQ(trade.nGoodsTotal, 5) << "the receipt's own total";
  // The count is checked with ASSERT because the following line reads the second slot.
  ASSERT_EQ(trade.nGoodsCount, 2);
  EXPECT_STREQ(trade.stGoods[1].achTitle, "Bread");
  ASSERT_EQ(trade.nSettlementCount, 2);
  EXPECT_DOUBLE_EQ(trade.stSettlements[0].dAmount, 25.0);
  EXPECT_STREQ(trade.stPromotions[0].achTitle, "Bread week");

  // An unknown trade: no data, code 3, the record still carries the case.
  std::strcpy(query.achTradeId, "T-none");
  const auto missing = Run([&] { return Sdk_Get_Trade_Info(&query); }, SDKMSG_GET_TRADE_INFO);
  EXPECT_EQ(missing.back().Result().nCode, 3);
  // The case text can be relied on even when the service knows nothing of the trade, because it
  // comes from the query.
  EXPECT_STREQ(Record<TradeInfo>(missing.back().extra).achCaseText, "N301-0001");
}

TEST_F(ApigateCashLoss, MarkingACaseCorrectTakesItOffTheList) {
  auto notices = Run([] { return Sdk_Mark_Trade_CorrectAll("U1_3,U3_1"); }, SDKMSG_MARK_CASH_CORRECT);
  EXPECT_EQ(notices.back().Result().nCode, 0);
  // The ids are passed on exactly as given, with the comma and the underscores unescaped.
  EXPECT_EQ(LastSent(kStandard, "/pos/loss_prevent/correct_all").body, "ids=U1_3,U3_1");
  // The open cases (status 1): the marked ones are off that list.
  SdkLossPreventParam query = LossQuery(1, 10, 1);
  // Without this filter the marked cases could still be listed, as the first test asks without a
  // status and gets a total of three.
  query.nStatus = 1;
  const auto items =
      ExceptItems(Run([&] { return Sdk_Get_Cash_ExceptList(&query, nullptr); }, SDKMSG_GET_CASH_EXCEPT_LIST));
  // Three cases less the two marked leave one, the case of trade T-301-2.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_STREQ(items[0].stHead.achTradeId, "T-301-2");

  // Without ids the body is empty and the service's refusal is reported.
  notices = Run([] { return Sdk_Mark_Trade_CorrectAll(nullptr); }, SDKMSG_MARK_CASH_CORRECT);
  EXPECT_TRUE(LastSent(kStandard, "/pos/loss_prevent/correct_all").body.empty());
  EXPECT_NE(notices.back().Result().nCode, 0);
}

}  // namespace
