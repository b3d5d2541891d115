/*
 * Lets the user filter examinations by store, creator, auditor and date, and exports the ticked
 * ones or the whole result to a folder. The choices are gathered in filter_; the store and user
 * pickers run Query at once, while a picked date only changes the filter. Both export buttons
 * check the folder, lock the dialog's buttons and pass the folder to the shared ExamExportWorker.
 * Its progress message opens the progress window and starts a timer, which unlocks the export
 * buttons once the worker is idle. A shared window handle and Current() keep track of the one open
 * dialog.
 */
#include "inspection/export/batch_export_dlg.h"
#include "ui/calendar_day.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "inspection/export/exam_export_worker.h"
#include "inspection/export/export_exam_progress_dlg.h"
#include "base/helpers/local_now.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"
#include "ui/pickers/store_list_dlg.h"
#include "base/helpers/text_convert.h"

namespace inspection {

namespace {

constexpr size_t kStoreTooltipLimit = 1024;

// The precision pads with zeros, so 5 March 2024 gives "2024-03-05".
std::wstring BatchDayText(const LocalSystemTime& day) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.4d-%.2d-%.2d", day.wYear, day.wMonth, day.wDay);
  return text;
}

// The time of day is passed apart from the date, so an end date can be written with 23:59:59
// whatever time its own fields hold.
std::string BatchMomentText(const LocalSystemTime& t, int hour, int minute, int second) {
  char text[48];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, hour, minute, second);
  return text;
}

// Returned by reference so that the same function serves to read, set and clear the pointer.
CBatchExportDlg*& BatchExportDlgCurrent() {
  static CBatchExportDlg* current = nullptr;
  return current;
}

}  // namespace

CBatchExportDlg* CBatchExportDlg::Current() { return BatchExportDlgCurrent(); }

// The export timer is set on the BtnExport control, so its ticks arrive as "timer" from that name,
// next to the button's "click". "selectchanged" and "return" are picked out in Notify instead.
UI_BEGIN_EVENT_TABLE(CBatchExportDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnClose)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnClose)
UI_ON_NOTIFY(L"timer", L"BtnExport", OnExportTimer)
UI_ON_NOTIFY(L"click", L"BtnBrowser", OnBtnBrowser)
UI_ON_NOTIFY(L"click", L"BtnStoreName", OnBtnStoreName)
UI_ON_NOTIFY(L"click", L"BtnCreatorName", OnBtnCreatorName)
UI_ON_NOTIFY(L"click", L"BtnAuditorName", OnBtnAuditorName)
UI_ON_NOTIFY(L"itemselect", L"BtnCldarFrom", OnSelectFrom)
UI_ON_NOTIFY(L"itemselect", L"BtnCldarTo", OnSelectTo)
UI_ON_NOTIFY(L"click", L"BtnSerachExamination", OnQuery)
UI_ON_NOTIFY(L"click", L"BtnExport", OnBtnExport)
UI_ON_NOTIFY(L"click", L"BtnExportAll", OnBtnExportAll)
UI_ON_NOTIFY(L"click", L"BtnChoose", OnBtnChoose)
UI_ON_NOTIFY(L"click", L"BtnExamQueryBegin", OnFirstPage)
UI_ON_NOTIFY(L"click", L"BtnExamQueryPre", OnPreviousPage)
UI_ON_NOTIFY(L"click", L"BtnExamQueryNext", OnNextPage)
UI_ON_NOTIFY(L"click", L"BtnExamQueryEnd", OnLastPage)
UI_ON_MESSAGE(WM_UI_EXAM_CREATORS, OnExamCreators)
UI_ON_MESSAGE(WM_UI_EXAM_ADMINS, OnExamAdmins)
UI_ON_MESSAGE(WM_UI_EXAM_AUDITORS, OnExamAuditors)
UI_ON_MESSAGE(WM_UI_EXAM_EXPORT_LIST, OnExamExportList)
UI_ON_MESSAGE(WM_UI_EXPORT_PROGRESS, OnExportProgress)
UI_END_EVENT_TABLE()

CBatchExportDlg::CBatchExportDlg() : CAppWindow(kLayout) {}

void CBatchExportDlg::Init() {
  std::string saveFolder;
  if (HubletCfg* config = GetConfigPtr()) saveFolder = config->GetExamSavePath();
  if (DirectUICore::CControlUI* edit = FindControl(L"EditSaveDir")) edit->SetText(Utf8ToCString(saveFolder.c_str()));
  // A dialog opened while an export runs starts in the exporting state.
  if (ExamExportWorker::GetInstance()->IsBusy()) {
    // Closing stays possible, and the timer below gives the export buttons back when the worker
    // has finished.
    EnableButtons(false, true);
    GetPaintManager().SetTimer(FindControl(L"BtnExport"), kExportTimer, 1000);
  }
  ShowStoreText();
  ShowUserText(L"BtnCreatorName", filter_.creators, "STRING_USER_EXAMQUERY");
  ShowUserText(L"BtnAuditorName", filter_.auditors, "STRING_AUDITUSER_EXAMQUERY");
  // The text, not the date, tells whether a day is preset. Both dates are normalised inside
  // filter_ before Query runs.
  if (!filter_.startText.empty()) ShowPresetDate(L"BtnCldarFrom", &filter_.startDate);
  if (!filter_.endText.empty()) ShowPresetDate(L"BtnCldarTo", &filter_.endDate);
  Query();
}

void CBatchExportDlg::OnFinalMessage(HWND hwnd) {
  HWND expected = hwnd;
  // The handle is cleared only if it still names this window, because a newer dialog may have
  // stored its own. The copy is needed since a failed exchange overwrites its first argument.
  BatchExportDlgWindow().compare_exchange_strong(expected, nullptr);
  if (BatchExportDlgCurrent() == this) BatchExportDlgCurrent() = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

bool CBatchExportDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.sender && msg.type == L"selectchanged" && msg.sender->GetName() == L"BtnChooseAll") OnChooseAll();
  if (msg.sender && msg.type == L"return" && msg.sender->GetName() == L"EditExamQueryNum") {
    // Text that does not begin with a number reads as 0 and is ignored, as is a page past the
    // last: with 5 pages, "5" is requested and "6" is not.
    const int typed = std::wcstol(msg.sender->GetText().c_str(), nullptr, 10);
    if (typed > 0 && TotalPages() >= typed) RequestPage(typed, kPageSize);
  }
  return CAppWindow::Notify(msg);
}

// An export passes through two states: (false, false) from the click until the first progress
// message, then export buttons off and close buttons on until the worker is idle.
void CBatchExportDlg::EnableButtons(bool exportButtons, bool closeButtons) {
  for (const wchar_t* name : {L"BtnExport", L"BtnExportAll"})
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(exportButtons);
  for (const wchar_t* name : {L"BtnClose", L"BtnCancel"})
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(closeButtons);
}

void CBatchExportDlg::ShowStoreText() {
  std::wstring text;
  for (int id : filter_.storeIds) {
    const CGroup* node = OrgTreeCache::GetInstance()->FindNode(id);
    // A store the cache does not know is left out of the text but stays in the filter. If none is
    // known, the button shows its prompt text.
    if (!node) continue;
    if (!text.empty()) text += L",";
    text += node->name;
  }
  DirectUICore::CControlUI* button = FindControl(L"BtnStoreName");
  if (!button) return;
  button->SetText(text.empty() ? LangText("STRING_STORE_EXAMQUERY") : text);
  // 1023 characters still make a tooltip; from 1024 on it is empty, while the button keeps the
  // full text.
  button->SetToolTip(text.size() < kStoreTooltipLimit ? text : L"");
}

void CBatchExportDlg::ShowUserText(const wchar_t* name, const std::vector<SdkUserInfo>& users, const char* emptyKey) {
  std::wstring text;
  for (const SdkUserInfo& user : users) {
    if (!text.empty()) text += L",";
    text += Utf8ToCString(user.achRealName);
  }
  if (DirectUICore::CControlUI* button = FindControl(name)) {
    button->SetText(text.empty() ? LangText(emptyKey) : text);
    button->SetToolTip(text);
  }
}

// The preset day at midnight, normalised through seconds since 1970.
void CBatchExportDlg::ShowPresetDate(const wchar_t* name, LocalSystemTime* date) {
  // The pointer leads into filter_, so the normalised day is kept there even if the calendar
  // control is not found.
  date->wHour = date->wMinute = date->wSecond = date->wMilliseconds = 0;
  UnixTimeToLocalTime(static_cast<int64_t>(LocalTimeToUnixTime(*date)), date);
  if (auto* calendar = dynamic_cast<DirectUICore::CCalendarUI*>(FindControl(name))) {
    calendar->SetSelectedDate({date->wYear, date->wMonth, date->wDay});
    calendar->SetText(BatchDayText(*date));
  }
}

// A future day becomes the present moment; the start may not pass the end.
bool CBatchExportDlg::PickDate(DirectUICore::TNotifyUI& msg, bool start) {
  auto* calendar = dynamic_cast<DirectUICore::CCalendarUI*>(msg.sender);
  auto* other = dynamic_cast<DirectUICore::CCalendarUI*>(FindControl(start ? L"BtnCldarTo" : L"BtnCldarFrom"));
  if (!calendar) return false;
  const int64_t now = ClockNowSeconds();
  const int64_t picked = static_cast<int64_t>(LocalTimeToUnixTime(CalendarDay(calendar->GetSelectedDate())));
  const bool future = picked > now;
  const int64_t kept = future ? now : picked;
  // Year 0 marks a calendar without a chosen day, the state that SetSelectedDate({}) restores
  // below.
  const bool otherSet = other && other->GetSelectedDate().year != 0;
  const int64_t otherDay =
      otherSet ? static_cast<int64_t>(LocalTimeToUnixTime(CalendarDay(other->GetSelectedDate()))) : 0;
  // The kept moment may be the present with its time of day, so it is cut back to its day before
  // the comparison. Say the end is today and tomorrow is picked as start: the start becomes today
  // at 15:00, its day equals the end day, and the pick is accepted. Comparing the moment itself
  // would refuse it.
  const int64_t keptDay = static_cast<int64_t>(LocalTimeToUnixTime(CalendarDay(
      {LocalTimeAt(kept).wYear, LocalTimeAt(kept).wMonth, LocalTimeAt(kept).wDay})));
  // Equal days pass in both directions, so a range of one day is allowed.
  if (otherSet && (start ? keptDay > otherDay : otherDay > keptDay)) {
    LocalSystemTime& previous = start ? filter_.startDate : filter_.endDate;
    const std::string& previousText = start ? filter_.startText : filter_.endText;
    // The calendar already holds the refused day, so it is put back to the filter's date, or to no
    // date if none was set. filter_ itself has not been touched yet.
    if (previousText.empty()) calendar->SetSelectedDate({});
    else calendar->SetSelectedDate({previous.wYear, previous.wMonth, previous.wDay});
    ShowNotifyMsg(LangText("STRING_START_BEFORE_END_TIP"), nullptr);
    return false;
  }
  const LocalSystemTime local = LocalTimeAt(kept);
  // Set again because a future pick has been replaced by today.
  calendar->SetSelectedDate({local.wYear, local.wMonth, local.wDay});
  calendar->SetText(BatchDayText(local));
  if (start) {
    filter_.startDate = local;
    filter_.startText = BatchMomentText(local, local.wHour, local.wMinute, local.wSecond);
  } else {
    filter_.endDate = local;
    // The end text runs to the last second so that the whole day is included: 5 March 2024 becomes
    // "2024-03-05 23:59:59". Only the text is moved; endDate keeps the time in local.
    filter_.endText = BatchMomentText(local, 23, 59, 59);
  }
  return true;
}

void CBatchExportDlg::OnSelectFrom(DirectUICore::TNotifyUI& msg) { PickDate(msg, true); }
void CBatchExportDlg::OnSelectTo(DirectUICore::TNotifyUI& msg) { PickDate(msg, false); }

void CBatchExportDlg::OnBtnStoreName(DirectUICore::TNotifyUI&) {
  CStoreListDlg picker;
  if (picker.Create(GetHWND(), L"", WS_POPUP, 0)) {
    picker.SetSelection(filter_.storeIds, filter_.storeGroups);
    picker.CenterWindow();
    // Any result other than 1 leaves the filter as it was. Stores and groups are taken over
    // together because the next SetSelection needs both.
    if (picker.ShowModal() == 1) {
      filter_.storeIds = picker.chosenStores;
      filter_.storeGroups = picker.chosenGroups;
    }
  }
  ShowStoreText();
  Query();
}

// chosen and pick refer to members of filter_, and they are overwritten as a pair only when the
// picker returns 1. On any other way out the caller shows the old names again.
void CBatchExportDlg::PickUsers(int selectType, std::vector<UserRoleGroup>& candidates,
                                std::vector<SdkUserInfo>& chosen, std::vector<int32_t>& pick) {
  CUserSelDlg picker;
  if (!picker.Create(GetHWND(), L"", WS_POPUP, 0)) return;
  picker.SetSelectType(selectType, candidates, chosen, pick);
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return;
  chosen = picker.chosenUsers;
  pick = picker.idsOrFlags;
}

void CBatchExportDlg::OnBtnCreatorName(DirectUICore::TNotifyUI&) {
  PickUsers(3, filter_.creatorCandidates, filter_.creators, filter_.creatorPick);
  ShowUserText(L"BtnCreatorName", filter_.creators, "STRING_USER_EXAMQUERY");
  Query();
}

void CBatchExportDlg::OnBtnAuditorName(DirectUICore::TNotifyUI&) {
  PickUsers(4, filter_.auditorCandidates, filter_.auditors, filter_.auditorPick);
  ShowUserText(L"BtnAuditorName", filter_.auditors, "STRING_AUDITUSER_EXAMQUERY");
  Query();
}

void CBatchExportDlg::OnBtnBrowser(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* edit = FindControl(L"EditSaveDir");
  std::wstring folder = edit ? edit->GetText() : L"";
  // The current path goes in and the chosen one comes back in the same variable, so it is written
  // to the box only after success.
  if (!BrowseForFolder(folder, LangText("STRING_SELECT_EXPORTPATH")) || !edit) return;
  edit->SetText(folder);
  edit->SetToolTip(folder);
}

// Answers true only for an existing directory. *folder is filled even when the path turns out
// empty or wrong, so callers must go by the result.
bool CBatchExportDlg::SaveFolder(std::wstring* folder) const {
  DirectUICore::CControlUI* edit = const_cast<CBatchExportDlg*>(this)->FindControl(L"EditSaveDir");
  if (!edit) return false;
  *folder = edit->GetText();
  std::error_code error;
  // The error_code overload reports a failed lookup as "not a directory" instead of throwing.
  return !folder->empty() && std::filesystem::is_directory(vexbase::WideToUtf8(*folder), error);
}

void CBatchExportDlg::OnBtnExport(DirectUICore::TNotifyUI&) {
  std::wstring folder;
  // These checks come before the buttons are locked; returning after that would leave the dialog
  // with neither export nor close.
  if (ticked_.empty() || !SaveFolder(&folder)) return;
  EnableButtons(false, false);
  ExamExportWorker* worker = ExamExportWorker::GetInstance();
  // The worker needs its folder and its tasks before OnExamDetail is called. The detail passed
  // here is empty, as none has been fetched by this dialog.
  worker->SetFolder(folder);
  worker->SetTasks(records_, ticked_);
  worker->OnExamDetail(SdkStoreExamDetail{});
}

void CBatchExportDlg::OnBtnExportAll(DirectUICore::TNotifyUI&) {
  std::wstring folder;
  if (!SaveFolder(&folder)) return;
  // A total of exactly kDownloadAllSize is still accepted, since one page of that size holds it
  // all.
  if (totalCount_ > kDownloadAllSize) {
    ShowNotifyMsg(LangText("STRING_EXPORT_AT_MOST_1000_TIP"), GetHWND());
    return;
  }
  if (totalCount_ == 0) return;
  EnableButtons(false, false);
  ExamExportWorker::GetInstance()->SetFolder(folder);
  // No tasks are set here, unlike in OnBtnExport: records_ may hold just the page on view, so the
  // whole result is first requested as a single page.
  RequestPage(1, kDownloadAllSize);
}

// The worker's first step: the progress window opens and takes over; this
// dialog may be closed while the export goes on.
LRESULT CBatchExportDlg::OnExportProgress(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  std::wstring folder;
  if (DirectUICore::CControlUI* edit = FindControl(L"EditSaveDir")) folder = edit->GetText();
  ShowExportProgress(folder);
  // The handle can be read only after ShowExportProgress has opened the window. Passing the same
  // message on lets the new window show this first step too.
  if (HWND progress = ExportProgressDlgWindow().load()) ::SendMessageW(progress, WM_UI_EXPORT_PROGRESS, wParam, lParam);
  GetPaintManager().SetTimer(FindControl(L"BtnExport"), kExportTimer, 1000);
  // Only the close buttons return now; the export buttons wait for OnExportTimer, so a second
  // export cannot be started from here meanwhile.
  for (const wchar_t* name : {L"BtnClose", L"BtnCancel"})
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(true);
  return 0;
}

void CBatchExportDlg::OnExportTimer(DirectUICore::TNotifyUI& msg) {
  // A tick during the export does nothing, and the next one asks again a second later.
  if (msg.wParam != kExportTimer || ExamExportWorker::GetInstance()->IsBusy()) return;
  for (const wchar_t* name : {L"BtnExport", L"BtnExportAll"})
    if (DirectUICore::CControlUI* button = FindControl(name)) button->SetEnabled(true);
  // Without this the timer would go on enabling the buttons every second.
  GetPaintManager().KillTimer(msg.sender, kExportTimer);
}

HWND ShowBatchExportDlg(HWND parent, BatchExportFilter filter) {
  // Taking the handle out first means that the closing dialog finds no handle of its own to clear.
  // SendMessageW returns only after WM_CLOSE has been processed, so the old dialog is told to
  // close before the new one is made.
  if (HWND open = BatchExportDlgWindow().exchange(nullptr)) ::SendMessageW(open, WM_CLOSE, 0, 0);
  auto* dialog = new CBatchExportDlg();
  // The filter has to be in place before the window is created, because Init reads it to fill the
  // buttons and dates.
  dialog->SetFilter(std::move(filter));
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true, false);
  // Handle and pointer are published only once the window exists, so a failed creation leaves no
  // trace in them. OnFinalMessage withdraws both.
  BatchExportDlgWindow() = dialog->GetHWND();
  BatchExportDlgCurrent() = dialog;
  return dialog->GetHWND();
}

// With an empty filter the store and user buttons show their prompt texts and no date is preset.
HWND OpenBatchExportDlg(HWND owner) { return ShowBatchExportDlg(owner, BatchExportFilter{}); }

}  // namespace inspection
