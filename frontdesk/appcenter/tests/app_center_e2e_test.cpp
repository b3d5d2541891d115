// The app centre end to end: signed in over hublet, apigate and the
// simulator's demonstration world (its first user holds the online check's
// right), the online check's lists page through the simulator's inspection
// book (count, then the page, shown as rows), the task list comes from the
// mission pages and the overdue switch reaches the user configuration;
// a store's reports and the service's bulletins show in their dialogs.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <functional>
#include <string>
#include <vector>

#include "appcenter/app_center_page.h"
#include "appcenter/store_report_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "inspection/online_check/online_check_dlg.h"
#include "appcenter/update_popup_dlg.h"
#include "ui/pickers/user_sel_dlg.h"
#include "base/helpers/local_now.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/main_wnd.h"
#include "tests/no_bulletins.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/lang_text.h"
#include "tests/store_picker_answer.h"
#include "ui/pickers/store_list_dlg.h"

namespace {

class FrontdeskAppCenterE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    world_ = sim_->WorldCopy();
    ASSERT_FALSE(world_.accounts.empty());
    BeforeSignIn();
    FrontdeskUiBase::SetUp();
    BeforeStart();
    app_ = std::make_unique<CFrontdeskApp>(L"vexor");
    ASSERT_TRUE(app_->Init());
    const cloudsim::Account& account = world_.accounts.front();
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
    ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() != nullptr; }));
  }
  void TearDown() override {
    FreeHublet();
    FrontdeskUiBase::TearDown();
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    app_.reset();
    if (sim_) sim_->Stop();
  }
  virtual void BeforeSignIn() {}
  // Once the driver is there, before the client starts.
  virtual void BeforeStart() {}
  int Rows(const wchar_t* list) {
    auto* control = dynamic_cast<DirectUICore::CListUI*>(ui().Find(list));
    return control ? control->GetCount() : -1;
  }
  bool Asked(const std::string& path) {
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      if (entry.request.path == path) return true;
    }
    return false;
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
  std::unique_ptr<CFrontdeskApp> app_;
};

TEST_F(FrontdeskAppCenterE2eTest, TheListsPageThroughTheInspectionBookAndTheOverdueSwitchIsSaved) {
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnAppCenter"); }));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the app centre waits for the tree";
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 4; }));
  EXPECT_FALSE(ui().Enabled(L"BtnOnLineCheck")) << "right 90 starts on the online check";

  sim_->ClearJournal();
  // The finished records are the list the page starts on; the search asks
  // for their first page (one inspection query at a time: the business
  // layer answers the latest).
  // The list already holds the rows its opening asked for: the search is
  // seen in the service's journal.
  ASSERT_TRUE(ui().Click(L"BtnSerachExamination"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Asked("/examine/page"); })) << "the search asks";
  EXPECT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamCompleteList") > 0; })) << "the finished inspections";
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"ExamPagingQuery"); })) << "the count answer";
  EXPECT_EQ(ui().Text(L"EditExamQueryNum"), L"1");

  ASSERT_TRUE(ui().Click(L"BtnExamDraft"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamDraftList") > 0; })) << "the book's draft";
  EXPECT_TRUE(Asked("/examine/draft/page"));
  auto* drafts = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamDraftList"));
  DirectUICore::CControlUI* remove =
      drafts->GetManager()->FindSubControlByName(drafts->GetItemAt(0), L"BtnItemDraftDelete");
  ASSERT_NE(remove, nullptr);
  ui().AnswerModal(1);
  ASSERT_TRUE(ClickControl(remove));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Asked("/examine/draft/destroy") || Asked("/store/examine/destroy"); }))
      << "a row's delete reaches the service";

  ASSERT_TRUE(ui().Click(L"BtnExamTask"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") > 0 || ui().Visible(L"LbTaskText"); }));
  EXPECT_TRUE(Asked("/business/mission/pagePc"));

  ASSERT_TRUE(ui().Click(L"BtnViewTask"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Asked("/user/set/config"); })) << "the overdue switch";
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnViewTask"); })) << "enabled again by the answer";
}

// Every modal window from the start on is answered by one recorder: the
// bulletins show by themselves after the sign-in, at a moment of their own.
class FrontdeskAppCenterDialogsE2eTest : public FrontdeskAppCenterE2eTest {
 protected:
  static constexpr int kRecordedModals = 8;
  static constexpr int kTreeWaitMs = 15000;
  void BeforeStart() override {
    for (int i = 0; i < kRecordedModals; ++i)
      ui().AnswerModal([this](DirectUICore::CWindowWnd& window) { RecordDialog(window); });
  }
  // Keeps what the first report dialog and the first bulletin dialog show.
  void RecordDialog(DirectUICore::CWindowWnd& window) {
    if (auto* reports = dynamic_cast<CStoreReportDlg*>(&window); reports && reasons_.empty()) {
      auto* list = dynamic_cast<DirectUICore::CContainerUI*>(reports->FindControl(L"list"));
      for (int i = 0; list && i < list->GetCount(); ++i)
        reasons_.push_back(reports->GetPaintManager().FindSubControlByName(list->GetItemAt(i), L"lbReson")->GetText());
    }
    if (auto* bulletins = dynamic_cast<UpdatePopupDlg*>(&window); bulletins && titles_.empty()) {
      auto* list = dynamic_cast<DirectUICore::CContainerUI*>(bulletins->FindControl(L"list"));
      for (int i = 0; list && i < list->GetCount(); ++i) titles_.push_back(list->GetItemAt(i)->GetText());
      titles_.push_back(bulletins->FindControl(L"lbTitle")->GetText());
    }
    window.Close(2);
  }

  std::vector<std::wstring> reasons_;
  std::vector<std::wstring> titles_;
};

TEST_F(FrontdeskAppCenterDialogsE2eTest, AStoresReportsAndTheBulletinsShowInTheirDialogs) {
  const cloudsim::Store* reported = nullptr;
  for (const cloudsim::Store& store : world_.stores) {
    if (store.reportCount >= 2) {
      reported = &store;
      break;
    }
  }
  ASSERT_NE(reported, nullptr) << "the world has a store with two reports";

  // The bulletins, once the device list is ready: two, listed, the first shown.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !titles_.empty(); })) << "the bulletin dialog";
  EXPECT_EQ(titles_, (std::vector<std::wstring>{L"Maintenance tonight", L"New reports", L"Maintenance tonight"}));
  EXPECT_TRUE(Asked("/common/log/bulletin/popup"));

  // The store's report mark shows once its group is open and the service
  // has said which of the group's stores have reports; its click shows
  // them, one block each.
  ASSERT_TRUE(OpenDeviceTreeGroups({L"All stores", L"East region", L"Harbour City"}, kTreeWaitMs));
  DirectUICore::CControlUI* mark = nullptr;
  ASSERT_TRUE(PumpUntilRealTime([&] {
    DirectUICore::CContainerUI* row = DeviceTreeRow(vexbase::Utf8ToWide(reported->name));
    mark = row ? row->FindSubControl(L"StoreReportIcon") : nullptr;
    return mark && mark->IsVisible();
  })) << "the report mark beside " << reported->name;
  ASSERT_TRUE(ClickControl(mark));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !reasons_.empty(); })) << "the report dialog";
  EXPECT_EQ(reasons_.size(), static_cast<size_t>(reported->reportCount));
  EXPECT_EQ(vexbase::WideToUtf8(reasons_.front()), "Report 1 of " + reported->name);
  EXPECT_TRUE(Asked("/business/assistant/recordation/page"));
}

// A bulletin dialog closing enables the main window again, which would hide
// whether the row's dialog is over the main window.
class FrontdeskAppCenterRowsE2eTest : public FrontdeskAppCenterE2eTest {
 protected:
  void BeforeSignIn() override { AnswerNoBulletins(*sim_); }
};

// A draft's continue opens the online check dialog on that draft; a
// finished record's look opens its details over the main window; a
// deletion's answer lists the drafts again, now without the deleted one.
TEST_F(FrontdeskAppCenterRowsE2eTest, ARowsButtonsOpenTheirDialogsAndADeletionListsAgain) {
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnAppCenter"); }));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the app centre waits for the tree";
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 4; }));
  const HWND main = GetAppContext()->hMainWnd;

  // The finished 7001: its look opens the details dialog.
  ASSERT_TRUE(ui().Click(L"BtnSerachExamination"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamCompleteList") > 0; }));
  auto* finished = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamCompleteList"));
  DirectUICore::CControlUI* look = finished->GetManager()->FindSubControlByName(finished->GetItemAt(0), L"BtnItemDetails");
  ASSERT_NE(look, nullptr);
  ASSERT_TRUE(ClickControl(look));
  EXPECT_TRUE(PumpUntilRealTime([&] { return !::IsWindowEnabled(main); })) << "the details dialog over the main window";
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Click(L"BtnClose") && ::IsWindowEnabled(main); }));
  EXPECT_EQ(GetAppContext()->nCurTab, 4) << "a look stays on the app centre";

  // The draft 7003: continue opens the online check dialog on it.
  ASSERT_TRUE(ui().Click(L"BtnExamDraft"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamDraftList") > 0; }));
  auto* drafts = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamDraftList"));
  DirectUICore::CControlUI* resume = drafts->GetManager()->FindSubControlByName(drafts->GetItemAt(0), L"BtnItemContinue");
  ASSERT_NE(resume, nullptr);
  const int draftId = static_cast<int>(resume->GetTag());
  ASSERT_TRUE(ClickControl(resume));
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_TRUE(PumpUntilRealTime([&] {
    return dialog.GetHWND() && ::IsWindowVisible(dialog.GetHWND()) && dialog.PageMode() == inspection::kPageDraft;
  })) << "the online check dialog on the draft";
  EXPECT_EQ(dialog.ExamId(), draftId);
  ASSERT_FALSE(world_.stores.empty());
  EXPECT_EQ(dialog.StoreId(), world_.stores.front().id) << "the draft of the world's first store";
  ::ShowWindow(dialog.GetHWND(), SW_HIDE);

  // Back on the app centre: the draft goes, and the answer lists the drafts again.
  // The rows shown before hold until the answers to the tab's and the search's own asks
  // rebuild them: the deletion waits for both, so neither a stale row nor one of those
  // asks stands for the deletion's re-list.
  const auto draftPages = [&] { return sim_->JournalFor(cloudsim::kExamineService, "/examine/draft/page"); };
  const size_t askedBefore = draftPages().size();
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the app centre waits for the tree";
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 4; }));
  // The drafts are still the current list (its tab stays disabled): the search lists them.
  ASSERT_TRUE(ui().Click(L"BtnSerachExamination"));
  ASSERT_TRUE(PumpUntilRealTime([&] {
    const std::vector<cloudsim::JournalEntry> pages = draftPages();
    return pages.size() >= askedBefore + 2 && !pages.back().answeredBy.empty();
  })) << "the answers to the tab's and the search's asks";
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamDraftList") > 0; }));
  const size_t pagesBefore = draftPages().size();
  DirectUICore::CControlUI* remove = drafts->GetManager()->FindSubControlByName(drafts->GetItemAt(0), L"BtnItemDraftDelete");
  ASSERT_NE(remove, nullptr);
  ui().AnswerModal(1);
  ASSERT_TRUE(ClickControl(remove));
  EXPECT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kExamineService, "/examine/draft/destroy").empty(); }));
  EXPECT_TRUE(PumpUntilRealTime([&] {
    return sim_->JournalFor(cloudsim::kExamineService, "/examine/draft/page").size() > pagesBefore;
  })) << "the deletion's answer asks for the drafts again";
  EXPECT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamDraftList") == 0; })) << "the deleted draft is gone";
  if (dialog.GetHWND()) DestroyWindow(dialog.GetHWND());
}

}  // namespace

namespace {

class FrontdeskAppCenterFiltersE2eTest : public FrontdeskAppCenterE2eTest {
 protected:
  // Answers the next modal window of type T; any other one (the bulletins
  // pop up by themselves after the sign-in) is closed and the answer waits.
  template <typename T>
  void AnswerNext(std::function<void(T&)> pick) {
    ui().AnswerModal([this, pick](DirectUICore::CWindowWnd& window) {
      if (auto* wanted = dynamic_cast<T*>(&window)) {
        pick(*wanted);
        return;
      }
      window.Close(2);
      AnswerNext<T>(pick);
    });
  }
  // A day picked in the calendar's month pop-up, as the user picks it.
  bool PickDay(const wchar_t* name, const LocalSystemTime& day) {
    auto* calendar = dynamic_cast<DirectUICore::CCalendarUI*>(ui().Find(name));
    if (!calendar || !calendar->GetManager()) return false;
    return ui().PickDate(*calendar, DirectUICore::UIDate{day.wYear, day.wMonth, day.wDay});
  }
  // The finished-records page request with these filters, if one was sent.
  bool AskedFiltered(const std::string& storeIds, const std::string& userId, const std::string& start,
                     const std::string& end) {
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      if (entry.request.path != "/examine/page") continue;
      if (entry.request.Value("store_ids") == storeIds && entry.request.Value("user_id") == userId &&
          entry.request.Value("start_time") == start && entry.request.Value("end_time") == end)
        return true;
    }
    return false;
  }
};

TEST_F(FrontdeskAppCenterFiltersE2eTest, PickedStoresCreatorsAndDatesReachTheListRequest) {
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnAppCenter"); }));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the app centre waits for the tree";
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  // The switch to the tab asks for the pickers' people and the templates.
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(ui().Find(L"CbTemplate"));
  ASSERT_NE(templates, nullptr);
  EXPECT_TRUE(PumpUntilRealTime([&] { return templates->GetCount() > 1; })) << "the service's templates";
  EXPECT_EQ(templates->GetItemAt(0)->GetText(), LangText("STRING_ALL_MEP"));
  EXPECT_TRUE(Asked("/template/all"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked("/mission/addExecutor"); })) << "the creators of the stores";

  ASSERT_FALSE(world_.stores.empty());
  const cloudsim::Store& store = world_.stores.front();
  TickStoresInPicker(ui(), {static_cast<int>(store.id)});
  ASSERT_TRUE(ui().Click(L"BtnStoreName"));
  EXPECT_EQ(vexbase::WideToUtf8(ui().Text(L"BtnStoreName")), store.name);

  // The creators' answer comes back on its own time: the picker is opened
  // again (every 40 turns of the pump) until it offers them.
  SdkUserInfo creator{};
  int turns = 0;
  EXPECT_TRUE(PumpUntilRealTime([&] {
    if (turns++ % 40 != 0) return false;
    AnswerNext<CUserSelDlg>([&creator](CUserSelDlg& picker) {
      if (picker.roleGroups.empty() || picker.roleGroups.front().users.empty()) {
        picker.Close(2);
        return;
      }
      creator = picker.roleGroups.front().users.front();
      picker.chosenUsers = {creator};
      picker.Close(1);
    });
    ui().Click(L"BtnCreatorName");
    return creator.dwUserId != 0;
  }));
  ASSERT_NE(creator.dwUserId, 0) << "the picker offers the service's creators";
  EXPECT_EQ(vexbase::WideToUtf8(ui().Text(L"BtnCreatorName")), vexbase::FieldText(creator.achRealName));

  const LocalSystemTime today = LocalTimeAt(ClockNowSeconds());
  LocalSystemTime first = today;
  first.wDay = 1;
  ASSERT_TRUE(PickDay(L"BtnCldarTo", today));
  ASSERT_TRUE(PickDay(L"BtnCldarFrom", first));
  sim_->ClearJournal();
  ASSERT_TRUE(ui().Click(L"BtnSerachExamination"));
  const std::string start = LocalDayTimeText(first, 0, 0, 0);
  const std::string end = LocalDayTimeText(today, 23, 59, 59);
  EXPECT_TRUE(PumpUntilRealTime([&] {
    return AskedFiltered(std::to_string(store.id), std::to_string(creator.dwUserId), start, end);
  })) << "the finished records of the store and creator from " << start << " to " << end;
}

}  // namespace

namespace {

// The demonstration world's tasks with a page's worth more in progress, so
// that the task list has a second page.
class FrontdeskAppCenterTasksE2eTest : public FrontdeskAppCenterE2eTest {
 protected:
  static constexpr int kAddedTasks = 12;
  // Longer than any wait of the test: the answer goes when it is released.
  static constexpr uint32_t kHeldAnswerMs = 600000;
  void BeforeSignIn() override {
    AnswerNoBulletins(*sim_);
    sim_->EditWorld([](cloudsim::World& world) {
      for (int i = 0; i < kAddedTasks; ++i) {
        cloudsim::Mission mission;
        mission.id = 800 + i;
        mission.title = "Shelf round " + std::to_string(i + 1);
        mission.templateId = 1001;
        mission.storeIds = {2001};
        mission.due = 2;
        world.missions.push_back(mission);
      }
    });
  }
  // The exceed_status of every task-page request, in arrival order.
  std::vector<std::string> TaskStatusesAsked() {
    std::vector<std::string> statuses;
    for (const cloudsim::JournalEntry& e : sim_->JournalFor(cloudsim::kExamineService, "/business/mission/pagePc"))
      statuses.push_back(e.request.Value("exceed_status") + "@" + e.request.Value("page"));
    return statuses;
  }
  DirectUICore::CControlUI* TaskPart(int row, const wchar_t* name) {
    auto* list = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamTaskList"));
    if (!list || row >= list->GetCount()) return nullptr;
    return list->GetManager()->FindSubControlByName(list->GetItemAt(row), name);
  }
  std::wstring TaskText(int row, const wchar_t* name) {
    DirectUICore::CControlUI* part = TaskPart(row, name);
    return part ? std::wstring(part->GetText()) : L"<missing>";
  }
};

// The task tab lists the tasks in progress 16 a page with their period,
// frequency and progress; the next page holds the rest; the overdue switch
// lists the expired tasks too, whose begin shows the tip, while a live
// task's begin goes to the live view.
TEST_F(FrontdeskAppCenterTasksE2eTest, TheTaskListPagesShowsOverdueTasksAndALiveTaskBegins) {
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnAppCenter"); }));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the app centre waits for the tree";
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 4; }));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbViewTaskText") == LangText("STRING_VIEW_OVERDUE_TASK"); }))
      << "the service's configuration hides overdue tasks";

  // 61, 62, 64, 65, 66 and the 12 added: 17 in progress, 2 pages.
  ASSERT_TRUE(ui().Click(L"BtnExamTask"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") == 16; })) << Rows(L"CkExamTaskList");
  EXPECT_EQ(TaskStatusesAsked(), (std::vector<std::string>{"3@1"}));
  EXPECT_EQ(ui().Text(L"LblExamTotalPage"), L"2");
  EXPECT_EQ(ui().Text(L"EditExamQueryNum"), L"1");
  EXPECT_NE(ui().Text(L"LblExamQueryCount").find(L"17"), std::wstring::npos) << ui().Text(L"LblExamQueryCount");
  EXPECT_FALSE(ui().Visible(L"LbTaskText"));
  EXPECT_EQ(TaskText(0, L"LbTaskName"), L"Morning round");
  const struct {
    const wchar_t* label;
    std::wstring text;
  } opening[] = {{L"LbTaskName", L"Opening checklist"},
                 {L"LbTaskPeriod", LangText("STRING_EXAM_CYCLE_DAILY")},
                 {L"LbPeriodFrequency", LangFormat("STRING_EXAM_FREQUENCY_N", 1)},
                 {L"LbCheckStore", LangFormat("STRING_EXAM_STORE_COUNT", 3)},
                 {L"LbTaskProgress", L"43.01%"},
                 {L"LbCheckedStore", LangFormat("STRING_EXAM_STORE_COUNT", 2)},
                 {L"LbSubmit", L"40"}};
  for (const auto& l : opening) EXPECT_EQ(TaskText(2, l.label), l.text) << vexbase::WideToUtf8(l.label);
  EXPECT_EQ(TaskText(3, L"LbTaskPeriod"), LangText("STRING_EXAM_CYCLE_WEEKLY"));
  EXPECT_EQ(TaskText(4, L"LbTaskPeriod"), LangText("STRING_EXAM_CYCLE_MONTHLY"));
  EXPECT_EQ(TaskText(4, L"LbTaskProgress"), L"16.67%");

  ASSERT_TRUE(ui().Click(L"BtnExamQueryNext"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") == 1; })) << Rows(L"CkExamTaskList");
  EXPECT_EQ(ui().Text(L"EditExamQueryNum"), L"2");
  EXPECT_EQ(TaskText(0, L"LbTaskName"), L"Shelf round 12");
  EXPECT_EQ(TaskStatusesAsked().back(), "3@2");

  // Overdue shown: 61, 62, 63 (expired), 64 ... 66, 67 (expired) and the
  // 12 added: 19 tasks from page 1.
  ASSERT_TRUE(ui().Click(L"BtnViewTask"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbViewTaskText") == LangText("STRING_HINDE_OVERDUE_TASK"); }));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") == 16; }));
  EXPECT_EQ(TaskStatusesAsked().back(), "1@1");
  EXPECT_NE(ui().Text(L"LblExamQueryCount").find(L"19"), std::wstring::npos) << ui().Text(L"LblExamQueryCount");
  EXPECT_EQ(GetAppContext()->nOverdueTaskState, 1);
  EXPECT_EQ(TaskText(2, L"LbTaskName"), L"Closed round");
  ASSERT_NE(TaskPart(2, L"LbTimeExpired"), nullptr);
  EXPECT_TRUE(TaskPart(2, L"LbTimeExpired")->IsVisible());
  EXPECT_FALSE(TaskPart(2, L"BtnBeginCheck")->IsVisible());
  EXPECT_TRUE(TaskPart(0, L"BtnBeginCheck")->IsVisible());
  ASSERT_TRUE(ui().Click(L"BtnExamQueryNext"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") == 3; })) << "the setting holds for paging";
  EXPECT_EQ(TaskStatusesAsked().back(), "1@2");
  ASSERT_TRUE(ui().Click(L"BtnExamQueryBegin"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") == 16; }));

  // The expired task offers no begin: a click on its mark leaves the app
  // centre; a live task's begin goes to the live view.
  ASSERT_TRUE(ClickControl(TaskPart(2, L"LbTimeExpired")));
  ui().Pump();
  EXPECT_EQ(GetAppContext()->nCurTab, 4);
  ASSERT_TRUE(ClickControl(TaskPart(0, L"BtnBeginCheck")));
  EXPECT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 1; })) << "the live view";
}

// The app centre opens on the finished inspections and asks for their
// first page; the user goes on to the task list before that answer comes.
// The late answer's count is the finished list's, and the paging bar under
// the tasks keeps theirs.
TEST_F(FrontdeskAppCenterTasksE2eTest, ALateCountOfTheListTheUserLeftLeavesTheTaskListsPagingBar) {
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnAppCenter"); }));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; })) << "the app centre waits for the tree";
  cloudsim::Fault hold = cloudsim::Fault::Delay(kHeldAnswerMs);
  hold.times = 1;
  sim_->InjectFault({cloudsim::kExamineService, "GET", "/examine/page"}, hold);
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 4; }));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Asked("/examine/page"); })) << "the finished list's first page";

  ASSERT_TRUE(ui().Click(L"BtnExamTask"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") == 16; })) << Rows(L"CkExamTaskList");
  const std::wstring tasksCount = ui().Text(L"LblExamQueryCount");
  ASSERT_NE(tasksCount.find(L"17"), std::wstring::npos) << vexbase::WideToUtf8(tasksCount);

  // The held answer goes; its records reach the business layer after its
  // count was told to the page, so the page has had the count once the
  // messages posted so far are handled.
  HubletQzSdk* sdk = GetQzSdkPtr();
  ASSERT_NE(sdk, nullptr);
  std::vector<SdkStoreExamInfo> finished;
  ASSERT_TRUE(PumpUntilRealTime([&] {
    sim_->ReleaseHeld();
    return sdk->GetExamRecords(&finished, CAppCenterPage::kListFinished) > 0;
  })) << "the finished list's answer";
  ui().Pump();
  EXPECT_EQ(ui().Text(L"LblExamQueryCount"), tasksCount) << vexbase::WideToUtf8(ui().Text(L"LblExamQueryCount"));
  EXPECT_EQ(ui().Text(L"LblExamTotalPage"), L"2");
  EXPECT_EQ(Rows(L"CkExamTaskList"), 16);
}

}  // namespace
