// The relay's handlers of the notifications that decide a client run: the
// end of a login, a failed login, a changed password, a login the service
// ended, and the upgrade check.
#include <apigate/account_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstring>

#include "base/app_context.h"
#include "base/helpers/app_paths.h"
#include "base/helpers/text_convert.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "shell/account_lock.h"
#include "shell/check_update_dlg.h"
#include "shell/login_failure_text.h"
#include "shell/msg_recver.h"
#include "shell/session.h"
#include "shell/sign_in_failure_box.h"
#include "shell/start_state.h"
#include "shell/update_launch.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "ui/tip_dialogs.h"

namespace {

bool InTokenLoginMode() {
  HubletLogin* login = GetLoginPtr();
  return login && login->GetKefuMode() != 0;
}

// The account text the user folder is named by (`GetUserDataPath`).
std::string SignedInFolderName() {
  HubletLogin* login = GetLoginPtr();
  const char* record = login ? login->GetLoginParam() : nullptr;
  return record ? vexbase::FieldText(record, sizeof(SdkLoginParam::achUser)) : std::string();
}

int ResultCode(WPARAM wParam) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  return result ? result->nCode : -1;
}

void ShowWeakPasswordReminder(HWND owner) {
  auto* tip = new CModifyTipDlg();
  if (!tip->Create(owner, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                   WS_EX_TOOLWINDOW)) {
    delete tip;
    return;
  }
  tip->CenterWindow();
  tip->ShowWindow(true);
}

}  // namespace

LRESULT CMsgRecver::OnLoginSuccess(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  const bool tokenLogin = InTokenLoginMode();
  // A token names the folder it signs in to only now (a hand-over took its
  // account's lock before it asked): a folder another client of this
  // computer holds stays that client's, and this run ends.
  if (tokenLogin && !TakeAccountLock(SignedInFolderName())) {
    ShowSignInFailureAndQuit(LangText("STRING_ACCOUNT_IN_USE"));
    return 1;
  }
  CreateUserFolders();
  if (!tokenLogin && context && context->hLoginDlg) ::SendMessageW(context->hLoginDlg, WM_UI_LOGIN_SUCCESS, wParam, lParam);
  CreateMainWnd();
  HubletLogin* login = GetLoginPtr();
  if (!tokenLogin && login && context) {
    const auto* result = reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult());
    if (result && result->nWeakPswFlag != 0) ShowWeakPasswordReminder(context->hMainWnd);
  }
  HubletMain* main = GetMainPtr();
  if (main) main->RefreshOrg();
  if (main && login && login->GetUserInfo()) {
    SdkUserInfo user{};
    std::memcpy(&user, login->GetUserInfo(), sizeof(user));
    // The fifth and the third 32-bit fields of the user record.
    main->GetProjectAngle(user.dwBAutoId, user.dwUserId);
  }
  if (main) main->GetUserConfig();
  return 1;
}

LRESULT CMsgRecver::OnLoginFailed(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!InTokenLoginMode()) {
    // The dialog's user may try another account: this one is left to
    // other clients meanwhile.
    if (context && context->hLoginDlg) {
      DropAccountLock();
      ::SendMessageW(context->hLoginDlg, WM_UI_LOGIN_FAILED, wParam, lParam);
    }
    return 1;
  }
  // A token login has no dialog to tell: the reason goes into a box, and
  // the run ends when it is closed.
  ShowSignInFailureAndQuit(
      LoginFailureText(reinterpret_cast<const SdkResult*>(wParam), reinterpret_cast<const SdkLoginInfo*>(lParam)));
  return 1;
}

LRESULT CMsgRecver::OnModifyPwd(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const int code = ResultCode(wParam);
  if (code != 0) {
    ShowNotifyMsg(GetErrorCodeText(code));
    return 1;
  }
  ShowNotifyMsg(LangText("STRING_MD_PWD_SUC_MRP"));
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) ::SendMessageW(context->hMainWnd, WM_UI_PASSWORD_CHANGED, 0, 0);
  return 1;
}

LRESULT CMsgRecver::OnLoginKicked(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (!context || !context->hMainWnd) return 1;
  const int code = ResultCode(wParam);
  if (code == 14) ::SendMessageW(context->hMainWnd, WM_UI_RELOGIN_ELSEWHERE, wParam, lParam);
  if (code == 16) ::SendMessageW(context->hMainWnd, WM_UI_RELOGIN_ELSEWHERE2, wParam, lParam);
  return 1;
}

LRESULT CMsgRecver::OnCheckUpgrade(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  if (context && context->hUpdateDlg) ::PostMessageW(context->hUpdateDlg, WM_CLOSE, 0, 0);
  const auto* info = reinterpret_cast<const UpgradeInfo*>(lParam);
  if (ResultCode(wParam) == 0 && info && (info->nStrategy == 1 || info->nStrategy == 2)) {
    if (!OfferUpdateInPlace(*info, vexbase::WideToUtf8(GetModulePath()))) return 1;
    HubletCfg* config = GetConfigPtr();
    const bool forced = info->nStrategy == 2 || (config && config->GetUpdateMode() == 0);
    HWND dialog = CCheckUpdateDlg::Open(hwnd_, forced);
    if (context) context->hUpdateDlg = dialog;
    if (dialog) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A start after the service ended the session says why first: the login
    // dialog with its tip stays above the offer.
    if (dialog && context && context->hLoginDlg && GetStartState().repeatLogin) {
      BringWindowToTop(context->hLoginDlg);
    }
    return 1;
  }
  if (info && info->bAuto == 0) {
    ShowNotifyMsg(JoinWords({LangText("STRING_LAST_VERSION_NO_UPDATE"), LangText("STRING_CUR_VERSION_MRP"),
                             Utf8ToCString(GetClientVersion()), LangText("STRING_CUR_VERSION_END")}));
  }
  return 1;
}
