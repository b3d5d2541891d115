// The online check dialog's window: the instance, its controls, placement
// on its monitor, the event table and message map, close and the small
// handlers of the relayed answers.
#include "inspection/online_check/online_check_dlg.h"

#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "inspection/online_check/collection_dlg.h"
#include "inspection/online_check/online_check_modify_menu.h"
#include "inspection/online_check/online_check_search.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

constexpr int kExamUserTooltipWidth = 500;

HWND OnlineCheckMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

}  // namespace

// Controls share a handler where the effect is the same: Return in a score box counts as leaving
// it, and the two combo boxes filter on typing as well as on Return. The numbered delete and video
// buttons share one handler each, so the message's sender is what tells the tiles apart.
UI_BEGIN_EVENT_TABLE(CDlgOnlineCheck, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSelect", OnSelectAppointee)
UI_ON_NOTIFY(L"click", L"BtnSelect2", OnSelectFollower)
UI_ON_NOTIFY(L"click", L"BtnByTask", OnByTask)
UI_ON_NOTIFY(L"click", L"BtnByTemplate", OnByTemplate)
UI_ON_NOTIFY(L"itemselect", L"CbTemplate", OnTaskSelected)
UI_ON_NOTIFY(L"itemselect", L"CbTemplate2", OnTemplateSelected)
UI_ON_NOTIFY(L"textchanged", L"EditExamScore", OnScoreTyped)
UI_ON_NOTIFY(L"killfocus", L"EditExamScore", OnScoreLeft)
UI_ON_NOTIFY(L"scorerefused", L"EditExamScore", OnScoreRefused)
UI_ON_NOTIFY(L"return", L"EditExamScore", OnScoreLeft)
UI_ON_NOTIFY(L"click", L"BtnStretch", OnStretchClicked)
UI_ON_NOTIFY(L"click", L"BtnInvalid", OnInvalidClicked)
UI_ON_NOTIFY(L"click", L"BtnEligible", OnEligibleClicked)
UI_ON_NOTIFY(L"click", L"BtnIneligible", OnIneligibleClicked)
UI_ON_NOTIFY(L"click", L"BtnCreateEvent", OnCreateEventClicked)
UI_ON_NOTIFY(L"click", L"BtnIgnoreItem", OnIgnoreClicked)
UI_ON_NOTIFY(L"click", L"ckBatchAssign", OnBatchBoxClicked)
UI_ON_NOTIFY(L"click", L"BtnBatchAssign", OnBatchAppointee)
UI_ON_NOTIFY(L"click", L"BtnBatchAssign2", OnBatchFollower)
UI_ON_NOTIFY(L"click", L"btnSelExamUser", OnSelectExamUsers)
UI_ON_NOTIFY(L"textchanged", L"EditRemark", OnRemarkChanged)
UI_ON_NOTIFY(L"setfocus", L"edSearchCheckItem", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"edSearchCheckItem", OnSearchFocus)
UI_ON_NOTIFY(L"click", L"BtnRelateEvent", OnRelateEventClicked)
UI_ON_MESSAGE(WM_UI_CHECK_ITEMS, OnRelatedEvents)
UI_ON_NOTIFY(L"click", L"BtnCleanUp", OnModifyAllClicked)
UI_ON_NOTIFY(L"itemclick", kModifyAllMaxElement, OnModifyAllMax)
UI_ON_NOTIFY(L"itemclick", kModifyAllMinElement, OnModifyAllMin)
UI_ON_NOTIFY(L"itemclick", kModifyAllClearElement, OnModifyAllClear)
UI_ON_NOTIFY(L"click", L"btnSearchCheckItem", OnSearchItems)
UI_ON_NOTIFY(L"return", L"edSearchCheckItem", OnSearchItems)
UI_ON_NOTIFY(L"itemclick", kSearchCheckItemElement, OnSearchItemChosen)
UI_ON_NOTIFY(L"click", L"btnClearSearch", OnClearSearch)
UI_ON_MESSAGE(WM_UI_MENU_CLOSED, OnMenuClosed)
UI_ON_NOTIFY(L"textchanged", L"CbTemplate", OnFilterTasks)
UI_ON_NOTIFY(L"return", L"CbTemplate", OnFilterTasks)
UI_ON_NOTIFY(L"textchanged", L"CbTemplate2", OnFilterTemplates)
UI_ON_NOTIFY(L"return", L"CbTemplate2", OnFilterTemplates)
UI_ON_NOTIFY(L"itemclick", kTaskFilterElement, OnTaskChosen)
UI_ON_NOTIFY(L"itemclick", kTemplateFilterElement, OnTemplateChosen)
UI_ON_NOTIFY(L"click", L"btn_audit_progress", OnAuditProgressClicked)
UI_ON_MESSAGE(WM_UI_CHECK_SUBMITTED, OnRequestAnswered)
UI_ON_MESSAGE(WM_UI_CHECK_SAVED, OnSaveRefused)
UI_ON_MESSAGE(WM_UI_CHECK_DRAFT, OnCheckAccepted)
UI_ON_MESSAGE(WM_UI_PICTURE_UPLOADED, OnPictureUploaded)
UI_ON_NOTIFY(L"timer", L"CheckList", OnCheckListTimer)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSaveClicked)
UI_ON_NOTIFY(L"click", L"BtnSubmit", OnSubmitClicked)
UI_ON_NOTIFY(L"click", L"BtnAduitNoPass", OnAuditNotPassedClicked)
UI_ON_NOTIFY(L"timer", L"BtnSave", OnAutosaveTimer)
UI_ON_MESSAGE(WM_UI_CHECK_LOADED, OnTaskDetails)
UI_ON_MESSAGE(WM_UI_CHECK_TEMPLATES, OnTemplateDetails)
UI_ON_MESSAGE(WM_UI_CHECK_STATE, OnCheckState)
UI_ON_MESSAGE(WM_UI_CHECK_RETRY, OnRetry)
UI_ON_MESSAGE(WM_UI_CHECK_COMMITTED, OnDraftCommitted)
UI_ON_NOTIFY(L"click", L"BtnOnlineCaptureImage", OnCaptureClicked)
UI_ON_NOTIFY(L"click", L"BtnLocalImportImage", OnLocalImportClicked)
UI_ON_NOTIFY(L"click", L"BtnDeleteImage1", OnDeleteImageClicked)
UI_ON_NOTIFY(L"click", L"BtnDeleteImage2", OnDeleteImageClicked)
UI_ON_NOTIFY(L"click", L"BtnDeleteImage3", OnDeleteImageClicked)
UI_ON_NOTIFY(L"click", L"BtnDeleteImage4", OnDeleteImageClicked)
UI_ON_NOTIFY(L"click", L"BtnDeleteImage5", OnDeleteImageClicked)
UI_ON_NOTIFY(L"click", L"BtnDeleteImage6", OnDeleteImageClicked)
UI_ON_NOTIFY(L"click", L"BtnNormalPic", OnStandardPicturesClicked)
UI_ON_NOTIFY(L"click", L"btnVideoOk1", OnVideoClicked)
UI_ON_NOTIFY(L"click", L"btnVideoOk2", OnVideoClicked)
UI_ON_NOTIFY(L"click", L"btnVideoOk3", OnVideoClicked)
UI_ON_NOTIFY(L"click", L"btnVideoOk4", OnVideoClicked)
UI_ON_NOTIFY(L"click", L"btnVideoOk5", OnVideoClicked)
UI_ON_NOTIFY(L"click", L"btnVideoOk6", OnVideoClicked)
UI_ON_MESSAGE(WM_UI_SIGNED_PICTURE_URL, OnSignedPictureUrls)
UI_END_EVENT_TABLE()

CDlgOnlineCheck& CDlgOnlineCheck::GetInstance() {
  // Kept until the process ends: the window may be created and closed
  // many times.
  static CDlgOnlineCheck* instance = nullptr;
  // The object of a destroyed window stays allocated until this next call, because OnFinalMessage
  // still runs inside it and only sets windowGone_. A reference from an earlier call ends here, so
  // callers should fetch the instance afresh instead of keeping it.
  if (instance && instance->windowGone_) {
    delete instance;
    instance = nullptr;
  }
  if (!instance) instance = new CDlgOnlineCheck();
  return *instance;
}

// Builds the object only; the window comes with EnsureWindow. The upload queue reaches its timer
// through hooks: the second starts kUploadTimer on the check list and the third stops it.
CDlgOnlineCheck::CDlgOnlineCheck()
    : CAppWindow(kLayout, 255, false),
      uploads_(PictureUploadQueue::Hooks{
          {},
          [this] {
            // list_ is null until the layout creates the check list, and again once the window is
            // gone; no timer is touched then.
            if (list_) GetPaintManager().SetTimer(list_, kUploadTimer, kUploadPeriodMs);
          },
          [this] {
            if (list_) GetPaintManager().KillTimer(list_, kUploadTimer);
          }}) {}

CDlgOnlineCheck::~CDlgOnlineCheck() = default;

// The picture tiles are detached while the list pointer is still valid. Clearing list_ afterwards
// turns later calls that test it, such as the upload hooks, into no-ops, and windowGone_ tells
// GetInstance to replace this object.
void CDlgOnlineCheck::OnFinalMessage(HWND hwnd) {
  if (list_) list_->DetachPictureTiles();
  list_ = nullptr;
  windowGone_ = true;
  CAppWindow::OnFinalMessage(hwnd);
}

HWND CDlgOnlineCheck::EnsureWindow() {
  if (GetHWND() && ::IsWindow(GetHWND())) return GetHWND();
  // An object whose window was destroyed never gets a second window; the caller has to go through
  // GetInstance for a new object.
  if (windowGone_) return nullptr;
  if (!Create(nullptr, L"", WS_POPUP, 0)) return nullptr;
  return GetHWND();
}

SIZE CDlgOnlineCheck::SizeFor(HWND opener) const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // Without an opener the window's own monitor counts.
  const HWND near = opener ? opener : GetHWND();
  // The nearest monitor is tried first, then the primary one. If neither can be read, the size is
  // the full 750 by 900.
  if (!GetMonitorInfoW(MonitorFromWindow(near, MONITOR_DEFAULTTONEAREST), &monitor) &&
      !GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    return SIZE{kWidth, kMaxHeight};
  }
  // The work area excludes the taskbar. A work area 1040 pixels high gives a height of 900, one of
  // 728 gives 728.
  const int workHeight = monitor.rcWork.bottom - monitor.rcWork.top;
  return SIZE{kWidth, std::min(workHeight, kMaxHeight)};
}

void CDlgOnlineCheck::FitToMonitorOf(HWND opener) {
  if (!GetHWND()) return;
  // Only the size is applied here; position, z-order and activation stay as they are.
  const SIZE size = SizeFor(opener);
  ::SetWindowPos(GetHWND(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The check list's pointer is taken as the control is created, so list_ needs no lookup by name in
// Init. Null means that this dialog does not supply the class.
DirectUICore::CControlUI* CDlgOnlineCheck::CreateControl(LPCWSTR className) {
  if (SameNameNoCase(className, L"KeepPic")) return new CKeepPicUI();
  if (SameNameNoCase(className, L"CheckList")) {
    list_ = new CWidgetCheckItem(&GetPaintManager());
    return list_;
  }
  return nullptr;
}

// A control that is missing or of another type leaves its pointer null, so code using these
// members has to test them; IsByTask and IsByTemplate then answer false.
void CDlgOnlineCheck::Init() {
  taskCombo_ = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbTemplate"));
  templateCombo_ = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbTemplate2"));
  byTask_ = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnByTask"));
  byTemplate_ = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnByTemplate"));
  if (byTask_) byTask_->Selected(true, false);
  if (DirectUICore::CControlUI* users = FindControl(L"btnSelExamUser")) users->SetToolTipWidth(kExamUserTooltipWidth);
  if (DirectUICore::CControlUI* users = FindControl(L"LbExamUser")) users->SetToolTipWidth(kExamUserTooltipWidth);
  ShowControl(L"btnClearSearch", true);
  // EnsureWindow creates the window without an owner; GetWindow then returns null and SizeFor
  // falls back to the window's own monitor.
  FitToMonitorOf(::GetWindow(GetHWND(), GW_OWNER));
}

bool CDlgOnlineCheck::Notify(DirectUICore::TNotifyUI& msg) {
  // ShowCompletePage sets this tag to 1 on the two user options, and back to 0 for the audit page,
  // where their changes are ignored.
  if (msg.type == L"selectchanged" && msg.sender && msg.sender->GetTag() == 1) {
    const std::wstring name = msg.sender->GetName();
    if (name == L"btnUnexamUser" || name == L"btnExamUser") {
      auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
      // Either option may report the change, so both are reduced to one question: is btnExamUser
      // the choice? btnExamUser selected gives true == true, so yes; btnUnexamUser selected gives
      // true == false, so no; btnUnexamUser deselected gives false == false, so yes.
      const bool usersChosen = option && option->IsSelected() == (name == L"btnExamUser");
      SetUpperHeight(usersChosen ? kUpperHeightUsers : kUpperHeightNoUsers);
      ShowControl(L"btnSelExamUser", usersChosen);
    }
  }
  // Passed on in every case, so the height adjustment above does not swallow the message.
  return CAppWindow::Notify(msg);
}

// Hides the window and keeps it for the next check. The autosave timer stops first, so no autosave
// starts for a closed check, and the store id is 0 before others hear of the close, so whoever
// asks for the store in progress then gets none.
LRESULT CDlgOnlineCheck::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (DirectUICore::CControlUI* save = FindControl(L"BtnSave")) GetPaintManager().KillTimer(save, kAutosaveTimer);
  autosaveRunning_ = false;
  ::ShowWindow(GetHWND(), SW_HIDE);
  storeName_.clear();
  SetText(L"StoreName", L"");
  storeId_ = 0;
  // Sent and not posted, so the main window has finished with the message before the closed
  // handler runs.
  if (HWND main = OnlineCheckMainWindow()) ::SendMessageW(main, WM_UI_CHECK_FINISHED, 0, 0);
  if (closed_) closed_();
  return 0;
}

void CDlgOnlineCheck::OnCloseClick(DirectUICore::TNotifyUI&) { CloseCheck(); }

void CDlgOnlineCheck::StartAutosave() {
  DirectUICore::CControlUI* save = FindControl(L"BtnSave");
  // The flag records whether the timer really started: it is false when the button is missing or
  // SetTimer fails. The period of 300000 ms is five minutes.
  autosaveRunning_ = save && GetPaintManager().SetTimer(save, kAutosaveTimer, kAutosavePeriodMs);
}

void CDlgOnlineCheck::CloseCollection() {
  // Get returns null for a picker that was never opened, whereas GetInstance would create one just
  // to hide it.
  if (CCollectionDlg* collection = CCollectionDlg::Get()) collection->Close();
}

void CDlgOnlineCheck::OnSearchFocus(DirectUICore::TNotifyUI&) {}


LRESULT CDlgOnlineCheck::OnCheckState(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

LRESULT CDlgOnlineCheck::OnRetry(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // The buttons come back before the notice is shown, so the user can send the check again.
  EnableActionButtons();
  ShowNotifyMsg(LangText("STRING_RETRY"), GetHWND());
  return 0;
}

LRESULT CDlgOnlineCheck::OnDraftCommitted(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  // lParam is the draft's id. With 0 the known id stays: a draftId_ of 17 is still 17 afterwards.
  if (lParam != 0) draftId_ = static_cast<int>(lParam);
  // The relay sends this only for a stored draft.
  modified_ = false;
  return 0;
}

// Decides only whether the buttons react. Which of them can be seen is up to SetActionButtons and
// UpdateBatchAssignButtons.
void CDlgOnlineCheck::EnableActionButtons() {
  for (const wchar_t* name : {L"BtnSave", L"BtnSubmit", L"BtnCleanUp", L"BtnBatchAssign", L"BtnBatchAssign2"}) {
    EnableControl(name, true);
  }
}

void CDlgOnlineCheck::UpdateBatchAssignButtons() {
  // Batch assignment starts at two ticked rows: one ticked row, or no list at all, hides both
  // buttons.
  const bool batch = list_ && list_->CountBatchChecked() >= 2;
  ShowControl(L"BtnBatchAssign", batch);
  ShowControl(L"BtnBatchAssign2", batch);
}

// Stores the mode together with the title, so the two agree. Finished and draft pages share a
// title; a mode not named here, kPageNone included, gets the online check title.
void CDlgOnlineCheck::SetPageTitle(int pageMode) {
  const char* key = pageMode == kPageAudit                                ? "STRING_EXAM_AUDIT_DETAILS_COG"
                    : pageMode == kPageFinished || pageMode == kPageDraft ? "STRING_ELAV_INFO_COG"
                                                                          : "STRING_ONLINE_CHECK_OKG";
  SetText(L"LblTitle", LangText(key));
  pageMode_ = pageMode;
}

void CDlgOnlineCheck::SetActionButtons(int pageMode) {
  for (const wchar_t* name : {L"BtnSave", L"BtnCleanUp", L"BtnSubmit"}) ShowControl(name, true);
  const bool audit = pageMode == kPageAudit;
  SetText(L"BtnSubmit", LangText(audit ? "STRING_AUDIT_THROUGH_AEP" : "STRING_SUB_EVAL_OKG"));
  SetText(L"BtnSave", LangText(audit ? "STRING_SAVE" : "STRING_SAVE_DRAFT_OKG"));
  ShowControl(L"BtnAduitNoPass", audit);
  // The mode travels on the buttons as their tag. The step through uint32_t avoids sign extension:
  // kPageNone, -1, is stored as 4294967295, and a cast back to a 32-bit int gives -1.
  const uint64_t tag = static_cast<uint64_t>(static_cast<uint32_t>(pageMode));
  if (DirectUICore::CControlUI* submit = FindControl(L"BtnSubmit")) submit->SetTag(tag);
  if (DirectUICore::CControlUI* reject = FindControl(L"BtnAduitNoPass")) reject->SetTag(tag);
  // A save from a new check is a draft.
  if (DirectUICore::CControlUI* save = FindControl(L"BtnSave")) {
    // So kPageDoing (1) becomes kPageDraft (3) on this button alone, while the submit button keeps
    // 1; the other modes are passed on unchanged.
    save->SetTag(pageMode == kPageDoing ? static_cast<uint64_t>(kPageDraft) : tag);
  }
}

// Shows either the complete page or the audit page, never both, and sets the upper part's height
// to fit: 205 for the complete page without users, 166 for the audit page.
void CDlgOnlineCheck::ShowCompletePage(bool complete) {
  ShowControl(L"VLayoutCompletePage", complete);
  ShowControl(L"VLayoutAuditPage", !complete);
  ShowControl(L"HLayoutReviewerPage", false);
  SetUpperHeight(complete ? kUpperHeightNoUsers : kUpperHeightAudit);
  auto* none = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"btnUnexamUser"));
  auto* some = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"btnExamUser"));
  // The choice goes back to no users, which matches the height set above and the user button
  // hidden below.
  if (complete && none) none->Selected(true, false);
  if (complete) ShowControl(L"btnSelExamUser", false);
  for (DirectUICore::COptionUI* option : {none, some}) {
    // This tag is the switch that Notify tests. With 0, a change of the options on the audit page
    // cannot replace its height by one of the complete page's two heights.
    if (option) option->SetTag(complete ? 1 : 0);
  }
}

void CDlgOnlineCheck::SetUpperHeight(int height) {
  if (DirectUICore::CControlUI* upper = FindControl(L"VLayoutUpper")) upper->SetFixedHeight(height);
}

bool CDlgOnlineCheck::IsByTask() const { return byTask_ && byTask_->IsSelected(); }

bool CDlgOnlineCheck::IsByTemplate() const { return byTemplate_ && byTemplate_->IsSelected(); }

// Like EnableControl and SetText, looks the control up by name on each call and skips one that the
// layout does not have, so callers need no test of their own.
void CDlgOnlineCheck::ShowControl(const wchar_t* name, bool visible) {
  if (DirectUICore::CControlUI* control = FindControl(name)) control->SetVisible(visible);
}

void CDlgOnlineCheck::EnableControl(const wchar_t* name, bool enabled) {
  if (DirectUICore::CControlUI* control = FindControl(name)) control->SetEnabled(enabled);
}

void CDlgOnlineCheck::SetText(const wchar_t* name, const std::wstring& text, bool tooltip) {
  DirectUICore::CControlUI* control = FindControl(name);
  if (!control) return;
  control->SetText(text);
  // Without the flag the control keeps the tooltip it had, even though its text has changed.
  if (tooltip) control->SetToolTip(text);
}

}  // namespace inspection
