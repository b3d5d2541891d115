// The relay's routes that choose their target or change the parameters.
#include <hublet/wm_hub_ids.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>

#include "base/app_context.h"
#include "shell/main_wnd/singleton_dialogs.h"
#include "shell/msg_recver.h"
#include "base/relay_records.h"
#include "recognition/faces/black_msg_tip_dlg.h"
#include "base/wm_ui_ids.h"

namespace {

// Reads a message parameter as a record without any check of type or size, so the Record named
// must match what the notification carries. A zero parameter gives null, which callers test.
template <class Record>
const Record* RecordAt(uintptr_t pointer) {
  return reinterpret_cast<const Record*>(pointer);
}

HWND MainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// A window value of 0 in a record means that no particular window asked, and the main window gets
// the answer.
HWND WindowOrMain(uint32_t window) { return window ? VexHandleFromValue(window) : MainWindow(); }

// The message is sent, so the receiver is finished with the parameters before the notification
// returns. Its own result is discarded: the relay answers 1 even when there is no target.
LRESULT SendTo(HWND target, UINT ui, WPARAM wParam, LPARAM lParam) {
  if (target) ::SendMessageW(target, ui, wParam, lParam);
  return 1;
}

// The name must be spelled as SingletonDialogWindow knows it; any other gives no window, and the
// answer is dropped.
struct DialogRoute {
  unsigned id;
  unsigned ui;
  const char* dialog;
  bool create;  // the dialog is opened first when it is not
};

// The rows with `create` set all name the device configuration dialog. The remaining rows reach a
// dialog that is already open and are dropped otherwise, as with the scene answer, which names the
// same dialog without opening it.
constexpr DialogRoute kDialogRoutes[] = {
    {WM_HUB_WIDGET_SCENE_RSP, WM_UI_WIDGET_SCENE, "DeviceConfig", false},
    {WM_HUB_FACE_USER_LIKE_RSP, WM_UI_FACE_USER_LIKE, "FaceShop", false},
    {WM_HUB_MERGE_FACE_USER_RSP, WM_UI_FACE_MERGED, "FaceShop", false},
    {WM_HUB_FACE_USER_GUIDE_RSP, WM_UI_FACE_GUIDE, "FaceShop", false},
    {WM_HUB_SET_FACE_USER_GUIDE_RSP, WM_UI_FACE_GUIDE_SET, "FaceShop", false},
    {WM_HUB_FACE_USER_TAG_RSP, WM_UI_FACE_TAGS, "FaceShop", false},
    {WM_HUB_SET_FACE_USER_TAG_RSP, WM_UI_FACE_TAG_SET, "FaceShop", false},
    {WM_HUB_SET_CHELIU_PARKING_NAME_RSP, WM_UI_KELIU_PARAM, "DeviceConfig", true},
    {WM_HUB_CHELIU_INSPECTION_LIST_RSP, WM_UI_KELIU_PARAM_SET, "DeviceConfig", true},
    {WM_HUB_FACE_CHECK_CONFIG_RSP, WM_UI_EYE_DISTANCE_2882, "DeviceConfig", true},
    {WM_HUB_FACE_IPD_RSP, WM_UI_EYE_DISTANCE_2883, "DeviceConfig", true},
    {WM_HUB_FACE_SNAPPIC_LIST_RSP, WM_UI_EYE_DISTANCE_2885, "DeviceConfig", true},
    {WM_HUB_CREATE_REPORT_EVENT_FIN, WM_UI_EVENT_REPORTED, "ReportEvent", false},
    {WM_HUB_EXAM_PAGE_NTF, WM_UI_EXAM_EXPORT_LIST, "BatchExport", false},
    {WM_HUB_EXAM_RELATED_EVENT_RSP, WM_UI_CHECK_ITEMS, "OnlineCheck", false},
    {WM_HUB_EXAM_CREATE_FAILED, WM_UI_CHECK_RETRY, "OnlineCheck", false},
};

struct IdPair {
  unsigned id;
  unsigned ui;
};

// Returns 0 for an id that is not in the table. Callers send the result unchecked, so an id routed
// to such a handler needs a row in that handler's table as well.
unsigned UiOf(const IdPair* pairs, size_t count, unsigned id) {
  for (size_t i = 0; i < count; ++i) {
    if (pairs[i].id == id) return pairs[i].ui;
  }
  return 0;
}

// Takes the length from the array type, so adding a row to a table needs no other change.
template <size_t N>
unsigned UiOf(const IdPair (&pairs)[N], unsigned id) {
  return UiOf(pairs, N, id);
}

constexpr IdPair kValueWindowRoutes[] = {
    {WM_HUB_HUMAN_STORE_MANAGER_RSP, WM_UI_HUMAN_STORE_MANAGERS},
    {WM_HUB_HUMAN_STORE_MANAGER2_RSP, WM_UI_HUMAN_STORE_MANAGERS_EDIT},
    {WM_HUB_CASH_INFO_RSP, WM_UI_CASH_INFO},
};
constexpr IdPair kMinutePlayRoutes[] = {
    {WM_HUB_PLAY_MIN_START, WM_UI_MINUTE_PLAY_STARTED}, {WM_HUB_PLAY_MIN_STOP, WM_UI_MINUTE_PLAY_STOPPED},
    {WM_HUB_PLAY_MIN_PAUSE, WM_UI_MINUTE_PLAY_PAUSED},  {WM_HUB_PLAY_PROGRESS, WM_UI_MINUTE_PLAY_STATE},
    {WM_HUB_PLAY_MIN_SPEED, WM_UI_MINUTE_PLAY_SPEED},
};
constexpr IdPair kFirstFieldRoutes[] = {
    {WM_HUB_CUSTOM_CHANNEL_RSP, WM_UI_MYLIST_LOADED},
    {WM_HUB_DELETE_CUSTOM_CHANNEL_RSP, WM_UI_MYLIST_DELETED},
    {WM_HUB_DELETE_POLL_GROUP_RSP, WM_UI_POLL_GROUP_DELETED},
    {WM_HUB_POLL_GROUP_RSP, WM_UI_POLL_GROUP_LIST},
};
constexpr IdPair kExamPeopleRoutes[] = {
    {WM_HUB_EXAM_CREATOR_LIST_FIN, WM_UI_EXAM_CREATORS},
    {WM_HUB_EXAM_ADMIN_LIST_FIN, WM_UI_EXAM_ADMINS},
    {WM_HUB_EXAM_AUDITOR_LIST_FIN, WM_UI_EXAM_AUDITORS},
};

}  // namespace

LRESULT CMsgRecver::OnGroupListReady(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Both are queued, and the queue keeps their order: the window hears that the refresh is running
  // before it hears that the tree is ready.
  PostLater(MainWindow(), WM_UI_ORG_REFRESHING, wParam, lParam);
  PostLater(MainWindow(), WM_UI_ORG_TREE_READY, wParam, lParam);
  return 1;
}

// An id without a row is swallowed with 1. A face tag answer, for example, goes to the face shop
// window if that is open and ends here if not.
LRESULT CMsgRecver::OnToDialog(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  for (const DialogRoute& route : kDialogRoutes) {
    if (route.id == msg) return SendTo(SingletonDialogWindow(route.dialog, route.create), route.ui, wParam, lParam);
  }
  return 1;
}

// The main window hears of it first, then the alarm detail dialog if it is open; both get the same
// parameters.
LRESULT CMsgRecver::OnHumanAlarmDealt(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  SendTo(MainWindow(), WM_UI_HUMAN_ALARM_DEALT, wParam, lParam);
  AppContext* context = GetAppContext();
  return SendTo(context ? context->hHumanAlarmDetailDlg : nullptr, WM_UI_HUMAN_ALARM_DEALT, wParam, lParam);
}

// The window in the record picks the receiver, and the record's value replaces the pointer in
// wParam: value 7 with window 0 reaches the main window as wParam 7.
LRESULT CMsgRecver::OnValueWindowRecord(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayValueWindow>(wParam);
  const unsigned ui = UiOf(kValueWindowRoutes, msg);
  if (!record) {
    // Only the cash information answers without a record (value 0).
    if (msg == WM_HUB_CASH_INFO_RSP) SendTo(MainWindow(), ui, 0, lParam);
    return 1;
  }
  return SendTo(WindowOrMain(record->window), ui, static_cast<WPARAM>(record->value), lParam);
}

LRESULT CMsgRecver::OnCashViewList(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayValueWindowCount>(wParam);
  if (!record) return 1;
  // One byte longer than the field and zeroed, so that atoi finds an end even when the text fills
  // the field. The text "12" is passed on as the number 12, text that starts with no number as 0.
  char count[sizeof(record->count) + 1] = {};
  std::memcpy(count, record->count, sizeof(record->count));
  // Plain numbers are posted, taken out of the record now, so the later delivery does not depend
  // on the record still being there.
  PostLater(VexHandleFromValue(record->window), WM_UI_CASH_VIEW_LIST, static_cast<WPARAM>(record->value),
            static_cast<LPARAM>(std::atoi(count)));
  return 1;
}

LRESULT CMsgRecver::OnCashSku(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayValueWindow>(wParam);
  // As with the cash view list, the value is read out before queuing; without a record nobody is
  // told.
  if (record) PostLater(VexHandleFromValue(record->window), WM_UI_CASH_SKU, static_cast<WPARAM>(record->value), 0);
  return 1;
}

// A non-zero lParam chooses the arrival dialog, zero the main window. Any id other than the face
// list is treated as the car list, so a further id routed here needs its own test.
LRESULT CMsgRecver::OnByLParam(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!context) return 1;
  if (msg == WM_HUB_FACE_LIST_RSP)
    return SendTo(lParam ? context->hBlackArriveDlg : context->hMainWnd, WM_UI_FACE_LIST, wParam, lParam);
  PostLater(lParam ? context->hCarArriveDlg : context->hMainWnd, WM_UI_CAR_LIST, wParam, lParam);
  return 1;
}

LRESULT CMsgRecver::OnProjectAngle(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  // The counts are stored before the main window is told, so its handler already finds the new
  // ones in the context. Without a record the old counts stay and the message still goes out.
  if (const auto* counts = RecordAt<RelayUnreadCounts>(lParam); counts && context) {
    context->nAuditUnreadCount = counts->auditUnread;
    context->nEventUnreadCount = counts->eventUnread;
  }
  return SendTo(MainWindow(), WM_UI_UNREAD_COUNT, wParam, lParam);
}

LRESULT CMsgRecver::OnBusConfigDetail(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  // Stored ahead of the message for the same reason as the unread counts; a null lParam keeps the
  // previous level.
  if (const auto* level = RecordAt<int32_t>(lParam); level && context) context->nPasswordLevel = *level;
  return SendTo(MainWindow(), WM_UI_PASSWORD_LEVEL, wParam, lParam);
}

LRESULT CMsgRecver::OnControlUserStatus(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  // The length copied is that of the context's array, so the record's `words` must be at least as
  // long.
  if (const auto* status = RecordAt<RelayControlStatus>(lParam); status && context)
    std::memcpy(context->controlUserStatus, status->words, sizeof(context->controlUserStatus));
  return SendTo(MainWindow(), WM_UI_POLL_BUSINESS, wParam, lParam);
}

// An answer without a record is not dropped but goes to the main window, just like one whose
// window is 0.
LRESULT CMsgRecver::OnUploadYunFile(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayUploadAnswer>(wParam);
  return SendTo(WindowOrMain(record ? record->window : 0), WM_UI_PICTURE_UPLOADED, wParam, lParam);
}

LRESULT CMsgRecver::OnDevicePermission(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // lParam is the asking window itself, not a record. It has served its purpose here, so the
  // receiver gets 0 in its place; a zero lParam means nobody is waiting.
  if (lParam) SendTo(VexHandleFromValue(static_cast<uint64_t>(lParam)), WM_UI_DEVICE_PERMISSION_CHECKED, wParam, 0);
  return 1;
}

LRESULT CMsgRecver::OnExamPeople(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayKindRecord>(lParam);
  if (!record) return 1;
  const unsigned ui = UiOf(kExamPeopleRoutes, msg);
  // The app centre asks for the people (kind 0); an open batch export
  // dialog offers the same people in its pickers, so it hears them too.
  HWND batchExport = BatchExportWindow();
  if (record->kind == 0) {
    SendTo(MainWindow(), ui, wParam, lParam);
    if (batchExport) SendTo(batchExport, ui, wParam, lParam);
    return 1;
  }
  // Kind 1 is for the batch export dialog alone and is lost if that is closed. Other kinds reach
  // no window.
  if (record->kind == 1) return SendTo(batchExport, ui, wParam, lParam);
  return 1;
}

// The same answer serves two requests, told apart by the record's kind: 0 becomes the template
// list message and 1 the exam result message, both for the main window. Other kinds are dropped.
LRESULT CMsgRecver::OnExamTemplateAll(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayFifthKind>(lParam);
  if (!record) return 1;
  if (record->kind == 0) return SendTo(MainWindow(), WM_UI_CHECK_TEMPLATE_LIST, wParam, lParam);
  if (record->kind == 1) return SendTo(MainWindow(), WM_UI_EXAM_RESULT, wParam, lParam);
  return 1;
}

LRESULT CMsgRecver::OnExamQueryResult(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // lParam is a plain number here that tells which request is being answered, so it must equal the
  // one given with the query. It is passed on unchanged, and an unlisted number is dropped.
  switch (lParam) {
    case 1987: return SendTo(MainWindow(), WM_UI_EXAM_PAGE, wParam, lParam);
    case 1989: return SendTo(MainWindow(), WM_UI_EXAM_DETAILS, wParam, lParam);
    case 1991: return SendTo(MainWindow(), WM_UI_EXAM_OPEN, wParam, lParam);
    case 1995: return SendTo(OnlineCheckWindow(), WM_UI_CHECK_LOADED, wParam, lParam);
    case 1976: return SendTo(OnlineCheckWindow(), WM_UI_CHECK_TEMPLATES, wParam, lParam);
    default: return 1;
  }
}

LRESULT CMsgRecver::OnExamTemplateDetails(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayTemplateDetails>(wParam);
  // A missing record and a window of 0 both fall back to the online check dialog, which is not
  // opened for this.
  HWND target = record && record->window ? VexHandleFromValue(record->window) : OnlineCheckWindow();
  return SendTo(target, WM_UI_CHECK_TEMPLATES, wParam, lParam);
}

LRESULT CMsgRecver::OnBusAccount(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayWindowFirst>(lParam);
  // Unlike the picture upload answer, this one is dropped without a record; a record whose window
  // is 0 still goes to the main window.
  if (!record) return 1;
  return SendTo(WindowOrMain(record->window), WM_UI_BUSINESS_ACCOUNT, wParam, lParam);
}

LRESULT CMsgRecver::OnEventTemplates(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // A non-zero lParam is the window that asked. Without one the snapshot dialog takes the
  // templates, if it is open.
  if (lParam) return SendTo(VexHandleFromValue(static_cast<uint64_t>(lParam)), WM_UI_EVENT_TEMPLATES, wParam, lParam);
  return SendTo(SnapshotWindow(), WM_UI_EVENT_TEMPLATES, wParam, 0);
}

// wParam is the play window's own handle: it selects the target and is also passed on, so the
// receiver sees itself in wParam.
LRESULT CMsgRecver::OnToWParamWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  return SendTo(VexHandleFromValue(wParam), UiOf(kMinutePlayRoutes, msg), wParam, lParam);
}

LRESULT CMsgRecver::OnFirstFieldToMain(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayTwoFields>(wParam);
  // The receiver gets the first field by value instead of a pointer; 0 also stands for a missing
  // record.
  const WPARAM first = record ? static_cast<WPARAM>(record->first) : 0;
  // The poll group list is queued while the other answers are sent at once, so a main window
  // handler for it runs after this notification has returned.
  if (msg == WM_HUB_POLL_GROUP_RSP) {
    PostLater(MainWindow(), WM_UI_POLL_GROUP_LIST, first, lParam);
    return 1;
  }
  return SendTo(MainWindow(), UiOf(kFirstFieldRoutes, msg), first, lParam);
}

LRESULT CMsgRecver::OnMyListEdited(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!context || !context->hAddMyListDlg) return 1;
  const auto* record = RecordAt<RelayTwoFields>(wParam);
  // Any id but the add answer counts as a modification, so just these two answers may be routed
  // here.
  const UINT ui = msg == WM_HUB_ADD_CUSTOM_CHANNEL_RSP ? WM_UI_MYLIST_ADDED : WM_UI_MYLIST_MODIFIED;
  return SendTo(context->hAddMyListDlg, ui, record ? static_cast<WPARAM>(record->first) : 0, lParam);
}

LRESULT CMsgRecver::OnPollGroupEdited(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!context || !context->hPollConfigDlg) return 1;
  const auto* record = RecordAt<RelayTwoFields>(wParam);
  const UINT ui = msg == WM_HUB_ADD_POLL_GROUP_RSP ? WM_UI_POLL_GROUP_ADDED : WM_UI_POLL_GROUP_MODIFIED;
  if (!record) return SendTo(context->hPollConfigDlg, ui, 0, 0);
  // Both fields travel by value, the second one in lParam, where the custom list answer passes the
  // notification's own lParam.
  return SendTo(context->hPollConfigDlg, ui, static_cast<WPARAM>(record->first), static_cast<LPARAM>(record->second));
}

LRESULT CMsgRecver::OnAlarmNightDataFin(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // The main window handles the message before this returns; the interview page gets its copy
  // later from the queue.
  SendTo(MainWindow(), WM_UI_ALARM_PLAY, wParam, lParam);
  AppContext* context = GetAppContext();
  if (context) PostLater(context->hInterviewAlarmPage, WM_UI_ALARM_PLAY, wParam, lParam);
  return 1;
}

LRESULT CMsgRecver::OnQueryDeviceFunction(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayDeviceFunction>(lParam);
  AppContext* context = GetAppContext();
  if (!record || !context) return 1;
  // `detail` both picks the window and is passed along: value 3 with detail 1 reaches the alarm
  // detail dialog as (3, 1), while detail 0 goes to the main window.
  HWND target = record->detail != 0 ? context->hHumanAlarmDetailDlg : context->hMainWnd;
  return SendTo(target, WM_UI_DEVICE_FUNCTION, static_cast<WPARAM>(record->value), static_cast<LPARAM>(record->detail));
}

LRESULT CMsgRecver::OnUserConfig(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  // Updated before the message is sent, so the main window can read the new state from the
  // context; without a record the state is left as it was.
  if (const auto* record = RecordAt<RelayUserConfig>(lParam); record && context)
    context->nOverdueTaskState = record->overdueTaskState;
  return SendTo(MainWindow(), WM_UI_OVERDUE_TASKS, wParam, lParam);
}

LRESULT CMsgRecver::OnSetUserConfig(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  const auto* result = RecordAt<SdkResult>(wParam);
  const auto* record = RecordAt<int32_t>(lParam);
  // The new state is kept only if the service accepted it. The main window is told either way and
  // can read the failure from wParam.
  if (result && result->nCode == 0 && record && context) context->nOverdueTaskState = *record;
  return SendTo(MainWindow(), WM_UI_OVERDUE_TASKS2, wParam, lParam);
}

LRESULT CMsgRecver::OnTradeListFailed(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // wParam is compared as a number, not read as a record. For 2, lParam holds the asking window;
  // for other values the main window gets the number itself.
  if (wParam == 2) return SendTo(VexHandleFromValue(static_cast<uint64_t>(lParam)), WM_UI_POS_QUERY_FAILED, 0, 0);
  return SendTo(MainWindow(), WM_UI_POS_QUERY_FAILED, wParam, 0);
}

LRESULT CMsgRecver::OnTradeListFin(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = RecordAt<RelayKindWindow>(wParam);
  if (!record) return 1;
  // Kinds 1 and 3 belong to the main window, which gets the kind and the data. For other kinds the
  // record's window receives a bare signal with both parameters 0.
  if (record->kind == 1 || record->kind == 3)
    return SendTo(MainWindow(), WM_UI_POS_DATA, static_cast<WPARAM>(record->kind), lParam);
  return SendTo(VexHandleFromValue(record->window), WM_UI_POS_DATA, 0, 0);
}

LRESULT CMsgRecver::OnBatchSignedUrl(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // As with the event templates, lParam names the asking window, and 0 leaves the answer to the
  // online check dialog.
  if (lParam) return SendTo(VexHandleFromValue(static_cast<uint64_t>(lParam)), WM_UI_SIGNED_PICTURE_URL, wParam, lParam);
  return SendTo(OnlineCheckWindow(), WM_UI_SIGNED_PICTURE_URL, wParam, 0);
}

LRESULT CMsgRecver::OnRecordQueryFailed(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!context || !context->hDownloadDlg) return 1;
  const auto* record = RecordAt<RelayQueryFailure>(wParam);
  // A failure of kind 2 is kept from the download dialog. One without a record is still reported,
  // since its kind cannot be told.
  if (!record || record->kind != 2) SendTo(context->hDownloadDlg, WM_UI_DOWNLOAD_REQUEST_FAILED, wParam, lParam);
  return 1;
}

// The face user answer (code, user record) carries no reply window: the
// face list page takes it while it waits for its blacklist check, the
// arrival detail and the arrival tip while their own person's registered
// picture is asked; each of them ignores it otherwise.
LRESULT CMsgRecver::OnFaceUserAnswer(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!context) return 1;
  // The three windows are addressed in turn, and one that is not open is skipped without stopping
  // the rest.
  SendTo(context->hMainWnd, WM_UI_FACE_USER, wParam, lParam);
  SendTo(context->hBlackDetailDlg, WM_UI_FACE_USER, wParam, lParam);
  return SendTo(CBlackMsgTipDlg::Window(), WM_UI_FACE_USER, wParam, lParam);
}
