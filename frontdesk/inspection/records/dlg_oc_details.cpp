// The inspection details dialog's window: its controls, close, the view
// mode's handlers (export, group stretch, lost-score filter, videos, the
// event-centre link) and the event table shared with event mode.
#include "inspection/records/dlg_oc_details.h"

#include <apigate/event_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <cwctype>

#include "inspection/records/record_texts.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Set by PrepareEventControls in event mode and cleared on close or destruction, so
// CurrentEventDialog does not hand out a dead dialog. It does not own the dialog.
CDlgOCDetails* currentEventDetailsDialog = nullptr;

// Null before the application context exists; callers test for it and then send nothing.
HWND DetailsMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

}  // namespace

// Several buttons share a handler. OnSelectUsers tells its four apart by control name, and
// OnVideoMark reads the address from the button that was clicked.
UI_BEGIN_EVENT_TABLE(CDlgOCDetails, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnExport", OnExport)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnStretch", OnStretch)
UI_ON_NOTIFY(L"click", L"BtnEventDetail", OnEventDetail)
UI_ON_NOTIFY(L"click", L"BtnViewMissItem", OnViewMissItem)
UI_ON_NOTIFY(L"click", L"BtnCreateEvent", OnCreateEventTick)
UI_ON_NOTIFY(L"click", L"BtnSelect", OnSelectUsers)
UI_ON_NOTIFY(L"click", L"BtnSelect2", OnSelectUsers)
UI_ON_NOTIFY(L"click", L"ckBatchAssign", OnBatchTick)
UI_ON_NOTIFY(L"click", L"btnSubmitCreateEvent", OnSubmitEvents)
UI_ON_NOTIFY(L"click", L"BtnBatchAssign", OnSelectUsers)
UI_ON_NOTIFY(L"click", L"BtnBatchAssign2", OnSelectUsers)
UI_ON_NOTIFY(L"click", L"btnVideoOk1", OnVideoMark)
UI_ON_NOTIFY(L"click", L"btnVideoOk2", OnVideoMark)
UI_ON_NOTIFY(L"click", L"btnVideoOk3", OnVideoMark)
UI_ON_NOTIFY(L"click", L"btnVideoOk4", OnVideoMark)
UI_ON_NOTIFY(L"click", L"btnVideoOk5", OnVideoMark)
UI_ON_NOTIFY(L"click", L"btnVideoOk6", OnVideoMark)
UI_END_EVENT_TABLE()

CDlgOCDetails::CDlgOCDetails(const DirectUICore::UIString& layout) : CAppWindow(layout) {}

// The pointer is cleared only if it still refers to this dialog, so destroying an older one leaves
// a newer registration alone. The list's picture tiles are detached while the list can still be
// reached.
CDlgOCDetails::~CDlgOCDetails() {
  if (currentEventDetailsDialog == this) currentEventDetailsDialog = nullptr;
  if (list_) list_->DetachPictureTiles();
}

CDlgOCDetails* CDlgOCDetails::CurrentEventDialog() { return currentEventDetailsDialog; }

void CDlgOCDetails::SetCurrentEventDialog(CDlgOCDetails* dialog) { currentEventDetailsDialog = dialog; }

// Supplies the custom controls that the layout names. The check list is remembered in list_ as it
// is made, so list_ stays null with a layout that has none, and the handlers test for that.
DirectUICore::CControlUI* CDlgOCDetails::CreateControl(LPCWSTR className) {
  if (SameNameNoCase(className, L"KeepPic")) return new CKeepPicUI();
  if (SameNameNoCase(className, L"CheckList")) {
    list_ = new CWidgetCheckItem(&GetPaintManager());
    return list_;
  }
  return nullptr;
}

void CDlgOCDetails::Init() {
  // Selected means the unfiltered list here: OnViewMissItem applies the lost-score filter when the
  // option is not selected.
  if (auto* lost = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnViewMissItem"))) lost->Selected(true, false);
  if (DirectUICore::CControlUI* users = FindControl(L"LblExamineUser")) users->SetToolTipWidth(500);
  summary_ = ExamScoreSummary{};
}

// Leaving handled false lets normal closing go on and destroy the window. The owner is enabled
// before that, because Windows cannot activate a disabled owner and would bring another window to
// the front.
LRESULT CDlgOCDetails::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  currentEventDetailsDialog = nullptr;
  HWND owner = ::GetWindow(GetHWND(), GW_OWNER);
  // GetParent is the fallback when the window has no owner.
  if (!owner) owner = ::GetParent(GetHWND());
  if (owner) ::EnableWindow(owner, TRUE);
  return 0;
}

void CDlgOCDetails::SetText(const wchar_t* name, const std::wstring& text, bool tooltip) {
  DirectUICore::CControlUI* control = FindControl(name);
  if (!control) return;
  control->SetText(text);
  if (tooltip) control->SetToolTip(text);
}

void CDlgOCDetails::ShowControl(const wchar_t* name, bool visible) {
  if (DirectUICore::CControlUI* control = FindControl(name)) control->SetVisible(visible);
}

// While pictures are still loading, a tip is shown and the dialog stays open. Otherwise the
// inspection id, taken from the button's tag, goes to the main window and the dialog closes.
void CDlgOCDetails::OnExport(DirectUICore::TNotifyUI& msg) {
  if (list_ && !list_->ArePicturesReady()) {
    ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_IMAGE_LOAD_TIP"), 0);
    return;
  }
  // The main window reads the id during the send.
  int32_t examineId = static_cast<int32_t>(msg.sender->GetTag());
  if (HWND main = DetailsMainWindow()) {
    ::SendMessageW(main, WM_UI_EXAM_DETAIL_CLOSED, reinterpret_cast<WPARAM>(&examineId), 0);
  }
  Close(1);
}

// The clicked button carries its group number in its tag; -1 means it has no group and is ignored.
void CDlgOCDetails::OnStretch(DirectUICore::TNotifyUI& msg) {
  if (!list_) return;
  const int64_t group = static_cast<int64_t>(msg.sender->GetTag());
  if (group == -1) return;
  // Event mode has its own filter, which PrepareEventControls applies as well, so the state of the
  // lost-score option is not consulted.
  if (eventMode_) {
    list_->ApplyGroupExpandWithEvidence(static_cast<int>(group));
    return;
  }
  const auto* lost = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnViewMissItem"));
  // The second argument asks for the lost-score filter. It is true when the option exists and is
  // not selected; without the option the whole group is used.
  list_->ApplyGroupExpand(static_cast<int>(group), lost && !lost->IsSelected());
}

void CDlgOCDetails::OnEventDetail(DirectUICore::TNotifyUI&) {
  // Nothing after Close touches the dialog's members; the window handle comes from a free
  // function.
  Close(1);
  if (HWND main = DetailsMainWindow()) ::SendMessageW(main, WM_UI_APP_CENTER_REFRESH, 0, 0);
}

// List and hint text are opposites, so exactly one of them is meant to be visible.
void CDlgOCDetails::ShowListOrHint(bool anyShown) {
  ShowControl(L"LbCheckListText", !anyShown);
  if (list_) list_->SetVisible(anyShown);
}

// Selecting the option returns to the full list with the first group open. Clearing it leaves the
// items with lost points, or the hint if there are none.
void CDlgOCDetails::OnViewMissItem(DirectUICore::TNotifyUI& msg) {
  if (!list_) return;
  const auto* lost = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!lost) return;
  if (lost->IsSelected()) {
    // The list may still be hidden by an earlier filter that found nothing, so it is made visible
    // again first.
    ShowListOrHint(true);
    list_->ExpandFirstGroupOnly();
    return;
  }
  bool anyShown = false;
  list_->ShowOnlyDeducted(&anyShown);
  ShowListOrHint(anyShown);
}

void CDlgOCDetails::OnVideoMark(DirectUICore::TNotifyUI& msg) {
  const std::wstring video = msg.sender->GetUserData();
  // The address is kept as the button's user data; an empty one opens nothing.
  if (!video.empty()) vexshell::OpenUrl(vexbase::WideToUtf8(video));
}

}  // namespace inspection
