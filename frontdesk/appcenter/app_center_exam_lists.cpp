// The online check's five lists of CAppCenterPage: which list and filters
// are shown, the request of each kind, paging, the answers that fill the
// paging bar and the rows, and the overdue-task switch of the task list.
// Their controls are in the page's layout, L"AppCenter_Page.xml".
#include <apigate/sdk_result.h>
#include <hublet/exam_records.h>
#include <hublet/hublet.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "appcenter/app_center_page.h"
#include "inspection/export/batch_export_dlg.h"
#include "base/app_context.h"
#include "base/file_saved_message.h"
#include "base/notify_boxes.h"
#include "base/relay_records.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

// Switches between the five lists, requests their pages and shows the answers. A tab click calls
// SetListMode, which disables the chosen tab; GetListKind reads the current list back from that
// disabled tab, so the mode must be set before anything is requested. Requests go out through
// RequestExamPage or RequestTaskPage, and their answers arrive later as messages that are checked
// against the list shown by then. The paging buttons work from the numbers ShowPagingBar last
// wrote into the controls, and paging_ and tasks_ keep the last answers so that a language switch
// can redraw them without a new request.
constexpr int kExamListRight = 90;
constexpr int kOverdueShown = 1;
// This and the next value are the last argument of GetExamTaskList; they differ from the 0 and 1
// in which the overdue setting itself is saved.
constexpr int kTasksWithOverdue = 1;
constexpr int kTasksInProgress = 3;
constexpr int kFileSavedBoxKind = 5;  // the saved-file box of a file a worker announced

// Ties a list kind to its tab button, its list control and the language key of the tab's caption.
// A new kind needs a row here, or SetListMode will refuse it.
struct ExamListKindControls {
  int kind;
  const wchar_t* tab;
  const wchar_t* list;
  const char* caption;
};

// In the order the current kind is looked for.
constexpr ExamListKindControls kExamListKinds[] = {
    {CAppCenterPage::kListFinished, L"BtnExamComplete", L"CkExamCompleteList", "STRING_ELAV_RECORD_MD"},
    {CAppCenterPage::kListMine, L"BtnExamMine", L"CkExamMineList", "STRING_MY_EXAM_MD"},
    {CAppCenterPage::kListAudit, L"BtnExamAudit", L"CkExamAuditList", "STRING_AUDIT_BOX_MD"},
    {CAppCenterPage::kListTasks, L"BtnExamTask", L"CkExamTaskList", "STRING_EXAM_TASK_MD"},
    {CAppCenterPage::kListDrafts, L"BtnExamDraft", L"CkExamDraftList", "STRING_DRAFT_BOX_MD"},
};

// Returns null for a kind outside the table; callers use that as their check for a valid kind.
const ExamListKindControls* ExamListControlsOf(int kind) {
  for (const ExamListKindControls& controls : kExamListKinds) {
    if (controls.kind == kind) return &controls;
  }
  return nullptr;
}

// Query kind and status argument of each list kind 0-3.
constexpr int kExamQueryStatus[] = {0, 1, 3, 4};

// The whole text must be a number: "12" gives 12, while "12a" and an empty text give 0. A minus
// sign is accepted, so callers check the range themselves.
int ExamDecimal(const std::wstring& text) {
  if (text.empty()) return 0;
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  return end && *end == L'\0' ? static_cast<int>(value) : 0;
}

void ShowExamControl(DirectUICore::CControlUI* control, bool shown) {
  if (control) control->SetVisible(shown);
}

// A template box left empty takes its first entry.
void SelectFirstExamTemplate(DirectUICore::CComboUI* box) {
  if (box && box->GetText().empty() && box->GetCount() > 0) box->SelectItem(0, false, false);
}

}  // namespace

// The disabled tab is the only record of the current list. Disabling a tab for another reason
// would change what is requested and which answers are accepted. With no tab disabled the finished
// list counts as current.
int CAppCenterPage::GetListKind() const {
  for (const ExamListKindControls& controls : kExamListKinds) {
    DirectUICore::CControlUI* tab = Find(controls.tab);
    if (tab && !tab->IsEnabled()) return controls.kind;
  }
  return kListFinished;
}

// Changes only what is visible and sends no request; the tab handlers ask for the first page
// afterwards. An unknown kind is turned away before any control is touched, so the old list stays.
void CAppCenterPage::SetListMode(int kind) {
  if (!ExamListControlsOf(kind)) return;
  for (const ExamListKindControls& controls : kExamListKinds) {
    if (DirectUICore::CControlUI* tab = Find(controls.tab)) tab->SetEnabled(controls.kind != kind);
    ShowExamControl(Find(controls.list), controls.kind == kind);
  }
  // The "no tasks" text is hidden on every switch; OnExamTasks brings it back when the answer
  // holds no pages.
  ShowExamControl(Find(L"LbTaskText"), false);
  const bool tasks = kind == kListTasks;
  ShowExamControl(Find(L"HLSerachExam"), !tasks);
  // For tasks the single filters are left as they are, and they are set again when an inspection
  // list is opened.
  if (!tasks) {
    ShowExamControl(Find(L"BtnStoreName"), true);
    ShowExamControl(Find(L"BtnCreatorName"), kind == kListAudit || kind == kListFinished);
    ShowExamControl(Find(L"BtnAuditorName"), kind == kListFinished);
    ShowExamControl(Find(L"CbExamAuditStatus"), kind == kListAudit || kind == kListMine);
    ShowExamControl(Find(L"CbTemplate"), kind != kListDrafts);
    if (kind == kListAudit || kind == kListMine) ShowAuditStatusEntries(kind);
    if (kind != kListDrafts) SelectFirstExamTemplate(dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbTemplate")));
  }
  ShowExamControl(Find(L"BtnBatchExport"), kind == kListFinished);
  ShowExamControl(Find(L"BtnViewReport"), kind == kListFinished);
  ShowExamControl(Find(L"BtnViewTask"), tasks);
  ShowExamControl(Find(L"LbViewTaskText"), tasks);
}

// Gives 0 when there is no login or no user record, and that 0 is then sent as the user id.
int CAppCenterPage::SignedInUserId() const {
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  return user ? user->dwUserId : 0;
}

// Kind 3 lists the signed-in user's own inspections unless creators are
// chosen and the caller asks for theirs.
void CAppCenterPage::RequestExamPage(int kind, int page, bool creatorsForMine) {
  HubletQzSdk* sdk = GetQzSdkPtr();
  if (!sdk) return;
  if (kind == kListTasks) {
    RequestTaskPage(page);
    return;
  }
  // Keeps the kind within 0 to 3, the range of kExamQueryStatus, which it indexes below.
  if (kind < kListAudit || kind > kListMine) return;
  // Filters are read from the controls at the moment of the request. Those that do not apply to
  // the kind stay empty below, so a choice made for another list is not sent along.
  const ExamFilterTexts filters = BuildExamFilters();
  std::string users;
  std::string auditors;
  std::string status;
  std::string templates;
  if (kind == kListAudit || kind == kListFinished) users = filters.creatorIds;
  if (kind == kListMine) {
    // With creators "5,8" chosen, a search or a paging button sends "5,8"; QueryFirstPage passes
    // false and sends the user's own id.
    users = creatorsForMine && !filters.creatorIds.empty() ? filters.creatorIds : std::to_string(SignedInUserId());
  }
  if (kind == kListFinished) auditors = filters.auditorIds;
  if (kind == kListAudit || kind == kListMine) status = filters.auditStatus;
  if (kind != kListDrafts) templates = filters.templateIds;
  // The kind is sent as the query type, and OnExamQueryCount compares the answer's type with the
  // shown list. Kind 3 goes out with status 4. The text pointers are valid only until this method
  // returns.
  sdk->SendQueryExamData(kind, kExamQueryStatus[kind], "", filters.startTime.c_str(), filters.endTime.c_str(), page,
                         kExamPageSize, users.c_str(), filters.storeIds.c_str(), auditors.c_str(), status.c_str(),
                         templates.c_str());
}

void CAppCenterPage::RequestTaskPage(int page) {
  HubletQzSdk* sdk = GetQzSdkPtr();
  AppContext* context = GetAppContext();
  if (!sdk) return;
  // Without a context, or with any state other than 1, only the tasks in progress are asked for.
  const int overdue = context && context->nOverdueTaskState == kOverdueShown ? kTasksWithOverdue : kTasksInProgress;
  sdk->GetExamTaskList(page, kExamPageSize, SignedInUserId(), overdue);
}

// Returns the current kind even when no request goes out, so the result does not tell whether an
// answer will follow.
int CAppCenterPage::QueryFirstPage() {
  const int kind = GetListKind();
  // The task list has its own request, which OnBtnExamTask sends directly.
  if (kind == kListTasks) return kind;
  if (kind == kListMine && !BuildExamFilters().creatorIds.empty()) return kind;
  RequestExamPage(kind, 1, false);
  return kind;
}

void CAppCenterPage::LoadShownExamList() {
  // Nothing is loaded while the check page is hidden or absent, or when the user lacks the right.
  if (!HasRight(kExamListRight) || !checkPage_ || !checkPage_->IsVisible()) return;
  QueryFirstPage();
}

// A search starts again at page 1, since changed filters can leave fewer pages than the one shown.
// The task list ignores it because its request carries none of these filters.
void CAppCenterPage::SearchExams() {
  const int kind = GetListKind();
  if (kind == kListTasks) return;
  RequestExamPage(kind, 1, true);
}

void CAppCenterPage::OnBtnSearchExams(DirectUICore::TNotifyUI&) { SearchExams(); }

// --- tabs

void CAppCenterPage::OnBtnExamComplete(DirectUICore::TNotifyUI&) {
  if (!HasRight(kExamListRight)) return;
  SetListMode(kListFinished);
  QueryFirstPage();
}

void CAppCenterPage::OnBtnExamMine(DirectUICore::TNotifyUI&) {
  if (!HasRight(kExamListRight)) return;
  SetListMode(kListMine);
  QueryFirstPage();
}

void CAppCenterPage::OnBtnExamDraft(DirectUICore::TNotifyUI&) {
  if (!HasRight(kExamListRight)) return;
  SetListMode(kListDrafts);
  QueryFirstPage();
}

// Opening the audit box reads its inspections: the count goes, whatever
// the rights.
void CAppCenterPage::OnBtnExamAudit(DirectUICore::TNotifyUI&) {
  // The badges and the count are cleared before the rights check below, so they go even when the
  // list cannot be opened.
  for (const wchar_t* badge : {L"BtnAuditUnRead", L"BtnAuditUnReadEx", L"BtnCheckUnRead", L"BtnCheckUnReadEx"}) {
    ShowExamControl(Find(badge), false);
  }
  if (AppContext* context = GetAppContext()) {
    context->nAuditUnreadCount = 0;
    int counts[2] = {0, context->nEventUnreadCount};
    // SendMessageW returns only after the window has handled the message, so the array may live on
    // the stack; a posted message would point to memory already gone. The event count is passed on
    // unchanged beside the zeroed audit count.
    if (context->hMainWnd) SendMessageW(context->hMainWnd, WM_UI_UNREAD_COUNT, 0, reinterpret_cast<LPARAM>(counts));
  }
  if (!HasRight(kExamListRight)) return;
  SetListMode(kListAudit);
  QueryFirstPage();
}

void CAppCenterPage::OnBtnExamTask(DirectUICore::TNotifyUI&) {
  if (!HasRight(kExamListRight)) return;
  SetListMode(kListTasks);
  // Asks for the tasks directly, because QueryFirstPage sends nothing for this list.
  RequestTaskPage(1);
}

// --- paging

int CAppCenterPage::TypedPage() const {
  DirectUICore::CControlUI* edit = Find(L"EditExamQueryNum");
  return edit ? ExamDecimal(edit->GetText().c_str()) : 0;
}

// Reads back the digits ShowPagingBar wrote. If the label held any other words, the result would
// be 0 and the last-page button and typed pages would stop working.
int CAppCenterPage::PageCount() const {
  DirectUICore::CControlUI* label = Find(L"LblExamTotalPage");
  return label ? ExamDecimal(label->GetText().c_str()) : 0;
}

void CAppCenterPage::OnBtnExamQueryBegin(DirectUICore::TNotifyUI&) { RequestExamPage(GetListKind(), 1, true); }

void CAppCenterPage::OnBtnExamQueryPre(DirectUICore::TNotifyUI&) {
  const int current = TypedPage();
  // Page 1 has nothing before it, and an empty or unreadable box counts as 0, so neither sends a
  // request.
  if (current <= 1) return;
  RequestExamPage(GetListKind(), PageCount() >= current ? current - 1 : current, true);
}

void CAppCenterPage::OnBtnExamQueryNext(DirectUICore::TNotifyUI&) {
  const int current = TypedPage();
  const int count = PageCount();
  if (count < current) return;
  // Page 4 of 10 asks for page 5; on page 10 of 10 the same page is loaded again.
  RequestExamPage(GetListKind(), current < count ? current + 1 : current, true);
}

void CAppCenterPage::OnBtnExamQueryEnd(DirectUICore::TNotifyUI&) {
  const int count = PageCount();
  if (count <= 0) return;
  RequestExamPage(GetListKind(), count, true);
}

void CAppCenterPage::OnExamPageTyped(DirectUICore::TNotifyUI&) {
  const int typed = TypedPage();
  // With 10 pages, a typed 0, 11 or "abc" sends nothing, and the typed text is left in the box.
  if (typed <= 0 || typed > PageCount()) return;
  RequestExamPage(GetListKind(), typed, true);
}

// --- answers

void CAppCenterPage::ShowPagingBar(int totalCount, int pageSize, int pageCount, int currentPage) {
  // Kept so that ShowInNewLanguage can write the bar again without asking the server.
  paging_ = PagingShown{totalCount, pageSize, pageCount, currentPage};
  ShowExamControl(Find(L"ExamPagingQuery"), pageCount > 0);
  if (DirectUICore::CControlUI* count = Find(L"LblExamQueryCount")) {
    wchar_t text[128];
    // The translated text serves as the format, so every language must take exactly two integers,
    // the total first and then the page size.
    std::swprintf(text, 128, LangText("STRING_EXAM_PAGE_SHOW_AEP").c_str(), totalCount, pageSize);
    count->SetText(text);
  }
  if (DirectUICore::CControlUI* pages = Find(L"LblExamTotalPage")) {
    // Digits only, since PageCount parses this label.
    pages->SetText(std::to_wstring(pageCount).c_str());
    pages->SetToolTip(std::to_wstring(pageCount).c_str());
  }
  // The page in the answer replaces whatever was typed, and the previous and next buttons count
  // from it.
  if (DirectUICore::CControlUI* edit = Find(L"EditExamQueryNum")) edit->SetText(std::to_wstring(currentPage).c_str());
}

// The lists share one paging bar: a count or a task page that comes after
// the user went on to another list belongs to a list no longer shown, and
// would put its total under the shown list's rows.
LRESULT CAppCenterPage::OnExamQueryCount(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* counter = reinterpret_cast<const ExamPageCounter*>(wParam);
  if (!counter || counter->queryType != GetListKind()) return 1;
  ShowPagingBar(counter->totalCount, counter->pageSize, counter->pageCount, counter->page);
  return 1;
}

LRESULT CAppCenterPage::OnExamPageReady(WPARAM, LPARAM, bool& handled) {
  handled = true;
  const int kind = GetListKind();
  // The rows are read for the list shown now, not for the one that was asked for. Tasks are
  // skipped because OnExamTasks fills them from its own answer.
  if (kind != kListTasks) ShowExamList(kind);
  return 1;
}

void CAppCenterPage::ClearExamList(int kind) {
  const ExamListKindControls* controls = ExamListControlsOf(kind);
  if (!controls || kind == kListTasks) return;
  // ShowTaskRows hides this title row, so it has to be shown again for an inspection list.
  ShowExamControl(Find(L"HLExamListTitle"), true);
  ShowExamControl(Find(L"LbExamStatus"), kind != kListFinished);
  if (auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(controls->list))) list->RemoveAll();
}

void CAppCenterPage::ShowExamList(int kind) {
  // Cleared before the records are read, so an empty or failed read leaves an empty list and not
  // the rows of the previous page.
  ClearExamList(kind);
  const ExamListKindControls* controls = ExamListControlsOf(kind);
  HubletQzSdk* sdk = GetQzSdkPtr();
  if (!controls || !sdk) return;
  std::vector<SdkStoreExamInfo> records;
  if (sdk->GetExamRecords(&records, kind) <= 0) return;
  for (const SdkStoreExamInfo& record : records) AddExamRow(record, kind);
  if (DirectUICore::CControlUI* tab = Find(controls->tab)) tab->SetText(LangKey(controls->caption));
}

// A page without its page size gives no page count (never divided by).
LRESULT CAppCenterPage::OnExamTasks(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* page = reinterpret_cast<const SdkExamTaskPage*>(lParam);
  if (!page) return 1;
  // Stored even when another list is shown. The begin buttons of the task rows hold indexes into
  // this page, so it must match the rows drawn from it.
  tasks_ = *page;
  if (GetListKind() != kListTasks) return 1;
  // nPageCount is used here as the number of tasks per page, and the division rounds up: 41 tasks
  // at 20 per page give (41 + 19) / 20 = 3 pages.
  const int pageCount =
      tasks_.nPageCount > 0 && tasks_.nTotalCount > 0 ? (tasks_.nTotalCount + tasks_.nPageCount - 1) / tasks_.nPageCount : 0;
  ShowPagingBar(tasks_.nTotalCount, tasks_.nPageCount, pageCount, tasks_.nCurrentPage);
  ShowTaskRows();
  ShowExamControl(Find(L"CkExamTaskList"), pageCount > 0);
  DirectUICore::CControlUI* none = Find(L"LbTaskText");
  ShowExamControl(none, pageCount <= 0);
  if (none && pageCount <= 0) none->SetText(LangKey("STRING_EXAM_NO_TASKS_RUNNING"));
  return 1;
}

// Redraws the rows from the records already held and then passes the switch on to the pages of the
// open apps. Nothing is requested, so the page and filters stay the same.
void CAppCenterPage::ShowInNewLanguage() {
  const int kind = GetListKind();
  if (kind == kListTasks) {
    ShowTaskRows();
  } else {
    ShowExamList(kind);
  }
  // paging_ is empty until a first answer has come; before that there are no numbers to show.
  if (paging_) ShowPagingBar(paging_->totalCount, paging_->pageSize, paging_->pageCount, paging_->currentPage);
  for (NativeApp* slot : NativeApps()) {
    if (slot->app.page) slot->app.page->ShowInNewLanguage();
  }
}

// --- overdue tasks

void CAppCenterPage::ShowOverdueLook(bool overdueShown) {
  DirectUICore::CControlUI* button = Find(L"BtnViewTask");
  if (button) {
    button->SetFixedHeight(overdueShown ? 10 : 14);
    button->SetPadding(RECT{0, overdueShown ? 10 : 7, 0, 0});
    button->SetBkImage(overdueShown ? L"file='BtnHideTask.png'" : L"file='BtnViewTask.png'");
  }
  // By key: the caption follows a language switch, and a click, which reads
  // it in the language shown, still knows which way to turn.
  if (DirectUICore::CControlUI* caption = Find(L"LbViewTaskText")) {
    caption->SetText(LangKey(overdueShown ? "STRING_HINDE_OVERDUE_TASK" : "STRING_VIEW_OVERDUE_TASK"));
  }
}

// Applies the stored setting to the button and caption only. It neither requests tasks nor changes
// nOverdueTaskState, and a failed answer leaves the look as it was.
LRESULT CAppCenterPage::OnOverdueSetting(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* config = reinterpret_cast<const RelayUserConfig*>(lParam);
  if (!HasRight(kExamListRight) || !result || result->nCode != 0 || !config) return 1;
  ShowOverdueLook(config->overdueTaskState == kOverdueShown);
  return 1;
}

void CAppCenterPage::OnBtnViewTask(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* button = Find(L"BtnViewTask");
  DirectUICore::CControlUI* caption = Find(L"LbViewTaskText");
  // Blocks a second click while the setting is being saved; OnOverdueSettingSaved enables the
  // button again.
  if (button) button->SetEnabled(false);
  HubletMain* main = GetMainPtr();
  if (!caption || !main) return;
  const std::wstring text = caption->GetText().c_str();
  // The caption names what a click will do, so "view" means overdue tasks are hidden now and 1 is
  // saved to show them.
  if (text == LangText("STRING_VIEW_OVERDUE_TASK")) main->SetUserConfig(1);
  else if (text == LangText("STRING_HINDE_OVERDUE_TASK")) main->SetUserConfig(0);
}

LRESULT CAppCenterPage::OnOverdueSettingSaved(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Enabled before the result is looked at, so a failed save can be tried again.
  if (DirectUICore::CControlUI* button = Find(L"BtnViewTask")) button->SetEnabled(true);
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* saved = reinterpret_cast<const int32_t*>(lParam);
  HubletQzSdk* sdk = GetQzSdkPtr();
  if (!result || result->nCode != 0 || !saved || !sdk) return 1;
  if (*saved != 0 && *saved != 1) return 1;
  ShowOverdueLook(*saved == 1);
  // The mode comes from the saved value itself, not from nOverdueTaskState as in RequestTaskPage.
  // The list restarts at page 1 because the number of tasks changes with the mode.
  sdk->GetExamTaskList(1, kExamPageSize, SignedInUserId(), *saved == 1 ? kTasksWithOverdue : kTasksInProgress);
  return 1;
}

// --- exports

LRESULT CAppCenterPage::OnFileSaved(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!wParam) return 1;
  ShowRecordSusDlg(kFileSavedBoxKind, TakeFileSavedPath(wParam));
  return 1;
}

void CAppCenterPage::OnBtnBatchExport(DirectUICore::TNotifyUI&) {
  // The launcher is optional; if none has been set, the click does nothing.
  if (GetAppCenterLaunchers().batchExport) GetAppCenterLaunchers().batchExport(BatchExportFilterOfPage());
}

void CAppCenterPage::OnBtnViewReport(DirectUICore::TNotifyUI&) {
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  const std::string folder = config->GetExamSavePath();
  std::error_code error;
  // With the error code argument a missing or unreadable folder gives false and does not throw, so
  // the click is then ignored.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
  vexshell::OpenFolder(folder);
}
