/*
 * Handles answers from the business layer that belong to dialogs and caches outside the relay's
 * own pages. HandleInPlaceDialogRow switches on the message id, reads wParam and lParam as record
 * pointers or plain numbers depending on that id, and forwards the result by window message, by a
 * call on a dialog instance or by a tip. The small helpers at the top turn missing records and
 * missing windows into harmless defaults. Ids that are listed in kDialogRowIds but have no case of
 * their own go to the store-duty relay.
 */
#include "shell/inplace_dialogs.h"
#include "shell/main_wnd/singleton_dialogs.h"

#include <apigate/device_records.h>
#include <apigate/device_setting_records.h>
#include <apigate/event_records.h>
#include <apigate/car_license_api.h>
#include <apigate/scan_code_api.h>
#include <apigate/inspection_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>

#include "alarms/store_duty_relay.h"
#include "devconfig/device_config_dlg.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "inspection/records/dlg_check_exam_result.h"
#include "inspection/export/exam_export_worker.h"

namespace {

HWND DialogRowMain() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// A missing result record counts as code 1, so callers that test for 0 take their failure path
// instead of reading through null.
int DialogRowCode(WPARAM wParam) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  return result ? result->nCode : 1;
}

// Here a missing record gives 0, which matches none of the extra values tested below (1, 3 and
// 12).
int DialogRowExtra(WPARAM wParam) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  return result ? result->nExtra : 0;
}

// Only the first "%s" is replaced, and by plain text replacement, so percent signs inside `value`
// do no harm. A text without the placeholder comes back unchanged and `value` is dropped.
std::wstring DialogRowText(const char* key, const std::wstring& value) {
  std::wstring text = LangText(key);
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

// SendMessageW returns only after the target has handled the message, so record pointers in wParam
// and lParam are still good while it reads them. A null target is skipped, which lets callers pass
// the handle of a dialog that may not exist.
void SendToDialog(HWND target, UINT ui, WPARAM wParam, LPARAM lParam) {
  if (target) ::SendMessageW(target, ui, wParam, lParam);
}

// The device configuration dialog: `create` opens it first when it is not.
HWND DeviceConfig(bool create) { return DeviceConfigWindow(create); }

// Parameter kinds whose writes end a notification box instead of a tip.
bool IsQuietSettingKind(uint32_t kind) { return kind == 26 || kind == 35 || kind == 38 || kind == 39; }

// The lParam record's kind decides what the user sees: kind 27, for example, gives a tip with the
// code's text, while kind 26 closes the open notification box without one. A null record also
// takes the closing branch. An existing configuration dialog hears the outcome either way, so its
// OnParamRsp can be given a null record.
void OnSettingWritten(WPARAM wParam, LPARAM lParam) {
  const auto* param = reinterpret_cast<const SdkDeviceSettingParam*>(lParam);
  AppContext* context = GetAppContext();
  if (param && !IsQuietSettingKind(param->emType)) {
    ShowNotifyMsg(DialogRowText("STRING_DEV_PARAM_MRP", GetErrorCodeText(DialogRowCode(wParam))));
  } else if (context && context->hNotifyMsg) {
    ::SendMessageW(context->hNotifyMsg, WM_CLOSE, 0, 0);
    // Cleared so that the next answer does not send WM_CLOSE to a box that has already been told
    // to close.
    context->hNotifyMsg = nullptr;
  }
  if (CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance()) dialog->OnParamRsp(param, DialogRowCode(wParam));
}

// A read answer: the view and whether the device reported the kind.
void OnSettingRead(WPARAM wParam, LPARAM supported) {
  const auto* view = reinterpret_cast<const DeviceSettingView*>(wParam);
  if (!view) return;
  // Show() comes before Instance() so that an answer can bring the dialog up. The instance is
  // still checked before use.
  CDeviceConfigDlg::Show(DialogRowMain());
  if (CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance()) dialog->OnCapabilityRsp(supported != 0, *view);
}

// The number says who is told: 1, 2, 3, 5 and 6 go to the main window, and anything else, 4
// included, is taken as the 32-bit value of a window handle. Without a number the open
// configuration dialog rebuilds its device check list instead.
void OnPosBind(WPARAM wParam) {
  const auto* value = reinterpret_cast<const int32_t*>(wParam);
  if (!value) {
    if (CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance()) dialog->InitDeviceCheckList();
    return;
  }
  const int32_t v = *value;
  const bool toMain = v == 1 || v == 2 || v == 3 || v == 5 || v == 6;
  HWND target = toMain ? DialogRowMain() : VexHandleFromValue(static_cast<uint32_t>(v));
  // The number itself travels in wParam, not a pointer to it, so the message may be handled after
  // the record is gone.
  if (target) ::PostMessageW(target, WM_UI_NO_BOUND_DEVICE, static_cast<WPARAM>(v), 0);
}

// lParam names the request being answered. For 1979 the dialog first gets WM_UI_CHECK_SUBMITTED
// whatever the outcome, then the code and the extra value choose the rest: code 0 with extra 3
// shows only the draft text, code 0 with another extra adds WM_UI_CHECK_DRAFT and the success tip,
// and a failure adds WM_UI_CHECK_SAVED and an error.
void OnExamResult(WPARAM wParam, LPARAM subKind) {
  const int code = DialogRowCode(wParam);
  const int extra = DialogRowExtra(wParam);
  // Only a dialog that is there takes these answers: one made here would
  // keep the default place, and the app centre, which puts a new dialog at
  // the screen's right edge, would then open it over the main window.
  HWND check = OnlineCheckWindow();
  switch (subKind) {
    case 1979:
      SendToDialog(check, WM_UI_CHECK_SUBMITTED, wParam, 1979);
      if (code == 0 && extra == 3) return ShowNotifyMsgEx(LangText("STRING_SAVE_DRAFT_SUCC"), DialogRowMain());
      if (code == 0) {
        SendToDialog(check, WM_UI_CHECK_DRAFT, wParam, 1979);
        return ShowNotifyMsg(LangText("STRING_ELAV_SUC_MRP"));
      }
      SendToDialog(check, WM_UI_CHECK_SAVED, wParam, 1979);
      // Code 391 shows its own text alone; other failures are wrapped in the general failure
      // sentence.
      return ShowNotifyMsg(code == 391 ? GetErrorCodeText(code) : DialogRowText("STRING_ELAV_FAIL_MRP", GetErrorCodeText(code)),
                           check);
    case 1980:
      // On success there is no tip, and the extra value is passed as a number in lParam.
      if (code == 0) return SendToDialog(check, WM_UI_CHECK_COMMITTED, 0, static_cast<LPARAM>(extra));
      return ShowNotifyMsg(GetErrorCodeText(code));
    case 1988:
      SendToDialog(DialogRowMain(), WM_UI_EXAM_DELETED, wParam, 1988);
      return ShowNotifyMsg(GetErrorCodeText(code));
    case 1991:
      SendToDialog(DialogRowMain(), WM_UI_EXAM_ADDED_MAIN, wParam, 1991);
      if (code == 264) return ShowNotifyMsg(LangText("STRING_EXAM_DRAFT_DELETED"));
      return ShowNotifyMsg(GetErrorCodeText(code));
    default:
      return ShowNotifyMsg(GetErrorCodeText(code));
  }
}

// The event answer's record: the asking window and a flag.
struct ReportEventOrigin {
  uint32_t window;
  int32_t flag;
};

void OnReportEventCreated(WPARAM wParam, LPARAM lParam) {
  const int code = DialogRowCode(wParam);
  const auto* origin = reinterpret_cast<const ReportEventOrigin*>(lParam);
  if (DialogRowExtra(wParam) == 12) {
    if (code != 0) return SendToDialog(SnapshotWindow(), WM_UI_EVENT_CREATED, code, lParam);
    if (origin && origin->window) SendToDialog(VexHandleFromValue(origin->window), WM_UI_EVENT_CREATED, wParam, lParam);
    if (HWND main = DialogRowMain()) ::PostMessageW(main, WM_UI_EVENT_CREATED, wParam, lParam);
    return;
  }
  if (code != 0) return ShowNotifyMsg(DialogRowText("STRING_EVENT_FAIL_MRP", GetErrorCodeText(code)));
  ShowNotifyMsg(LangText("STRING_EVENT_SUC_MRP"));
  if (origin && origin->flag) SendToDialog(DialogRowMain(), WM_UI_EVENT_CREATED_MAIN, wParam, lParam);
}

// The byte behind lParam tells a replay query (1) from the others; a null pointer counts as not a
// replay. The RSP id delivers data to the replay dialog or the main window, while the NTF id only
// shows a tip, and only for a replay.
void OnScanDetail(unsigned id, WPARAM wParam, LPARAM lParam) {
  const auto* flag = reinterpret_cast<const uint8_t*>(lParam);
  AppContext* context = GetAppContext();
  if (!context) return;
  const bool replay = flag && *flag == 1;
  if (id == WM_HUB_SCAN_COMMODITY_DETAIL_RSP) {
    if (replay) return SendToDialog(context->hScanCodePlayDlg, WM_UI_SCAN_REPLAY_TIME, wParam, lParam);
    return SendToDialog(context->hMainWnd, WM_UI_SCAN_STATISTICS, wParam, lParam);
  }
  if (replay) ShowNotifyMsg(LangText("STRING_SCAN_SEARCH_FALIED"), context->hScanCodePlayDlg);
}

// Sends `ui` to the distance dialog when it is shown; otherwise, when
// `toDeviceConfig`, to the device configuration dialog (opened first).
void OnEyeDistance(UINT ui, const char* dialog, bool toDeviceConfig, WPARAM wParam, LPARAM lParam) {
  HWND shown = SingletonDialogWindow(dialog);
  // A dialog that exists but is hidden counts as not shown, so the answer moves on to the
  // fallback.
  if (shown && ::IsWindowVisible(shown)) return SendToDialog(shown, ui, wParam, lParam);
  if (toDeviceConfig) SendToDialog(DeviceConfig(true), ui, wParam, lParam);
}

// The answer's face-device record: its 203rd word set to 1 marks an
// answer for the factory-distance dialog.
void OnPupillaryDistance(WPARAM wParam, LPARAM lParam) {
  // The flag is read at byte offset 202 * 4 = 808, so the record must hold at least 812 bytes.
  // This stops the build if the structure ever becomes shorter.
  static_assert(sizeof(SdkFaceDeviceInfo) >= 203 * sizeof(int32_t));
  int32_t factory = 0;
  if (lParam) std::memcpy(&factory, reinterpret_cast<const uint8_t*>(lParam) + 202 * sizeof(int32_t), sizeof(factory));
  // With `false` there is no fallback: the answer is dropped when the factory dialog is not
  // visible.
  if (factory == 1) return OnEyeDistance(WM_UI_EYE_DISTANCE_AUTO, "FactoryDistanceSet", false, wParam, lParam);
  SendToDialog(DeviceConfig(true), WM_UI_EYE_DISTANCE_AUTO, wParam, lParam);
}

// HandleInPlaceNotice lets an id through only if it is in one of the tables, so a new case in the
// switch below needs its entry here as well.
constexpr unsigned kDialogRowIds[] = {
    WM_HUB_PLAN_LIST_FIN,           WM_HUB_MOTION_LIST_NTF,        WM_HUB_MOTION_LIST_RSP,
    WM_HUB_RECV_USER_LIST_RSP,      WM_HUB_PLAN_DEVICE_LIST_RSP,   WM_HUB_OPEN_PLAN_RSP,
    WM_HUB_CLOSE_PLAN_RSP,          WM_HUB_MODIFY_PLAN_RSP,        WM_HUB_CREATE_PLAN_RSP,
    WM_HUB_DELETE_PLAN_RSP,         WM_HUB_KELIU_MSG_RSP,          WM_HUB_KELIU_MSG_RSP2,
    WM_HUB_DEVICE_SETTING_RSP,      WM_HUB_SET_DEVICE_SETTING_RSP, WM_HUB_SCREENSHOT_DEVICE_RSP,
    WM_HUB_POS_BIND_RSP,            WM_HUB_SCAN_DEVICE_GET_RSP,    WM_HUB_CHELIU_PARKING_NAME_RSP,
    WM_HUB_EXAM_RESULT,             WM_HUB_EXAM_DETAILS2_RSP,      WM_HUB_CREATE_STORE_EVENT_FIN,
    WM_HUB_CREATE_REPORT_EVENT_RSP, WM_HUB_SCAN_COMMODITY_DETAIL_RSP, WM_HUB_SCAN_COMMODITY_DETAIL_NTF,
    WM_HUB_CONTROL_USER_STATUS2_RSP, WM_HUB_SET_FACE_IPD_RSP,      WM_HUB_PUPILLARY_DISTANCE_RSP,
};

}  // namespace

bool IsInPlaceDialogRow(unsigned id) {
  for (unsigned known : kDialogRowIds) {
    if (known == id) return true;
  }
  return false;
}

// True means that the id belongs here, not that something was updated: a row with a null record or
// an absent dialog still returns true.
bool HandleInPlaceDialogRow(unsigned id, WPARAM wParam, LPARAM lParam) {
  switch (id) {
    case WM_HUB_KELIU_MSG_RSP:
    case WM_HUB_KELIU_MSG_RSP2:
      StoreDutyFlowArrived(wParam);
      return true;
    case WM_HUB_DEVICE_SETTING_RSP:
      OnSettingRead(wParam, lParam);
      return true;
    case WM_HUB_SCAN_DEVICE_GET_RSP:
      CDeviceConfigDlg::Show(DialogRowMain());
      // A null lParam still brings the dialog up; only the filling is skipped.
      if (CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance(); dialog && lParam)
        dialog->OnOptionRsp(*reinterpret_cast<const OptionItem*>(lParam));
      return true;
    case WM_HUB_CHELIU_PARKING_NAME_RSP:
      CDeviceConfigDlg::Show(DialogRowMain());
      if (CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance(); dialog && lParam)
        dialog->OnOptionListRsp(*reinterpret_cast<const SdkCheliuParkingNameList*>(lParam));
      return true;
    case WM_HUB_SET_DEVICE_SETTING_RSP:
      OnSettingWritten(wParam, lParam);
      return true;
    case WM_HUB_SCREENSHOT_DEVICE_RSP:
      // A screenshot answer never opens the dialog. Only the code is passed on, by value, so
      // posting is enough.
      if (HWND dialog = DeviceConfig(false)) ::PostMessageW(dialog, WM_UI_KELIU_PICTURE, DialogRowCode(wParam), 0);
      return true;
    case WM_HUB_POS_BIND_RSP:
      OnPosBind(wParam);
      return true;
    case WM_HUB_EXAM_RESULT:
      OnExamResult(wParam, lParam);
      return true;
    case WM_HUB_EXAM_DETAILS2_RSP:
      inspection::ExamExportWorker::GetInstance()->OnExamDetailAnswer(reinterpret_cast<const SdkResult*>(wParam),
                                                                      reinterpret_cast<const SdkStoreExamDetail*>(lParam));
      return true;
    case WM_HUB_CREATE_STORE_EVENT_FIN:
      if (DialogRowExtra(wParam) == 1) SendToDialog(DialogRowMain(), WM_UI_STORE_EVENT_CREATED, 0, 0);
      // Called for failures too, with the first argument telling whether the extra value was 1.
      inspection::CDlgCheckExamResult::OnStoreEventFinished(DialogRowExtra(wParam) == 1,
                                                            reinterpret_cast<const SdkStoreEventInfo*>(lParam));
      return true;
    case WM_HUB_CREATE_REPORT_EVENT_RSP:
      OnReportEventCreated(wParam, lParam);
      return true;
    case WM_HUB_SCAN_COMMODITY_DETAIL_RSP:
    case WM_HUB_SCAN_COMMODITY_DETAIL_NTF:
      OnScanDetail(id, wParam, lParam);
      return true;
    case WM_HUB_SET_FACE_IPD_RSP:
      OnEyeDistance(WM_UI_EYE_DISTANCE_SAVED, "EyeDistanceSet", true, wParam, lParam);
      return true;
    case WM_HUB_PUPILLARY_DISTANCE_RSP:
      OnPupillaryDistance(wParam, lParam);
      return true;
    case WM_HUB_CONTROL_USER_STATUS2_RSP:
      // wParam points to the key and lParam to the status. The status is copied into the map, so a
      // later answer for the same key replaces the earlier one.
      if (const auto* key = reinterpret_cast<const int32_t*>(wParam); key && lParam)
        PollGroupStore::GetInstance()->statusMap[*key] = *reinterpret_cast<const SdkControlUserStatusInfo*>(lParam);
      return true;
    default:
      // Plan, motion and user-list ids arrive here because they have no case above. The table
      // check keeps foreign ids from being claimed.
      if (!IsInPlaceDialogRow(id)) return false;
      HandleStoreDutyNotice(id, wParam, lParam);
      return true;
  }
}
