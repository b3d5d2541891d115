/*
 * Turns business-layer answers and pushes into short tips, and passes them on to the windows that
 * show the affected data. HandleInPlaceTip switches on the id; the longer cases have their own
 * functions, which usually read a result record from wParam and a request or data record from
 * lParam. Windows are found through the shared app context, and absent ones are mostly skipped.
 * Pushed messages and unread counts also feed the message centre.
 */
#include "shell/inplace_tips.h"
#include "shell/main_wnd/singleton_dialogs.h"

#include <apigate/message_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>

#include "alarms/human_alarms/human_alarm_tip_dlg.h"
#include "alarms/msg_center_dlg.h"
#include "alarms/store_duty_relay.h"
#include "recognition/faces/black_msg_tip_dlg.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

// Both numbers are compared with the kind of a widget check; this one is also the right asked of
// the login before an event may be created.
constexpr int kCreateEventRight = 30;
constexpr int kOnlineInspectionRight = 90;

HWND TipMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

const SdkResult* TipResult(uintptr_t pointer) { return reinterpret_cast<const SdkResult*>(pointer); }
// A missing record reads as code 1, a failure, so no success text is shown for it.
int CodeOf(uintptr_t pointer) { return TipResult(pointer) ? TipResult(pointer)->nCode : 1; }

// `key`'s text with its first "%s" replaced by `value`.
std::wstring LangWithText(const char* key, const std::wstring& value) {
  std::wstring text = LangText(key);
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

// The service's message of a result when it has one, else the code's text.
std::wstring ServiceOrCodeText(const SdkResult* result) {
  // Without a record the text of code 1 is used, the same default as in CodeOf.
  if (!result) return GetErrorCodeText(1);
  const std::string message = vexbase::FieldText(result->achReserved);
  return message.empty() ? GetErrorCodeText(result->nCode) : vexbase::Utf8ToWide(message);
}

void SendIfSet(HWND target, UINT ui, WPARAM wParam, LPARAM lParam) {
  if (target) ::SendMessageW(target, ui, wParam, lParam);
}

// For setting and deleting, the main window gets the answer before the tip appears, and gets it on
// failure too. The remaining id, turning to a preset, is silent on success and shows only errors.
void OnPresetResult(unsigned id, WPARAM wParam, LPARAM lParam) {
  const int code = CodeOf(wParam);
  if (id == WM_HUB_SET_DEV_DOT_RSP) {
    SendIfSet(TipMainWindow(), WM_UI_DOT_SET, wParam, lParam);
    ShowNotifyMsg(code == 0 ? LangText("STRING_SETDOT_SUCC") : GetErrorCodeText(code), TipMainWindow());
  } else if (id == WM_HUB_DEL_DEV_DOT_RSP) {
    SendIfSet(TipMainWindow(), WM_UI_DOT_DELETED, wParam, lParam);
    ShowNotifyMsg(code == 0 ? LangText("STRING_DELDOT_SUCC") : GetErrorCodeText(code), TipMainWindow());
  } else if (code != 0) {
    ShowNotifyMsg(GetErrorCodeText(code), TipMainWindow());
  }
}

// The answer to a watcher change; its request's flag (the fourth word) says
// whether the watcher was set (1) or removed (0).
void OnWatcherResult(WPARAM wParam, LPARAM lParam) {
  // The main window is told first, whatever the outcome. A missing request then ends the call
  // without a tip, since the set or removed flag could not be read.
  SendIfSet(TipMainWindow(), WM_UI_WATCH_SET, wParam, lParam);
  const auto* request = reinterpret_cast<const int32_t*>(lParam);
  if (!request) return;
  const int code = CodeOf(wParam);
  if (code != 0) return ShowNotifyMsg(GetErrorCodeText(code), TipMainWindow());
  ShowNotifyMsg(LangText(request[3] == 1 ? "STRING_SET_WATCH_SUCC" : "STRING_DEL_WATCH_SUCC"), TipMainWindow());
}

// lParam carries the kind of upload as a plain number. It matters only on success; a failed upload
// shows the code's text for every kind.
void OnSnapshotUpload(WPARAM wParam, LPARAM kind) {
  const int code = CodeOf(wParam);
  if (code != 0) return ShowNotifyMsg(GetErrorCodeText(code), TipMainWindow());
  switch (kind) {
    case 2006: return ShowNotifyMsg(LangText("STRING_SET_STANDARD_IMAGE_SUCC"), TipMainWindow());
    case 2007: return ShowNotifyMsg(LangText("STRING_SETDOT_SUCC"), TipMainWindow());
    case 2008: return ShowNotifyMsg(LangText("STRING_DELDOT_SUCC"), TipMainWindow());
    case 2009: return;
    // A watch picture: the notice cannot tell a set from a removal, and a
    // picture is only uploaded when a watcher is set.
    case 2010: return ShowNotifyMsg(LangText("STRING_SET_WATCH_SUCC"), TipMainWindow());
    default: return ShowNotifyMsg(L"", TipMainWindow());
  }
}

void OnDownloadFailed(WPARAM wParam) {
  // GetNetErrorText decides the wording: if it knows the code, its text goes into the sentence; if
  // it returns nothing, the number itself is formatted into another one.
  const int code = CodeOf(wParam);
  const std::wstring net = GetNetErrorText(code);
  if (net.empty()) return ShowNotifyMsg(LangFormat("STRING_DOWNLOAD_FAIL_OFFLINE_MRP", code));
  ShowNotifyMsg(LangWithText("STRING_DOWNLOAD_FAIL_MRP", net));
}

void OnStoreManagerUpdated(WPARAM wParam, LPARAM lParam) {
  const SdkResult* result = TipResult(wParam);
  // A non-zero extra value is the 32-bit value of the window that asked. With 0, or without a
  // record, the main window stands in for it.
  HWND window = result && result->nExtra ? VexHandleFromValue(static_cast<uint32_t>(result->nExtra)) : TipMainWindow();
  const int code = CodeOf(wParam);
  if (code != 0) ShowNotifyMsg(ServiceOrCodeText(result), window);
  // The code is passed by value here, not as the record pointer, and the window is told of success
  // and failure alike.
  SendIfSet(window, WM_UI_STORE_MANAGER_UPDATED, static_cast<WPARAM>(code), lParam);
}

// The store-widget check: two words not read, then kind, target, value and
// state.
struct WidgetCheck {
  int32_t unread[2];
  int32_t kind;
  int32_t target;
  int32_t value;
  int32_t state;
  int32_t last;
};
// The record is read straight through the lParam pointer, so its layout must stay at seven 32-bit
// words, 28 bytes, without padding.
static_assert(sizeof(WidgetCheck) == 7 * 4);

// The kind and target of the check decide where the answer goes. Kind 90 is forwarded at once,
// without a look at the right, the result or the state. Kind 30 has to pass all three first, in
// that order, except for target 4. With kind 30, target 0, state 0 and value 5, for example, the
// main window gets WM_UI_SNAPSHOT with wParam 5 and lParam 1.
void OnWidgetCheck(WPARAM wParam, LPARAM lParam) {
  const auto* check = reinterpret_cast<const WidgetCheck*>(lParam);
  AppContext* context = GetAppContext();
  if (!check || !context) return;
  if (check->kind == kOnlineInspectionRight) {
    if (check->target == 0) SendIfSet(context->hMainWnd, WM_UI_WIDGET_STATE_LIVE, wParam, lParam);
    if (check->target == 1) SendIfSet(context->hMainWnd, WM_UI_WIDGET_STATE_REPLAY, wParam, lParam);
    return;
  }
  if (check->kind != kCreateEventRight) return;
  if (check->target == 4) {
    // Target 4 is only remembered. The bytes are copied because the record is read during the call
    // only.
    std::memcpy(context->lastWidgetCheck, check, sizeof(context->lastWidgetCheck));
    return;
  }
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(kCreateEventRight)) return ShowNotifyMsg(LangText("STRING_EVENT_RIGHT_TIP_VEP"));
  const SdkResult* result = TipResult(wParam);
  // A missing or failed result ends here, with the service's own message if there is one, so the
  // state below is read only from a successful answer.
  if (!result || result->nCode != 0) {
    const std::string message = result ? vexbase::FieldText(result->achReserved) : "";
    return ShowNotifyMsg(message.empty() ? LangText("STRING_GET_STORE_WIDGET_ERROR") : vexbase::Utf8ToWide(message));
  }
  switch (check->state) {
    // State 0 is the only one that goes on to the targets; 1 to 3 explain themselves in a tip, and
    // other values end silently.
    case 0: break;
    case 1: return ShowNotifyMsg(LangText("STRING_WIDGET_OUTDATE"));
    case 2: return ShowNotifyMsg(LangText("STRING_WIDGET_STOP_USE"));
    case 3: return ShowNotifyMsg(LangText("STRING_WIDGET_CLOSE"));
    default: return;
  }
  switch (check->target) {
    case 0: return SendIfSet(context->hMainWnd, WM_UI_SNAPSHOT, static_cast<WPARAM>(check->value), 1);
    case 1: return SendIfSet(context->hHumanAlarmDetailDlg, WM_UI_WIDGET_STATE_HUMAN, wParam, lParam);
    case 2: return SendIfSet(context->hMainWnd, WM_UI_WIDGET_STATE_HUMAN_PAGE, wParam, lParam);
    case 3: return SendIfSet(context->hCashPlayDlg, WM_UI_WIDGET_STATE_CASH, wParam, lParam);
    default: return;
  }
}

// 136 bytes of unread counts; the first is the total.
void OnUnreadCounts(WPARAM wParam, LPARAM lParam) {
  // Stays 0 when the answer failed or has no counts, and the main window is still told. A total of
  // 7 becomes 1, because the message carries only whether something is unread; the counts
  // themselves travel in lParam.
  WPARAM value = 0;
  const auto* counts = reinterpret_cast<const int32_t*>(lParam);
  if (CodeOf(wParam) == 0 && counts) {
    if (CMsgCenterDlg* centre = CMsgCenterDlg::CreateInstance())
      centre->UpdateUnread(*reinterpret_cast<const SdkMsgUnreadInfo*>(lParam));
    value = counts[0] > 0 ? 1 : 0;
  }
  SendIfSet(TipMainWindow(), WM_UI_PUSH_MESSAGE, value, lParam);
}

// A pushed message as the business layer caches it: its push kind and
// sub-type choose the tip.
void OnServerPush(WPARAM wParam, LPARAM lParam) {
  HubletLogin* login = GetLoginPtr();
  // Without a login, or in mode 4 and above, the push is dropped entirely: no message to the main
  // window, no entry in the message centre and no tip.
  if (!login || login->GetKefuMode() >= 4) return;
  // Sent before the record is checked, so the main window hears of a push even when wParam is
  // null.
  SendIfSet(TipMainWindow(), WM_UI_PUSH_MESSAGE, 1, lParam);
  const auto* pushed = reinterpret_cast<const SdkMsgInfo*>(wParam);
  if (!pushed) return;
  if (CMsgCenterDlg* centre = CMsgCenterDlg::CreateInstance()) centre->AddMsg(pushed);
  PushTipMessage tip;
  tip.state = pushed->push_kind;
  tip.type = pushed->sub_type;
  tip.text = {vexbase::FieldText(pushed->time), vexbase::FieldText(pushed->title), vexbase::FieldText(pushed->text)};
  tip.storeId = pushed->store_id;
  // The face user id lies inside the category area at a fixed offset, so it is read from there
  // with a limit of 32.
  tip.faceUserId = vexbase::FieldText(reinterpret_cast<const char*>(pushed->category_area) + kMsgFaceUserId, 32);
  ShowPushMsgTip(tip);
  // The tips do not exclude each other: after the general push tip, the same message can also open
  // the human-alarm tip and, for push kind 2 with sub-type 23, the black-list one.
  if (CHumanAlarmTipDlg::ShowsPushed(pushed->push_kind, pushed->sub_type)) {
    if (CHumanAlarmTipDlg* alarmTip = CHumanAlarmTipDlg::GetInstance()) alarmTip->ShowMsg(*pushed);
  }
  if (pushed->push_kind == 2 && pushed->sub_type == 23) {
    if (CBlackMsgTipDlg* blackTip = CBlackMsgTipDlg::GetInstance(TipMainWindow())) blackTip->ShowBlackMsg(*pushed);
  }
}

// wParam tells which part of the client the user list is for, so only that one is notified. Values
// outside 0 to 4 are ignored.
void OnUserListFin(WPARAM kind, LPARAM lParam) {
  AppContext* context = GetAppContext();
  if (!context) return;
  switch (kind) {
    case 0: return SendIfSet(context->hMainWnd, WM_UI_USER_LIST, 0, lParam);
    case 1: return StoreDutyUserListArrived();
    case 2: ::PostMessageW(context->hHumanAlarmSetDlg, WM_UI_USER_LIST, 0, 0); return;
    case 3: ::PostMessageW(context->hHumanBatchSetDlg, WM_UI_USER_LIST, 0, 0); return;
    case 4: ::PostMessageW(context->hPollOrderDlg, WM_UI_USER_LIST, 0, 0); return;
    default: return;
  }
}

// Unlike OnUserListFin, this has no single receiver: each of the three dialogs that is visible
// gets the message. lParam is 1 here and 0 in the posts above, so a dialog can tell the two lists
// apart.
void OnUserListExReady(WPARAM wParam) {
  AppContext* context = GetAppContext();
  if (!context) return;
  for (HWND dialog : {context->hHumanAlarmSetDlg, context->hHumanBatchSetDlg, context->hPollOrderDlg}) {
    if (dialog && ::IsWindowVisible(dialog)) ::PostMessageW(dialog, WM_UI_USER_LIST, wParam, 1);
  }
}

// These are the ids that HandleInPlaceTip has cases for. The two must be changed together:
// HandleInPlaceNotice uses this table to decide whether an id is let through.
constexpr unsigned kTipIds[] = {
    WM_HUB_ORG_LIST_FAILED,          WM_HUB_STORE_LIST_EX_RSP,       WM_HUB_UPDATE_HUMAN_STORE_MANAGER_RSP,
    WM_HUB_FEEDBACK_RSP,             WM_HUB_PTZ_NO_RIGHT,            WM_HUB_CREATE_STORE_EVENT_RSP,
    WM_HUB_USER_DEVICE_AUTH_RSP,     WM_HUB_SET_DEV_DOT_RSP,         WM_HUB_DEL_DEV_DOT_RSP,
    WM_HUB_TURN_DEV_DOT_RSP,         WM_HUB_SET_DEV_DOT_WATCHER_RSP, WM_HUB_SNAPSHOT_UPLOAD_RSP,
    WM_HUB_RECORD_DOWNLOAD_FAILED,   WM_HUB_CHECK_STORE_WIDGET_RSP,  WM_HUB_MSG_UNREAD_RSP,
    WM_HUB_SERVER_MSG_PUSH,          WM_HUB_PULL_MSG_FIN,            WM_HUB_USER_LIST_FIN,
    WM_HUB_USER_LIST_EX_READY,       WM_HUB_RECENT_CREATE_FIN,
};

}  // namespace

bool IsInPlaceTip(unsigned id) {
  for (unsigned known : kTipIds) {
    if (known == id) return true;
  }
  return false;
}

// True means that the id is one of these, even when the case found nothing to show or no window to
// tell.
bool HandleInPlaceTip(unsigned id, WPARAM wParam, LPARAM lParam) {
  switch (id) {
    case WM_HUB_ORG_LIST_FAILED:
      ShowNotifyMsg(LangWithText("STRING_LOAD_ORG_FAIL_MRP", GetErrorCodeText(CodeOf(wParam))));
      return true;
    case WM_HUB_STORE_LIST_EX_RSP:
      // Only a failed list is worth a tip.
      if (CodeOf(wParam) != 0) ShowNotifyMsg(LangText("STRING_PLUGIN_STORES_FAIL"));
      return true;
    case WM_HUB_UPDATE_HUMAN_STORE_MANAGER_RSP:
      OnStoreManagerUpdated(wParam, lParam);
      return true;
    case WM_HUB_FEEDBACK_RSP:
      ShowNotifyMsg(LangText("STRING_FEEDBACK_IDEAR"), TipMainWindow());
      return true;
    case WM_HUB_PTZ_NO_RIGHT:
      // wParam is a plain number here, not a record pointer. Values other than 12 and 20 show
      // nothing.
      if (wParam == 12) ShowNotifyMsg(LangText("STRING_NO_RIGHT_PTZ_MRP"));
      if (wParam == 20) ShowNotifyMsg(LangText("STRING_NO_RIGHT_ORG_MRP"));
      return true;
    case WM_HUB_CREATE_STORE_EVENT_RSP:
    case WM_HUB_USER_DEVICE_AUTH_RSP:
      // Success is reported as well, with whatever text GetErrorCodeText gives for code 0.
      ShowNotifyMsg(GetErrorCodeText(CodeOf(wParam)), TipMainWindow());
      return true;
    case WM_HUB_SET_DEV_DOT_RSP:
    case WM_HUB_DEL_DEV_DOT_RSP:
    case WM_HUB_TURN_DEV_DOT_RSP:
      OnPresetResult(id, wParam, lParam);
      return true;
    case WM_HUB_SET_DEV_DOT_WATCHER_RSP:
      OnWatcherResult(wParam, lParam);
      return true;
    case WM_HUB_SNAPSHOT_UPLOAD_RSP:
      OnSnapshotUpload(wParam, lParam);
      return true;
    case WM_HUB_RECORD_DOWNLOAD_FAILED:
      OnDownloadFailed(wParam);
      return true;
    case WM_HUB_CHECK_STORE_WIDGET_RSP:
      OnWidgetCheck(wParam, lParam);
      return true;
    case WM_HUB_MSG_UNREAD_RSP:
      OnUnreadCounts(wParam, lParam);
      return true;
    case WM_HUB_SERVER_MSG_PUSH:
      OnServerPush(wParam, lParam);
      return true;
    case WM_HUB_PULL_MSG_FIN:
      // wParam is handed to the message centre as a number, not read as a result record.
      if (CMsgCenterDlg* centre = CMsgCenterDlg::CreateInstance()) centre->LoadMessages(static_cast<int>(wParam));
      return true;
    case WM_HUB_USER_LIST_FIN:
      OnUserListFin(wParam, lParam);
      return true;
    case WM_HUB_USER_LIST_EX_READY:
      OnUserListExReady(wParam);
      return true;
    case WM_HUB_RECENT_CREATE_FIN:
      // A hidden snapshot window is not refreshed.
      if (HWND snapshot = SnapshotWindow(); snapshot && ::IsWindowVisible(snapshot))
        ::SendMessageW(snapshot, WM_UI_SNAPSHOT_REFRESH, 0, 0);
      return true;
    default:
      return false;
  }
}
