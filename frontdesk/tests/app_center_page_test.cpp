// The app centre page on the fake business layer, in a window standing in
// for the main window: the buttons and the first selection by rights, the
// web pages asked of the event host after timer 5343 (manual clock), the
// open requests, the badges, the refresh and the export that waits for an
// inspection's details.
#include <apigate/sdk_result.h>
#include <hublet/exam_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_center_host_window.h"
#include "appcenter/app_center_launchers.h"
#include "appcenter/app_center_page.h"
#include "appcenter/exam_filter_texts.h"
#include "appcenter/exam_row_groups.h"
#include "devices/org_tree_cache.h"
#include "shell/app_context.h"
#include "shell/relay_records.h"
#include "shell/start_commands.h"
#include "shell/wm_ui_ids.h"
#include "standins/main_pages.h"
#include "standins/main_services.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "video/event_dlg.h"

namespace {

// VisibleButtons and Selected look at these names and no others, so an application button left out
// here would escape both checks. The order matters to Selected, which joins the names it finds in
// this order.
constexpr const wchar_t* kAppButtons[] = {
    L"BtnOnLineCheck", L"BtnStoreKeep",   L"BtnEventCenter", L"BtnKeliuReport",     L"BtnLicenseRecog",
    L"BtnVipMgr",      L"BtnInterviewAlarm", L"BtnFaceAlarm", L"BtnCashOverlay",    L"BtnCashProtect",
    L"BtnScanCodeOverlay", L"BtnFaceList", L"BtnOculetAI",   L"BtnKeliuRecord",     L"BtnAppTool"};

// The unread counts sent to the main window.
class AppCentreUnreadFilter : public DirectUICore::IMessageFilterUI {
 public:
  // Takes lParam as a pointer to two ints and copies them at once, so the sender's array need not
  // outlive the call. Other messages, and a null lParam, pass on unhandled.
  LRESULT MessageHandler(UINT msg, WPARAM, LPARAM lParam, bool& handled) override {
    if (msg == WM_UI_UNREAD_COUNT && lParam) {
      const auto* counts = reinterpret_cast<const int*>(lParam);
      sent.emplace_back(counts[0], counts[1]);
      handled = true;
    }
    return 0;
  }
  // One pair per message in order of arrival: the inspection count first, the event count second.
  // With 7 inspections and a cleared event count the entry is {7, 0}.
  std::vector<std::pair<int, int>> sent;
};

// Each test opens the page in its own host window, drives it by clicks, messages and clock steps,
// and reads the results from the recorders below and from the fake hub.
class FrontdeskAppCenterPageTest : public FrontdeskUiTest {
 protected:
  // The launchers are replaced before a page exists, because the page starts the event host and
  // counts usage while it is being opened. Rights are granted by default; a test takes some away
  // through missingRights.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    standins::SetOrgTreeLoaded(true);
    // Page 0 records the start of the host itself; other numbers are web pages asked for.
    // PagesAsked relies on this difference.
    GetAppCenterLaunchers().launchEventHost = [this](int page, CEventDlg* control) {
      launches_.emplace_back(page, control);
      return 1;
    };
    GetAppCenterLaunchers().reportUsage = [this](int32_t event) { usage_.push_back(event); };
  }
  // The page goes first, while the launchers it may still call and the base fixture are in place.
  // A test that has already closed its page loses nothing, since Close then returns at once.
  void TearDown() override {
    Close();
    ResetAppCenterLaunchers();
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  // Builds the host window, then the page inside it, and pumps until the first selection has been
  // made. Rights, scripts and counters that should affect that selection have to be set before
  // this call.
  void Open() {
    host_ = new AppCentreHostWindow();  // the window deletes itself when destroyed
    ASSERT_TRUE(host_->Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    // Added before the page is hosted, so that an unread count sent during the first selection is
    // recorded too.
    host_->GetPaintManager().AddMessageFilter(&unread_);
    // Set before the page is created, so that what the page sends to the main window while
    // starting already arrives at this host.
    GetAppContext()->hMainWnd = host_->GetHWND();
    page_ = std::make_unique<CAppCenterPage>();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"AppCenterPage"));
    ASSERT_NE(root, nullptr);
    HostPage(*page_, root, host_, host_->GetPaintManager());
    ui().Pump();
  }
  // Undoes Open in reverse: the page leaves the paint manager before it is freed, and the filter
  // is removed while the manager still exists. The host is not deleted here, because destroying
  // its window does that; the null pointer marks the fixture as closed and makes a second call
  // harmless.
  void Close() {
    if (!host_) return;
    UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    host_->GetPaintManager().RemoveMessageFilter(&unread_);
    DestroyWindow(host_->GetHWND());
    ui().Pump();
    host_ = nullptr;
  }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return host_->FindControl(name); }
  // A control that does not exist counts as not shown, so a false result does not tell a hidden
  // control from an absent one.
  bool Shown(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    return c && c->IsVisible();
  }
  // Sends the notification straight to the paint manager without mouse input, so a button that
  // rights keep hidden, such as BtnKeliuRecord, can be clicked as well. The pump lets the work
  // posted by the click finish before the test looks at the result.
  void Click(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    ASSERT_NE(c, nullptr) << vexbase::WideToUtf8(name);
    host_->GetPaintManager().SendNotify(c, L"click");
    ui().Pump();
  }
  // Returned as a set, so the expected buttons can be listed in any order.
  std::set<std::wstring> VisibleButtons() {
    std::set<std::wstring> shown;
    for (const wchar_t* name : kAppButtons) {
      if (Shown(name)) shown.insert(name);
    }
    return shown;
  }
  // The selected application's button is the one disabled.
  std::wstring Selected() {
    // Joins the names of all disabled buttons instead of stopping at the first. Two disabled
    // buttons give a joined text that equals no single name, so comparing with one name also
    // proves that no other button is disabled; an empty text means nothing is selected.
    std::wstring selected;
    for (const wchar_t* name : kAppButtons) {
      DirectUICore::CControlUI* c = Control(name);
      if (c && !c->IsEnabled()) selected += name;
    }
    return selected;
  }
  // Leaves out the page 0 entries, which only start the host, and keeps the rest in the order
  // asked.
  std::vector<int> PagesAsked() const {
    std::vector<int> pages;
    for (const auto& [page, control] : launches_) {
      if (page != 0) pages.push_back(page);
    }
    return pages;
  }
  CEventDlg* WebHost() { return dynamic_cast<CEventDlg*>(Control(L"webAppDlg")); }

  AppCentreUnreadFilter unread_;
  // Not owned: the window frees itself. Null while no page is open, which is what Close tests.
  AppCentreHostWindow* host_ = nullptr;
  std::unique_ptr<CAppCenterPage> page_;
  // Kept across Open and Close within one test, so a test that opens several pages clears it
  // between them; the same holds for usage_.
  std::vector<std::pair<int, CEventDlg*>> launches_;
  std::vector<int32_t> usage_;
};

// Every case opens a new page, because the buttons and the first selection are worked out while
// the page starts.
TEST_F(FrontdeskAppCenterPageTest, RightsGiveTheButtonsTheFirstSelectionAndItsPage) {
  const std::set<std::wstring> allRights = {L"BtnOnLineCheck",  L"BtnEventCenter",     L"BtnKeliuReport",
                                            L"BtnLicenseRecog", L"BtnFaceAlarm",       L"BtnCashOverlay",
                                            L"BtnCashProtect",  L"BtnScanCodeOverlay", L"BtnFaceList",
                                            L"BtnAppTool"};
  // The rights can be read off by comparing cases. The second lacks all nine and keeps only
  // BtnAppTool; the third has 30 and 70 back and gains BtnEventCenter and BtnCashOverlay. The
  // selected button is the first shown one in the order of kAppButtons, except that BtnAppTool
  // comes last.
  const struct {
    std::vector<int> missing;
    // Scripted as the answer of the authority switch. It is 1 only in the fourth case, the one
    // that shows BtnInterviewAlarm.
    int nightAlarm;
    std::set<std::wstring> buttons;
    const wchar_t* selected;
    // Null for the event centre, whose page comes into view only when the timer fires and so is
    // not there right after Open.
    const wchar_t* page;
    // Zero means that the first selection must report no use at all.
    int32_t usage;
  } cases[] = {
      {{}, 0, allRights, L"BtnOnLineCheck", L"CheckPage", 4000500},
      {{90, 30, 50, 100, 123, 70, 71, 124, 125}, 0, {L"BtnAppTool"}, L"BtnAppTool", L"MuliHotPage", 0},
      {{90, 50, 100, 123, 71, 124, 125}, 0, {L"BtnEventCenter", L"BtnCashOverlay", L"BtnAppTool"}, L"BtnEventCenter",
       nullptr, 4000100},
      {{90, 30, 50, 100}, 1, {L"BtnInterviewAlarm", L"BtnFaceAlarm", L"BtnCashOverlay", L"BtnCashProtect",
                              L"BtnScanCodeOverlay", L"BtnFaceList", L"BtnAppTool"},
       L"BtnInterviewAlarm", L"AlarmPage", 0},
      {{90, 30, 50, 100, 123}, 0, {L"BtnCashOverlay", L"BtnCashProtect", L"BtnScanCodeOverlay", L"BtnFaceList",
                                   L"BtnAppTool"},
       L"BtnCashOverlay", L"CashOverlayPage", 4001200},
      {{90, 30, 50, 100, 123, 70, 71}, 0, {L"BtnScanCodeOverlay", L"BtnFaceList", L"BtnAppTool"},
       L"BtnScanCodeOverlay", L"ScanCodeOverlayPage", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.selected));
    hub().login().missingRights = c.missing;
    hub().Script("HubletQzSdk.GetAuthoritySwitch 1", c.nightAlarm);
    // The recorders belong to the fixture and would otherwise still hold the entries of the
    // previous case, which front() would then return.
    usage_.clear();
    launches_.clear();
    Open();
    EXPECT_EQ(VisibleButtons(), c.buttons);
    EXPECT_EQ(Selected(), c.selected) << "only the selected button is disabled";
    if (c.page) {
      EXPECT_TRUE(Shown(c.page));
    }
    // Checked in every case, so that the inspection page is also proved hidden when another
    // application is selected.
    EXPECT_EQ(Shown(L"CheckPage"), std::wstring(c.selected) == L"BtnOnLineCheck");
    if (c.usage) {
      ASSERT_FALSE(usage_.empty());
      EXPECT_EQ(usage_.front(), c.usage) << "the first selection counts its use";
    } else {
      EXPECT_TRUE(usage_.empty());
    }
    // Stops the test before front() would be called on an empty vector.
    ASSERT_FALSE(launches_.empty());
    EXPECT_EQ(launches_.front(), std::make_pair(0, WebHost())) << "the host starts for webAppDlg, asked for no page";
    // The next case overwrites host_ and page_, so this window has to be gone first.
    Close();
  }
}

// Follows the delay between a click on a web application and the request to the event host: 500 ms
// on the manual clock, restarted by another web page, cancelled by a native application, and left
// running by the night alarm.
TEST_F(FrontdeskAppCenterPageTest, WebPagesReachTheHostHalfASecondLaterAndOnlyTheLastOne) {
  // Without right 90 the inspection button is missing, which makes the event centre the first
  // selection and starts the timer during Open.
  hub().login().missingRights = {90};
  GetAppContext()->nAuditUnreadCount = 7;
  GetAppContext()->nEventUnreadCount = 5;
  Open();
  EXPECT_EQ(GetAppContext()->nEventUnreadCount, 0) << "the event centre's first selection clears its count";
  EXPECT_EQ(unread_.sent, (std::vector<std::pair<int, int>>{{7, 0}})) << "the inspection count goes back unchanged";
  EXPECT_FALSE(Shown(L"EventPage")) << "shown when the timer fires";
  // 499 ms and then 1 ms more pin the limit: nothing is asked before 500 ms, and the page is asked
  // exactly then.
  ui().Advance(499);
  EXPECT_TRUE(PagesAsked().empty());
  ui().Advance(1);
  EXPECT_EQ(PagesAsked(), std::vector<int>{1});
  EXPECT_EQ(launches_.back().second, WebHost());
  EXPECT_TRUE(Shown(L"EventPage"));

  launches_.clear();
  Click(L"BtnKeliuReport");
  // The second click comes 200 ms after the first. A period that was not restarted would end 300
  // ms later, well inside the 499 ms advanced next, and would show up as a request too early.
  ui().Advance(200);
  Click(L"BtnKeliuRecord");
  ui().Advance(499);
  EXPECT_TRUE(PagesAsked().empty()) << "the second click restarts the period";
  ui().Advance(1);
  EXPECT_EQ(PagesAsked(), std::vector<int>{9});

  launches_.clear();
  Click(L"BtnKeliuReport");
  Click(L"BtnCashOverlay");
  // Twice the period, so a page that was merely delayed would show up as well.
  ui().Advance(1000);
  EXPECT_TRUE(PagesAsked().empty()) << "a native application cancels the pending page";
  EXPECT_TRUE(Shown(L"CashOverlayPage"));

  // No clearing is needed before this step, since the check above has just found the list of pages
  // empty. The 5 is the page of BtnOculetAI, still asked for after the click on the night alarm.
  Click(L"BtnOculetAI");
  Click(L"BtnInterviewAlarm");
  ui().Advance(500);
  EXPECT_EQ(PagesAsked(), std::vector<int>{5}) << "the night alarm does not cancel";

  launches_.clear();
  // Changed while the page is open: the right is looked up at the click, not remembered from the
  // start.
  hub().login().missingRights = {90, 120};
  Click(L"BtnVipMgr");
  ui().Advance(600);
  EXPECT_TRUE(PagesAsked().empty()) << "members need right 120";
}

// The subpage selects the application and, for 402, the item selects the list. An unknown item
// such as 4099 falls back to the finished records and asks for no details; an unknown subpage such
// as 499 leaves the first selection alone.
TEST_F(FrontdeskAppCenterPageTest, OpenRequestsSelectTheApplicationListAndAskForTheDetails) {
  const struct {
    KefuPageRequest request;
    const wchar_t* selected;
    int listMode;
    // The id from the request and a second number that depends on the list. Item 4021 with id 31
    // gives {31, 2}, item 4022 with id 32 gives {32, 1}.
    std::vector<std::pair<int, int>> queries;
  } cases[] = {
      {{4, 402, 4021, 31}, L"BtnOnLineCheck", CAppCenterPage::kListMine, {{31, 2}}},
      {{4, 402, 4022, 32}, L"BtnOnLineCheck", CAppCenterPage::kListFinished, {{32, 1}}},
      {{4, 402, 4023, 33}, L"BtnOnLineCheck", CAppCenterPage::kListAudit, {{33, 0}}},
      {{4, 402, 4099, 34}, L"BtnOnLineCheck", CAppCenterPage::kListFinished, {}},
      {{4, 401, 0, 0}, L"BtnEventCenter", CAppCenterPage::kListFinished, {}},
      {{4, 403, 4034, 0}, L"BtnCashProtect", CAppCenterPage::kListFinished, {}},
      {{4, 403, 4031, 0}, L"BtnCashProtect", CAppCenterPage::kListFinished, {}},
      {{4, 499, 0, 0}, L"BtnOnLineCheck", CAppCenterPage::kListFinished, {}},
  };
  for (const auto& c : cases) {
    // Puts subpage and item in one number for the failure text: 402 and 4021 give 4024021.
    SCOPED_TRACE(c.request.subpage * 10000 + c.request.item);
    Open();
    // Drops what Open itself asked for, so that only the queries of the request are compared.
    hub().qzsdk().examQueries.clear();
    // Moves away from the inspections first. BtnOnLineCheck is also the first selection, so
    // without this step the check could not tell whether the request selected it.
    if (c.request.subpage == 402) Click(L"BtnAppTool");
    page_->OnOpenApp(c.request);
    ui().Pump();
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(page_->ListMode(), c.listMode);
    EXPECT_EQ(hub().qzsdk().examQueries, c.queries);
    Close();
  }
}

// Each badge is a pair of controls, a plain one for 1 to 99 and a wide one from 100 on. At most
// one of the two shows, and neither does at zero or below.
TEST_F(FrontdeskAppCenterPageTest, BadgesHideAtZeroCountToNinetyNineAndThenWiden) {
  Open();
  const struct {
    int count;
    bool plain, wide;
    const wchar_t* text;
  } cases[] = {{0, false, false, L""}, {-3, false, false, L""}, {1, true, false, L"1"},
               {99, true, false, L"99"}, {100, false, true, L"99+"}, {2500, false, true, L"99+"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // Both counters get the same value, so one expected row fits all three pairs of badges.
    GetAppContext()->nAuditUnreadCount = c.count;
    GetAppContext()->nEventUnreadCount = c.count;
    page_->UpdateUnreadCount();
    for (const auto& [plain, wide] : {std::pair{L"BtnCheckUnRead", L"BtnCheckUnReadEx"},
                                      std::pair{L"BtnAuditUnRead", L"BtnAuditUnReadEx"},
                                      std::pair{L"BtnEventUnRead", L"BtnEventUnReadEx"}}) {
      EXPECT_EQ(Shown(plain), c.plain) << vexbase::WideToUtf8(plain);
      EXPECT_EQ(Shown(wide), c.wide) << vexbase::WideToUtf8(wide);
      // The text is compared only on the control that shows; what a hidden badge still holds does
      // not matter.
      if (c.plain) {
        EXPECT_EQ(Control(plain)->GetText(), c.text);
      }
      if (c.wide) {
        EXPECT_EQ(Control(wide)->GetText(), c.text);
      }
    }
  }
}

// A refresh works out the visible buttons again and then repeats the current selection, which can
// be seen from its use being counted once more. The cash protection is the exception and is not
// run again.
TEST_F(FrontdeskAppCenterPageTest, RefreshKeepsTheFaceListHiddenUnderFacePrivacyAndRerunsTheSelection) {
  Open();
  Click(L"BtnFaceList");
  EXPECT_EQ(Selected(), L"BtnFaceList");
  // Scripted after the page has opened and the face list is selected, so the button disappears
  // from under the current selection.
  hub().Script("HubletMain.GetFacePrivacySetting", 1);
  page_->RefreshAppButtons();
  EXPECT_FALSE(Shown(L"BtnFaceList")) << "face privacy setting 2 hides the face list";
  EXPECT_EQ(Selected(), L"BtnFaceList") << "the selection runs again";

  Click(L"BtnCashProtect");
  // Clears the use counted by the click, so that anything found afterwards comes from the refresh.
  usage_.clear();
  page_->RefreshAppButtons();
  EXPECT_EQ(Selected(), L"BtnCashProtect") << "the cashier loss prevention is left as it is";
  EXPECT_TRUE(usage_.empty());

  Click(L"BtnCashOverlay");
  usage_.clear();
  page_->RefreshAppButtons();
  EXPECT_EQ(usage_, std::vector<int32_t>{4001200}) << "the cash overlay runs again";

  Click(L"BtnOnLineCheck");
  usage_.clear();
  // SendMessageW returns only after the window has handled the message, so the result can be
  // checked without a pump.
  SendMessageW(host_->GetHWND(), WM_UI_STORE_EVENT_CREATED, 0, 0);
  EXPECT_EQ(usage_, std::vector<int32_t>{4000500}) << "a created store event refreshes the selection";
}

// The two refusals differ. Without the tree the old button is released and no new one is taken, so
// nothing is selected while the old page stays; without the right the old selection stays whole
// and a note tells the user why.
TEST_F(FrontdeskAppCenterPageTest, WithoutTheTreeOrTheRightsTheSelectionStaysWhereItWas) {
  Open();
  standins::SetOrgTreeLoaded(false);
  usage_.clear();
  Click(L"BtnCashOverlay");
  EXPECT_EQ(Selected(), L"") << "the previous button is enabled again, the new one stays enabled";
  EXPECT_TRUE(Shown(L"CheckPage")) << "the previous page stays in view";
  EXPECT_FALSE(Shown(L"CashOverlayPage"));
  EXPECT_TRUE(usage_.empty());
  Click(L"BtnAppTool");
  EXPECT_FALSE(Shown(L"MuliHotPage"));

  // The tree comes back and a normal selection is made first, so the refusal that follows can only
  // come from the missing right 100.
  standins::SetOrgTreeLoaded(true);
  Click(L"BtnOnLineCheck");
  hub().login().missingRights = {100};
  Click(L"BtnLicenseRecog");
  EXPECT_EQ(Selected(), L"BtnOnLineCheck");
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CHEPAI_RIGHT_TIP_AEP"));
}

// A details answer for the inspection an export waits for starts that
// export once; a later answer for the same id does not export again.
TEST_F(FrontdeskAppCenterPageTest, ThePendingExportStartsOnceForItsDetails) {
  std::vector<int> exported;
  GetAppCenterLaunchers().exportExam = [&exported](int examId) { exported.push_back(examId); };
  Open();
  // The answer for 40 leaves the wait for 41 in place. The first answer for 41 starts the export
  // and sets the pending id back to 0, which means nothing is waiting, so the second one finds no
  // match.
  page_->SetPendingExport(41);
  page_->ShowCheckDetails(40);
  EXPECT_TRUE(exported.empty());
  page_->ShowCheckDetails(41);
  EXPECT_EQ(page_->PendingExport(), 0);
  page_->ShowCheckDetails(41);
  EXPECT_EQ(exported, std::vector<int>{41});
}

// Switches the lists directly, without tab clicks, and checks that each kind shows its own list
// alone together with the filters that apply to it.
TEST_F(FrontdeskAppCenterPageTest, ListModesShowTheirListTabAndFilters) {
  Open();
  EXPECT_EQ(page_->GetListKind(), CAppCenterPage::kListFinished) << "the layout starts on the finished records";
  // The positions match the `shown` columns below, so a new filter needs a new column in every
  // case. The audit row, for example, shows columns 0, 1, 3 and 4: search, creator, status and
  // template.
  const wchar_t* filters[] = {L"HLSerachExam", L"BtnCreatorName", L"BtnAuditorName", L"CbExamAuditStatus",
                              L"CbTemplate",   L"BtnBatchExport", L"BtnViewReport",  L"BtnViewTask"};
  // Indexed by list kind, so the order has to follow the values of the kList constants.
  const wchar_t* lists[] = {L"CkExamAuditList", L"CkExamCompleteList", L"CkExamDraftList", L"CkExamMineList",
                            L"CkExamTaskList"};
  const struct {
    int kind;
    std::vector<bool> shown;  // in the order of `filters`
  } cases[] = {
      {CAppCenterPage::kListAudit, {true, true, false, true, true, false, false, false}},
      {CAppCenterPage::kListFinished, {true, true, true, false, true, true, true, false}},
      {CAppCenterPage::kListDrafts, {true, false, false, false, false, false, false, false}},
      {CAppCenterPage::kListMine, {true, false, false, true, true, false, false, false}},
      {CAppCenterPage::kListTasks, {false, false, false, false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    page_->SetListMode(c.kind);
    EXPECT_EQ(page_->GetListKind(), c.kind);
    for (size_t i = 0; i < std::size(filters); ++i) {
      EXPECT_EQ(Control(filters[i])->IsVisible(), c.shown[i]) << vexbase::WideToUtf8(filters[i]);
    }
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(Control(lists[kind])->IsVisible(), kind == c.kind);
  }
}

// The same filter state is set for all lists, and each request must carry only the parts its list
// uses. The fake writes every request as one line of text, so a filter that slips in or drops out
// changes the line.
TEST_F(FrontdeskAppCenterPageTest, EachListAsksForItsFirstPageWithItsFilters) {
  hub().login().userInfo.dwUserId = 77;
  Open();
  auto user = [](int id) {
    SdkUserInfo u{};
    u.dwUserId = id;
    return u;
  };
  ExamFilterState filters;
  filters.creators = {user(5), user(6)};
  filters.storeIds = {101};
  filters.auditors = {user(9)};
  filters.startText = "2026-12-01 00:00:00";
  // The chosen texts go into the request unchanged, joined by two dots, as `range` below spells
  // out.
  filters.endText = "2026-12-16 23:59:59";
  page_->SetFilterState(filters);
  auto* status = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbExamAuditStatus"));
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbTemplate"));
  ASSERT_TRUE(status && templates);
  // The request carries the position less one: entry 3 is sent as st=2. The first entry stands for
  // all and leaves st empty.
  status->SelectItem(3, false, false);  // unpassed: status 2
  // Replaces whatever the box held, so that entry 1 is known to carry the template id 31 that the
  // requests show as t=31.
  templates->RemoveAll();
  templates->AddItem(L"all", 0);
  templates->AddItem(L"Opening round", 31);
  templates->SelectItem(1, false, false);
  const std::string range = " 2026-12-01 00:00:00..2026-12-16 23:59:59";
  const struct {
    const wchar_t* tab;
    // In a query line, 1 and 16 are the page and the page size, followed by creators, stores,
    // auditors, status, template and time range. The audit list has no auditors, the finished
    // records have no status, and the drafts keep only the stores and the range. The task line
    // holds page, size and the user's id 77.
    std::vector<std::string> requests;
  } cases[] = {
      {L"BtnExamAudit", {"query 0 0 1 16 u=5,6 s=101 a= st=2 t=31" + range}},
      {L"BtnExamComplete", {"query 1 1 1 16 u=5,6 s=101 a=9 st= t=31" + range}},
      {L"BtnExamDraft", {"query 2 3 1 16 u= s=101 a= st= t=" + range}},
      {L"BtnExamMine", {}},
      {L"BtnSerachExamination", {"query 3 4 1 16 u=5,6 s=101 a= st=2 t=31" + range}},
      {L"BtnExamTask", {"tasks 1 16 77 3"}},
      {L"BtnSerachExamination", {}},
  };
  // The order of the cases counts, because BtnSerachExamination searches the list that is open.
  // After BtnExamMine, which asks nothing while creators are chosen, it sends that list's query;
  // after BtnExamTask it sends nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.tab));
    hub().qzsdk().examListRequests.clear();
    Click(c.tab);
    EXPECT_EQ(hub().qzsdk().examListRequests, c.requests);
  }
  // With no creator chosen the tab asks at once and puts the user's own id in their place, hence
  // u=77 where 5,6 stood before.
  filters.creators.clear();
  page_->SetFilterState(filters);
  hub().qzsdk().examListRequests.clear();
  Click(L"BtnExamMine");
  EXPECT_EQ(hub().qzsdk().examListRequests,
            std::vector<std::string>{"query 3 4 1 16 u=77 s=101 a= st=2 t=31" + range}) << "my checks: the user's own";
}

// The count answer supplies the number of pages, and the number typed in the edit box is the page
// the buttons start from. The limits are checked at both ends and for text that is not a number.
TEST_F(FrontdeskAppCenterPageTest, PagingFollowsTheCountAnswerAndStaysInRange) {
  Open();
  Click(L"BtnExamComplete");
  // 40 inspections at 16 a page fill two pages and part of a third, so the answer says 3 pages.
  // The message passes a pointer to this local, which works because SendMessageW waits for the
  // handler.
  ExamPageCounter counter{1, 1, 40, 1, 16, 3};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_PAGE, reinterpret_cast<WPARAM>(&counter), 1987);
  EXPECT_TRUE(Shown(L"ExamPagingQuery"));
  EXPECT_EQ(Control(L"LblExamTotalPage")->GetText(), L"3");
  EXPECT_EQ(Control(L"LblExamQueryCount")->GetText(), L"total40 each page 16");
  const struct {
    const wchar_t* typed;
    const wchar_t* button;
    // With 3 pages, next on page 3 asks for page 3 again, while previous on page 1 asks nothing. A
    // typed 4 lies outside the range and is ignored, as is the letter x.
    int page;  // 0: nothing asked
  } cases[] = {{L"1", L"BtnExamQueryNext", 2}, {L"3", L"BtnExamQueryNext", 3}, {L"1", L"BtnExamQueryPre", 0},
               {L"2", L"BtnExamQueryPre", 1},  {L"2", L"BtnExamQueryEnd", 3},  {L"3", L"BtnExamQueryBegin", 1},
               {L"4", L"BtnExamQueryNext", 0}, {L"x", L"BtnExamQueryPre", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(std::wstring(c.typed) + c.button));
    Control(L"EditExamQueryNum")->SetText(c.typed);
    hub().qzsdk().examListRequests.clear();
    Click(c.button);
    if (c.page == 0) {
      EXPECT_TRUE(hub().qzsdk().examListRequests.empty());
    } else {
      ASSERT_EQ(hub().qzsdk().examListRequests.size(), 1u);
      // Twelve characters reach just past a page number of one digit: "query 1 1 2 " has exactly
      // that length. The trailing space keeps 1 from matching 10 or more.
      EXPECT_EQ(hub().qzsdk().examListRequests[0].substr(0, 12), "query 1 1 " + std::to_string(c.page) + " ");
    }
  }
  // The count now says 2 pages while the box holds 3. Previous then asks for page 3 again and does
  // not step down to 2.
  counter = ExamPageCounter{1, 1, 40, 3, 16, 2};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_PAGE, reinterpret_cast<WPARAM>(&counter), 1987);
  Control(L"EditExamQueryNum")->SetText(L"3");
  hub().qzsdk().examListRequests.clear();
  Click(L"BtnExamQueryPre");
  ASSERT_EQ(hub().qzsdk().examListRequests.size(), 1u);
  EXPECT_EQ(hub().qzsdk().examListRequests[0].substr(0, 12), "query 1 1 3 ") << "beyond the count: the same page";
  counter = ExamPageCounter{1, 1, 0, 1, 16, 0};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_PAGE, reinterpret_cast<WPARAM>(&counter), 1987);
  EXPECT_FALSE(Shown(L"ExamPagingQuery")) << "no inspections, no paging bar";
}

// Covers both kinds of answer: inspections, whose rows are read from the records the hub holds,
// and tasks, whose whole page comes with the message.
TEST_F(FrontdeskAppCenterPageTest, AnswersFillTheRowsAndTheTaskPageGuardsItsPageSize) {
  Open();
  SdkStoreExamInfo first{};
  vexbase::CopyToField("North store", first.achStoreName, sizeof(first.achStoreName));
  first.nExamineId = 501;
  SdkStoreExamInfo second = first;
  second.nExamineId = 502;
  // Stored before the message is sent, since the message carries no records and only tells the
  // page to fill its rows.
  hub().qzsdk().examRecords[1] = {first, second};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* finished = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamCompleteList"));
  ASSERT_NE(finished, nullptr);
  ASSERT_EQ(finished->GetCount(), 2);
  // The tag of a row is the inspection's id, which ties the row to its record.
  EXPECT_EQ(finished->GetItemAt(1)->GetTag(), 502u);
  EXPECT_FALSE(Shown(L"LbExamStatus")) << "the finished records have no status column";

  // The page count is the total divided by the page size, rounded up: 33 tasks at 16 give 3 pages,
  // 32 give exactly 2. A page size of 0 gives 0 pages with no division and hides the list,
  // although its 3 rows are still filled in.
  const struct {
    int pageSize, total, tasks;
    bool listShown;
    const wchar_t* pages;
  } cases[] = {{16, 33, 16, true, L"3"}, {16, 32, 16, true, L"2"}, {16, 0, 0, false, L"0"}, {0, 33, 3, false, L"0"}};
  Click(L"BtnExamTask");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pageSize * 1000 + c.total);
    SdkExamTaskPage tasks;
    // Despite its name this field holds the number of tasks on a page, not the number of pages: 16
    // with a total of 33 is shown as 3.
    tasks.nPageCount = c.pageSize;
    tasks.nTotalCount = c.total;
    tasks.nCurrentPage = 1;
    tasks.vecTasks.resize(static_cast<size_t>(c.tasks));
    SendMessageW(host_->GetHWND(), WM_UI_EXAM_TASKS, 0, reinterpret_cast<LPARAM>(&tasks));
    EXPECT_EQ(Control(L"LblExamTotalPage")->GetText(), c.pages);
    EXPECT_EQ(Shown(L"CkExamTaskList"), c.listShown);
    EXPECT_EQ(Shown(L"LbTaskText"), !c.listShown);
    EXPECT_EQ(dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamTaskList"))->GetCount(), c.tasks);
  }
  // A null page is ignored, so the 3 rows of the last case are still there.
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_TASKS, 0, 0);
  EXPECT_EQ(dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamTaskList"))->GetCount(), 3) << "no page: unchanged";

  // A task answer that arrives after the user has moved to another list still updates the paging
  // bar, 80 tasks at 16 a page making 5, but leaves the rows of the open list alone.
  page_->SetListMode(CAppCenterPage::kListFinished);
  SdkExamTaskPage later;
  later.nPageCount = 16;
  later.nTotalCount = 80;
  later.nCurrentPage = 2;
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_TASKS, 0, reinterpret_cast<LPARAM>(&later));
  EXPECT_EQ(Control(L"LblExamTotalPage")->GetText(), L"5") << "the paging bar shows any answer";
  EXPECT_EQ(finished->GetCount(), 2) << "the finished rows stay";
  page_->RefreshAppButtons();
  EXPECT_EQ(finished->GetCount(), 0) << "the refresh empties the current list";
}

// The switch is saved first and changes its look only when the save has succeeded. In between the
// button is disabled, which keeps a second click from starting another save.
TEST_F(FrontdeskAppCenterPageTest, TheOverdueSwitchSavesTheUserSettingAndAsksForTheTasks) {
  hub().login().userInfo.dwUserId = 77;
  Open();
  Click(L"BtnExamTask");
  SdkResult ok{};
  RelayUserConfig config{};
  config.overdueTaskState = 1;
  // Brings in the stored setting: with state 1 the button offers to hide the overdue tasks.
  SendMessageW(host_->GetHWND(), WM_UI_OVERDUE_TASKS, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&config));
  EXPECT_EQ(Control(L"LbViewTaskText")->GetText(), LangText("STRING_HINDE_OVERDUE_TASK"));
  Click(L"BtnViewTask");
  EXPECT_FALSE(Control(L"BtnViewTask")->IsEnabled()) << "until the setting is saved";
  EXPECT_TRUE(hub().Called("HubletMain.SetUserConfig"));

  SdkResult failed{};
  // Any result code set here makes the answer a failure; the zeroed `ok` above is the success.
  failed.nCode = 5;
  int32_t saved = 0;
  hub().qzsdk().examListRequests.clear();
  SendMessageW(host_->GetHWND(), WM_UI_OVERDUE_TASKS2, reinterpret_cast<WPARAM>(&failed), reinterpret_cast<LPARAM>(&saved));
  // A failed save gives the button back so that the user can try again, but keeps the old text and
  // asks for no tasks.
  EXPECT_TRUE(Control(L"BtnViewTask")->IsEnabled());
  EXPECT_EQ(Control(L"LbViewTaskText")->GetText(), LangText("STRING_HINDE_OVERDUE_TASK")) << "a failure keeps the look";
  EXPECT_TRUE(hub().qzsdk().examListRequests.empty());
  // Success with the saved state 0 turns the text to viewing the overdue tasks and fetches the
  // first page of the task list again.
  SendMessageW(host_->GetHWND(), WM_UI_OVERDUE_TASKS2, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&saved));
  EXPECT_EQ(Control(L"LbViewTaskText")->GetText(), LangText("STRING_VIEW_OVERDUE_TASK"));
  EXPECT_EQ(hub().qzsdk().examListRequests, std::vector<std::string>{"tasks 1 16 77 3"});
}

// Tests the choice of row buttons as a plain function, with no window or hub. It depends on the
// list kind, the audit status, whether an event may be linked, the audit right and role 101.
TEST(FrontdeskExamRowGroups, KindStatusRightsAndRoleChooseTheButtons) {
  SdkStoreExamInfo plain{};
  SdkStoreExamInfo linkable{};
  linkable.nIsLinkEventAudit = 1;
  linkable.nCanCreateEvent = 1;
  // For waiting inspections (status 0) of kind 3, the audit right decides between the audit group
  // and the plain one. At status 2 a row gets the drafts group with resubmit, and in kind 3 it can
  // be deleted as well. In the finished records only role 101 brings the delete button.
  const struct {
    int kind, status;
    bool linkEvent, mayAudit, role101;
    ExamRowGroup group;
    bool deleteShown, resubmit;
  } cases[] = {
      {1, 1, false, false, false, ExamRowGroup::kComplete, false, false},
      {1, 1, false, false, true, ExamRowGroup::kComplete, true, false},
      {2, 3, false, false, false, ExamRowGroup::kDrafts, true, false},
      {0, 0, false, false, false, ExamRowGroup::kAudit, false, false},
      {0, 1, true, true, false, ExamRowGroup::kLinkEventAudit, false, false},
      {0, 1, true, false, false, ExamRowGroup::kComplete, false, false},
      {0, 2, false, true, false, ExamRowGroup::kDrafts, false, true},
      {3, 0, false, true, false, ExamRowGroup::kAudit, false, false},
      {3, 0, false, false, false, ExamRowGroup::kComplete, false, false},
      {3, 1, true, true, false, ExamRowGroup::kLinkEventAudit, false, false},
      {3, 2, false, false, false, ExamRowGroup::kDrafts, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.status);
    // Works on a copy, so the status set for one case does not reach the next.
    SdkStoreExamInfo exam = c.linkEvent ? linkable : plain;
    exam.nAuditStatus = c.status;
    const ExamRowButtons buttons = ExamRowButtonsFor(c.kind, exam, c.mayAudit, c.role101);
    EXPECT_EQ(buttons.group, c.group);
    EXPECT_EQ(buttons.deleteShown, c.deleteShown);
    EXPECT_EQ(buttons.resubmit, c.resubmit);
  }
  // The same input as the fifth case, which gives the link group, apart from the event already
  // being linked; that alone moves the row back to the plain group.
  linkable.nAuditStatus = 1;
  linkable.bLinkEvent = 1;
  EXPECT_EQ(ExamRowButtonsFor(0, linkable, true, false).group, ExamRowGroup::kComplete) << "an event is linked already";
}

TEST_F(FrontdeskAppCenterPageTest, ARowsDeleteAsksFirstAndDeletesOnlyOnYes) {
  Open();
  SdkStoreExamInfo draft{};
  draft.nExamineId = 7003;
  // Filed under 2, the kind of the drafts, so the details message fills the drafts list opened by
  // the next click.
  hub().qzsdk().examRecords[2] = {draft};
  Click(L"BtnExamDraft");
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* drafts = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamDraftList"));
  ASSERT_NE(drafts, nullptr);
  ASSERT_EQ(drafts->GetCount(), 1);
  // The button is looked up inside the row, since every row of the list has a control of this
  // name. Its tag carries the inspection's id to the delete handler.
  DirectUICore::CControlUI* remove =
      host_->GetPaintManager().FindSubControlByName(drafts->GetItemAt(0), L"BtnItemDraftDelete");
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->IsVisible());
  EXPECT_EQ(remove->GetTag(), 7003u);
  // The refusal, 2, has to come before the consent, 1: the call count adds up over the loop, so it
  // must still be 0 after the first round and 1 after the second.
  for (UINT answer : {2u, 1u}) {
    // The answer is laid down before the click, because the question is asked while the click is
    // being handled.
    ui().AnswerModal(answer);
    host_->GetPaintManager().SendNotify(remove, L"click");
    ui().Pump();
    EXPECT_EQ(hub().CallCount("HubletQzSdk.DeleteStoreExam"), answer == 1 ? 1 : 0) << answer;
  }
  EXPECT_TRUE(hub().Called("HubletMain.ReportLogOperation"));
}

TEST_F(FrontdeskAppCenterPageTest, TheReportFolderOpensThroughTheShellOnlyWhenItExistsAndBatchExportIsLaunched) {
  int batches = 0;
  GetAppCenterLaunchers().batchExport = [&batches] { ++batches; };
  Open();
  const std::string folder = hub().config().GetExamSavePath();
  // An earlier run may have left the folder behind, and the first click needs it to be absent.
  std::filesystem::remove_all(folder);
  Click(L"BtnViewReport");
  EXPECT_TRUE(shell().Calls().empty()) << "no folder, nothing opens";
  std::filesystem::create_directories(folder);
  Click(L"BtnViewReport");
  ASSERT_EQ(shell().Calls().size(), 1u);
  // The last character of the folder is left out of the search, so the call matches whether or not
  // the path it was given ends with it.
  EXPECT_NE(shell().Calls()[0].find(folder.substr(0, folder.size() - 1)), std::string::npos) << shell().Calls()[0];
  Click(L"BtnBatchExport");
  EXPECT_EQ(batches, 1);
}

}  // namespace

namespace {

// Only the role id is filled in, which is the key the filter state tells groups apart by.
SdkExamUserGroup AppCentreGroup(int key) {
  SdkExamUserGroup group{};
  group.nRoleId = key;
  return group;
}

// Keeps the order of the groups, so the comparisons also check where a group was added.
std::vector<int> AppCentreGroupKeys(const std::vector<SdkExamUserGroup>& groups) {
  std::vector<int> keys;
  for (const SdkExamUserGroup& group : groups) keys.push_back(group.nRoleId);
  return keys;
}

// Three sources with different rules: creators are merged over several answers, administrators add
// only their first group to them, and auditors are replaced by each answer.
TEST_F(FrontdeskAppCenterPageTest, TheFilterBoxesAndThePickersPeopleComeFromTheirAnswers) {
  Open();
  auto* status = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbExamAuditStatus"));
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->GetCount(), 4);
  EXPECT_EQ(status->GetCurSel(), 0);
  const wchar_t* texts[] = {L"All", L"not audited yet", L"passed", L"unpassed"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(status->GetItemAt(i)->GetText(), texts[i]);

  // Without stores only the templates are asked for.
  page_->RefreshCheckFilters();
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetExamCreatorList"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetExamTemplateAll"), 1);
  // One store in the tree is enough for the people to be asked for as well. The counts below cover
  // both refreshes, so 1 also shows that the first one did not ask.
  OrgTreeCache::GetInstance()->AddNode(MakeOrgNodeRecord(1, 101, 1, "North Gate"));
  page_->RefreshCheckFilters();
  for (const char* call :
       {"HubletQzSdk.GetExamCreatorList", "HubletQzSdk.GetAdminList", "HubletQzSdk.GetExamAduitorList"})
    EXPECT_EQ(hub().CallCount(call), 1) << call;

  SdkExamUserListInfo creators;
  creators.lstGroups = {AppCentreGroup(1), AppCentreGroup(2)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_CREATORS, 0, reinterpret_cast<LPARAM>(&creators));
  // Group 2 comes a second time and is not added again, which leaves 1, 2, 3. Of the
  // administrators' 9 and 10 only 9 follows, and the null answer after them changes nothing.
  creators.lstGroups = {AppCentreGroup(2), AppCentreGroup(3)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_CREATORS, 0, reinterpret_cast<LPARAM>(&creators));
  SdkExamUserListInfo admins;
  admins.lstGroups = {AppCentreGroup(9), AppCentreGroup(10)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_ADMINS, 0, reinterpret_cast<LPARAM>(&admins));
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_ADMINS, 0, 0);
  EXPECT_EQ(AppCentreGroupKeys(page_->FilterState().creatorGroups), (std::vector<int>{1, 2, 3, 9}))
      << "each key once, only the first administrator group";
  SdkExamUserListInfo auditors;
  auditors.lstGroups = {AppCentreGroup(4), AppCentreGroup(5)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_AUDITORS, 0, reinterpret_cast<LPARAM>(&auditors));
  auditors.lstGroups = {AppCentreGroup(6)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_AUDITORS, 0, reinterpret_cast<LPARAM>(&auditors));
  EXPECT_EQ(AppCentreGroupKeys(page_->FilterState().auditorGroups), (std::vector<int>{6})) << "replaced whole";

  // Picking a status or a template searches at once with it.
  Click(L"BtnExamAudit");
  // Opening the tab sends a query of its own, which is dropped here so that only the two picks are
  // counted.
  hub().qzsdk().examListRequests.clear();
  // Entry 2 is sent as st=1. The template picked afterwards sends a second query that still
  // carries this status and adds t=31; with no dates chosen the range is just the two dots.
  status->SelectItem(2);
  ui().Pump();
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbTemplate"));
  ASSERT_NE(templates, nullptr);
  templates->RemoveAll();
  templates->AddItem(L"all", 0);
  templates->AddItem(L"Opening round", 31);
  templates->SelectItem(1);
  ui().Pump();
  EXPECT_EQ(hub().qzsdk().examListRequests,
            (std::vector<std::string>{"query 0 0 1 16 u= s= a= st=1 t= ..", "query 0 0 1 16 u= s= a= st=1 t=31 .."}));
  // The tooltip follows the picked entry and repeats its whole text.
  EXPECT_EQ(templates->GetToolTip(), templates->GetText());
}

}  // namespace
