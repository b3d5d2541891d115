// The loss-prevention page's analysis tab on the fake: the full query and
// the sort option's own query, the overview numbers, share bar, kind
// ranking and ring legend, the pending entries' short kind names, the
// store ranking rows that lead to the exception tab, and the paged store
// ranking view.
#include <apigate/sdk_result.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/headless.h>

#include <cstring>
#include <string>
#include <vector>

#include "cash/tests/cash_protect_page_fixture.h"
#include "ui/lang_text.h"

namespace {

// Builds one rate slot as the service would send it. The value-initialised struct leaves all other
// fields zero. Name and rate are copied with strcpy, so both must fit their fields. The rate is
// plain text without a percent sign: "40" here appears as 40% in the legend.
SdkCashUnusualRate AnalysisRate(int kind, const char* name, int count, const char* rate) {
  SdkCashUnusualRate entry{};
  entry.nType = kind;
  std::strcpy(entry.achName, name);
  entry.nCount = count;
  std::strcpy(entry.achRate, rate);
  return entry;
}

// Gives a store three kinds whose counts (4, 2 and 9) don't follow `count`. A test can therefore
// tell the store's total from its per-kind numbers: a total of 9 and a payment count of 4 can't be
// confused. The slots after the third stay zeroed.
SdkCashStoreAnalysisItem AnalysisStore(int id, int count) {
  SdkCashStoreAnalysisItem store{};
  store.nStoreId = id;
  store.nUnusualTradeCount = count;
  store.stRates[0] = AnalysisRate(7, "pay", 4, "");
  store.stRates[1] = AnalysisRate(6, "ai", 2, "");
  store.stRates[2] = AnalysisRate(12, "other", 9, "");
  return store;
}

// Adds to the page fixture the means to read back what the page asked and what its lists show. The
// tests play the service: they fill the fake hub, send the answer message and then look at the
// controls or at the next query.
class FrontdeskCashProtectAnalysis : public CashProtectPageTest {
 protected:
  // Reduces the recorded queries to their names in the order asked. The record isn't cleared here,
  // so the queries made while the page opened stay at the front of the result.
  std::vector<std::string> AskedKinds() {
    std::vector<std::string> asked;
    for (const auto& [what, query] : hub().main().analysisQueries) asked.push_back(what);
    return asked;
  }
  // Gives null when the control is missing or is no list. The callers use the result at once, so
  // the name has to be that of a list on the page.
  DirectUICore::CListUI* List(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(name));
  }
  // Searches beneath one row, because the rows of a list repeat the same control names and a
  // search by name through the window couldn't tell them apart. The row must exist, which is why
  // tests assert the count first.
  DirectUICore::CControlUI* Cell(const wchar_t* list, int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(List(list)->GetItemAt(row), name);
  }
  // Passes the address of its own parameter in the WPARAM. The struct is gone once this call
  // returns, so the page has to copy whatever it wants to use later.
  void AnswerOverview(SdkCashOverviewInfo overview) {
    Send(WM_UI_CASH_OVERVIEW, reinterpret_cast<WPARAM>(&overview));
  }
};

TEST_F(FrontdeskCashProtectAnalysis, TheWidgetAnswerRunsTheFullQueryAndTheSortOptionOnlyTheRanking) {
  ShowWithStores();
  // Opening the page has asked for the overview and the ranking. The "stores" query isn't among
  // them yet; it follows the overview's answer.
  ASSERT_EQ(AskedKinds(), (std::vector<std::string>{"overview", "rank"}));
  for (const auto& [what, query] : hub().main().analysisQueries) {
    EXPECT_EQ(query.nDayCount, 6) << what;
    EXPECT_EQ(query.nPageSize, 10);
    EXPECT_EQ(query.nPage, 1);
    EXPECT_EQ(query.bOrder, 0) << "the full query never orders the ranking";
    // Tag 0 marks the ranking of the analysis tab itself, while the paged view asks with tag 1.
    // The ranking answers carry the same number in their last argument, which keeps the two lists
    // apart.
    EXPECT_EQ(query.nRequestTag, 0);
  }
  ASSERT_EQ(hub().main().exceptQueries.size(), 1u);
  const SdkLossPreventParam pending = hub().main().exceptQueries[0].first;
  EXPECT_EQ(pending.nRequestTag, 1) << "purpose 1: the pending entries";
  EXPECT_EQ(pending.bOrder, 1);
  EXPECT_EQ(pending.nStatus, 1);
  EXPECT_FALSE(Enabled(L"btnCashaQuery")) << "locked until the answers";
  EXPECT_FALSE(Enabled(L"ringMap"));

  // The sort option re-ranks the stores alone, ordered, with the other image.
  Send(WM_UI_CASH_RANK_STORE, 0, 0);
  ASSERT_TRUE(ui().Click(L"opCashaSESort"));
  ASSERT_EQ(AskedKinds(), (std::vector<std::string>{"overview", "rank", "rank"}));
  // Index 2 is the query added by the click, after the two from opening the page.
  EXPECT_EQ(hub().main().analysisQueries[2].second.bOrder, 1);
  EXPECT_EQ(host_->FindControl(L"opCashaSESort")->GetBkImage(), L"file='Cash_Protect/sort_little_big.png'");
  EXPECT_EQ(hub().main().exceptQueries.size(), 1u) << "the other parts stay";
  // The list is locked again while the new order is on its way; the next ranking answer releases
  // it.
  EXPECT_FALSE(Enabled(L"listCashaSES"));
  // The query button asks again without the order flag.
  Send(WM_UI_CASH_RANK_STORE, 0, 0);
  ASSERT_TRUE(ui().Click(L"btnCashaQuery"));
  // The last query before this click had order 1, so a 0 here also proves that the button really
  // asked anew.
  EXPECT_EQ(hub().main().analysisQueries.back().second.bOrder, 0);
  EXPECT_TRUE(ui().Selected(L"opCashaSESort")) << "the option keeps its state";
}

TEST_F(FrontdeskCashProtectAnalysis, OverviewFillsNumbersShareKindRankingAndLegend) {
  ShowWithStores();
  SdkCashOverviewInfo overview{};
  // The five numbers all differ, so a value written to the wrong label can't pass unnoticed.
  overview.nTotalOrderCount = 200;
  overview.nTotalUnusualTradeCount = 50;
  overview.nUnusualTradeCount = 30;
  overview.nAiUnusualTradeCount = 12;
  overview.nAiCheckCount = 8;
  overview.stRates[0] = AnalysisRate(2, "large", 20, "40");
  overview.stRates[1] = AnalysisRate(7, "pay", 15, "30");
  overview.stRates[2] = AnalysisRate(6, "ai", 10, "20");
  // The four counts add up to the 50 unusual trades, and the rates are their shares: 20 of 50 is
  // 40 percent, 5 of 50 is 10.
  overview.stRates[3] = AnalysisRate(9, "other", 5, "10");
  AnswerOverview(overview);
  // The overview's answer sets off the query for the store chart, so that one comes last in the
  // record.
  EXPECT_EQ(hub().main().analysisQueries.back().first, "stores");
  EXPECT_EQ(hub().main().analysisQueries.back().second.nPageSize, 50);
  EXPECT_EQ(Text(L"btnCashaDLAllNum"), L"200");
  EXPECT_EQ(Text(L"btnCashaDLExceptNum"), L"50");
  EXPECT_EQ(Text(L"btnCashaDLSimpleNum"), L"30");
  EXPECT_EQ(Text(L"btnCashaDLSimpleAINum"), L"12");
  EXPECT_EQ(Text(L"btnCashaDLAINum"), L"8");
  // The share bar splits 100 between the two parts: 50 unusual of 200 orders gives 25, and the
  // other part gets the remaining 75.
  EXPECT_EQ(host_->FindControl(L"ctCashaDLAll")->GetFixedWidth(), 75);
  EXPECT_EQ(host_->FindControl(L"ctCashaDLExcept")->GetFixedWidth(), 25);
  ASSERT_EQ(List(L"listCashaETS")->GetCount(), 4) << "up to the first empty slot";
  // Rows count from 0 but the shown rank counts from 1, so row 1 reads 2. The button's tag holds
  // the kind code, not the row.
  EXPECT_EQ(Cell(L"listCashaETS", 1, L"lbIndex")->GetText(), L"2");
  EXPECT_EQ(Cell(L"listCashaETS", 1, L"btnCashpTypeInfo")->GetText(), L"pay");
  EXPECT_EQ(Cell(L"listCashaETS", 1, L"btnCashpTypeInfo")->GetTag(), 7u);
  EXPECT_EQ(Cell(L"listCashaETS", 1, L"lbNum")->GetText(), L"15");
  // Legend row 6 is the payment kind, row 7 the AI kind.
  EXPECT_EQ(Text(L"lbCashaEPRate2"), L"40%");
  // Kind codes don't serve as row numbers throughout: kind 7 has 30% and lands in row 6, kind 6
  // has 20% and lands in row 7. A legend filled by code would show 20% here.
  EXPECT_EQ(Text(L"lbCashaEPRate6"), L"30%");
  EXPECT_EQ(Text(L"lbCashaEPCnt6"), L"15");
  EXPECT_EQ(Text(L"lbCashaEPRate7"), L"20%");
  EXPECT_EQ(Text(L"lbCashaEPCnt7"), L"10");
  EXPECT_TRUE(Enabled(L"ringMap"));
  EXPECT_EQ(page_->Overview().nTotalOrderCount, 200) << "a copy outlives the message";

  // No trades at all: two halves. A failed overview says so.
  AnswerOverview(SdkCashOverviewInfo{});
  // With zero orders there is no total to divide by, so the bar needs this fixed split instead of
  // a computed one.
  EXPECT_EQ(host_->FindControl(L"ctCashaDLAll")->GetFixedWidth(), 50);
  EXPECT_EQ(host_->FindControl(L"ctCashaDLExcept")->GetFixedWidth(), 50);
  // A zero where the struct's address would be is how a failed overview arrives, so the page must
  // test it before reading.
  Send(WM_UI_CASH_OVERVIEW, 0);
  // The stored handle may outlast its window, hence the second test with IsWindow.
  EXPECT_TRUE(GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg));
}

TEST_F(FrontdeskCashProtectAnalysis, AnEmptyStoreRankingIsNoFailureButARefusedOneIs) {
  ShowWithStores();
  // The business layer's code for a ranking list without stores.
  Send(WM_UI_CASH_RANK_STORE, static_cast<WPARAM>(kSdkCodeUnknownServiceCode), 0);
  // This check must come before the refused answer below, which does open a notice.
  EXPECT_FALSE(GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg));
  EXPECT_TRUE(Enabled(L"listCashaSES")) << "an empty ranking unlocks its list";
  // 40 is neither 0 nor the code for an empty ranking, so the page treats it as a failure and
  // tells the user.
  Send(WM_UI_CASH_RANK_STORE, 40, 0);
  EXPECT_TRUE(GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg));
}

TEST_F(FrontdeskCashProtectAnalysis, PendingEntriesShowTheirKindsShortNamesInListOrder) {
  ShowWithStores();
  std::vector<SdkCashExceptItem> entries(3);
  // All three entries start as flagged trades of kind 2; entry 2 stays that way, the first two are
  // changed below.
  for (size_t i = 0; i < entries.size(); ++i) {
    std::snprintf(entries[i].stHead.achTradeNo, sizeof(entries[i].stHead.achTradeNo), "N-%zu", i);
    entries[i].stHead.bUnusual = 1;
    entries[i].stHead.nType = 2;
  }
  // Entry 0 has kind 6 on its head and a flagged kind 7 below it. The names come out as 7 before
  // 6, so neither the code nor the head decides the order.
  entries[0].stHead.nType = 6;
  entries[0].nSubTradeCount = 2;
  entries[0].stSubTrades[0].nType = 7;
  entries[0].stSubTrades[0].bUnusual = 1;
  // Entry 1 tries three sub-trades that must add nothing to the head's kind 2: a flagged one of
  // kind 12, an unflagged one of kind 1 and a zeroed one.
  entries[1].nSubTradeCount = 3;
  entries[1].stSubTrades[0] = entries[0].stSubTrades[0];
  entries[1].stSubTrades[0].nType = 12;  // kinds above 7 add nothing
  entries[1].stSubTrades[1].nType = 1;
  entries[1].stSubTrades[1].bUnusual = 0;
  // The message carries just the result code and the purpose. The rows come from the hub, so the
  // entries have to be there before it is sent.
  hub().main().exceptEntries = entries;
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 1);
  ASSERT_EQ(List(L"listCashaES")->GetCount(), 3);
  // Three rows make 120, so the list grows by 40 a row.
  EXPECT_EQ(List(L"listCashaES")->GetFixedHeight(), 120);
  EXPECT_EQ(Cell(L"listCashaES", 0, L"lbTradeNo")->GetText(), L"N-0");
  EXPECT_EQ(Cell(L"listCashaES", 0, L"LbState")->GetText(), L"ay/AI") << "payment before AI";
  EXPECT_EQ(Cell(L"listCashaES", 1, L"LbState")->GetText(), L"er");
  // This tag is the row's position, unlike the ranking buttons, whose tag is a kind or store id.
  EXPECT_EQ(Cell(L"listCashaES", 2, L"btnCashpESLook")->GetTag(), 2u);
  EXPECT_TRUE(ui().Visible(L"vtCashaESHave"));
  EXPECT_TRUE(ExceptTabQueries().empty()) << "a purpose-1 answer is not the exception tab's";
  // Code 4 is a failure: the panel with the earlier rows gives way to the empty one.
  Send(WM_UI_CASH_EXCEPT_LIST, 4, 1);
  EXPECT_FALSE(ui().Visible(L"vtCashaESHave"));
  EXPECT_TRUE(ui().Visible(L"vtCashaESNone"));
}

TEST_F(FrontdeskCashProtectAnalysis, RankingRowsLeadToTheExceptionTabByKindOrByStore) {
  ShowWithStores();
  hub().main().rankStores = {AnalysisStore(12, 9), AnalysisStore(101, 4)};
  Send(WM_UI_CASH_RANK_STORE, 0, 0);
  ASSERT_EQ(List(L"listCashaSES")->GetCount(), 2);
  EXPECT_EQ(Cell(L"listCashaSES", 0, L"lbNum")->GetText(), L"9");
  EXPECT_EQ(Cell(L"listCashaSES", 1, L"btnCashpTypeInfo")->GetTag(), 101u);
  // A store whose id lies within 1..16 is a store all the same.
  ASSERT_TRUE(ClickControl(Cell(L"listCashaSES", 0, L"btnCashpTypeInfo")));
  ASSERT_EQ(ExceptTabQueries().size(), 1u);
  // Type "0" asks for all kinds. Were the tag 12 taken for a kind code, the type would be "12" and
  // the store filter would be wrong.
  EXPECT_STREQ(ExceptTabQueries()[0].first.achType, "0");
  EXPECT_EQ(ExceptTabQueries()[0].second, "12");
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  Send(WM_UI_CASH_RANK_STORE, 0, 0);
  ASSERT_TRUE(ClickControl(Cell(L"listCashaSES", 1, L"btnCashpTypeInfo")));
  ASSERT_EQ(ExceptTabQueries().size(), 2u);
  EXPECT_EQ(ExceptTabQueries()[1].second, "101") << "the row's store alone";
  EXPECT_STREQ(ExceptTabQueries()[1].first.achType, "0");

  // A click on the ring's arc or on a store's bar selects that kind or
  // that store: kinds 1 and 5 share the ring, kind 1 on the right half
  // (clockwise from the top), kind 5 on the left.
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  SdkCashOverviewInfo halves{};
  halves.nTotalUnusualCount = 20;
  halves.stRates[0] = AnalysisRate(1, "vip", 10, "50");
  halves.stRates[1] = AnalysisRate(5, "void", 10, "50");
  AnswerOverview(halves);
  vexwin32::headless::PumpUntilIdle();
  // The position is read after the pump, once the layout has settled. The clicks at 25 and 161 lie
  // 68 pixels either side of x 93, both at height 93, so they hit opposite sides of the ring.
  const RECT ring = host_->FindControl(L"ringMap")->GetPos();
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{ring.left + 25, ring.top + 93}));
  EXPECT_STREQ(ExceptTabQueries().back().first.achType, "5");
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  // The ring is locked until an overview has come, so the return to the tab is followed by another
  // answer before the click.
  AnswerOverview(halves);
  vexwin32::headless::PumpUntilIdle();
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{ring.left + 161, ring.top + 93}));
  EXPECT_STREQ(ExceptTabQueries().back().first.achType, "1");
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  // More stores than fit: bars 90 pixels apart right of the axis, their
  // feet on the base line 250 pixels down.
  hub().main().cashStores.clear();
  for (int id = 101; id <= 120; ++id) hub().main().cashStores.push_back(AnalysisStore(id, 4));
  Send(WM_UI_CASH_STORE_ANALYSIS);
  vexwin32::headless::PumpUntilIdle();
  // The chart lies below the fold of a 900-pixel window: the user makes the
  // window taller.
  SetWindowPos(host_->GetHWND(), nullptr, 0, 0, 1400, 1100, SWP_NOZORDER | SWP_NOACTIVATE);
  vexwin32::headless::PumpUntilIdle();
  // Read again after the resize, because the taller window has moved the layout.
  const RECT report = host_->FindControl(L"storeReport")->GetPos();
  // The whole chart shows: the bars' base line and the store names under it.
  EXPECT_GE(report.bottom - report.top, 290);
  EXPECT_EQ(ui().Pixel(host_->GetHWND(), report.left + 300, report.top + 250), 0xFFD9D9D9u) << "the base line";
  // The x offset is 58 + 45 + 90 = 193, one bar step past the first bar at 103. The y offset of
  // 210 is 40 pixels above the base line, inside the bar.
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{report.left + 58 + 45 + 90, report.top + 210}));
  EXPECT_EQ(ExceptTabQueries().back().second, "102") << "the second bar";
  // The numbers wait for the overview; the AI number is kind 6 alone, the
  // all number opens the cashier tab.
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  const size_t asked = ExceptTabQueries().size();
  // Click reports success even on a locked number, so the unchanged query count below is what
  // proves the lock.
  ASSERT_TRUE(ui().Click(L"btnCashaDLAINum"));
  EXPECT_EQ(ExceptTabQueries().size(), asked) << "locked until the overview";
  // An overview of zeros is still an answer and unlocks the numbers.
  AnswerOverview(SdkCashOverviewInfo{});
  ASSERT_TRUE(ui().Click(L"btnCashaDLAINum"));
  EXPECT_STREQ(ExceptTabQueries().back().first.achType, "6");
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  AnswerOverview(SdkCashOverviewInfo{});
  ASSERT_TRUE(ui().Click(L"btnCashaDLAllNum"));
  EXPECT_EQ(std::wstring(page_->CurrentTab()), L"BtnCashpHousePage");
  EXPECT_EQ(hub().main().houseQueries.size(), 1u);
}

TEST_F(FrontdeskCashProtectAnalysis, TheStoreRankingViewPagesAndGoesBack) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"btnCashaASMore"));
  EXPECT_TRUE(ui().Visible(L"listCashpas"));
  EXPECT_FALSE(host_->FindControl(L"CashpAnalyPage")->IsVisible());
  EXPECT_EQ(std::wstring(page_->CurrentTab()), L"BtnCashpIntellectPage") << "the tab stays";
  ASSERT_EQ(hub().main().analysisQueries.back().first, "rank");
  // Tag 1 asks for the paged view, so its answer doesn't land in the ranking on the analysis tab.
  EXPECT_EQ(hub().main().analysisQueries.back().second.nRequestTag, 1);
  EXPECT_FALSE(Enabled(L"edCashpasNum"));
  hub().main().rankStores = {AnalysisStore(101, 9), AnalysisStore(102, 4)};
  // Page 2 of 3, with 10 rows a page and 25 stores in all. The first row's number is (2 - 1) * 10
  // + 1 = 11.
  hub().main().rankPaging = SdkCashPageInfo{2, 10, 25, 3};
  Send(WM_UI_CASH_RANK_STORE, 0, 1);
  ASSERT_EQ(List(L"listCashpas")->GetCount(), 2);
  EXPECT_EQ(Cell(L"listCashpas", 0, L"lbIndex")->GetText(), L"11");
  EXPECT_EQ(Cell(L"listCashpas", 1, L"lbIndex")->GetText(), L"12");
  EXPECT_EQ(Cell(L"listCashpas", 0, L"lbTotal")->GetText(), L"9");
  // The columns are filled by kind code: 4 is the count of kind 7 and 2 that of kind 6, as
  // AnalysisStore sets them.
  EXPECT_EQ(Cell(L"listCashpas", 0, L"LbPay")->GetText(), L"4");
  EXPECT_EQ(Cell(L"listCashpas", 0, L"LbTrade")->GetText(), L"2");
  EXPECT_EQ(Cell(L"listCashpas", 0, L"LbVip")->GetText(), L"") << "a kind the store lacks";
  EXPECT_EQ(Text(L"lbCashpasTotal"), L"3");
  EXPECT_TRUE(Enabled(L"btnCashpasBegin"));
  // Enter with 5 of 3 pages asks for page 3.
  host_->FindControl(L"edCashpasNum")->SetText(L"");
  ASSERT_TRUE(TypeInto(host_->FindControl(L"edCashpasNum"), L"5"));
  ASSERT_TRUE(PressEnterIn(host_->FindControl(L"edCashpasNum")));
  EXPECT_EQ(hub().main().analysisQueries.back().second.nPage, 3);
  Send(WM_UI_CASH_RANK_STORE, 0, 1);
  // A store row filters the exception tab; back returns without a query.
  ASSERT_TRUE(ui().Click(L"btnCashpAnalyseBack"));
  EXPECT_TRUE(host_->FindControl(L"CashpAnalyPage")->IsVisible());
  EXPECT_FALSE(ui().Visible(L"listCashpas"));
  ASSERT_TRUE(ui().Click(L"btnCashaASMore"));
  Send(WM_UI_CASH_RANK_STORE, 0, 1);
  ASSERT_TRUE(ClickControl(Cell(L"listCashpas", 1, L"btnCashpSRStore")));
  ASSERT_EQ(ExceptTabQueries().size(), 1u);
  // Row 1 holds store 102. Its id is passed on, not the number 12 shown in the row.
  EXPECT_EQ(ExceptTabQueries()[0].second, "102");
}

}  // namespace
