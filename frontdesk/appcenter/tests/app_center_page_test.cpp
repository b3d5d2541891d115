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
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "appcenter/tests/app_center_host_window.h"
#include "appcenter/app_center_launchers.h"
#include "appcenter/app_center_page.h"
#include "inspection/export/batch_export_dlg.h"
#include "appcenter/exam_filter_texts.h"
#include "appcenter/exam_row_groups.h"
#include "appcenter/exam_row_texts.h"
#include "base/stores/org_tree_cache.h"
#include "inspection/online_check/online_check_dlg.h"
#include "playback/downloads/saved_file_dlg.h"
#include "base/app_context.h"
#include "base/file_saved_message.h"
#include "base/relay_records.h"
#include "base/start_commands.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "video/snapshots/event_dlg.h"
#include "tests/store_picker_answer.h"
#include "ui/pickers/user_sel_dlg.h"

namespace {

// The tests host a CAppCenterPage, feed it clicks, answer messages and manual time, and read back
// the controls, the launcher calls and the requests recorded by the fake hub. SetUp installs
// recording launchers but opens no window; a test sets rights, user and counts first and then
// calls Open(), since the page reads them while it starts. Close() undoes Open(), so one test can
// run through several fresh pages. Answers arrive either as records passed by address or as a bare
// message after which the page fetches the rows from the hub. Further suites call the row text and
// row button functions directly, without a page.
constexpr const wchar_t* kAppButtons[] = {
    L"BtnOnLineCheck", L"BtnStoreKeep",   L"BtnEventCenter", L"BtnKeliuReport",     L"BtnLicenseRecog",
    L"BtnVipMgr",      L"BtnInterviewAlarm", L"BtnFaceAlarm", L"BtnCashOverlay",    L"BtnCashProtect",
    L"BtnScanCodeOverlay", L"BtnFaceList", L"BtnOculetAI",   L"BtnKeliuRecord",     L"BtnAppTool"};

// The unread counts sent to the main window.
class AppCentreUnreadFilter : public DirectUICore::IMessageFilterUI {
 public:
  // lParam points to two ints, the inspection count and then the event count. They are copied on
  // arrival because the pointer belongs to the sender. A null pointer is left to the other
  // handlers.
  LRESULT MessageHandler(UINT msg, WPARAM, LPARAM lParam, bool& handled) override {
    if (msg == WM_UI_UNREAD_COUNT && lParam) {
      const auto* counts = reinterpret_cast<const int*>(lParam);
      sent.emplace_back(counts[0], counts[1]);
      handled = true;
    }
    return 0;
  }
  std::vector<std::pair<int, int>> sent;
};

class FrontdeskAppCenterPageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    OrgTreeCache::GetInstance()->ready = true;
    // Both stubs only record. They capture the fixture, so TearDown closes the page before it
    // resets the launchers, and resets them before the fixture is gone.
    GetAppCenterLaunchers().launchEventHost = [this](int page, CEventDlg* control) {
      launches_.emplace_back(page, control);
      return 1;
    };
    GetAppCenterLaunchers().reportUsage = [this](int32_t event) { usage_.push_back(event); };
  }
  void TearDown() override {
    Close();
    ResetAppCenterLaunchers();
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  void Open() {
    host_ = new AppCentreHostWindow();  // the window deletes itself when destroyed
    ASSERT_TRUE(host_->Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    // The filter is added before the page is hosted, because the first selection can already send
    // the unread counts and a test expects to see that message right after Open().
    host_->GetPaintManager().AddMessageFilter(&unread_);
    GetAppContext()->hMainWnd = host_->GetHWND();
    page_ = std::make_unique<CAppCenterPage>();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"AppCenterPage"));
    ASSERT_NE(root, nullptr);
    HostPage(*page_, root, host_, host_->GetPaintManager());
    ui().Pump();
  }
  // Does nothing when no window is open, so TearDown may follow a test that has already closed its
  // page. The page is unhosted and deleted while the paint manager still lives, and host_ is
  // cleared because the window object deletes itself.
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
  // A missing control counts as not shown, just like a hidden one. Tests that need to tell the two
  // apart check the control's pointer as well.
  bool Shown(const wchar_t* name) {
    DirectUICore::CControlUI* c = Control(name);
    return c && c->IsVisible();
  }
  // The people picker of `button` answered with OK and `chosen` (and the
  // picker's own state), as the user leaves it.
  void PickPeople(const wchar_t* button, std::vector<SdkUserInfo> chosen, std::vector<int32_t> state = {}) {
    // The answer has to be waiting before the click, which runs the picker's modal loop to its
    // end. Result 1 stands for OK, so an empty `chosen` clears the people picked earlier.
    ui().AnswerModal([chosen, state](DirectUICore::CWindowWnd& window) {
      auto* picker = dynamic_cast<CUserSelDlg*>(&window);
      ASSERT_NE(picker, nullptr) << "the people picker opens";
      picker->chosenUsers = chosen;
      picker->idsOrFlags = state;
      picker->Close(1);
    });
    ASSERT_TRUE(ui().Click(button)) << vexbase::WideToUtf8(button);
  }
  // A day picked in the calendar `name`'s pop-up.
  void PickDay(const wchar_t* name, int year, int month, int day) {
    auto* calendar = dynamic_cast<DirectUICore::CCalendarUI*>(Control(name));
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(ui().PickDate(*calendar, DirectUICore::UIDate{year, month, day})) << vexbase::WideToUtf8(name);
  }
  // Opens an inspection list by its button with a real click.
  void ShowList(int kind) {
    static const wchar_t* const kButtons[] = {L"BtnExamComplete", L"BtnExamMine", L"BtnExamDraft", L"BtnExamAudit",
                                              L"BtnExamTask"};
    // The two arrays are parallel: the kind at an index belongs to the button at the same index. A
    // kind missing from the table clicks nothing, and the assertion at the end then fails unless
    // that list was already current.
    static const int kKinds[] = {CAppCenterPage::kListFinished, CAppCenterPage::kListMine,
                                 CAppCenterPage::kListDrafts, CAppCenterPage::kListAudit, CAppCenterPage::kListTasks};
    for (size_t i = 0; i < std::size(kKinds); ++i) {
      if (kKinds[i] == kind) {
        ASSERT_TRUE(ui().Click(kButtons[i])) << vexbase::WideToUtf8(kButtons[i]);
      }
    }
    ASSERT_EQ(page_->GetListKind(), kind);
  }
  // The details dialog's export of an inspection, as the dialog sends it
  // when its export is pressed.
  void ExportFromDetails(int32_t examId) {
    // The id is passed by address in wParam. The send is synchronous, so the parameter is still
    // alive when the page reads it.
    SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAIL_CLOSED, reinterpret_cast<WPARAM>(&examId), 0);
    ui().Pump();
  }
  void Click(const wchar_t* name) {
    ASSERT_TRUE(ClickControl(Control(name))) << vexbase::WideToUtf8(name);
    ui().Pump();
  }
  std::set<std::wstring> VisibleButtons() {
    std::set<std::wstring> shown;
    for (const wchar_t* name : kAppButtons) {
      if (Shown(name)) shown.insert(name);
    }
    return shown;
  }
  // The selected application's button is the one disabled.
  std::wstring Selected() {
    // The names of disabled buttons are joined, so two of them give a string that equals no single
    // name, and none gives an empty string. Visibility is not looked at: a hidden button can still
    // be the selected one.
    std::wstring selected;
    for (const wchar_t* name : kAppButtons) {
      DirectUICore::CControlUI* c = Control(name);
      if (c && !c->IsEnabled()) selected += name;
    }
    return selected;
  }
  // Page 0 marks the start of the host without a page and is left out, so the list holds the web
  // pages asked for, in order.
  std::vector<int> PagesAsked() const {
    std::vector<int> pages;
    for (const auto& [page, control] : launches_) {
      if (page != 0) pages.push_back(page);
    }
    return pages;
  }
  // The template box's answer: "all" and these templates.
  void AnswerTemplates(const std::vector<std::pair<int, const char*>>& templates) {
    SdkExamPageInfo answer;
    for (const auto& [id, title] : templates) {
      SdkExamNameItem entry{};
      entry.nId = id;
      vexbase::CopyToField(title, entry.achTitle, sizeof(entry.achTitle));
      answer.vecTemplates.push_back(entry);
    }
    // The answer holds just the templates; the page puts "all" in front. The first template is
    // therefore at index 1 of the box.
    SendMessageW(host_->GetHWND(), WM_UI_EXAM_RESULT, 0, reinterpret_cast<LPARAM>(&answer));
    ui().Pump();
  }
  CEventDlg* WebHost() { return dynamic_cast<CEventDlg*>(Control(L"webAppDlg")); }

  AppCentreUnreadFilter unread_;
  AppCentreHostWindow* host_ = nullptr;
  std::unique_ptr<CAppCenterPage> page_;
  // Each launch as page number and control, in order. The first one after Open() has page 0.
  std::vector<std::pair<int, CEventDlg*>> launches_;
  std::vector<int32_t> usage_;
};

TEST_F(FrontdeskAppCenterPageTest, RightsGiveTheButtonsTheFirstSelectionAndItsPage) {
  // Five names of kAppButtons are absent although no right is missing. BtnInterviewAlarm appears
  // only in the case with nightAlarm 1; BtnStoreKeep, BtnVipMgr, BtnOculetAI and BtnKeliuRecord
  // appear in none.
  const std::set<std::wstring> allRights = {L"BtnOnLineCheck",  L"BtnEventCenter",     L"BtnKeliuReport",
                                            L"BtnLicenseRecog", L"BtnFaceAlarm",       L"BtnCashOverlay",
                                            L"BtnCashProtect",  L"BtnScanCodeOverlay", L"BtnFaceList",
                                            L"BtnAppTool"};
  // Comparing rows shows which right carries which button. Taking 70 and 71 away as well removes
  // the cash overlay and the cash protection; the row that keeps 30 and 70 shows the event centre
  // and the cash overlay. BtnAppTool needs none of the listed rights. In each row the selected
  // button is the first of its set in kAppButtons order. A null page means the page is not
  // checked, and usage 0 means that no use is counted.
  const struct {
    std::vector<int> missing;
    int nightAlarm;
    std::set<std::wstring> buttons;
    const wchar_t* selected;
    const wchar_t* page;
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
    // Rights and switch are set before Open(), and the records are cleared, because the cases
    // share one fixture and the page evaluates both while it starts.
    hub().login().missingRights = c.missing;
    hub().Script("HubletQzSdk.GetAuthoritySwitch 1", c.nightAlarm);
    usage_.clear();
    launches_.clear();
    Open();
    EXPECT_EQ(VisibleButtons(), c.buttons);
    EXPECT_EQ(Selected(), c.selected) << "only the selected button is disabled";
    if (c.page) {
      EXPECT_TRUE(Shown(c.page));
    }
    // The inspection page must be in view for its own case and hidden for the others, so a
    // selection that leaves it showing behind another page fails here.
    EXPECT_EQ(Shown(L"CheckPage"), std::wstring(c.selected) == L"BtnOnLineCheck");
    if (c.usage) {
      ASSERT_FALSE(usage_.empty());
      EXPECT_EQ(usage_.front(), c.usage) << "the first selection counts its use";
    } else {
      EXPECT_TRUE(usage_.empty());
    }
    ASSERT_FALSE(launches_.empty());
    EXPECT_EQ(launches_.front(), std::make_pair(0, WebHost())) << "the host starts for webAppDlg, asked for no page";
    Close();
  }
}

TEST_F(FrontdeskAppCenterPageTest, WebPagesReachTheHostHalfASecondLaterAndOnlyTheLastOne) {
  // Without right 90 there is no inspection button, so the event centre is the first selection and
  // its web page is already pending when Open() returns.
  hub().login().missingRights = {90};
  hub().Script("HubletQzSdk.GetAuthoritySwitch 1", 1);
  GetAppContext()->nAuditUnreadCount = 7;
  GetAppContext()->nEventUnreadCount = 5;
  Open();
  // The counts go in as 7 and 5. The selection sets the event count to 0 and sends the pair {7,
  // 0}.
  EXPECT_EQ(GetAppContext()->nEventUnreadCount, 0) << "the event centre's first selection clears its count";
  EXPECT_EQ(unread_.sent, (std::vector<std::pair<int, int>>{{7, 0}})) << "the inspection count goes back unchanged";
  EXPECT_FALSE(Shown(L"EventPage")) << "shown when the timer fires";
  // 499 ms and then 1 ms test the limit exactly: nothing may be asked before 500 ms, and the page
  // must be asked at 500 ms.
  ui().Advance(499);
  EXPECT_TRUE(PagesAsked().empty());
  ui().Advance(1);
  EXPECT_EQ(PagesAsked(), std::vector<int>{1});
  EXPECT_EQ(launches_.back().second, WebHost());
  EXPECT_TRUE(Shown(L"EventPage"));

  // The report is clicked at 0 ms and the event centre at 200 ms. If the first click's period went
  // on, a page would be asked at 500 ms. The record is still empty at 699 ms, and at 700 ms page 1
  // arrives alone.
  launches_.clear();
  Click(L"BtnKeliuReport");
  ui().Advance(200);
  Click(L"BtnEventCenter");
  ui().Advance(499);
  EXPECT_TRUE(PagesAsked().empty()) << "the second click restarts the period";
  ui().Advance(1);
  EXPECT_EQ(PagesAsked(), std::vector<int>{1});

  // Here the second click is a native application, so even a full second later no web page is
  // asked for.
  launches_.clear();
  Click(L"BtnKeliuReport");
  Click(L"BtnCashOverlay");
  ui().Advance(1000);
  EXPECT_TRUE(PagesAsked().empty()) << "a native application cancels the pending page";
  EXPECT_TRUE(Shown(L"CashOverlayPage"));

  // The night alarm differs from the cash overlay: the report's pending page 3 is still asked for
  // after 500 ms.
  Click(L"BtnKeliuReport");
  Click(L"BtnInterviewAlarm");
  ui().Advance(500);
  EXPECT_EQ(PagesAsked(), std::vector<int>{3}) << "the night alarm does not cancel";
}

TEST_F(FrontdeskAppCenterPageTest, OpenRequestsSelectTheApplicationListAndAskForTheDetails) {
  // For subpage 402 the item chooses the list, and the last number is the inspection whose details
  // are asked for, as in 4021 with 31 giving "my checks" and the query {31, 2}. The unknown item
  // 4099 still selects the application but changes no list and sends no query. For 403 both items
  // lead to the same button, and the unknown subpage 499 leaves the first selection alone.
  const struct {
    KefuPageRequest request;
    const wchar_t* selected;
    int listMode;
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
    SCOPED_TRACE(c.request.subpage * 10000 + c.request.item);
    Open();
    // The queries are cleared after Open() so that what remains comes from the open request.
    hub().qzsdk().examQueries.clear();
    // The inspection is already selected after Open(). Moving to another application first makes
    // the 402 rows prove that the request selects it.
    if (c.request.subpage == 402) Click(L"BtnAppTool");
    page_->OnOpenApp(c.request);
    ui().Pump();
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(page_->GetListKind(), c.listMode);
    EXPECT_EQ(hub().qzsdk().examQueries, c.queries);
    Close();
  }
}

TEST_F(FrontdeskAppCenterPageTest, BadgesHideAtZeroCountToNinetyNineAndThenWiden) {
  Open();
  // The limits on both sides: 0 and below show neither badge, 1 to 99 the plain one with the
  // number, 100 and above the wide one with "99+". At most one badge of a pair is visible.
  const struct {
    int count;
    bool plain, wide;
    const wchar_t* text;
  } cases[] = {{0, false, false, L""}, {-3, false, false, L""}, {1, true, false, L"1"},
               {99, true, false, L"99"}, {100, false, true, L"99+"}, {2500, false, true, L"99+"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    GetAppContext()->nAuditUnreadCount = c.count;
    GetAppContext()->nEventUnreadCount = c.count;
    page_->UpdateUnreadCount();
    for (const auto& [plain, wide] : {std::pair{L"BtnCheckUnRead", L"BtnCheckUnReadEx"},
                                      std::pair{L"BtnAuditUnRead", L"BtnAuditUnReadEx"},
                                      std::pair{L"BtnEventUnRead", L"BtnEventUnReadEx"}}) {
      EXPECT_EQ(Shown(plain), c.plain) << vexbase::WideToUtf8(plain);
      EXPECT_EQ(Shown(wide), c.wide) << vexbase::WideToUtf8(wide);
      // The text is compared only on the badge in view, so whatever a hidden badge still holds
      // does not matter.
      if (c.plain) {
        EXPECT_EQ(Control(plain)->GetText(), c.text);
      }
      if (c.wide) {
        EXPECT_EQ(Control(wide)->GetText(), c.text);
      }
    }
  }
}

TEST_F(FrontdeskAppCenterPageTest, RefreshKeepsTheFaceListHiddenUnderFacePrivacyAndRerunsTheSelection) {
  Open();
  Click(L"BtnFaceList");
  EXPECT_EQ(Selected(), L"BtnFaceList");
  hub().Script("HubletMain.GetFacePrivacySetting", 1);
  page_->RefreshAppButtons();
  EXPECT_FALSE(Shown(L"BtnFaceList")) << "face privacy setting 2 hides the face list";
  // The button is hidden now but still counts as selected, since Selected() goes by the enabled
  // state.
  EXPECT_EQ(Selected(), L"BtnFaceList") << "the selection runs again";

  // The usage record shows whether a refresh ran the selection again: it stays empty for the cash
  // protection and gets one entry for the cash overlay and for the inspection.
  Click(L"BtnCashProtect");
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
  SendMessageW(host_->GetHWND(), WM_UI_STORE_EVENT_CREATED, 0, 0);
  EXPECT_EQ(usage_, std::vector<int32_t>{4000500}) << "a created store event refreshes the selection";
}

TEST_F(FrontdeskAppCenterPageTest, WithoutTheTreeOrTheRightsTheSelectionStaysWhereItWas) {
  Open();
  // The tree is marked as not ready only after Open(), so there is a previous selection to fall
  // back on. The click gets as far as enabling the old button again; it neither disables the new
  // one nor changes the page or counts a use.
  OrgTreeCache::GetInstance()->ready = false;
  usage_.clear();
  Click(L"BtnCashOverlay");
  EXPECT_EQ(Selected(), L"") << "the previous button is enabled again, the new one stays enabled";
  EXPECT_TRUE(Shown(L"CheckPage")) << "the previous page stays in view";
  EXPECT_FALSE(Shown(L"CashOverlayPage"));
  EXPECT_TRUE(usage_.empty());
  Click(L"BtnAppTool");
  EXPECT_FALSE(Shown(L"MuliHotPage"));

  OrgTreeCache::GetInstance()->ready = true;
  Click(L"BtnOnLineCheck");
  // The right is taken away while the page is open, so the button is still there to click. The
  // page asks for the right again on the click, keeps the old selection and shows a note instead.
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
  ExportFromDetails(41);
  EXPECT_EQ(page_->PendingExport(), 41);
  // Details of another inspection must neither export nor use up the waiting id 41, which the next
  // line shows by exporting it.
  page_->ShowCheckDetails(40);
  EXPECT_TRUE(exported.empty());
  page_->ShowCheckDetails(41);
  EXPECT_EQ(page_->PendingExport(), 0);
  // Starting the export set the waiting id back to 0, so the same details a second time find
  // nothing to export.
  page_->ShowCheckDetails(41);
  EXPECT_EQ(exported, std::vector<int>{41});
}

// A worker's announcement of a saved file: the saved-file box of other
// exports names the file's folder; an announcement without a path shows
// nothing.
TEST_F(FrontdeskAppCenterPageTest, AFileAWorkerSavedOpensTheSavedFileBoxOfOtherExports) {
  Open();
  ::SendMessageW(host_->GetHWND(), WM_UI_FILE_SAVED, 0, 0);
  ui().Pump();
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);

  // The announcement is posted, not sent, so the box does not exist until the queue has been
  // pumped.
  ASSERT_TRUE(PostFileSaved(host_->GetHWND(), L"/tmp/reports/assessment-North.xlsx"));
  ui().Pump();
  // Only the window handle is kept in the context. The toolkit's window object is reached through
  // the window's user data and then checked for being the saved-file dialog.
  const HWND box = GetAppContext()->hRecordSusDlg;
  ASSERT_NE(box, nullptr);
  auto* dialog =
      dynamic_cast<CRecordSusDlg*>(reinterpret_cast<DirectUICore::CWindowWnd*>(GetWindowLongPtrW(box, GWLP_USERDATA)));
  ASSERT_NE(dialog, nullptr);
  // The folder is the path up to and including its last slash; the file name is cut off.
  EXPECT_EQ(dialog->folder(), L"/tmp/reports/");
  EXPECT_EQ(dialog->FindControl(L"suctip")->GetText(), LangText("STRING_EXPORT_SUCC"));
  EXPECT_EQ(dialog->FindControl(L"title")->GetText(), LangText("STRING_EXPORT_SUC_RGP"));
  // Close() destroys the host window, so the test takes this separate box away itself.
  DestroyWindow(box);
  EXPECT_FALSE(PostFileSaved(nullptr, L"/tmp/reports/x.xlsx")) << "no window, nothing posted";
}

TEST_F(FrontdeskAppCenterPageTest, ListModesShowTheirListTabAndFilters) {
  Open();
  EXPECT_EQ(page_->GetListKind(), CAppCenterPage::kListFinished) << "the layout starts on the finished records";
  const wchar_t* filters[] = {L"HLSerachExam", L"BtnCreatorName", L"BtnAuditorName", L"CbExamAuditStatus",
                              L"CbTemplate",   L"BtnBatchExport", L"BtnViewReport",  L"BtnViewTask"};
  // Listed in the order of the kind values 0 to 4, because the loop further down uses the kind as
  // the index. Exactly one list may be visible at a time.
  const wchar_t* lists[] = {L"CkExamAuditList", L"CkExamCompleteList", L"CkExamDraftList", L"CkExamMineList",
                            L"CkExamTaskList"};
  // The flags follow the order of `filters`. Auditor, batch export and report folder belong to the
  // finished records alone, while the status box goes with the audit list and my checks. The
  // drafts keep nothing but the search bar, and the tasks hide that too and show the switch for
  // overdue tasks.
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
    ShowList(c.kind);
    EXPECT_EQ(page_->GetListKind(), c.kind);
    for (size_t i = 0; i < std::size(filters); ++i) {
      EXPECT_EQ(Control(filters[i])->IsVisible(), c.shown[i]) << vexbase::WideToUtf8(filters[i]);
    }
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(Control(lists[kind])->IsVisible(), kind == c.kind);
  }
}

TEST_F(FrontdeskAppCenterPageTest, MyChecksDropTheUnpassedStatusAndAPickedTemplateStaysAcrossLists) {
  Open();
  auto* status = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbExamAuditStatus"));
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbTemplate"));
  ASSERT_TRUE(status && templates);
  ASSERT_EQ(status->GetCount(), 4);
  ASSERT_EQ(status->GetItemAt(3)->GetText(), LangText("STRING_EXAM_NO_PASSED"));
  ShowList(CAppCenterPage::kListAudit);
  // Index 3 is "unpassed", the entry that my checks take away. The selection has to move, or it
  // would point past the end of a box with three entries.
  ASSERT_TRUE(PickComboItem(status, 3));
  hub().qzsdk().examListRequests.clear();
  ShowList(CAppCenterPage::kListMine);
  EXPECT_EQ(status->GetCurSel(), 0) << "back to all";
  EXPECT_EQ(status->GetCount(), 3) << "my checks offer no \"unpassed\"";
  EXPECT_TRUE(status->IsEnabled());
  // No creators are picked, so my checks search for the signed-in user's own id, which was not set
  // here and is 0. st is empty because the status has gone back to "all".
  EXPECT_EQ(hub().qzsdk().examListRequests, std::vector<std::string>{"query 3 4 1 16 u=0 s= a= st= t= .."})
      << "the list's button searches every status";
  ASSERT_TRUE(PickComboItem(status, 2));
  ShowList(CAppCenterPage::kListFinished);
  ShowList(CAppCenterPage::kListAudit);
  EXPECT_EQ(status->GetCurSel(), 2) << "another status stays";
  // A second round through the audit list guards against adding the removed entry again on each
  // visit: the count must stay at 4.
  ShowList(CAppCenterPage::kListFinished);
  ShowList(CAppCenterPage::kListAudit);
  ASSERT_EQ(status->GetCount(), 4) << "the audit box offers it again, once";
  EXPECT_EQ(status->GetItemAt(3)->GetText(), LangText("STRING_EXAM_NO_PASSED"));
  EXPECT_EQ(status->GetCurSel(), 2) << "other entries stay";

  // The drafts show no template box; the other lists show the box with
  // the template picked in it.
  AnswerTemplates({{31, "Opening round"}, {32, "Closing round"}});
  EXPECT_EQ(templates->GetCurSel(), 0) << "the answer selects \"all\"";
  // Index 2 is "Closing round". The drafts come first in the loop, so the choice must also survive
  // the list that hides the box.
  ASSERT_TRUE(PickComboItem(templates, 2));
  for (int kind : {CAppCenterPage::kListDrafts, CAppCenterPage::kListFinished, CAppCenterPage::kListMine}) {
    ShowList(kind);
    EXPECT_EQ(templates->IsVisible(), kind != CAppCenterPage::kListDrafts) << kind;
    EXPECT_EQ(templates->GetCurSel(), 2) << "a chosen template stays: " << kind;
  }
}

TEST_F(FrontdeskAppCenterPageTest, EachListAsksForItsFirstPageWithItsFilters) {
  hub().login().userInfo.dwUserId = 77;
  Open();
  auto user = [](int id) {
    SdkUserInfo u{};
    u.dwUserId = id;
    return u;
  };
  PickPeople(L"BtnCreatorName", {user(5), user(6)});
  // The store has to be in the tree before the picker opens, otherwise there would be no entry to
  // tick.
  SeedPickerStores({101});
  TickStoresInPicker(ui(), {101});
  ASSERT_TRUE(ui().Click(L"BtnStoreName"));
  PickPeople(L"BtnAuditorName", {user(9)});
  PickDay(L"BtnCldarFrom", 2023, 11, 1);
  PickDay(L"BtnCldarTo", 2023, 11, 10);
  auto* status = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbExamAuditStatus"));
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbTemplate"));
  ASSERT_TRUE(status && templates);
  ShowList(CAppCenterPage::kListAudit);
  ASSERT_TRUE(PickComboItem(status, 3));  // unpassed: status 2
  // The answer selects "all" in the template box, so the pick has to come after it. Index 1 is
  // then the template with id 31.
  AnswerTemplates({{31, "Opening round"}});
  ASSERT_TRUE(PickComboItem(templates, 1));
  ShowList(CAppCenterPage::kListFinished);
  const std::string range = " 2023-11-01 00:00:00..2023-11-10 23:59:59";
  // All filters are set at once, and each row shows which of them its list uses. The audit list
  // sends status and template but not auditor 9; the finished records send the auditor but no
  // status; the drafts send just stores and time range. Status entry 3 becomes st=2, one less than
  // its index, as "all" comes first. With creators 5 and 6 picked the button of my checks sends
  // nothing, and the search button then searches for those two.
  const struct {
    const wchar_t* tab;
    std::vector<std::string> requests;
  } cases[] = {
      {L"BtnExamAudit", {"query 0 0 1 16 u=5,6 s=101 a= st=2 t=31" + range}},
      {L"BtnExamComplete", {"query 1 1 1 16 u=5,6 s=101 a=9 st= t=31" + range}},
      {L"BtnExamDraft", {"query 2 3 1 16 u= s=101 a= st= t=" + range}},
      {L"BtnExamMine", {}},
      // My checks offer no "unpassed": the status went back to all.
      {L"BtnSerachExamination", {"query 3 4 1 16 u=5,6 s=101 a= st= t=31" + range}},
      {L"BtnExamTask", {"tasks 1 16 77 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.tab));
    hub().qzsdk().examListRequests.clear();
    Click(c.tab);
    EXPECT_EQ(hub().qzsdk().examListRequests, c.requests);
  }
  Click(L"BtnExamComplete");
  // Confirming the picker with nobody chosen clears the creators. After that the button of my
  // checks does search, with the user's own id 77.
  PickPeople(L"BtnCreatorName", {});
  hub().qzsdk().examListRequests.clear();
  Click(L"BtnExamMine");
  EXPECT_EQ(hub().qzsdk().examListRequests,
            std::vector<std::string>{"query 3 4 1 16 u=77 s=101 a= st= t=31" + range}) << "my checks: the user's own";
}

TEST_F(FrontdeskAppCenterPageTest, PagingFollowsTheCountAnswerAndStaysInRange) {
  Open();
  Click(L"BtnExamComplete");
  // The counter says 40 inspections at 16 a page, which makes 3 pages because the last 8 need a
  // page of their own.
  ExamPageCounter counter{1, 1, 40, 1, 16, 3};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_PAGE, reinterpret_cast<WPARAM>(&counter), 1987);
  EXPECT_TRUE(Shown(L"ExamPagingQuery"));
  EXPECT_EQ(Control(L"LblExamTotalPage")->GetText(), L"3");
  EXPECT_EQ(Control(L"LblExamQueryCount")->GetText(), L"total40 each page 16");
  // The step starts from the number typed, not from the page in the counter: with 2 typed,
  // "previous" asks for page 1. "Next" on the last page asks for page 3 again, whereas "previous"
  // on page 1 asks for nothing. A number past the last page, 4 of 3, or a text that is no number
  // asks for nothing either.
  const struct {
    const wchar_t* typed;
    const wchar_t* button;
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
      // The first 12 characters are "query 1 1 ", the page digit and a space. The comparison
      // therefore holds for pages of one digit, which is all these cases use.
      EXPECT_EQ(hub().qzsdk().examListRequests[0].substr(0, 12), "query 1 1 " + std::to_string(c.page) + " ");
    }
  }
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

TEST_F(FrontdeskAppCenterPageTest, AnswersFillTheRowsAndTheTaskPageGuardsItsPageSize) {
  Open();
  SdkStoreExamInfo first{};
  vexbase::CopyToField("North store", first.achStoreName, sizeof(first.achStoreName));
  first.nExamineId = 501;
  SdkStoreExamInfo second = first;
  second.nExamineId = 502;
  // The fake hub keeps its rows by list kind, and 1 is the finished records. The message below
  // carries no rows; the page fetches them from there.
  hub().qzsdk().examRecords[1] = {first, second};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* finished = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamCompleteList"));
  ASSERT_NE(finished, nullptr);
  ASSERT_EQ(finished->GetCount(), 2);
  // Each row keeps its inspection id as the tag, which ties a row to its record.
  EXPECT_EQ(finished->GetItemAt(1)->GetTag(), 502u);
  EXPECT_FALSE(Shown(L"LbExamStatus")) << "the finished records have no status column";

  // nPageCount is used as the page size here. 33 tasks at 16 a page make 3 pages and 32 make
  // exactly 2. A page size of 0 must not be divided by: the page count shows 0 and the hint
  // replaces the list, though the 3 rows are still filled in.
  const struct {
    int pageSize, total, tasks;
    bool listShown;
    const wchar_t* pages;
  } cases[] = {{16, 33, 16, true, L"3"}, {16, 32, 16, true, L"2"}, {16, 0, 0, false, L"0"}, {0, 33, 3, false, L"0"}};
  Click(L"BtnExamTask");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pageSize * 1000 + c.total);
    SdkExamTaskPage tasks;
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
  // A message without a record is ignored, so the 3 rows of the last case are still there.
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_TASKS, 0, 0);
  EXPECT_EQ(dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamTaskList"))->GetCount(), 3) << "no page: unchanged";

  // The lists share the paging bar: answers for a list not shown leave it.
  ShowList(CAppCenterPage::kListFinished);
  ExamPageCounter own{CAppCenterPage::kListFinished, 1, 40, 1, 16, 3};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_PAGE, reinterpret_cast<WPARAM>(&own), 1987);
  ASSERT_EQ(Control(L"LblExamTotalPage")->GetText(), L"3");
  // If this late task page were applied, the bar would show 80 / 16 = 5 pages, and the audit
  // counter after it would show 1. The 3 that must remain can be confused with neither.
  SdkExamTaskPage later;
  later.nPageCount = 16;
  later.nTotalCount = 80;
  later.nCurrentPage = 2;
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_TASKS, 0, reinterpret_cast<LPARAM>(&later));
  ExamPageCounter other{CAppCenterPage::kListAudit, 0, 1, 1, 16, 1};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_PAGE, reinterpret_cast<WPARAM>(&other), 1987);
  EXPECT_EQ(Control(L"LblExamTotalPage")->GetText(), L"3") << "a task page or another list's count came late";
  EXPECT_EQ(Control(L"LblExamQueryCount")->GetText(), L"total40 each page 16");
  EXPECT_EQ(finished->GetCount(), 2) << "the finished rows stay";
  page_->RefreshAppButtons();
  EXPECT_EQ(finished->GetCount(), 0) << "the refresh empties the current list";
}

TEST_F(FrontdeskAppCenterPageTest, TheOverdueSwitchSavesTheUserSettingAndAsksForTheTasks) {
  hub().login().userInfo.dwUserId = 77;
  Open();
  Click(L"BtnExamTask");
  SdkResult ok{};
  RelayUserConfig config{};
  // State 1 means that overdue tasks are being shown, so the button's label offers to hide them.
  config.overdueTaskState = 1;
  SendMessageW(host_->GetHWND(), WM_UI_OVERDUE_TASKS, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&config));
  EXPECT_EQ(Control(L"LbViewTaskText")->GetText(), LangText("STRING_HINDE_OVERDUE_TASK"));
  Click(L"BtnViewTask");
  // The button stays disabled while the saving is under way, so a second click cannot start
  // another change before the answer to the first.
  EXPECT_FALSE(Control(L"BtnViewTask")->IsEnabled()) << "until the setting is saved";
  EXPECT_TRUE(hub().Called("HubletMain.SetUserConfig"));

  SdkResult failed{};
  failed.nCode = 5;
  // The value the answer confirms: 0, overdue tasks hidden. The failed answer carries the same 0,
  // so the label staying as it is can only be due to the error code.
  int32_t saved = 0;
  hub().qzsdk().examListRequests.clear();
  SendMessageW(host_->GetHWND(), WM_UI_OVERDUE_TASKS2, reinterpret_cast<WPARAM>(&failed), reinterpret_cast<LPARAM>(&saved));
  EXPECT_TRUE(Control(L"BtnViewTask")->IsEnabled());
  EXPECT_EQ(Control(L"LbViewTaskText")->GetText(), LangText("STRING_HINDE_OVERDUE_TASK")) << "a failure keeps the look";
  EXPECT_TRUE(hub().qzsdk().examListRequests.empty());
  // Only success changes the label, and the tasks are then asked for again from page 1, since the
  // rows shown belong to the old setting.
  SendMessageW(host_->GetHWND(), WM_UI_OVERDUE_TASKS2, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&saved));
  EXPECT_EQ(Control(L"LbViewTaskText")->GetText(), LangText("STRING_VIEW_OVERDUE_TASK"));
  EXPECT_EQ(hub().qzsdk().examListRequests, std::vector<std::string>{"tasks 1 16 77 3"});
}

TEST(FrontdeskExamRowGroups, KindStatusRightsAndRoleChooseTheButtons) {
  SdkStoreExamInfo plain{};
  SdkStoreExamInfo linkable{};
  // An inspection that may still get an event: both flags are set and bLinkEvent is 0. The cases
  // choose between this record and the plain one.
  linkable.nIsLinkEventAudit = 1;
  linkable.nCanCreateEvent = 1;
  // Status 2 uses the drafts' buttons with a resubmit; in my checks (3) the row can also be
  // deleted, in the audit list (0) it cannot. Status 0 offers the audit only with the audit right,
  // and without it in my checks the row falls back to the finished buttons. Creating an event
  // likewise needs both the linkable record and the audit right. role101 adds the delete button to
  // finished records.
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
    SdkStoreExamInfo exam = c.linkEvent ? linkable : plain;
    exam.nAuditStatus = c.status;
    const ExamRowButtons buttons = ExamRowButtonsFor(c.kind, exam, c.mayAudit, c.role101);
    EXPECT_EQ(buttons.group, c.group);
    EXPECT_EQ(buttons.deleteShown, c.deleteShown);
    EXPECT_EQ(buttons.resubmit, c.resubmit);
  }
  linkable.nAuditStatus = 1;
  linkable.bLinkEvent = 1;
  EXPECT_EQ(ExamRowButtonsFor(0, linkable, true, false).group, ExamRowGroup::kComplete) << "an event is linked already";
}

TEST_F(FrontdeskAppCenterPageTest, ARowsDeleteAsksFirstAndDeletesOnlyOnYes) {
  Open();
  SdkStoreExamInfo draft{};
  draft.nExamineId = 7003;
  hub().qzsdk().examRecords[2] = {draft};
  Click(L"BtnExamDraft");
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* drafts = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamDraftList"));
  ASSERT_NE(drafts, nullptr);
  ASSERT_EQ(drafts->GetCount(), 1);
  DirectUICore::CControlUI* remove =
      host_->GetPaintManager().FindSubControlByName(drafts->GetItemAt(0), L"BtnItemDraftDelete");
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->IsVisible());
  EXPECT_EQ(remove->GetTag(), 7003u);
  // "No" comes first because the call count adds up: 0 deletions after answer 2, then 1 after
  // answer 1. The other way round, a deletion on "no" would be harder to tell apart.
  for (UINT answer : {2u, 1u}) {
    ui().AnswerModal(answer);
    ASSERT_TRUE(ClickControl(remove));
    ui().Pump();
    EXPECT_EQ(hub().CallCount("HubletQzSdk.DeleteStoreExam"), answer == 1 ? 1 : 0) << answer;
  }
  EXPECT_TRUE(hub().Called("HubletMain.ReportLogOperation"));
}

TEST_F(FrontdeskAppCenterPageTest, TheReportFolderOpensThroughTheShellOnlyWhenItExistsAndBatchExportIsLaunched) {
  std::vector<inspection::BatchExportFilter> batches;
  GetAppCenterLaunchers().batchExport = [&batches](const inspection::BatchExportFilter& filter) {
    batches.push_back(filter);
  };
  Open();
  const std::string folder = hub().config().GetExamSavePath();
  // The folder may be left over from an earlier run, so it is removed first to give the case
  // without a folder a known start.
  std::filesystem::remove_all(folder);
  Click(L"BtnViewReport");
  EXPECT_TRUE(shell().Calls().empty()) << "no folder, nothing opens";
  std::filesystem::create_directories(folder);
  Click(L"BtnViewReport");
  ASSERT_EQ(shell().Calls().size(), 1u);
  // The last character of the configured path is left out of the search, so the check holds
  // whether or not the call keeps the closing separator.
  EXPECT_NE(shell().Calls()[0].find(folder.substr(0, folder.size() - 1)), std::string::npos) << shell().Calls()[0];
  // The batch export starts from the filter bar's choices.
  SeedPickerStores({101, 102}, 7);
  // Stores 101 and 102 and group 7 are ticked together, since the export receives stores and
  // groups as two separate lists.
  TickStoresInPicker(ui(), {101, 102}, {7});
  ASSERT_TRUE(ui().Click(L"BtnStoreName"));
  SdkUserInfo creator{};
  creator.dwUserId = 5;
  // {1, 2} is the picker's own state beside the people chosen. It has to reach the export as
  // creatorPick, apart from the creator with id 5.
  PickPeople(L"BtnCreatorName", {creator}, {1, 2});
  PickDay(L"BtnCldarFrom", 2023, 11, 1);
  PickDay(L"BtnCldarTo", 2023, 11, 10);
  Click(L"BtnBatchExport");
  ASSERT_EQ(batches.size(), 1u);
  const inspection::BatchExportFilter& sent = batches[0];
  EXPECT_EQ(sent.storeIds, (std::vector<int>{101, 102}));
  EXPECT_EQ(sent.storeGroups, std::vector<int>{7});
  ASSERT_EQ(sent.creators.size(), 1u);
  EXPECT_EQ(sent.creators[0].dwUserId, 5u);
  EXPECT_EQ(sent.creatorPick, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(sent.auditors.empty());
  EXPECT_EQ(sent.startText, "2023-11-01 00:00:00");
  EXPECT_EQ(sent.endText, "2023-11-10 23:59:59");
}

}  // namespace

namespace {

SdkExamUserGroup AppCentreGroup(int key) {
  SdkExamUserGroup group{};
  group.nRoleId = key;
  return group;
}

// Groups are compared by their keys in order, so the checks below cover the sequence as well as
// the members.
std::vector<int> AppCentreGroupKeys(const std::vector<SdkExamUserGroup>& groups) {
  std::vector<int> keys;
  for (const SdkExamUserGroup& group : groups) keys.push_back(group.nRoleId);
  return keys;
}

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
  // With an empty tree the people are not asked for, while the templates are. After one store is
  // added the same call asks for creators, administrators and auditors, once each.
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetExamCreatorList"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.GetExamTemplateAll"), 1);
  OrgTreeCache::GetInstance()->AddNode(MakeOrgNodeRecord(1, 101, 1, "North Gate"));
  page_->RefreshCheckFilters();
  for (const char* call :
       {"HubletQzSdk.GetExamCreatorList", "HubletQzSdk.GetAdminList", "HubletQzSdk.GetExamAduitorList"})
    EXPECT_EQ(hub().CallCount(call), 1) << call;

  SdkExamUserListInfo creators;
  creators.lstGroups = {AppCentreGroup(1), AppCentreGroup(2)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_CREATORS, 0, reinterpret_cast<LPARAM>(&creators));
  // Key 2 comes in both answers. Creators are merged, so {1, 2} and {2, 3} give 1, 2, 3, and the
  // administrators then add 9 but not 10. The empty administrator message afterwards changes
  // nothing.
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
  // Unlike the creators, the auditors are replaced: after {4, 5} and then {6}, just 6 is left.
  auditors.lstGroups = {AppCentreGroup(6)};
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_AUDITORS, 0, reinterpret_cast<LPARAM>(&auditors));
  EXPECT_EQ(AppCentreGroupKeys(page_->FilterState().auditorGroups), (std::vector<int>{6})) << "replaced whole";

  // Picking a status or a template searches at once with it.
  Click(L"BtnExamAudit");
  hub().qzsdk().examListRequests.clear();
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbTemplate"));
  ASSERT_NE(templates, nullptr);
  AnswerTemplates({{31, "Opening round"}});
  // Index 2 is "passed" and goes out as st=1. The template pick then sends a second search that
  // still carries this status, so each pick searches with the whole filter.
  ASSERT_TRUE(PickComboItem(status, 2));
  ASSERT_TRUE(PickComboItem(templates, 1));
  EXPECT_EQ(hub().qzsdk().examListRequests,
            (std::vector<std::string>{"query 0 0 1 16 u= s= a= st=1 t= ..", "query 0 0 1 16 u= s= a= st=1 t=31 .."}));
  EXPECT_EQ(templates->GetToolTip(), templates->GetText());
}

TEST_F(FrontdeskAppCenterPageTest, TheFaceListAndPlateButtonsShowThePagesTheirEntryFunctionsBuilt) {
  Open();
  // The pointers are checked first because Shown() is also false for a control that does not
  // exist. The two checks after it then really mean built but hidden.
  ASSERT_NE(Control(L"FaceListPage"), nullptr) << "built into AppMgrContainer by its entry function";
  ASSERT_NE(Control(L"CarLicensePage"), nullptr);
  EXPECT_FALSE(Shown(L"FaceListPage"));
  EXPECT_FALSE(Shown(L"CarLicensePage"));
  Click(L"BtnFaceList");
  EXPECT_TRUE(Shown(L"FaceListPage"));
  EXPECT_FALSE(Shown(L"CheckPage"));
  EXPECT_EQ(Selected(), L"BtnFaceList");
  Click(L"BtnLicenseRecog");
  EXPECT_TRUE(Shown(L"CarLicensePage"));
  EXPECT_FALSE(Shown(L"FaceListPage"));
  EXPECT_EQ(Selected(), L"BtnLicenseRecog");
  Close();
  // Rights are looked at when the page starts, so it is closed and opened again with 100 and 125
  // missing. The two pages are then not built at all, rather than built and hidden.
  hub().login().missingRights = {100, 125};
  Open();
  EXPECT_EQ(Control(L"FaceListPage"), nullptr) << "no right, no page";
  EXPECT_EQ(Control(L"CarLicensePage"), nullptr);
}

TEST_F(FrontdeskAppCenterPageTest, InspectionRowsShowEveryLabelAndTheResubmitRight) {
  hub().login().userInfo.dwUserId = 77;
  Open();
  auto record = [](int id, int status, const char* users) {
    SdkStoreExamInfo exam{};
    exam.nExamineId = id;
    exam.nAuditStatus = status;
    exam.nType = 0;
    exam.fScore = 12;
    exam.fTotalScore = 20;
    exam.nItemCount = 4;
    exam.nPicItemCount = 2;
    exam.nIgnoreItemCount = 1;
    // 1767225600 is midnight on 1 January 2026 in UTC, and the end lies 600 seconds later, which
    // gives the 00:10:00 of the row's time.
    exam.nStartExamine = 1767225600;
    exam.nEndExamine = 1767226200;
    vexbase::CopyToField("North One", exam.achStoreName, sizeof(exam.achStoreName));
    vexbase::CopyToField("C301", exam.achStoreCode, sizeof(exam.achStoreCode));
    vexbase::CopyToField("Template 1", exam.achTitle, sizeof(exam.achTitle));
    vexbase::CopyToField(users, exam.achMissionUser, sizeof(exam.achMissionUser));
    return exam;
  };
  // User 77 is signed in. "5,77" names that user, while "770" merely contains the digits, so a
  // plain text search would wrongly allow the second row. The third row has passed and gets the
  // finished buttons.
  hub().qzsdk().examRecords[0] = {record(801, 2, "5,77"), record(802, 2, "770"), record(803, 1, "")};
  Click(L"BtnExamAudit");
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* audit = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamAuditList"));
  ASSERT_NE(audit, nullptr);
  ASSERT_EQ(audit->GetCount(), 3);
  DirectUICore::CPaintManagerUI& pm = host_->GetPaintManager();
  auto part = [&](int row, const wchar_t* name) { return pm.FindSubControlByName(audit->GetItemAt(row), name); };
  const struct {
    const wchar_t* label;
    const wchar_t* text;
    bool tooltip;
  } labels[] = {{L"LbStoreName", L"North One", true},     {L"LbStoreCode", L"C301", true},
                {L"LbTemplate", L"Template 1", true},     {L"LbScore", L"12.00/20.00", true},
                {L"LbCheckCount", L"4", false},           {L"LbPicCount", L"2", false},
                {L"LblInvalidItemCount", L"1", false},
                {L"LbCreateTime", L"20260101 00:00:00-20260101 00:10:00", false}};
  for (const auto& l : labels) {
    SCOPED_TRACE(vexbase::WideToUtf8(l.label));
    DirectUICore::CControlUI* label = part(0, l.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), l.text);
    // Rows marked false must have an empty tooltip, so a tooltip set on the wrong label fails as
    // well as a missing one.
    EXPECT_EQ(label->GetToolTip(), l.tooltip ? std::wstring(l.text) : std::wstring());
  }
  EXPECT_TRUE(part(0, L"LbStatus")->IsVisible());
  EXPECT_EQ(part(0, L"LbStatus")->GetText(), LangText("STRING_EXAM_NO_PASSED"));
  EXPECT_EQ(part(2, L"LbStatus")->GetText(), LangText("STRING_EXAM_PASSED"));
  // Unpassed rows resubmit; only a user of the task may.
  EXPECT_TRUE(part(0, L"hLayoutExamDrafts")->IsVisible());
  EXPECT_EQ(part(0, L"BtnItemContinue")->GetText(), LangText("STRING_EXAM_RESUBMIT"));
  // The second tag of the continue button carries the right to resubmit, 1 or 0. The button itself
  // is present in both rows.
  EXPECT_EQ(part(0, L"BtnItemContinue")->GetTagAt(1), 1u);
  EXPECT_EQ(part(1, L"BtnItemContinue")->GetTagAt(1), 0u) << "77 is not 770";
  EXPECT_FALSE(part(0, L"BtnItemDraftDelete")->IsVisible());
  EXPECT_TRUE(part(2, L"hLayoutExamComplete")->IsVisible());
  EXPECT_EQ(part(2, L"BtnItemDetails")->GetTag(), 803u);

  // A draft keeps the key caption of its continue button and shows its creation.
  SdkStoreExamInfo draft = record(901, 3, "");
  // The creation time is 700 seconds after midnight, hence 00:11:40. A draft shows this single
  // moment instead of its start and end, although the record has both.
  draft.nCreateTime = 1767226300;
  hub().qzsdk().examRecords[2] = {draft};
  Click(L"BtnExamDraft");
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* drafts = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamDraftList"));
  ASSERT_EQ(drafts->GetCount(), 1);
  DirectUICore::CControlUI* row = drafts->GetItemAt(0);
  EXPECT_EQ(pm.FindSubControlByName(row, L"BtnItemContinue")->GetText(), LangText("STRING_CONTINUE_EVAL_CTM"));
  EXPECT_EQ(pm.FindSubControlByName(row, L"LbCreateTime")->GetText(), L"20260101 00:11:40");
  EXPECT_EQ(pm.FindSubControlByName(row, L"LbStatus")->GetText(), LangText("STRING_EXAM_DRAFT_MD"));
}

TEST_F(FrontdeskAppCenterPageTest, TaskRowsShowTheirProgressAndOnlyALiveTaskBegins) {
  Open();
  // Watching starts before the clicks, so that a message sent during them can be found afterwards.
  ui().Watch(host_->GetPaintManager());
  SdkExamTaskPage tasks;
  tasks.nPageCount = 16;
  tasks.nTotalCount = 2;
  tasks.nCurrentPage = 1;
  // One of three inspections is submitted: 1 / 3 gives "33.33%" as text and 33 on the bar, where
  // the fraction is dropped.
  SdkExamTaskItem live;
  live.nMissionId = 61;
  live.strTitle = "Morning round";
  live.strCycle = "2";
  live.nFrequency = 3;
  live.nStoreCount = 2;
  live.nExamineStoreCount = 1;
  live.nExamineCount = 1;
  live.nAllCount = 3;
  // A copy of the live task with the exceeded flag set. It has nothing due but three submitted,
  // which must give 100% and not a division by zero.
  SdkExamTaskItem expired = live;
  expired.nMissionId = 63;
  expired.nExceedStatus = 1;
  expired.nAllCount = 0;
  expired.nExamineCount = 3;
  tasks.vecTasks = {live, expired};
  Click(L"BtnExamTask");
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_TASKS, 0, reinterpret_cast<LPARAM>(&tasks));
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamTaskList"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 2);
  DirectUICore::CPaintManagerUI& pm = host_->GetPaintManager();
  auto part = [&](int row, const wchar_t* name) { return pm.FindSubControlByName(list->GetItemAt(row), name); };
  EXPECT_EQ(list->GetItemAt(0)->GetTag(), 61u);
  const struct {
    const wchar_t* label;
    std::wstring text;
  } labels[] = {{L"LbTaskName", L"Morning round"},
                {L"LbTaskPeriod", LangText("STRING_EXAM_CYCLE_WEEKLY")},
                {L"LbPeriodFrequency", LangFormat("STRING_EXAM_FREQUENCY_N", 3)},
                {L"LbCheckStore", LangFormat("STRING_EXAM_STORE_COUNT", 2)},
                {L"LbTaskProgress", L"33.33%"},
                {L"LbCheckedStore", LangFormat("STRING_EXAM_STORE_COUNT", 1)},
                {L"LbSubmit", L"1"}};
  for (const auto& l : labels) {
    ASSERT_NE(part(0, l.label), nullptr) << vexbase::WideToUtf8(l.label);
    EXPECT_EQ(part(0, l.label)->GetText(), l.text) << vexbase::WideToUtf8(l.label);
  }
  auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(part(0, L"Progress"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetValue(), 33);
  EXPECT_EQ(part(1, L"LbTaskProgress")->GetText(), L"100.00%") << "nothing due, three submitted";
  EXPECT_TRUE(part(0, L"BtnBeginCheck")->IsVisible());
  EXPECT_FALSE(part(0, L"LbTimeExpired")->IsVisible());
  EXPECT_FALSE(part(1, L"BtnBeginCheck")->IsVisible());
  EXPECT_TRUE(part(1, L"LbTimeExpired")->IsVisible());
  // The begin button's tag is the row's index in the answer, unlike the row's own tag, which is
  // the mission id. The row with mission 63 therefore has 1 here.
  EXPECT_EQ(part(1, L"BtnBeginCheck")->GetTag(), 1u) << "the begin button's tag is the task's index";

  // The expired task offers no begin: a click on its "time expired" mark
  // begins nothing; the live task's begin goes to the live view.
  ASSERT_TRUE(ClickControl(part(1, L"LbTimeExpired")));
  ui().Pump();
  EXPECT_FALSE(ui().SawMessage(WM_UI_APP_CENTER_SHOWN));
  ASSERT_TRUE(ClickControl(part(0, L"BtnBeginCheck")));
  ui().Pump();
  EXPECT_TRUE(ui().SawMessage(WM_UI_APP_CENTER_SHOWN));
}

TEST_F(FrontdeskAppCenterPageTest, RowButtonsAskForDetailsAndADeletionListsAgain) {
  Open();
  std::vector<int> exported;
  GetAppCenterLaunchers().exportExam = [&exported](int examId) { exported.push_back(examId); };
  // Status 1 with both event flags set, and no right missing, gives the row group that offers the
  // look and the event creation side by side.
  SdkStoreExamInfo linked{};
  linked.nExamineId = 811;
  linked.nAuditStatus = 1;
  linked.nIsLinkEventAudit = 1;
  linked.nCanCreateEvent = 1;
  hub().qzsdk().examRecords[0] = {linked};
  Click(L"BtnExamAudit");
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAILS, 0, 1989);
  auto* audit = dynamic_cast<DirectUICore::CListUI*>(Control(L"CkExamAuditList"));
  ASSERT_EQ(audit->GetCount(), 1);
  DirectUICore::CPaintManagerUI& pm = host_->GetPaintManager();
  DirectUICore::CControlUI* look = pm.FindSubControlByName(audit->GetItemAt(0), L"BtnItemAuditDetails");
  DirectUICore::CControlUI* create = pm.FindSubControlByName(audit->GetItemAt(0), L"BtnItemAuditCreateEvent");
  ASSERT_TRUE(look && create && look->IsVisible() && create->IsVisible());

  // The export of the details dialog keeps its id and asks for the details.
  int32_t exportId = 811;
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DETAIL_CLOSED, reinterpret_cast<WPARAM>(&exportId), 0);
  EXPECT_EQ(page_->PendingExport(), 811);
  // A look asks for the same details as the export. Were the waiting id kept, the answer to the
  // look would start an export, so the click clears it first.
  ASSERT_TRUE(ClickControl(look));
  EXPECT_EQ(page_->PendingExport(), 0) << "a look clears the waiting export";
  // The export is made to wait once more, because the look has used up the first one and the event
  // creation has to show that it clears the id too.
  ExportFromDetails(811);
  ASSERT_TRUE(ClickControl(create));
  EXPECT_EQ(page_->PendingExport(), 0);
  // In order: the export message, the look, the second export and the event creation. The first
  // three ask with 1, the last with 6.
  EXPECT_EQ(hub().qzsdk().examQueries,
            (std::vector<std::pair<int, int>>{{811, 1}, {811, 1}, {811, 1}, {811, 6}}));
  page_->ShowCheckDetails(811);
  EXPECT_TRUE(exported.empty()) << "cleared: nothing exports";

  hub().qzsdk().examListRequests.clear();
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DELETED, 0, 1988);
  EXPECT_EQ(hub().qzsdk().examListRequests, std::vector<std::string>{"query 0 0 1 16 u= s= a= st= t= .."})
      << "the current list asks for its first page again";
}

TEST_F(FrontdeskAppCenterPageTest, ArrivedDetailsOpenTheDetailsDialogOrTheCheckDialogAtTheRightEdge) {
  Open();
  std::vector<int> exported;
  GetAppCenterLaunchers().exportExam = [&exported](int examId) { exported.push_back(examId); };
  SdkStoreExamDetail passed;
  passed.nExamineId = 821;
  passed.nStoreId = 301;
  passed.nKind = 1;
  vexbase::CopyToField("North One", passed.achStoreName, sizeof(passed.achStoreName));
  hub().qzsdk().examDetails[821] = passed;
  page_->ShowCheckDetails(821);
  ui().Pump();
  // A modal dialog disables its owner, so the disabled main window shows that the details dialog
  // is up.
  EXPECT_FALSE(::IsWindowEnabled(host_->GetHWND())) << "the details dialog is open over the main window";
  // Its export comes back to the page, which asks again and exports once.
  ASSERT_TRUE(ui().Click(L"BtnExport"));
  ui().Pump();
  EXPECT_TRUE(::IsWindowEnabled(host_->GetHWND()));
  EXPECT_EQ(page_->PendingExport(), 821);
  ASSERT_FALSE(hub().qzsdk().examQueries.empty());
  // The export does not reuse the details already on screen: the page keeps the id and asks once
  // more, and the export starts when that answer comes.
  EXPECT_EQ(hub().qzsdk().examQueries.back(), std::make_pair(821, 1));
  page_->ShowCheckDetails(821);
  EXPECT_EQ(exported, std::vector<int>{821});

  // A draft continued: the online check dialog, first placed at the right
  // edge of the work area, halfway down.
  SdkStoreExamDetail draft = passed;
  // A draft has no inspection id yet, so nExamineId is 0 and the draft id 822 identifies it, also
  // as the key in the hub.
  draft.nExamineId = 0;
  draft.nDraftId = 822;
  draft.nKind = 3;
  hub().qzsdk().examDetails[822] = draft;
  page_->ShowCheckDetails(822);
  ui().Pump();
  // The check dialog is a single shared instance and not owned by the page, so its window would
  // outlive Close(). The test destroys it at the end for that reason.
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_NE(dialog.GetHWND(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog.GetHWND()));
  EXPECT_EQ(dialog.PageMode(), inspection::kPageDraft);
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserList")) << "the store's users for the assignees";
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(host_->GetHWND(), MONITOR_DEFAULTTONEAREST), &monitor));
  RECT frame{};
  ASSERT_TRUE(::GetWindowRect(dialog.GetHWND(), &frame));
  EXPECT_EQ(frame.right, monitor.rcWork.right);
  // Halfway down means that the space left over is split evenly: with a work area ending at 1000
  // and a dialog 600 high, the top is (1000 - 600) / 2 = 200.
  EXPECT_EQ(frame.top, (monitor.rcWork.bottom - (frame.bottom - frame.top)) / 2);
  ::SetWindowPos(dialog.GetHWND(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  page_->ShowCheckDetails(822);
  ui().Pump();
  ASSERT_TRUE(::GetWindowRect(dialog.GetHWND(), &frame));
  // The dialog has been moved to 10, 20 in between. Were it placed anew on each opening, it would
  // be back at the right edge.
  EXPECT_EQ(frame.left, 10) << "later openings keep its place";
  EXPECT_EQ(frame.top, 20);

  // A deletion closes the open (unchanged) check dialog, then lists again.
  hub().qzsdk().examListRequests.clear();
  SendMessageW(host_->GetHWND(), WM_UI_EXAM_DELETED, 0, 1988);
  ui().Pump();
  // Either outcome is accepted as closed: the window is gone, or it still exists but is hidden.
  EXPECT_FALSE(dialog.GetHWND() && ::IsWindowVisible(dialog.GetHWND())) << "the check dialog closed";
  EXPECT_EQ(hub().qzsdk().examListRequests.size(), 1u);
  if (dialog.GetHWND()) DestroyWindow(dialog.GetHWND());
  ui().Pump();
}

// The rows' texts (TZ fixed to UTC by the fixture) and what arrived details open.
class FrontdeskExamRowTextsTest : public FrontdeskUiTest {};

TEST_F(FrontdeskExamRowTextsTest, ScoresByTypeAndJudgedItems) {
  // Type 1 prints the score itself as a percentage and ignores both the total and the judged
  // items: 50 of 60 stays "50.00%" and does not become 83.33. Type 0 shows score and total, unless
  // there are judged items, when 3 of 5 takes the place of the total. Type 3 shows the judged
  // items even at 0/0.
  const struct {
    int type;
    float score, total;
    int judged, judgedTotal;
    const wchar_t* text;
    bool tooltip;
  } cases[] = {
      {1, 87.5f, 100, 0, 0, L"87.50%", false},
      {0, 12, 20, 0, 0, L"12.00/20.00", true},
      {0, 45, 60, 3, 5, L"45.00 3/5", true},
      {3, 7.25f, 10, 0, 0, L"7.25 0/0", true},
      {1, 50, 60, 3, 5, L"50.00%", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.text));
    SdkStoreExamInfo exam{};
    exam.nType = c.type;
    exam.fScore = c.score;
    exam.fTotalScore = c.total;
    exam.nJudgeScore = c.judged;
    exam.nJudgeTotalScore = c.judgedTotal;
    const ExamScoreText text = ExamRowScoreText(exam);
    EXPECT_EQ(text.text, c.text);
    EXPECT_EQ(text.tooltip, c.tooltip);
  }
}

TEST_F(FrontdeskExamRowTextsTest, TimesAreLocalAndADraftShowsItsCreation) {
  // A finished row shows start and end, a missing end leaves the dash open, and a start of -1
  // gives no text. If start and end are the same moment, it is shown once. A draft (3) goes by its
  // creation alone, so without one the text is empty even though start and end are set.
  const struct {
    int status, start, end, created;
    const wchar_t* text;
  } cases[] = {
      {1, 1767225600, 1767226200, 1767226300, L"20260101 00:00:00-20260101 00:10:00"},
      {0, 1767225600, 1767226200, 0, L"20260101 00:00:00-20260101 00:10:00"},
      {3, 1767225600, 1767226200, 1767226300, L"20260101 00:11:40"},
      {1, -1, -1, 1767226300, L""},
      {2, 1767225600, 0, 0, L"20260101 00:00:00-"},
      {1, 1767226300, 1767226300, 1767226300, L"20260101 00:11:40"},  // dated by one moment
      {3, 1767225600, 1767226200, 0, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.text));
    SdkStoreExamInfo exam{};
    exam.nAuditStatus = c.status;
    exam.nStartExamine = c.start;
    exam.nEndExamine = c.end;
    exam.nCreateTime = c.created;
    EXPECT_EQ(ExamRowTimeText(exam), c.text);
  }
}

TEST_F(FrontdeskExamRowTextsTest, StatusTextsByListKind) {
  // For drafts the draft's own audit status decides further: 2 shows "unpassed", 0 the draft text
  // and 1 an empty one. An unknown status such as 5 also gives an empty text, which is different
  // from having no text at all.
  const struct {
    int kind, status, draftStatus;
    const char* key;  // null: no text; "" an empty one
  } cases[] = {
      {0, 0, 0, "STRING_EXAM_NO_ADUIT"}, {0, 1, 0, "STRING_EXAM_PASSED"}, {0, 2, 0, "STRING_EXAM_NO_PASSED"},
      {3, 2, 0, "STRING_EXAM_NO_PASSED"}, {3, 5, 0, ""},                  {2, 3, 0, "STRING_EXAM_DRAFT_MD"},
      {2, 3, 2, "STRING_EXAM_NO_PASSED"}, {2, 3, 1, ""},                  {1, 1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.status * 10 + c.draftStatus);
    SdkStoreExamInfo exam{};
    exam.nAuditStatus = c.status;
    exam.nDraftAuditStatus = c.draftStatus;
    const std::optional<std::wstring> text = ExamRowStatusText(c.kind, exam);
    if (!c.key) {
      EXPECT_FALSE(text.has_value()) << "the finished records keep their status hidden";
      continue;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, *c.key ? LangText(c.key) : std::wstring());
    if (*c.key) {
      // The comparison above would also succeed if the key were missing and both sides came back
      // empty. This check rules that out.
      EXPECT_FALSE(text->empty()) << c.key << " is in the language file";
    }
  }
}

TEST_F(FrontdeskExamRowTextsTest, OnlyAWholeUserIdOfTheTaskMayResubmit) {
  // The ids are compared as whole entries between commas: 501 is found in "15,501" and before a
  // trailing comma, but not inside "5015", "1501" or "5010". An empty list names nobody.
  const struct {
    const char* users;
    int user;
    bool assessor;
  } cases[] = {{"15,501", 501, true}, {"15,501", 15, true}, {"5015", 501, false},
               {"", 501, false},      {"501,", 501, true},  {"1501,5010", 501, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.users) + " " + std::to_string(c.user));
    SdkStoreExamInfo exam{};
    vexbase::CopyToField(c.users, exam.achMissionUser, sizeof(exam.achMissionUser));
    EXPECT_EQ(ExamRowUserIsAssessor(exam, c.user), c.assessor);
  }
}

TEST_F(FrontdeskExamRowTextsTest, TaskPeriodFrequencyAndProgress) {
  // Progress is submitted over due, held at 100 when more is submitted than due (8 of 7). With
  // nothing due it is 100 if something was submitted and 0 otherwise. The text rounds and the bar
  // cuts off: 2 of 3 gives "66.67%" and 66. A frequency of 0 or an empty cycle turns both texts
  // into "--", whereas the unknown cycle "9" empties the period and keeps the frequency.
  const struct {
    const char* cycle;
    int frequency, submitted, due;
    std::wstring period, times;
    const wchar_t* progress;
    int bar;
  } cases[] = {
      {"1", 2, 1, 4, LangText("STRING_EXAM_CYCLE_DAILY"), LangFormat("STRING_EXAM_FREQUENCY_N", 2), L"25.00%", 25},
      {"2", 0, 3, 0, L"--", L"--", L"100.00%", 100},
      {"3", 1, 8, 7, LangText("STRING_EXAM_CYCLE_MONTHLY"), LangFormat("STRING_EXAM_FREQUENCY_N", 1), L"100.00%", 100},
      {"", 3, 1, 3, L"--", L"--", L"33.33%", 33},
      {"9", 1, 0, 0, L"", LangFormat("STRING_EXAM_FREQUENCY_N", 1), L"0.00%", 0},
      {"2", 5, 2, 3, LangText("STRING_EXAM_CYCLE_WEEKLY"), LangFormat("STRING_EXAM_FREQUENCY_N", 5), L"66.67%", 66},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.progress));
    SdkExamTaskItem task;
    task.strCycle = c.cycle;
    task.nFrequency = c.frequency;
    task.nExamineCount = c.submitted;
    task.nAllCount = c.due;
    EXPECT_EQ(TaskRowPeriodText(task), c.period);
    EXPECT_EQ(TaskRowFrequencyText(task), c.times);
    const float progress = TaskRowProgress(task);
    EXPECT_EQ(TaskRowProgressText(progress), c.progress);
    EXPECT_EQ(static_cast<int>(progress), c.bar);
  }
}

TEST_F(FrontdeskExamRowTextsTest, ArrivedDetailsOpenByStatusAndTheAuditRight) {
  // The audit right decides just for status 0: with it the check dialog opens for auditing,
  // without it the plain details. Status 1 opens the details with or without the right. Unpassed
  // (2) and draft (3) go to the check dialog without the right, and the unknown status 4 opens
  // nothing.
  const struct {
    int status;
    bool mayAudit;
    ExamArrival opens;
  } cases[] = {
      {0, true, ExamArrival::kCheckDialog}, {0, false, ExamArrival::kDetails}, {1, true, ExamArrival::kDetails},
      {1, false, ExamArrival::kDetails},    {2, false, ExamArrival::kCheckDialog},
      {3, false, ExamArrival::kCheckDialog}, {4, true, ExamArrival::kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status * 10 + c.mayAudit);
    EXPECT_EQ(ExamArrivalFor(c.status, c.mayAudit), c.opens);
  }
}

}  // namespace
