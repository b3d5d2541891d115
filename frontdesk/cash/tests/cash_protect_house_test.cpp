// The loss-prevention page's cashier tab on the fake: the query of its
// state radios, kinds and tags, the rows of an answer with the optional
// columns of the saved options, the column chooser and the copy of a
// ticket or card cell.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/store_picker_answer.h"
#include "cash/protect/cash_protect_types_dlg.h"
#include "cash/tests/cash_protect_page_fixture.h"
#include "ui/lang_text.h"

namespace {

// Drives the cashier tab by clicks and window messages against a fake hub, then checks both the
// queries the hub recorded and what the controls show. Entering the tab sends a query and locks
// its controls, so most tests follow with an answer before they click on. An answer has two
// halves: rows and paging are put into the fake first, then the message makes the page read them.
// Filters can be checked without sending, through the query the page would build. The tests use
// option and column numbers, which are not the same: option 8 is head column 9.
SdkCashHouseItem HouseRow(const char* ticket, int kind, const char* original) {
  SdkCashHouseItem row{};
  std::strcpy(row.stHead.achTradeId, ticket);
  std::strcpy(row.stHead.achTradeNo, ticket);
  std::strcpy(row.stHead.achStoreName, "North");
  std::strcpy(row.stHead.achTradeTime, "2026-12-15 10:00:00");
  row.stHead.nType = kind;
  std::strcpy(row.achCashierName, "Ana");
  std::strcpy(row.achDeviceTitle, "Till camera");
  std::strcpy(row.achVipCode, "VIP-9");
  std::strcpy(row.achCoupon, "C10");
  std::strcpy(row.achOriginalTradeNo, original);
  row.dOriginPrice = 12.5;
  row.dDiscount = 2;
  row.dFactPrice = 10.499;
  row.nGoodsCount = 3;
  return row;
}

// Holds the steps and lookups the tests share. The lookups return controls owned by the page, so
// nothing here is freed by a test.
class FrontdeskCashProtectHouse : public CashProtectPageTest {
 protected:
  // The click itself sends the tab's first query, so afterwards the fake has recorded one query
  // and the tab is locked until an answer comes. A failed ASSERT leaves this helper, not the
  // calling test.
  void EnterHouseTab() {
    ShowWithStores();
    ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  }
  // Refers into the fake's own record, so read it at once instead of keeping it across another
  // query. At least one query must have been sent.
  const SdkLossPreventParam& LastQuery() { return hub().main().houseQueries.back().first; }
  // Gives null if the control is missing or is not a list; the callers use the result unchecked.
  DirectUICore::CListUI* Rows() { return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listCashh")); }
  // Searches below one row's item, because each row repeats the same cell names and a search of
  // the whole window could not tell them apart. Rows count from 0.
  DirectUICore::CControlUI* Cell(int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(Rows()->GetItemAt(row), name);
  }
  // Head columns are found by position, counted from 0, and not by name.
  DirectUICore::CControlUI* HeadColumn(int column) {
    return dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"htCashhListHead"))->GetItemAt(column);
  }
  // The fake is filled before the message goes out, because the page takes its rows while handling
  // it. The paging is fixed at page 1 of 2 whatever rows are passed, and a code other than 0
  // stands for a failed query.
  void Answer(std::vector<SdkCashHouseItem> rows, WPARAM code = 0) {
    hub().main().houseEntries = std::move(rows);
    hub().main().housePaging = SdkCashPageInfo{1, 10, 2, 2};
    Send(WM_UI_CASH_HOUSE_LIST, code);
  }
  // Clicks the tag boxes whose state differs from the wanted one.
  void SetTags(std::initializer_list<int> boxes) {
    for (int box = 0; box < 5; ++box) {
      auto* tag = dynamic_cast<DirectUICore::COptionUI*>(host_->FindControl((L"BtnCashhTag" + std::to_wstring(box)).c_str()));
      ASSERT_NE(tag, nullptr);
      const bool wanted = std::find(boxes.begin(), boxes.end(), box) != boxes.end();
      // A click toggles, so a box already in the wanted state must be left alone. Going from {0,
      // 3} to {2} clicks boxes 0, 2 and 3.
      if (tag->IsSelected() != wanted) {
        ASSERT_TRUE(ClickControl(tag));
      }
      // Checked straight after each box, so a click that did not toggle is reported with its box
      // number.
      ASSERT_EQ(tag->IsSelected(), wanted) << box;
    }
  }
};

TEST_F(FrontdeskCashProtectHouse, EnteringTheTabResetsItsFiltersAndQueriesAllTrades) {
  EnterHouseTab();
  EXPECT_TRUE(host_->FindControl(L"CashpHousePage")->IsVisible());
  ASSERT_EQ(hub().main().houseQueries.size(), 1u);
  const auto& [query, stores] = hub().main().houseQueries[0];
  EXPECT_EQ(stores, "101,102");
  EXPECT_EQ(query.nDayCount, 6);
  // The expected start is worked out from the page's own date range, so the check does not depend
  // on the day the test runs.
  EXPECT_EQ(query.nStartTime, cash_protect::LocalMidnight(page_->DateRange().first));
  EXPECT_EQ(query.nPage, 1);
  EXPECT_EQ(query.nPageSize, 10);
  EXPECT_STREQ(query.achType, "") << "all trades send no kind";
  EXPECT_STREQ(query.achTradeNo, "") << "the placeholder is not sent";
  EXPECT_STREQ(query.achVipCardNo, "");
  EXPECT_STREQ(query.achTradeType, "");
  EXPECT_EQ(query.bCoupon, 0);
  // The hint is real text inside the edit, so the page has to tell it from typed text when it
  // builds the query.
  EXPECT_EQ(Text(L"etCashhPos"), LangText("STRING_INPUT_PLEASE"));
  EXPECT_TRUE(ui().Selected(L"BtnCashhAll"));
  EXPECT_FALSE(ui().Visible(L"htCashhExcept"));
  for (const wchar_t* name : {L"btnCashhQuery", L"BtnCashhTag0", L"btnCashhChoose", L"edCashhNum", L"btnCashhStores"})
    EXPECT_FALSE(Enabled(name)) << name << " is locked while the query runs";
  // A second click on the current tab does nothing.
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  EXPECT_EQ(hub().main().houseQueries.size(), 1u);
}

TEST_F(FrontdeskCashProtectHouse, StateRadiosSendNothingNormalOrEveryChosenCode) {
  EnterHouseTab();
  // An empty answer ends the query sent on entering, so the clicks below do not meet a locked tab.
  Answer({});
  ASSERT_TRUE(ui().Click(L"BtnCashhNoraml"));
  EXPECT_TRUE(ui().Selected(L"BtnCashhNoraml"));
  EXPECT_FALSE(ui().Selected(L"BtnCashhAll"));
  EXPECT_EQ(hub().main().houseQueries.size(), 1u) << "a state click sends nothing";
  // Since a state click sends nothing, the query is built directly to see what the next one would
  // carry.
  EXPECT_STREQ(page_->BuildHouseQuery().achType, "0");
  ASSERT_TRUE(ui().Click(L"BtnCashhExcept"));
  EXPECT_FALSE(ui().Selected(L"BtnCashhNoraml"));
  EXPECT_TRUE(ui().Visible(L"htCashhExcept"));
  // Bit n stands for kind code n + 1, so the seven low bits, 0x7F, are the codes 1 to 7.
  EXPECT_EQ(page_->HouseKindMask(), 0x7Fu);
  EXPECT_EQ(Text(L"BtnCashhStateType"), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 7));
  EXPECT_STREQ(page_->BuildHouseQuery().achType, "1,2,3,4,5,6,7") << "all kinds are spelled out";
  // Clicking a checked radio keeps it the only one checked.
  ASSERT_TRUE(ui().Click(L"BtnCashhExcept"));
  EXPECT_TRUE(ui().Selected(L"BtnCashhExcept"));

  // The handler is set up before the click that opens the dialog, because that click returns only
  // after the dialog has closed.
  ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
    auto& kinds = dynamic_cast<CDlgCashProtectTypes&>(window);
    EXPECT_EQ(kinds.Mask(), 0x7Fu);
    // Every kind is ticked at first, so this click clears them all. Ticking tiles 1 and 6 then
    // leaves just those two.
    EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
    auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(kinds.FindControl(L"TlCasheStates"));
    EXPECT_TRUE(ClickControl(tile->GetItemAt(1)));
    EXPECT_TRUE(ClickControl(tile->GetItemAt(6)));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  });
  ASSERT_TRUE(ui().Click(L"BtnCashhStateType"));
  // Tiles 1 and 6 give bits 1 and 6, which the query below spells as codes 2 and 7.
  EXPECT_EQ(page_->HouseKindMask(), (1u << 1) | (1u << 6));
  EXPECT_EQ(Text(L"BtnCashhStateType"), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 2));
  EXPECT_STREQ(page_->BuildHouseQuery().achType, "2,7");
  EXPECT_EQ(hub().main().houseQueries.size(), 1u) << "the kind filter sends nothing";

  ASSERT_TRUE(ui().Click(L"BtnCashhAll"));
  EXPECT_FALSE(ui().Visible(L"htCashhExcept"));
  // The two kinds picked before must not leak into a query for all trades.
  EXPECT_STREQ(page_->BuildHouseQuery().achType, "");
}

TEST_F(FrontdeskCashProtectHouse, TagBoxesSendTradeTypesInBoxOrderAndTheCouponFlag) {
  EnterHouseTab();
  Answer({});
  struct Case {
    std::initializer_list<int> boxes;
    const char* types;
    int coupon;
  };
  // Box 0 adds "2,4", box 1 "3", box 3 "5" and box 4 "6", while box 2 only sets the coupon flag.
  // The text follows the boxes and not the numbers: with all five ticked, 3 comes after 4 because
  // box 1 comes after box 0.
  const Case cases[] = {{{0, 3}, "2,4,5", 0},    {{2}, "", 1},   {{1}, "3", 0},
                        {{4, 0}, "2,4,6", 0},    {{}, "", 0},    {{0, 1, 2, 3, 4}, "2,4,3,5,6", 1}};
  for (const Case& c : cases) {
    // SetTags asserts inside a helper, which would only leave the helper. This wrapper ends the
    // test as well, so a case is not judged on wrong boxes.
    ASSERT_NO_FATAL_FAILURE(SetTags(c.boxes));
    const SdkLossPreventParam query = page_->BuildHouseQuery();
    EXPECT_STREQ(query.achTradeType, c.types);
    EXPECT_EQ(query.bCoupon, c.coupon) << c.types;
  }
  // Typed fields are sent.
  ASSERT_TRUE(RetypeControl(host_->FindControl(L"etCashhPos"), L"T-77"));
  ASSERT_TRUE(RetypeControl(host_->FindControl(L"etCashhCard"), L"V-1"));
  ASSERT_NO_FATAL_FAILURE(SetTags({0, 3}));
  ASSERT_TRUE(ui().Click(L"btnCashhQuery"));
  // One query from entering the tab and one from the button: ticking boxes and typing sent none.
  ASSERT_EQ(hub().main().houseQueries.size(), 2u);
  EXPECT_STREQ(LastQuery().achTradeNo, "T-77");
  EXPECT_STREQ(LastQuery().achVipCardNo, "V-1");
  EXPECT_STREQ(LastQuery().achTradeType, "2,4,5");
  EXPECT_EQ(LastQuery().nPage, 1);
}

TEST_F(FrontdeskCashProtectHouse, AnswerFillsRowsWithTheColumnsOfTheSavedOptions) {
  EnterHouseTab();
  // Changed after the tab was entered, so the checks below hold only if the options are read again
  // when the answer is handled.
  hub().config().cashCheck[1] = 0;  // the device column is switched off
  // Three kinds of state: 2 has a name in the service's list, 0 is normal, and 40 is not in the
  // list and falls back to the normal text. Only the second row has an original ticket.
  Answer({HouseRow("T-1", 2, ""), HouseRow("T-2", 0, "T-0"), HouseRow("T-3", 40, "")});
  ASSERT_EQ(Rows()->GetCount(), 3);
  EXPECT_TRUE(ui().Visible(L"vtHaveCashh"));
  EXPECT_FALSE(ui().Visible(L"htNoneCashh"));
  EXPECT_TRUE(Enabled(L"btnCashhQuery")) << "the answer unlocks the tab";
  EXPECT_EQ(Text(L"edCashhNum"), L"1");
  EXPECT_EQ(Text(L"lbCashhTotal"), L"2");
  // On page 1 of 2 there is nothing to go back to, but there is a next page.
  EXPECT_FALSE(Enabled(L"btnCashhBegin"));
  EXPECT_TRUE(Enabled(L"btnCashhNext"));

  EXPECT_EQ(Cell(0, L"LbStore")->GetText(), L"North");
  EXPECT_EQ(Cell(0, L"LbStore")->GetToolTip(), L"North");
  EXPECT_EQ(Cell(0, L"LbCasher")->GetText(), L"Ana");
  EXPECT_EQ(Cell(0, L"LbCashId")->GetText(), L"T-1");
  EXPECT_EQ(Cell(0, L"LbCashId")->GetToolTip(), LangText("STRING_COPY_TIP_CLICK"));
  EXPECT_EQ(Cell(0, L"LbCardId")->GetToolTip(), LangText("STRING_COPY_TIP_CLICK"));
  // Amounts are rounded to two decimals, not cut: 10.499 becomes 10.50, where cutting would give
  // 10.49.
  EXPECT_EQ(Cell(0, L"LbOrig")->GetText(), L"12.50");
  EXPECT_EQ(Cell(0, L"LbSale")->GetText(), L"2.00");
  EXPECT_EQ(Cell(0, L"LbCost")->GetText(), L"10.50");
  EXPECT_EQ(Cell(0, L"LbNum")->GetText(), L"3");
  EXPECT_EQ(Cell(0, L"LbCoupon")->GetText(), L"C10");
  EXPECT_EQ(Cell(0, L"LbState")->GetText(), L"kind 2");
  EXPECT_EQ(Cell(1, L"LbState")->GetText(), LangText("STRING_NORMAL"));
  EXPECT_EQ(Cell(2, L"LbState")->GetText(), LangText("STRING_NORMAL")) << "a code the service does not list";
  // An empty original ticket is an empty, unclickable cell.
  EXPECT_EQ(Cell(0, L"BtnOldCardId")->GetText(), L"");
  EXPECT_FALSE(Cell(0, L"BtnOldCardId")->IsMouseEnabled());
  // The cell gets its text although its column is hidden at this point, so switching the column on
  // later needs no new query.
  EXPECT_EQ(Cell(1, L"BtnOldCardId")->GetText(), L"T-0");
  EXPECT_TRUE(Cell(1, L"BtnOldCardId")->IsMouseEnabled());
  // The tag holds the row's index, which is how a click on a button repeated in each row can be
  // traced to its trade.
  for (const wchar_t* name : {L"btnCashHInfo", L"btnCashHVideo", L"btnCashHDownload", L"BtnOldCardId"})
    EXPECT_EQ(Cell(2, name)->GetTag(), 2u) << name;

  // Option 1 (device) off and option 8 (original ticket) off by default;
  // the fixed columns always show.
  EXPECT_FALSE(Cell(0, L"LbDevice")->IsVisible());
  EXPECT_FALSE(HeadColumn(1)->IsVisible());
  EXPECT_FALSE(Cell(0, L"BtnOldCardId")->IsVisible());
  EXPECT_FALSE(HeadColumn(9)->IsVisible());
  for (int column : {0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) EXPECT_TRUE(HeadColumn(column)->IsVisible()) << column;
  EXPECT_TRUE(Cell(0, L"LbNum")->IsVisible());

  // A failed answer, and an empty one, show the empty view.
  Answer({HouseRow("T-1", 2, "")}, 3);
  EXPECT_FALSE(ui().Visible(L"vtHaveCashh"));
  EXPECT_TRUE(ui().Visible(L"htNoneCashh"));
  EXPECT_EQ(Rows()->GetCount(), 0);
  Answer({});
  EXPECT_TRUE(ui().Visible(L"htNoneCashh"));
}

TEST_F(FrontdeskCashProtectHouse, AResizeClosesTheColumnChooserPlacedForTheOldSize) {
  EnterHouseTab();
  Answer({HouseRow("T-1", 2, "")});
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  host_->GetPaintManager().UpdateLayout();
  ASSERT_TRUE(host_->FindControl(L"vtCashhChoose")->IsVisible());
  // A second layout with nothing changed must not be taken for a resize, or the chooser would
  // close as soon as it was opened.
  host_->GetPaintManager().UpdateLayout();
  EXPECT_TRUE(host_->FindControl(L"vtCashhChoose")->IsVisible()) << "a layout of the same size keeps it";
  SetWindowPos(host_->GetHWND(), nullptr, 0, 0, 1300, 850, SWP_NOZORDER | SWP_NOACTIVATE);
  host_->GetPaintManager().UpdateLayout();
  // Runs the messages the resize left in the queue before the chooser's state is read.
  ui().Pump();
  EXPECT_FALSE(host_->FindControl(L"vtCashhChoose")->IsVisible());
}

// The picker offers the stores the widget is open to, and the one the
// user ticks alone goes with the next query.
TEST_F(FrontdeskCashProtectHouse, ThePickerOffersTheWidgetStoresAndTheTickedOneIsQueried) {
  // The picker data has three stores while the widget is open to 101 and 102, so 103 shows whether
  // the picker filters.
  SeedPickerStores({101, 102, 103});
  EnterHouseTab();
  Answer({HouseRow("T-1", 2, "")});
  std::map<int, std::wstring> rows;
  // Only prepares how the picker will be answered. The picker opens, and rows is filled, during
  // the click that follows.
  TickStoresInPicker(ui(), {101}, {}, L"BtnSave", nullptr, &rows);
  ASSERT_TRUE(ui().Click(L"btnCashhStores"));
  EXPECT_EQ(rows.count(101), 1u);
  EXPECT_EQ(rows.count(102), 1u);
  EXPECT_EQ(rows.count(103), 0u) << "a store the widget is not open to";
  EXPECT_EQ(page_->ChosenStores(), std::vector<int>{101});
  EXPECT_EQ(page_->StoreIdText(), "101");
}

// The chooser button ends the row near the window's right edge: the
// chooser opens below it and ends at the cashier view's (and window's)
// right edge instead of passing it, whatever the window's width.
TEST_F(FrontdeskCashProtectHouse, TheColumnChooserOpensInsideTheWindowBelowItsButton) {
  EnterHouseTab();
  Answer({HouseRow("T-1", 2, "")});
  for (const int width : {1400, 1200, 1024}) {
    SCOPED_TRACE(width);
    // The window gets its new width and layout before the chooser opens, so the chooser is placed
    // from the button's new position.
    SetWindowPos(host_->GetHWND(), nullptr, 0, 0, width, 850, SWP_NOZORDER | SWP_NOACTIVATE);
    host_->GetPaintManager().UpdateLayout();
    ui().Pump();
    ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
    host_->GetPaintManager().UpdateLayout();
    DirectUICore::CControlUI* chooser = host_->FindControl(L"vtCashhChoose");
    ASSERT_TRUE(chooser->IsVisible());
    RECT client{};
    GetClientRect(host_->GetHWND(), &client);
    const RECT view = host_->FindControl(L"CashpHousePage")->GetPos();
    const RECT button = host_->FindControl(L"btnCashhChoose")->GetPos();
    const RECT placed = chooser->GetPos();
    // The chooser aims to end 110 px right of the button's left edge. In a view ending at 1400, a
    // button at 1250 gives 1360; one at 1320 would give 1430 and is held at 1400. With a width of
    // 140 the chooser starts 30 px left of the button when it is not held back.
    EXPECT_EQ(placed.right, std::min(button.left + 110, view.right)) << "its right edge";
    EXPECT_LE(placed.right, client.right);
    EXPECT_EQ(placed.right - placed.left, 140);
    EXPECT_EQ(placed.top, button.bottom + 10);
    EXPECT_EQ(placed.bottom - placed.top, 370);
    // Closes the chooser again; otherwise the click in the next round would close it instead of
    // opening it.
    ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
    EXPECT_FALSE(chooser->IsVisible());
  }
}

TEST_F(FrontdeskCashProtectHouse, TheChooserSavesAColumnAndSwitchesItInHeadAndRowsAtOnce) {
  EnterHouseTab();
  Answer({HouseRow("T-1", 2, ""), HouseRow("T-2", 0, "")});
  EXPECT_TRUE(ui().Selected(L"BtnCashChoose1"));
  EXPECT_FALSE(ui().Selected(L"BtnCashChoose8")) << "the boxes take the saved options";
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  host_->GetPaintManager().UpdateLayout();
  DirectUICore::CControlUI* chooser = host_->FindControl(L"vtCashhChoose");
  ASSERT_TRUE(chooser->IsVisible());
  const RECT placed = chooser->GetPos();
  EXPECT_EQ(host_->GetPaintManager().GetFocus(), chooser);

  ASSERT_TRUE(ui().Click(L"BtnCashChoose1"));
  EXPECT_EQ(hub().config().cashCheck[1], 0) << "saved at once";
  // No new answer is sent here, so the head and both filled rows must follow the click alone.
  EXPECT_FALSE(HeadColumn(1)->IsVisible());
  EXPECT_FALSE(Cell(0, L"LbDevice")->IsVisible());
  EXPECT_FALSE(Cell(1, L"LbDevice")->IsVisible());
  EXPECT_TRUE(chooser->IsVisible());
  ASSERT_TRUE(ui().Click(L"BtnCashChoose8"));
  EXPECT_EQ(hub().config().cashCheck[8], 1);
  EXPECT_TRUE(HeadColumn(9)->IsVisible());
  EXPECT_TRUE(Cell(1, L"BtnOldCardId")->IsVisible());
  // The table scrolls sideways by what its shown columns, the operation
  // column's 182 px among them, exceed its view.
  auto* table = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"vtCashhTable"));
  ASSERT_NE(table, nullptr);
  // Lays out first, because the clicks only change which columns are shown and the scroll range
  // follows from the next layout.
  const auto overflow = [&] {
    host_->GetPaintManager().UpdateLayout();
    return table->GetScrollRange().cx;
  };
  EXPECT_EQ(overflow(), 0) << "all but the device fit";
  ASSERT_TRUE(ui().Click(L"BtnCashChoose1"));
  EXPECT_EQ(hub().config().cashCheck[1], 1);
  EXPECT_TRUE(Cell(0, L"LbDevice")->IsVisible());
  // 1452 px is the width of the shown columns together once the device column is back. A view 1200
  // px wide would then scroll by 252.
  EXPECT_EQ(overflow(), 1452 - (table->GetPos().right - table->GetPos().left));

  // A click within the chooser keeps it; a click elsewhere closes it.
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{placed.left + 5, placed.top + 5}));
  EXPECT_TRUE(chooser->IsVisible());
  DirectUICore::CControlUI* list = host_->FindControl(L"listCashh");
  const RECT rows = list->GetPos();
  // Guards the test itself: if the chooser covered this spot, the click would land inside it and
  // prove nothing about clicks elsewhere.
  ASSERT_FALSE(rows.left + 20 >= placed.left && rows.left + 20 < placed.right) << "the chooser is not over the spot";
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{rows.left + 20, (rows.top + rows.bottom) / 2}));
  EXPECT_FALSE(chooser->IsVisible());
  // The button opens and closes it; a state click closes it too.
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  EXPECT_FALSE(chooser->IsVisible());
  ASSERT_TRUE(ui().Click(L"btnCashhChoose"));
  ASSERT_TRUE(ui().Click(L"BtnCashhNoraml"));
  EXPECT_FALSE(chooser->IsVisible());
}

TEST_F(FrontdeskCashProtectHouse, DoubleClickCopiesATicketOrCardCellCutOnACharacter) {
  EnterHouseTab();
  std::string longTicket;
  for (int i = 0; i < 130; ++i) longTicket += "\xC3\xA9";  // 260 bytes of two-byte characters
  SdkCashHouseItem wide = HouseRow("", 0, "");
  // The long text goes into this field alone, since HouseRow would copy it into the trade id as
  // well. strcpy does not check the size, so the field must hold 260 bytes and the terminator.
  std::strcpy(wide.stHead.achTradeNo, longTicket.c_str());
  Answer({HouseRow("T-1", 2, ""), wide});
  ASSERT_TRUE(DoubleClickControl(Cell(0, L"LbCashId")));
  EXPECT_EQ(shell().GetClipboardText().value_or(""), "T-1");
  ASSERT_TRUE(DoubleClickControl(Cell(0, L"LbCardId")));
  EXPECT_EQ(shell().GetClipboardText().value_or(""), "VIP-9");
  ASSERT_TRUE(DoubleClickControl(Cell(1, L"LbCashId")));
  // 254 bytes are 127 whole characters; a cut at 255 would leave half of the 128th.
  EXPECT_EQ(shell().GetClipboardText().value_or(""), longTicket.substr(0, 254)) << "never half a character";
  Cell(0, L"LbCashId")->SetText(L"");
  ASSERT_TRUE(DoubleClickControl(Cell(0, L"LbCashId")));
  // The clipboard still holding the previous ticket is the proof that nothing was copied, so it is
  // deliberately not emptied first.
  EXPECT_EQ(shell().GetClipboardText().value_or(""), longTicket.substr(0, 254)) << "an empty cell copies nothing";
}

TEST_F(FrontdeskCashProtectHouse, PagerTurnsAndTheTabIgnoresAnswersWhileHidden) {
  EnterHouseTab();
  // Filled by hand because Answer always reports page 1 of 2. A middle page is needed here, as
  // only there are all four pager buttons enabled.
  hub().main().houseEntries = {HouseRow("T-1", 2, "")};
  hub().main().housePaging = SdkCashPageInfo{2, 10, 30, 3};
  Send(WM_UI_CASH_HOUSE_LIST, 0);
  for (const wchar_t* name : {L"btnCashhBegin", L"btnCashhPre", L"btnCashhNext", L"btnCashhEnd"})
    EXPECT_TRUE(Enabled(name)) << name;
  struct Step {
    const wchar_t* button;
    int page;
  };
  // The fake keeps reporting page 2 of 3, so each answer puts the pager back on page 2 and unlocks
  // it. Every step therefore starts from 2: next asks for 3 and previous for 1.
  for (const Step& step : {Step{L"btnCashhNext", 3}, Step{L"btnCashhBegin", 1}, Step{L"btnCashhEnd", 3},
                           Step{L"btnCashhPre", 1}}) {
    ASSERT_TRUE(ui().Click(step.button)) << step.button;
    EXPECT_EQ(LastQuery().nPage, step.page) << step.button;
    Send(WM_UI_CASH_HOUSE_LIST, 0);
  }
  // Emptied first so that the edit holds just the typed 99 and not the old page number as well.
  host_->FindControl(L"edCashhNum")->SetText(L"");
  ASSERT_TRUE(TypeInto(host_->FindControl(L"edCashhNum"), L"99"));
  ASSERT_TRUE(PressEnterIn(host_->FindControl(L"edCashhNum")));
  EXPECT_EQ(LastQuery().nPage, 3) << "Enter is capped at the page count";

  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  // With no rows left in the fake, an answer that was handled would empty the list, so the one row
  // still there shows it was ignored.
  hub().main().houseEntries.clear();
  Send(WM_UI_CASH_HOUSE_LIST, 0);
  EXPECT_EQ(Rows()->GetCount(), 1) << "an answer for a hidden tab changes nothing";
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  // Narrows the page to a single store on another tab, so that the last check can see the cashier
  // tab go back to both stores.
  ASSERT_TRUE(PickRankedStore(7));
  ASSERT_EQ(ExceptTabQueries().back().second, "7") << "the ranked store alone";
  ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
  EXPECT_EQ(hub().main().houseQueries.back().second, "101,102") << "entering the tab clears the selected store";
}

}  // namespace
