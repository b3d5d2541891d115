/*
 * Runs the sign-in dialog from filling the account list to closing the window. LogIn checks the
 * input, takes the account's lock, switches to the waiting page and calls Login; the outcome
 * arrives as a window message that ends the waiting state and either closes the dialog or puts the
 * reason in the tip row. loggingIn in the shared StartState blocks a second request in between.
 * The network timer writes to the same tip row, and networkTipShown_ records whether the text
 * there is its own. The code given to CloseWith decides whether the message loop ends too.
 */
#include "shell/login_dlg.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>
#include <apigate/account_records.h>
#include <hublet/hublet.h>
#include <vexor/base/service_settings_path.h>
#include <vexor/base/text.h>
#include <vexor/directui/animation.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <corekit/ini_file.h>

#include "base/app_context.h"
#include "shell/account_lock.h"
#include "shell/clear_account_dlg.h"
#include "shell/login_failure_text.h"
#include "base/notify_boxes.h"
#include "shell/start_state.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/app_paths.h"
#include "base/upload_statistics.h"
#include "ui/client_ini.h"
#include "ui/error_texts.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "ui/process_launch.h"
#include "base/helpers/text_convert.h"
#include "ui/tip_dialogs.h"

using DirectUICore::CControlUI;
using DirectUICore::TNotifyUI;

namespace {

constexpr int kLoginDlgWidth = 500;
constexpr int kLoginDlgHeight = 300;
constexpr int kLoginDlgTipHeight = 350;
constexpr int kLoginEventId = 1000001;

// One interface that has an address, is up and running and is not the loopback is enough. If the
// list can't be read, the answer is no network.
bool SystemHasNetwork() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (entry->ifa_addr && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) &&
        !(entry->ifa_flags & IFF_LOOPBACK))
      up = true;
  }
  freeifaddrs(list);
  return up;
}

bool (*g_networkProbe)() = SystemHasNetwork;

// Cuts spaces, tabs and line ends at both ends only: "  a b " has first 2 and last 4, so 3
// characters from 2 give "a b". A text of nothing but blanks comes back empty, which LogIn treats
// as no input.
std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  const size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::wstring AccountOf(const SdkLoginParam& record) {
  return vexbase::Utf8ToWide(vexbase::FieldText(record.achUser));
}

// A page of the portal or the vendor's site: a setting of the installation.
std::string WebPageSetting(const char* key, const char* fallback) {
  lIniFile ini(vexbase::ServiceSettingsPath());
  return ini.readString("client", key, fallback);
}

}  // namespace

// One state for the whole process, created on the first call. Callers get a reference, so what one
// of them sets here the others see.
StartState& GetStartState() {
  static StartState state;
  return state;
}

UI_BEGIN_EVENT_TABLE(CLoginDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnLogin", OnLoginClick)
UI_ON_NOTIFY(L"return", L"EditPwd", OnLoginClick)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMinimise)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSaveClick)
UI_ON_NOTIFY(L"click", L"BtnAutoLogin", OnAutoLoginClick)
UI_ON_NOTIFY(L"click", L"BtnContactUs", OnContactUs)
UI_ON_NOTIFY(L"click", L"BtnForgetPwd", OnForgetPwd)
UI_ON_NOTIFY(L"click", L"BtnClearAccount", OnClearAccount)
UI_ON_NOTIFY(L"itemselect", L"CbAccount", OnAccountSelect)
UI_ON_NOTIFY(L"textchanged", L"CbAccount", OnAccountTyped)
UI_ON_NOTIFY(L"timer", L"LayoutLogin", OnTimer)
UI_ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
UI_ON_MESSAGE(WM_UI_LOGIN_SUCCESS, OnLoginSuccess)
UI_ON_MESSAGE(WM_UI_LOGIN_FAILED, OnLoginFailed)
UI_ON_MESSAGE(WM_UI_EXIT_FOR_UPDATE, OnExitForUpdate)
UI_END_EVENT_TABLE()

CLoginDlg::CLoginDlg() : CAppWindow(L"LOGIN_DLG.xml", 255, true) {}

// Defined here because the header only forward-declares CTipDlg, and destroying hint_ needs the
// complete type.
CLoginDlg::~CLoginDlg() = default;

// A null probe puts the system check back, so g_networkProbe can be called without a test.
void CLoginDlg::SetNetworkProbe(bool (*probe)()) { g_networkProbe = probe ? probe : SystemHasNetwork; }

bool CLoginDlg::NetworkIsUp() { return g_networkProbe(); }

// A control the layout lacks, or one of another type, leaves its pointer null; that is why the
// other methods test the pointers before use.
void CLoginDlg::Init() {
  account_ = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbAccount"));
  password_ = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditPwd"));
  save_ = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnSave"));
  autoLogin_ = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnAutoLogin"));
  tipText_ = FindControl(L"TipText");
  tipPage_ = FindControl(L"TipPage");
  loginPage_ = FindControl(L"LoginPage");
  loggingPage_ = FindControl(L"LoginingPage");
  layout_ = FindControl(L"LayoutLogin");
  if (auto* contact = FindControl(L"BtnContactUs")) contact->SetVisible(true);
  // No demonstration account and no sign-up in this client.
  for (const wchar_t* hidden : {L"BtnExp", L"BtnRegistUser"}) {
    if (auto* control = FindControl(hidden)) control->SetVisible(false);
  }
  if (auto* forget = FindControl(L"BtnForgetPwd")) forget->SetVisible(true);

  hint_ = std::make_unique<CTipDlg>();
  hint_->Create(hwnd_, L"", WS_POPUP, WS_EX_TOOLWINDOW);

  if (HubletLogin* login = GetLoginPtr()) login->GetUserInfoList(&remembered_);
  if (account_) {
    // Row i stands for remembered_[i]. OnAccountSelect relies on this when it uses the row index
    // on the vector, so both must change together.
    for (size_t i = 0; i < remembered_.size(); ++i) account_->AddItem(AccountOf(remembered_[i]), i);
    if (!remembered_.empty()) account_->SelectItem(0);
  }
  if (GetStartState().repeatLogin) ShowTip(LangText("STRING_TOKEN_ERROR_TIP"), true);
  if (layout_) pm_.SetTimer(layout_, kNetworkTimer, 5000);
}

// After a restart the box is cleared instead of obeyed, so the dialog waits for the user.
void CLoginDlg::StartAutoLogin() {
  if (restart_) {
    if (autoLogin_) autoLogin_->SetCheck(false, false);
    return;
  }
  if (autoLogin_ && autoLogin_->GetCheck()) LogIn();
}

void CLoginDlg::Resize(int height) {
  SetWindowPos(hwnd_, nullptr, 0, 0, kLoginDlgWidth, height, SWP_NOMOVE | SWP_NOZORDER);
}

// Each call drops networkTipShown_, so a text from another caller is not taken for the network
// notice. OnTimer therefore sets the flag after its call, not before.
void CLoginDlg::ShowTip(const std::wstring& text, bool show) {
  networkTipShown_ = false;
  if (!show) {
    Resize(kLoginDlgHeight);
    if (tipPage_) tipPage_->SetVisible(false);
    return;
  }
  Resize(kLoginDlgTipHeight);
  if (tipPage_) tipPage_->SetVisible(true);
  if (!tipText_) return;
  tipText_->SetText(text);
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(tipText_);
  const size_t lineBreak = text.find(L"\r\n");
  // A text with a line break gets the taller row and HTML display. Its tooltip is the same text
  // with the first break taken out, so "ab\r\ncd" becomes "abcd".
  if (lineBreak != std::wstring::npos) {
    if (label) label->SetShowHtml(true);
    tipText_->SetFixedHeight(40);
    std::wstring joined = text;
    joined.erase(lineBreak, 2);
    tipText_->SetToolTip(joined);
  } else {
    if (label) label->SetShowHtml(false);
    tipText_->SetFixedHeight(23);
    tipText_->SetToolTip(text);
  }
}

void CLoginDlg::ShowInputHint(CControlUI* field, const char* key) {
  if (!hint_ || !hint_->GetHWND() || !field) return;
  // The hint is a window of its own, so the point just right of the field must be converted from
  // client to screen coordinates. Its height is kept and only the width is set.
  POINT corner{field->GetPos().right + 1, field->GetPos().top};
  ClientToScreen(hwnd_, &corner);
  RECT current{};
  GetWindowRect(hint_->GetHWND(), &current);
  const int width = DirectUICore::DpiManager::GetInstance()->ScaleInt(100);
  SetWindowPos(hint_->GetHWND(), nullptr, corner.x, corner.y, width, current.bottom - current.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  hint_->ShowTimedTip(LangText(key));
}

// Flag, pages and animation change together. Both outcome handlers must call this with false, or
// LogIn would go on returning early.
void CLoginDlg::SetPending(bool pending) {
  GetStartState().loggingIn = pending;
  if (loggingPage_) loggingPage_->SetVisible(pending);
  if (loginPage_) loginPage_->SetVisible(!pending);
  if (auto* anim = dynamic_cast<DirectUICore::CAnimationUI*>(FindControl(L"LoginAnim"))) {
    if (pending) {
      anim->PlayAnimation();
    } else {
      anim->StopAnimation();
    }
  }
}

void CLoginDlg::LogIn() {
  // Counted before the loggingIn test, so a press during a pending login is counted as well.
  ReportStatisticsEvent(kLoginEventId);
  if (GetStartState().loggingIn) return;
  ShowTip(std::wstring(), false);
  if (auto* button = FindControl(L"BtnLogin")) button->SetFocus();
  const std::wstring account = account_ ? Trimmed(account_->GetText()) : std::wstring();
  if (account.empty()) {
    ShowInputHint(account_, "STRING_LOGIN_AFTER_INPUT_ACCOUNT");
    return;
  }
  const std::wstring password = password_ ? Trimmed(password_->GetText()) : std::wstring();
  if (password.empty()) {
    ShowInputHint(password_, "STRING_LOGIN_AFTER_INPUT_PWD");
    return;
  }
  SdkLoginParam param{};
  CStringToUtf8(account, param.achUser, sizeof(param.achUser));
  // Signed in beside another client of this computer with the same
  // account, both would write its folder.
  if (!TakeAccountLock(vexbase::FieldText(param.achUser))) {
    ShowTip(LangText("STRING_ACCOUNT_IN_USE"), true);
    return;
  }
  // Comes after the last check that can return early, so a refused input leaves the login page in
  // view, and before Login, so the flag is already set when the outcome is handled.
  SetPending(true);
  CStringToUtf8(password, param.achPwd, sizeof(param.achPwd));
  param.bRememberMe = save_ && save_->GetCheck() ? 1 : 0;
  param.bAutoLogin = autoLogin_ && autoLogin_->GetCheck() ? 1 : 0;
  param.bExpMode = 0;
  Login(&param);
  std::memset(param.achPwd, 0, sizeof(param.achPwd));
}

void CLoginDlg::OnLoginClick(TNotifyUI&) { LogIn(); }

// Only Enter is marked handled; other keys keep their normal processing. If Enter also arrives as
// the password field's "return" event, the loggingIn test in LogIn stops a second request.
LRESULT CLoginDlg::OnKeyDown(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != VK_RETURN) return 0;
  handled = true;
  LogIn();
  return 0;
}

void CLoginDlg::OnMinimise(TNotifyUI&) { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

// The code is stored before Close because OnClose reads it: 1 also ends the message loop, 0 after
// a login does not, and neither does the initial 2.
void CLoginDlg::CloseWith(UINT code) {
  closeCode_ = code;
  Close(code);
}

void CLoginDlg::OnCloseClick(TNotifyUI&) { CloseWith(1); }

// Automatic login needs a saved password, so clearing this box clears the other one;
// OnAutoLoginClick applies the same rule from its side.
void CLoginDlg::OnSaveClick(TNotifyUI&) {
  if (save_ && !save_->GetCheck() && autoLogin_) autoLogin_->SetCheck(false, false);
}

void CLoginDlg::OnAutoLoginClick(TNotifyUI&) {
  if (autoLogin_ && autoLogin_->GetCheck() && save_) save_->SetCheck(true, false);
}

void CLoginDlg::OnContactUs(TNotifyUI&) { OpenWebPage(WebPageSetting("home_page", "www.vexor.example/")); }

void CLoginDlg::OnForgetPwd(TNotifyUI&) {
  OpenWebPage(WebPageSetting("password_page", "www.vexor.example/password"));
}

void CLoginDlg::OnAccountSelect(TNotifyUI&) {
  if (!account_) return;
  const int index = account_->GetCurSel();
  if (index < 0 || static_cast<size_t>(index) >= remembered_.size()) return;
  const SdkLoginParam& record = remembered_[static_cast<size_t>(index)];
  if (autoLogin_) autoLogin_->SetCheck(record.bAutoLogin != 0, false);
  // With modifiedPassword set, row 0 gets an empty password even if its record has bRememberMe 1;
  // the same record in row 1 would be filled in. The save box is cleared along with the password.
  const bool emptyPassword = record.bRememberMe == 0 || (GetStartState().modifiedPassword && index == 0);
  if (save_) save_->SetCheck(!emptyPassword, false);
  if (password_) password_->SetText(emptyPassword ? std::wstring() : Utf8ToCString(vexbase::FieldText(record.achPwd).c_str()));
}

void CLoginDlg::OnAccountTyped(TNotifyUI&) {
  if (!account_) return;
  const std::wstring typed = account_->GetText();
  for (int i = 0; i < account_->GetCount(); ++i) {
    CControlUI* row = account_->GetItemAt(i);
    // Keeps the rows that start with the typed text, case included: "ad" keeps "admin" and hides
    // "bad" and "a". An empty box shows every row. Rows are hidden, not removed, so their indexes
    // still match remembered_.
    if (row) row->SetVisible(row->GetText().compare(0, typed.size(), typed) == 0);
  }
}

void CLoginDlg::OnTimer(TNotifyUI& msg) {
  if (msg.wParam != kNetworkTimer) return;
  // A network that is up takes away only the check's own notice: a refused
  // login's reason stays until the next try.
  if (!g_networkProbe()) {
    ShowTip(LangText("STRING_NET_INVAIL_TIP_LGP"), true);
    networkTipShown_ = true;
  } else if (networkTipShown_) {
    ShowTip(std::wstring(), false);
  }
}

// The account removed is the one the box shows: the row picked last may be
// another, typed over since (and a text no account is remembered under
// removes nothing).
void CLoginDlg::OnClearAccount(TNotifyUI&) {
  if (!account_) return;
  const std::wstring shown = Trimmed(account_->GetText());
  const bool remembered = std::any_of(remembered_.begin(), remembered_.end(),
                                      [&](const SdkLoginParam& record) { return AccountOf(record) == shown; });
  if (remembered) RemoveAccount(shown);
}

// Nothing changes unless the confirmation closes with 1. Then the password field, the stored
// records, the optional folder and the combo rows follow in turn.
void CLoginDlg::RemoveAccount(const std::wstring& account) {
  CClearAccountDlg confirm;
  if (!confirm.Create(hwnd_, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_WINDOWEDGE)) return;
  confirm.CenterWindow();
  if (confirm.ShowModal() != 1) return;
  if (account_ && Trimmed(account_->GetText()) == account && password_) password_->SetText(std::wstring());
  HubletLogin* login = GetLoginPtr();
  for (auto it = remembered_.begin(); it != remembered_.end();) {
    if (AccountOf(*it) == account) {
      // Must run before the erase, which destroys the record that achUser belongs to. The loop
      // goes on after a match, so duplicates of the name go too.
      if (login) login->DelUserInfo(it->achUser);
      it = remembered_.erase(it);
    } else {
      ++it;
    }
  }
  // Only that account's own folder is emptied (its name made safe first);
  // the folder itself stays.
  if (confirm.Mode() == 1) DeleteFolderTree(UserFolderOf(account), false);
  if (account_) {
    // Runs from the end because a removal shifts the later rows down: with row 2 gone, rows 1 and
    // 0 keep their places.
    for (int i = account_->GetCount() - 1; i >= 0; --i) {
      CControlUI* row = account_->GetItemAt(i);
      if (row && row->GetText() == account) account_->RemoveAt(i);
    }
  }
}

void CLoginDlg::WarnAboutAdminName() {
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  if (!user) return;
  std::string name = vexbase::FieldText(user->achUserName);
  // Upper-casing makes "admin" and "Admin" match alike. The unsigned char parameter matters, since
  // toupper is undefined for negative values, which bytes above 127 can be as plain char.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name != "ADMIN") return;
  if (ReadIniInt(GetUserConfigIniPath(), "MessageTipMode", "IgnoreAdminTipMode", 0) != 0) return;
  CTipAdminMsgbox box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{LangText(user->dwIsSystem != 0 ? "STRING_ACCOUNT_WARNTIP1" : "STRING_ACCOUNT_WARNTIP2"),
                             LangText("STRING_TIP"), hwnd_, 0});
  if (!box.Create(hwnd_, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                  WS_EX_TOOLWINDOW))
    return;
  box.ShowNoRemindCheck();
  box.CenterWindow();
  box.ShowModal();
}

LRESULT CLoginDlg::OnLoginSuccess(WPARAM, LPARAM, bool& handled) {
  handled = true;
  SetPending(false);
  // Stopped before the admin notice, whose modal loop could otherwise still deliver ticks and
  // bring up the network tip.
  if (layout_) pm_.KillTimer(layout_, kNetworkTimer);
  WarnAboutAdminName();
  CloseWith(0);
  return 0;
}

// The message carries pointers to the result and the lock-out figures; both are used only during
// this call. ShowTip leaves networkTipShown_ false, so a returning network does not remove the
// reason.
LRESULT CLoginDlg::OnLoginFailed(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  SetPending(false);
  ShowTip(LoginFailureText(reinterpret_cast<const SdkResult*>(wParam), reinterpret_cast<const SdkLoginInfo*>(lParam)),
          true);
  return 0;
}

LRESULT CLoginDlg::OnExitForUpdate(WPARAM, LPARAM, bool& handled) {
  handled = true;
  HideOwnWindows();
  FreeHublet();
  RunDaemonCmd(TerminateSelfArgs());
  CloseWith(1);
  return 0;
}

LRESULT CLoginDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (closeCode_ == 1) PostQuitMessage(0);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

// The handle is cleared only if it is still this window's, so that of another login dialog stays.
void CLoginDlg::OnFinalMessage(HWND hwnd) {
  if (AppContext* context = GetAppContext(); context && context->hLoginDlg == hwnd) context->hLoginDlg = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}
