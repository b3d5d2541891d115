// The loss-prevention page on the fake: the widget stores of its
// application and the default store choice, the shared date range, the
// exception query (stores, dates, kinds, status, placeholders never sent),
// tiles and pager from the answer, the settings tab's delay and the mark
// dialog's request followed by a fresh query.
#include <vexor/directui/button.h>
#include <vexor/directui/calendar_ex.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "cash/protect/cash_protect_mark_dlg.h"
#include "cash/protect/cash_protect_page.h"
#include "cash/protect/cash_protect_sized_views.h"
#include "cash/protect/cash_protect_types_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "cash/tests/cash_protect_page_fixture.h"
#include "ui/lang_text.h"

namespace {

// Drives the loss-prevention page by clicks, typed text and window messages, then compares the
// requests recorded by the fake business layer and the state of the controls. ShowWithStores
// brings the page to the point where its stores are known. For the exception list a test first
// fills exceptEntries and exceptPaging on the fake and then sends WM_UI_CASH_EXCEPT_LIST: the
// first message parameter is an error code, the second picks the exception tab (0) or the pending
// entries of the analysis tab (1). Timers run only as far as Advance moves the clock.
class FrontdeskCashProtectPage : public CashProtectPageTest {};

TEST_F(FrontdeskCashProtectPage, WidgetStoresGiveTheDefaultChoiceOfAllStores) {
  page_->OnShow();
  // Comparing the whole vector also proves that OnShow asks just once.
  ASSERT_EQ(hub().main().widgetStoreRequests, std::vector<std::string>{"1000094"});
  EXPECT_TRUE(host_->FindControl(L"CashpAnalyPage")->IsVisible());
  EXPECT_FALSE(Enabled(L"BtnCashpIntellectPage")) << "the current tab is drawn disabled";
  // Before the answer the picker has no store to offer.
  ASSERT_TRUE(ui().Click(L"btnCashaStores"));
  EXPECT_EQ(ui().ModalCount(), 0);
  // The click was not lost: in place of the store picker it raised a notice, whose window handle
  // is kept in the application context.
  EXPECT_TRUE(GetAppContext()->hNotifyMsg && IsWindow(GetAppContext()->hNotifyMsg));
  ShowWithStores();
  // Stores and groups are compared as vectors, so their order counts too; StoreIdText joins the
  // same stores with commas for the query.
  EXPECT_EQ(page_->ChosenStores(), (std::vector<int>{101, 102}));
  EXPECT_EQ(page_->ChosenGroups(), (std::vector<int>{11, 2}));
  for (const wchar_t* name : {L"btnCashaStores", L"btnCasheStores", L"btnCashhStores"})
    EXPECT_EQ(Text(name), LangText("STRING_ALL_STORES_AE")) << name;
  EXPECT_EQ(page_->StoreIdText(), "101,102");
  ASSERT_TRUE(PickRankedStore(7));
  EXPECT_EQ(page_->StoreIdText(), "7") << "a selected store replaces the choice";
  // Nothing is clicked between the pick and this check, so picking a ranked store must itself send
  // an exception query, and with store 7 alone instead of "101,102".
  EXPECT_EQ(ExceptTabQueries().back().second, "7");
}

TEST_F(FrontdeskCashProtectPage, ExceptionQuerySendsTheSharedRangeAndNeverAPlaceholder) {
  ShowWithStores();
  // The default range: seven days ending today, on all three calendars.
  const std::wstring shown = Text(L"btnCashaDate");
  EXPECT_EQ(Text(L"btnCasheDate"), shown);
  EXPECT_EQ(Text(L"btnCashhDate"), shown);
  auto* analysisDates = dynamic_cast<DirectUICore::CCalendarExUI*>(host_->FindControl(L"btnCashaDate"));
  ASSERT_NE(analysisDates, nullptr);
  // The analysis tab's calendar takes a range once its figures arrived.
  SdkCashOverviewInfo overview{};
  Send(WM_UI_CASH_OVERVIEW, reinterpret_cast<WPARAM>(&overview));
  // The range is picked on one calendar only and crosses a month end. The texts of the other two
  // must follow, which shows that the tabs share one range rather than keeping copies.
  ASSERT_TRUE(ui().PickDateRange(*analysisDates, {2026, 11, 28}, {2026, 12, 3}));
  EXPECT_EQ(Text(L"btnCashhDate"), L"2026-11-28 to 2026-12-03");
  EXPECT_EQ(Text(L"btnCasheDate"), L"2026-11-28 to 2026-12-03");
  EXPECT_TRUE(ExceptTabQueries().empty()) << "a range change sends nothing";
  // The default range is put back because the query checks below count on seven days ending today.
  // It is worked out from the current time, as those checks are.
  const cash_protect::DateRange today = cash_protect::DefaultRange(static_cast<int64_t>(std::time(nullptr)));
  ASSERT_TRUE(ui().PickDateRange(*analysisDates, {today.first.year, today.first.month, today.first.day},
                                 {today.last.year, today.last.month, today.last.day}));

  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  EXPECT_TRUE(host_->FindControl(L"CashpExceptPage")->IsVisible());
  ASSERT_EQ(ExceptTabQueries().size(), 1u);
  const auto [query, stores] = ExceptTabQueries()[0];
  EXPECT_EQ(stores, "101,102");
  // The count is the distance between the first and the last day, not the number of days: seven
  // days ending today start six days back, so 6 is sent.
  EXPECT_EQ(query.nDayCount, 6);
  // The start is the local midnight of the first day, so that whole day falls into the query.
  EXPECT_EQ(query.nStartTime, cash_protect::LocalMidnight(page_->DateRange().first));
  EXPECT_EQ(page_->DateRange().last, cash_protect::LocalDayOf(static_cast<int64_t>(std::time(nullptr))));
  EXPECT_STREQ(query.achType, "0") << "all seven kinds";
  EXPECT_EQ(query.nStatus, 1) << "pending first";
  EXPECT_EQ(query.nPage, 1);
  EXPECT_EQ(query.nPageSize, 10);
  // The placeholder is the control's real text, so the page has to tell it from typed input when
  // it builds the query; otherwise the hint would be searched for as a ticket number.
  EXPECT_EQ(Text(L"etCashePos"), LangText("STRING_INPUT_PLEASE"));
  EXPECT_STREQ(query.achTradeNo, "") << "the placeholder is not sent";
  EXPECT_STREQ(query.achCommodityTitle, "");
  EXPECT_EQ(Text(L"BtnCasheStateType"), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 7));
  EXPECT_FALSE(Enabled(L"btnCasheQuery")) << "locked while the query runs";

  // The count combo still stands on its first item, "please select", which means no filter by
  // count.
  EXPECT_EQ(query.nCountType, 0);

  // The answer gives the filters back; each query sends what they show.
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  ASSERT_TRUE(Enabled(L"btnCasheQuery"));
  // The count combo offers "please select" and 1..7 for seven kinds; the
  // status is the tag of the chosen item: pending, solved, all.
  auto* counts = dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"cbCasheCount"));
  ASSERT_EQ(counts->GetCount(), 8);
  // The first item being "please select", index 3 stands for a count of 3. The status combo
  // differs: its items 0, 1 and 2 send 1, 2 and 0, so a position there must not be taken for the
  // status.
  ASSERT_TRUE(PickComboItem(counts, 3));
  ASSERT_TRUE(PickComboItem(host_->FindControl(L"cbCasheStatus"), 1));
  ASSERT_TRUE(RetypeControl(host_->FindControl(L"etCashePos"), L"T-77"));
  ASSERT_TRUE(ui().Click(L"btnCasheQuery"));
  ASSERT_EQ(ExceptTabQueries().size(), 2u);
  EXPECT_EQ(ExceptTabQueries()[1].first.nCountType, 3);
  EXPECT_EQ(ExceptTabQueries()[1].first.nStatus, 2) << "solved";
  EXPECT_STREQ(ExceptTabQueries()[1].first.achTradeNo, "T-77") << "a typed ticket number is sent";
  // The query button is locked until an answer comes, so each further click on it needs this
  // message first.
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  ASSERT_TRUE(PickComboItem(host_->FindControl(L"cbCasheStatus"), 2));
  ASSERT_TRUE(ui().Click(L"btnCasheQuery"));
  ASSERT_EQ(ExceptTabQueries().size(), 3u);
  EXPECT_EQ(ExceptTabQueries()[2].first.nStatus, 0) << "all";
}

TEST_F(FrontdeskCashProtectPage, AnswerFillsTilesAndThePagerAndEnterIsCappedAtTheLastPage) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  // The second argument is the number of warnings, the third the status (1 pending, 2 solved), and
  // semicolons part the last one into title lines. The three entries thus cover a badge with two
  // lines, a solved entry and an entry with no warning count.
  hub().main().exceptEntries = {CashProtectEntry("E1", 2, 1, "vip;large"), CashProtectEntry("E2", 1, 2, "relate"),
                                CashProtectEntry("E3", 0, 1, "sale")};
  // Page 2, ten entries a page, 25 entries in all, hence 3 pages. A middle page is needed for the
  // pager check below, where all four buttons must be enabled.
  hub().main().exceptPaging = SdkCashPageInfo{2, 10, 25, 3};
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  ASSERT_EQ(Tiles()->GetCount(), 3);
  EXPECT_TRUE(host_->FindControl(L"vtHaveCashe")->IsVisible());
  EXPECT_EQ(TilePart(0, L"LbCount")->GetText(), LangFormat("STRING_EXCEPT_COUNT_FORMAT", 2));
  EXPECT_TRUE(TilePart(0, L"LbCount")->IsVisible());
  EXPECT_FALSE(TilePart(1, L"LbCount")->IsVisible());
  EXPECT_EQ(TilePart(0, L"LbState")->GetText(), L"vip");
  // The tag holds the position of the first semicolon in "vip;large", which is 3, the length of
  // "vip".
  EXPECT_EQ(Tiles()->GetItemAt(0)->GetTagAt(1), 3u) << "where the first line ends";
  EXPECT_TRUE(TilePart(0, L"HtMark")->IsVisible());
  EXPECT_FALSE(TilePart(1, L"HtMark")->IsVisible()) << "a solved entry is not marked again";
  EXPECT_EQ(TilePart(0, L"LbStore")->GetText(), JoinWords({LangText("STRING_STORE_NAME_OKG"), L"North"}));
  EXPECT_EQ(Text(L"edCasheNum"), L"2");
  EXPECT_EQ(Text(L"lbCasheTotal"), L"3");
  for (const wchar_t* name : {L"btnCasheBegin", L"btnCashePre", L"btnCasheNext", L"btnCasheEnd"})
    EXPECT_TRUE(Enabled(name)) << name;

  // Hovering the two-line tile shows every line, the second indented.
  ASSERT_NE(page_->ExceptPopup(), nullptr);
  // The popup has to be fetched and measured after the hover, the pump and the layout: its lines
  // and height depend on the tile under the cursor.
  ASSERT_TRUE(HoverTileEdge(Tiles()->GetItemAt(0)));
  ui().Pump();
  host_->GetPaintManager().UpdateLayout();
  DirectUICore::CControlUI* popup = page_->ExceptPopup();
  ASSERT_TRUE(popup->IsVisible());
  auto* lines = dynamic_cast<DirectUICore::CContainerUI*>(host_->GetPaintManager().FindSubControlByName(popup, L"vtTitle"));
  ASSERT_EQ(lines->GetCount(), 2);
  EXPECT_EQ(lines->GetItemAt(1)->GetText(), L"large");
  EXPECT_EQ(dynamic_cast<DirectUICore::CLabelUI*>(lines->GetItemAt(1))->GetTextPadding().left, 70);
  // Each title line adds 24 pixels. For two lines this is 330 + 72 - 24 = 378; a third line would
  // make it 402.
  EXPECT_EQ(popup->GetPos().bottom - popup->GetPos().top, 330 + (2 + 1) * 24 - 24);
  EXPECT_EQ(popup->GetPos().left, Tiles()->GetItemAt(0)->GetPos().left);
  // The cursor has left the popup when the 200 ms check runs.
  ASSERT_TRUE(HoverAt(host_->GetPaintManager(), POINT{2, 2}));
  // 250 ms is enough to pass one 200 ms check, and the cursor was moved away before it, so the
  // popup must be gone.
  ui().Advance(250);
  EXPECT_FALSE(popup->IsVisible());
  // A single flagged trade with a one-line title has no popup.
  ASSERT_TRUE(HoverTileEdge(Tiles()->GetItemAt(1)));
  ui().Pump();
  EXPECT_FALSE(popup->IsVisible());

  // Emptied first, so that the typed 99 is all the field holds when Enter is pressed.
  host_->FindControl(L"edCasheNum")->SetText(L"");
  ASSERT_TRUE(TypeInto(host_->FindControl(L"edCasheNum"), L"99"));
  ASSERT_TRUE(PressEnterIn(host_->FindControl(L"edCasheNum")));
  ASSERT_EQ(ExceptTabQueries().size(), 2u);
  // 99 is beyond the 3 pages of the last answer, so page 3 is asked for.
  EXPECT_EQ(ExceptTabQueries()[1].first.nPage, 3);

  // A failed answer shows the empty view.
  Send(WM_UI_CASH_EXCEPT_LIST, 5, 0);
  EXPECT_FALSE(host_->FindControl(L"vtHaveCashe")->IsVisible());
  EXPECT_TRUE(host_->FindControl(L"htNoneCashe")->IsVisible());
}

TEST_F(FrontdeskCashProtectPage, MarkSendsTheVerdictsAndTheAnswerQueriesAgain) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  hub().main().exceptEntries = {CashProtectEntry("E1", 1, 1, "vip")};
  hub().main().exceptPaging = SdkCashPageInfo{1, 10, 1, 1};
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  ASSERT_EQ(Tiles()->GetCount(), 1);
  // The answer must be registered before the click that opens the dialog: the dialog is modal, and
  // the click returns only once it has been closed.
  ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
    auto& mark = dynamic_cast<CDlgCashProtectMark&>(window);
    EXPECT_EQ(mark.Verdict(1), 0);
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(mark.FindControl(L"vtExceptMark"));
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(1));
    // Positions are valid only after a layout, and the click below is aimed by them.
    mark.GetPaintManager().UpdateLayout();
    // The second item of the second row is hit in its centre by coordinates, so the click takes
    // the same route through hit testing as a real one.
    const RECT rc = row->GetItemAt(1)->GetPos();
    EXPECT_TRUE(ui().ClickAt(mark.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  const RECT rc = TilePart(0, L"BtnCasheMark")->GetPos();
  ASSERT_TRUE(ui().ClickAt(host_->GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  // One string is sent for the one entry: its id, an underscore and the result of the choice made
  // in the dialog.
  ASSERT_EQ(hub().main().markedVerdicts, std::vector<std::string>{"E1_2"});
  // Counted after the dialog has closed, so the one additional query can only come from the answer
  // sent next.
  const size_t before = ExceptTabQueries().size();
  Send(WM_UI_CASH_MARKED, 0);
  EXPECT_EQ(ExceptTabQueries().size(), before + 1) << "the list is queried again";
}

TEST_F(FrontdeskCashProtectPage, ChoosingTwoKindsSendsTheirCodesAndHidesSortCountAndMark) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  hub().main().exceptEntries = {CashProtectEntry("E1", 2, 1, "vip;large")};
  hub().main().exceptPaging = SdkCashPageInfo{1, 10, 1, 1};
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  // A count is chosen while the row is still visible. Once the row is hidden this choice must no
  // longer reach the query, which is checked below.
  ASSERT_TRUE(PickComboItem(host_->FindControl(L"cbCasheCount"), 3));
  ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
    auto& kinds = dynamic_cast<CDlgCashProtectTypes&>(window);
    // One bit for each of the seven kinds: 0x7F has the lowest seven set.
    EXPECT_EQ(kinds.Mask(), 0x7Fu) << "the page hands over all kinds";
    // With all kinds chosen this button clears the choice, so the two clicks that follow switch on
    // just the first and the third kind.
    EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
    auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(kinds.FindControl(L"TlCasheStates"));
    EXPECT_TRUE(ClickControl(tile->GetItemAt(0)));
    EXPECT_TRUE(ClickControl(tile->GetItemAt(2)));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  });
  ASSERT_TRUE(ui().Click(L"BtnCasheStateType"));
  // Tiles 0 and 2 set bits 0 and 2, 1 + 4 = 5. The codes sent are one higher than the bit numbers,
  // hence "1,3" in the query below.
  EXPECT_EQ(page_->KindMask(), 0x5u);
  EXPECT_EQ(Text(L"BtnCasheStateType"), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 2));
  EXPECT_FALSE(host_->FindControl(L"htCasheSort")->IsVisible());
  EXPECT_FALSE(host_->FindControl(L"htCasheCount")->IsVisible());
  const size_t before = ExceptTabQueries().size();
  ASSERT_TRUE(ui().Click(L"btnCasheQuery"));
  ASSERT_EQ(ExceptTabQueries().size(), before + 1);
  const SdkLossPreventParam query = ExceptTabQueries().back().first;
  EXPECT_STREQ(query.achType, "1,3");
  EXPECT_EQ(query.bOrder, 0);
  EXPECT_EQ(query.nCountType, 0) << "a hidden count row sends no count";
  // The fake's entry is pending, and under all kinds it would offer the mark, so a hidden mark
  // here is due to the chosen kinds alone.
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 0);
  ASSERT_EQ(Tiles()->GetCount(), 1);
  EXPECT_FALSE(TilePart(0, L"HtMark")->IsVisible()) << "only an all-kinds list offers the mark";
}

TEST_F(FrontdeskCashProtectPage, PlaceholdersGiveWayOnFocusAndComeBackWhenEmpty) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  DirectUICore::CControlUI* product = host_->FindControl(L"etProductName");
  ASSERT_EQ(product->GetText(), LangText("STRING_PLEASE_ENTER_NAME_PRODUCT"));
  // Text and colour change together: focus empties the field and turns it dark, and leaving it
  // empty brings back the hint in grey. The colour is what tells the user a hint from an input.
  ASSERT_TRUE(ClickControl(product));
  EXPECT_EQ(product->GetText(), L"");
  EXPECT_EQ(dynamic_cast<DirectUICore::CLabelUI*>(product)->GetTextColor(), 0xFF333333u);
  ASSERT_TRUE(ClickControl(host_->FindControl(L"etCashePos"))) << "the focus goes to another field";
  EXPECT_EQ(product->GetText(), LangText("STRING_PLEASE_ENTER_NAME_PRODUCT"));
  EXPECT_EQ(dynamic_cast<DirectUICore::CLabelUI*>(product)->GetTextColor(), 0xFFBBBBBBu);
}

TEST_F(FrontdeskCashProtectPage, TheAnalysisWayInFiltersOneKindOrSortsByNumber) {
  ShowWithStores();
  // A kind of the kind ranking filters the tab to that kind.
  SdkCashOverviewInfo overview{};
  // A single ranking entry is enough to give the list one row; the 3 in it must come out again as
  // the kind of the query that the row's button sends.
  overview.stRates[0].nType = 3;
  overview.stRates[0].nCount = 2;
  std::strcpy(overview.stRates[0].achName, "refund");
  Send(WM_UI_CASH_OVERVIEW, reinterpret_cast<WPARAM>(&overview));
  auto* kinds = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listCashaETS"));
  ASSERT_TRUE(kinds && kinds->GetCount() >= 1);
  ASSERT_TRUE(ClickControl(host_->GetPaintManager().FindSubControlByName(kinds->GetItemAt(0), L"btnCashpTypeInfo")));
  EXPECT_TRUE(host_->FindControl(L"CashpExceptPage")->IsVisible());
  EXPECT_EQ(std::wstring(page_->CurrentTab()), L"BtnCashpExceptPage");
  ASSERT_EQ(ExceptTabQueries().size(), 1u);
  EXPECT_STREQ(ExceptTabQueries()[0].first.achType, "3");
  EXPECT_FALSE(host_->FindControl(L"htCasheSort")->IsVisible());
  // "More" of the pending entries sorts the whole tab by number.
  ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
  SdkCashExceptItem pending{};
  std::strcpy(pending.stHead.achTradeId, "P-1");
  pending.stHead.nType = 2;
  hub().main().exceptEntries = {pending};
  // The second parameter 1 addresses the pending entries of the analysis tab, which must hold
  // something for the "more" button to be visible.
  Send(WM_UI_CASH_EXCEPT_LIST, 0, 1);
  ASSERT_TRUE(ui().Visible(L"btnCashaESMore"));
  ASSERT_TRUE(ui().Click(L"btnCashaESMore"));
  // No answer for the exception tab came in between. The running query locks the query button, not
  // this way in.
  ASSERT_EQ(ExceptTabQueries().size(), 2u);
  // The filter on kind 3 set by the earlier way in is gone: all kinds are asked, now ordered by
  // number.
  EXPECT_STREQ(ExceptTabQueries()[1].first.achType, "0");
  EXPECT_EQ(ExceptTabQueries()[1].first.bOrder, 1);
  // A created event on the exception tab resets the filters and queries.
  Send(WM_UI_EVENT_CREATED);
  ASSERT_EQ(ExceptTabQueries().size(), 3u);
  EXPECT_EQ(ExceptTabQueries()[2].first.bOrder, 0);
}

TEST_F(FrontdeskCashProtectPage, AHiddenPageIgnoresItsNotifications) {
  ShowWithStores();
  host_->FindControl(L"CashProtectPage")->SetVisible(false);
  // The notification is built by hand, since a user cannot click a button on a hidden page.
  // Returning false leaves it to other handlers, and neither the tab nor the queries may change.
  DirectUICore::TNotifyUI click;
  click.type = L"click";
  click.sender = host_->FindControl(L"BtnCashpExceptPage");
  EXPECT_FALSE(page_->Notify(click));
  EXPECT_EQ(std::wstring(page_->CurrentTab()), L"BtnCashpIntellectPage");
  EXPECT_TRUE(ExceptTabQueries().empty());
}

TEST_F(FrontdeskCashProtectPage, LeavingTheSettingsTabWithinItsDelayNeverShowsIt) {
  ShowWithStores();
  EXPECT_TRUE(host_->FindControl(L"BtnCashpSetPage")->IsVisible()) << "the user holds role 101";
  ASSERT_TRUE(ui().Click(L"BtnCashpSetPage"));
  EXPECT_FALSE(host_->FindControl(L"CashEventPage")->IsVisible()) << "shown only after 500 ms";
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  // 600 ms is past the 500 ms delay, so a timer that survived the change of tab would have shown
  // the settings over the exceptions by now.
  ui().Advance(600);
  EXPECT_TRUE(host_->FindControl(L"CashpExceptPage")->IsVisible());
  EXPECT_FALSE(host_->FindControl(L"CashEventPage")->IsVisible());
  EXPECT_TRUE(hostLaunches_.empty()) << "a cancelled settings page is never asked";
  ASSERT_TRUE(ui().Click(L"BtnCashpSetPage"));
  ui().Advance(600);
  EXPECT_TRUE(host_->FindControl(L"CashEventPage")->IsVisible());
  // Still a single launch in all, the one of the second visit; the settings are hosted in the
  // control CashPWeb.
  ASSERT_EQ(hostLaunches_.size(), 1u);
  EXPECT_EQ(hostLaunches_[0].first, 6);
  EXPECT_EQ(static_cast<DirectUICore::CControlUI*>(hostLaunches_[0].second), host_->FindControl(L"CashPWeb"));
}

TEST_F(FrontdeskCashProtectPage, TheSearchFieldsRefuseTheCharactersOfPathsAndQueries) {
  ShowWithStores();
  for (const wchar_t* field : {L"etCashePos", L"etCasheCard", L"etProductName", L"etCashhPos", L"etCashhCard"}) {
    DirectUICore::CControlUI* edit = host_->FindControl(field);
    ASSERT_NE(edit, nullptr) << field;
    // Focus and text are set directly, so the field starts empty instead of with its placeholder
    // and receives what is injected into the window.
    host_->GetPaintManager().SetFocus(edit);
    edit->SetText(L"");
    // The letters a to k are parted by the ten refused characters. That just the letters arrive
    // shows that each refused character is dropped on its own, without the rest of the text being
    // rejected.
    ASSERT_TRUE(vexwin32::headless::InjectText(host_->GetHWND(), L"a:b\\c/d*e?f\"g<h>i&j%k"));
    ui().Pump();
    EXPECT_EQ(edit->GetText(), L"abcdefghijk") << field;
  }
}

TEST_F(FrontdeskCashProtectPage, TheLauncherOpensThePageAndItsSettingsCommand) {
  auto* holder = new DirectUICore::CVerticalLayoutUI();
  // This second page shares the window with the fixture's own page; its hidden holder keeps it out
  // of view.
  holder->SetVisible(false);
  dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"CashEventPage"))->Add(holder);
  std::unique_ptr<CCashProtect_AppPage> opened = OpenCashProtectPage(holder, host_);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(holder->GetCount(), 1);
  // The page leaves the paint manager before opened destroys it at the end of the test, so the
  // manager keeps no link to a dead page.
  UnhostPage(*opened, host_->GetPaintManager());
  EXPECT_EQ(OpenCashProtectPage(nullptr, host_), nullptr);

  ShowWithStores();
  // A command the page does not know leaves the current tab alone. 4034 switches to the settings,
  // whose content again appears only after the delay.
  page_->OnOpenCommand(17);
  EXPECT_EQ(std::wstring(page_->CurrentTab()), L"BtnCashpIntellectPage");
  page_->OnOpenCommand(4034);
  EXPECT_EQ(std::wstring(page_->CurrentTab()), L"BtnCashpSetPage");
  ui().Advance(600);
  EXPECT_TRUE(host_->FindControl(L"CashEventPage")->IsVisible());
}

}  // namespace

namespace {

TEST_F(FrontdeskCashProtectPage, TheExceptionTilesTakeTheColumnsThatFit) {
  ShowWithStores();
  ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  auto* tiles = dynamic_cast<CCashpTilesUI*>(host_->FindControl(L"TtCashe"));
  ASSERT_NE(tiles, nullptr);
  // One wide and one narrow window, set in turn on the same page, so the columns must be worked
  // out anew at each resize.
  for (const int width : {1400, 900}) {
    SetWindowPos(host_->GetHWND(), nullptr, 0, 0, width, 900, SWP_NOZORDER | SWP_NOACTIVATE);
    host_->GetPaintManager().UpdateLayout();
    ui().Pump();
    const int inner = tiles->GetPos().right - tiles->GetPos().left;
    // A column takes 310 pixels including a gap of 15, and the last one needs no gap, so 15 is
    // added before dividing.
    EXPECT_EQ(tiles->GetColumns(), (inner + 15) / 310) << width;
  }
  // The formula gives 15 / 310 = 0 here, but at least one column is kept. Two columns need 2 * 310
  // - 15 = 605 pixels, so 604 falls back to one.
  EXPECT_EQ(CCashpTilesUI::ColumnsFor(0), 1);
  EXPECT_EQ(CCashpTilesUI::ColumnsFor(605), 2);
  EXPECT_EQ(CCashpTilesUI::ColumnsFor(604), 1);

}

}  // namespace
