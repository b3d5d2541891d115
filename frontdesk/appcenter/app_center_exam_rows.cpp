// The rows of the online check's lists in CAppCenterPage (whose lists are
// in L"AppCenter_Page.xml"): an inspection row
// (L"OnlineCheck/WIDGET_OC_PAGE_ITEM.xml") and a task row
// (L"OnlineCheck/WIDGET_OC_TASK_PAGE_ITEM.xml") filled from their records,
// their buttons, and what an inspection's details open when they arrive:
// the export that waited for them, the details dialog or the online check
// dialog.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>

#include "appcenter/app_center_page.h"
#include "appcenter/exam_row_groups.h"
#include "appcenter/exam_row_texts.h"
#include "inspection/records/check_details_opener.h"
#include "inspection/online_check/online_check_dlg.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr int kRowAuditRight = 91;
constexpr int kDetailsToView = 1;
constexpr int kDetailsForEvents = 6;
constexpr int kDeleteLogOperation = 1003;

const wchar_t* ExamRowListOf(int kind) {
  switch (kind) {
    case CAppCenterPage::kListAudit: return L"CkExamAuditList";
    case CAppCenterPage::kListFinished: return L"CkExamCompleteList";
    case CAppCenterPage::kListDrafts: return L"CkExamDraftList";
    case CAppCenterPage::kListMine: return L"CkExamMineList";
    default: return nullptr;
  }
}

void SetExamRowText(DirectUICore::CControlUI* label, const std::wstring& text, bool tooltip) {
  if (!label) return;
  label->SetText(text.c_str());
  if (tooltip) label->SetToolTip(text.c_str());
}

HWND ExamRowMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// The status a record built from the details has: the details request kind
// says what the row asked for.
int ExamStatusOfDetailsKind(int kind) {
  switch (kind) {
    case 0: return 0;  // audit
    case 2: return 2;  // resubmit an unpassed inspection
    case 3: return 3;  // continue a draft
    default: return 1;
  }
}

}  // namespace

// The row's key (the inspection or draft id) is its tag and the tag of
// every button of its group.
DirectUICore::CControlUI* CAppCenterPage::AddExamRow(const SdkStoreExamInfo& exam, int kind) {
  const wchar_t* listName = ExamRowListOf(kind);
  auto* list = listName ? dynamic_cast<DirectUICore::CListUI*>(Find(listName)) : nullptr;
  if (!list || !m_pPaintManager) return nullptr;
  DirectUICore::CControlUI* built =
      examRowBuilt_ ? examRowBuilder_.Create(this, m_pPaintManager)
                    : examRowBuilder_.Create(L"OnlineCheck/WIDGET_OC_PAGE_ITEM.xml", this, m_pPaintManager);
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(built);
  if (!row) {
    delete built;
    return nullptr;
  }
  examRowBuilt_ = true;
  auto part = [this, row](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  const struct {
    ExamRowGroup group;
    const wchar_t* name;
  } groups[] = {{ExamRowGroup::kComplete, L"hLayoutExamComplete"},
                {ExamRowGroup::kAudit, L"hLayoutExamAudit"},
                {ExamRowGroup::kDrafts, L"hLayoutExamDrafts"},
                {ExamRowGroup::kLinkEventAudit, L"hLayoutLinkEventAudit"}};
  // In the list first: the row's parts are found through the paint manager.
  // A row without its first three groups is built but never listed.
  list->Add(row);
  for (int i = 0; i < 3; ++i) {
    if (!part(groups[i].name)) {
      list->Remove(row);
      return nullptr;
    }
  }
  const UINT_PTR key = static_cast<UINT_PTR>(exam.nExamineId);
  row->SetTag(key);
  const std::wstring store = Utf8ToCString(vexbase::FieldText(exam.achStoreName).c_str());
  SetExamRowText(part(L"LbStoreName"), store, true);
  const std::wstring code = Utf8ToCString(vexbase::FieldText(exam.achStoreCode).c_str());
  SetExamRowText(part(L"LbStoreCode"), code, true);
  const std::wstring title = Utf8ToCString(vexbase::FieldText(exam.achTitle).c_str());
  SetExamRowText(part(L"LbTemplate"), title, !title.empty());
  if (DirectUICore::CControlUI* score = part(L"LbScore")) {
    score->SetAttribute(L"endellipsis", L"true");
    const ExamScoreText text = ExamRowScoreText(exam);
    SetExamRowText(score, text.text, text.tooltip);
  }
  SetExamRowText(part(L"LbCheckCount"), std::to_wstring(exam.nItemCount), false);
  SetExamRowText(part(L"LbPicCount"), std::to_wstring(exam.nPicItemCount), false);
  SetExamRowText(part(L"LblInvalidItemCount"), std::to_wstring(exam.nIgnoreItemCount), false);
  SetExamRowText(part(L"LbCreateTime"), ExamRowTimeText(exam), false);
  if (const std::optional<std::wstring> status = ExamRowStatusText(kind, exam)) {
    if (DirectUICore::CControlUI* label = part(L"LbStatus")) {
      label->SetVisible(true);
      label->SetText(status->c_str());
    }
  }
  HubletLogin* login = GetLoginPtr();
  const ExamRowButtons buttons = ExamRowButtonsFor(kind, exam, HasRight(kRowAuditRight), login && login->HasRole101());
  for (const auto& group : groups) {
    if (DirectUICore::CControlUI* shown = part(group.name)) shown->SetVisible(group.group == buttons.group);
  }
  for (const wchar_t* name : {L"BtnItemDetails", L"BtnItemCompleteDelete", L"BtnItemAudit", L"BtnItemContinue",
                              L"BtnItemDraftDelete", L"BtnItemAuditDetails", L"BtnItemAuditCreateEvent"}) {
    if (DirectUICore::CControlUI* button = part(name)) button->SetTag(key);
  }
  if (DirectUICore::CControlUI* remove =
          part(buttons.group == ExamRowGroup::kDrafts ? L"BtnItemDraftDelete" : L"BtnItemCompleteDelete")) {
    remove->SetVisible(buttons.deleteShown);
  }
  if (DirectUICore::CControlUI* resume = part(L"BtnItemContinue"); resume && buttons.resubmit) {
    resume->SetText(LangKey("STRING_EXAM_RESUBMIT"));
    resume->SetTagAt(1, ExamRowUserIsAssessor(exam, SignedInUserId()) ? 1 : 0);
  }
  return row;
}

// The row's tag is the task id, its begin button's tag the task's index.
DirectUICore::CControlUI* CAppCenterPage::AddTaskRow(const SdkExamTaskItem& task, int index) {
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"CkExamTaskList"));
  if (!list || !m_pPaintManager) return nullptr;
  DirectUICore::CControlUI* built =
      taskRowBuilt_ ? taskRowBuilder_.Create(this, m_pPaintManager)
                    : taskRowBuilder_.Create(L"OnlineCheck/WIDGET_OC_TASK_PAGE_ITEM.xml", this, m_pPaintManager);
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(built);
  if (!row) {
    delete built;
    return nullptr;
  }
  taskRowBuilt_ = true;
  list->Add(row);
  row->SetTag(static_cast<UINT_PTR>(task.nMissionId));
  auto part = [this, row](const wchar_t* name) { return m_pPaintManager->FindSubControlByName(row, name); };
  SetExamRowText(part(L"LbTaskName"), Utf8ToCString(task.strTitle.c_str()), false);
  SetExamRowText(part(L"LbTaskPeriod"), TaskRowPeriodText(task), false);
  SetExamRowText(part(L"LbPeriodFrequency"), TaskRowFrequencyText(task), false);
  SetExamRowText(part(L"LbCheckStore"), LangFormat("STRING_EXAM_STORE_COUNT", task.nStoreCount), false);
  const float progress = TaskRowProgress(task);
  SetExamRowText(part(L"LbTaskProgress"), TaskRowProgressText(progress), false);
  if (auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(part(L"Progress"))) bar->SetValue(static_cast<int>(progress));
  SetExamRowText(part(L"LbCheckedStore"), LangFormat("STRING_EXAM_STORE_COUNT", task.nExamineStoreCount), false);
  SetExamRowText(part(L"LbSubmit"), std::to_wstring(task.nExamineCount), false);
  DirectUICore::CControlUI* begin = part(L"BtnBeginCheck");
  DirectUICore::CControlUI* expired = part(L"LbTimeExpired");
  if (begin) begin->SetTag(static_cast<UINT_PTR>(index));
  if (begin && expired) {
    begin->SetVisible(task.nExceedStatus != 1);
    expired->SetVisible(task.nExceedStatus == 1);
  }
  return row;
}

int CAppCenterPage::ShowTaskRows() {
  if (DirectUICore::CControlUI* title = Find(L"HLExamListTitle")) title->SetVisible(false);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"CkExamTaskList"));
  if (!list) return 0;
  list->RemoveAll();
  // Copies: a row's handler may replace the kept page.
  const std::vector<SdkExamTaskItem> kept = tasks_.vecTasks;
  for (size_t i = 0; i < kept.size(); ++i) AddTaskRow(kept[i], static_cast<int>(i));
  return static_cast<int>(kept.size());
}

// --- the rows' buttons

void CAppCenterPage::AskExamDetails(int examId, int kind) {
  if (HubletQzSdk* sdk = GetQzSdkPtr()) sdk->SendQueryExamDetails(examId, kind);
}

void CAppCenterPage::OnBtnItemDetails(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  pendingExportId_ = 0;
  AskExamDetails(static_cast<int>(msg.sender->GetTag()), kDetailsToView);
}

void CAppCenterPage::OnBtnItemCreateEvent(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  pendingExportId_ = 0;
  AskExamDetails(static_cast<int>(msg.sender->GetTag()), kDetailsForEvents);
}

void CAppCenterPage::OnBtnDeleteExam(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const int key = static_cast<int>(msg.sender->GetTag());
  if (ShowModalNotifyMsg(nullptr, LangText("STRING_TIP"), LangText("STRING_DEL_KEEP_TIP_AEP"), 1) != 1) return;
  if (HubletQzSdk* sdk = GetQzSdkPtr()) sdk->DeleteStoreExam(key);
  if (HubletMain* main = GetMainPtr()) main->ReportLogOperation(kDeleteLogOperation, kDeleteLogOperation);
}

// An expired task cannot be begun; any other goes to the live view, where
// the check starts on a store's video.
void CAppCenterPage::OnBtnBeginCheck(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const uint64_t index = msg.sender->GetTag();
  if (index >= tasks_.vecTasks.size()) return;
  const HWND main = ExamRowMainWindow();
  if (tasks_.vecTasks[index].nExceedStatus == 1) {
    ShowNotifyMsg(LangText("STRING_PASSED_EXPIRY_DATE"), main, 0);
    return;
  }
  if (main) SendMessageW(main, WM_UI_APP_CENTER_SHOWN, 0, 0);
}

// The details dialog's export: the details are asked for again and the
// answer starts the export (ShowCheckDetails).
LRESULT CAppCenterPage::OnExportRequest(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* examId = reinterpret_cast<const int32_t*>(wParam);
  if (!examId || *examId == 0) return 1;
  pendingExportId_ = *examId;
  AskExamDetails(*examId, kDetailsToView);
  return 1;
}

// The business layer has forgotten the deleted record: the list asks again.
// A deleted inspection may be the one open in the check dialog: its
// collection picker and the dialog close (offering to save a new check).
LRESULT CAppCenterPage::OnExamDeleted(WPARAM, LPARAM, bool& handled) {
  handled = true;
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  if (dialog.GetHWND() && ::IsWindow(dialog.GetHWND())) dialog.CloseCollectionDlg();
  SearchExams();
  return 1;
}

// --- arrival of an inspection's details

SdkStoreExamInfo CAppCenterPage::ArrivedExamRecord(int examId, const SdkStoreExamDetail& detail) const {
  HubletQzSdk* sdk = GetQzSdkPtr();
  if (const SdkStoreExamInfo* listed = sdk ? sdk->FindExamRecord(examId) : nullptr) return *listed;
  if (const SdkStoreExamInfo* draft = sdk ? sdk->GetExamDraft(examId) : nullptr) return *draft;
  SdkStoreExamInfo record{};
  record.nStoreId = detail.nStoreId;
  record.nExamineId = examId;
  record.nType = detail.nValueType;
  record.nAuditStatus = ExamStatusOfDetailsKind(detail.nKind);
  record.fScore = detail.fScore;
  record.fTotalScore = detail.fTotalScore;
  record.nItemCount = detail.nItemCount;
  record.nIgnoreItemCount = detail.nIgnoreItemCount;
  record.nPicItemCount = detail.nPicItemCount;
  record.nStartExamine = detail.nStartExamine;
  record.nEndExamine = detail.nEndExamine;
  record.nCreateTime = detail.nCreateTime;
  std::memcpy(record.achStoreName, detail.achStoreName, sizeof(record.achStoreName));
  std::memcpy(record.achTitle, detail.achTitle, sizeof(record.achTitle));
  std::memcpy(record.achStoreCode, detail.achStoreCode, sizeof(record.achStoreCode));
  return record;
}

void CAppCenterPage::ShowCheckDetails(int examId) {
  if (examId != 0 && examId == pendingExportId_) {
    // Cleared before the export starts: a later answer for the same id
    // opens its details instead of exporting again.
    pendingExportId_ = 0;
    if (GetAppCenterLaunchers().exportExam) GetAppCenterLaunchers().exportExam(examId);
    return;
  }
  HubletQzSdk* sdk = GetQzSdkPtr();
  SdkStoreExamDetail detail;
  if (examId == 0 || !sdk || sdk->GetExamDetail(&detail, examId) != 1) return;
  const SdkStoreExamInfo record = ArrivedExamRecord(examId, detail);
  switch (ExamArrivalFor(record.nAuditStatus, HasRight(kRowAuditRight))) {
    case ExamArrival::kDetails:
      inspection::OpenCheckDetails(ExamRowMainWindow(), record, detail);
      break;
    case ExamArrival::kCheckDialog:
      OpenCheckDialog(record, detail);
      break;
    case ExamArrival::kNothing:
      break;
  }
}

// First opened at the right edge of the work area of the main window's
// monitor, halfway down; later openings keep where it is.
void CAppCenterPage::OpenCheckDialog(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
  if (ExamArrivalFor(record.nAuditStatus, true) != ExamArrival::kCheckDialog) return;
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  const bool existed = dialog.GetHWND() && ::IsWindow(dialog.GetHWND());
  const HWND window = dialog.EnsureWindow();
  if (!window) return;
  if (!existed) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT frame{};
    if (GetMonitorInfoW(MonitorFromWindow(ExamRowMainWindow(), MONITOR_DEFAULTTONEAREST), &monitor) &&
        ::GetWindowRect(window, &frame)) {
      const int width = frame.right - frame.left;
      const int height = frame.bottom - frame.top;
      ::SetWindowPos(window, nullptr, monitor.rcWork.right - width, (monitor.rcWork.bottom - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (HubletLogin* login = GetLoginPtr()) login->GetUserList(record.nStoreId, 0);
  dialog.LoadCheck(record, detail);
  dialog.ShowWindow(true);
}
