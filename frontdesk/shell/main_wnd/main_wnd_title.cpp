// The main window's title bar, title menu, notification-area icon, close
// choice and the ways out of the signed-in state.
#include <apigate/account_records.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/menu.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include "video/overlays/cash_info_cache.h"
#include "shell/main_wnd/singleton_dialogs.h"
#include "alarms/msg_center_dlg.h"
#include "alarms/store_keep_data.h"
#include "base/stores/keliu_logic.h"
#include "base/app_context.h"
#include "shell/main_wnd/feedback_dlg.h"
#include "shell/main_wnd/leave_daemon.h"
#include "shell/main_wnd/main_wnd.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/show_pic_ui.h"
#include "base/notify_boxes.h"
#include "base/portal_links.h"
#include "shell/main_wnd/quit_dlg.h"
#include "shell/settings/settings_dlg.h"
#include "shell/start_dlg.h"
#include "base/upload_statistics.h"
#include "devices/monitor_page.h"
#include "playback/tymbr_cache.h"
#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"
#include "ui/desktop_folders.h"
#include "ui/lang_text.h"
#include "ui/process_launch.h"
#include "base/helpers/text_convert.h"

using DirectUICore::TNotifyUI;

namespace {

constexpr UINT kTrayIconId = 1;
constexpr int kTitleMenuAlignment = 6;  // right of the point and below it
constexpr int kRightMessages = 2;

// The token of the login result and the signed-in account, as the portal
// pages want them.
struct PortalIdentity {
  std::string token;
  std::string account;
  std::string from;
};

// Each field is filled only if its source exists. Without a login module all three stay empty;
// without a login result the token and from stay empty while the account can still be set, because
// it comes from the login parameter and not from the result.
PortalIdentity CurrentPortalIdentity() {
  PortalIdentity identity;
  HubletLogin* login = GetLoginPtr();
  if (!login) return identity;
  if (const auto* result = reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult())) {
    identity.token = vexbase::FieldText(result->achToken);
    identity.from = vexbase::FieldText(result->achDomain);
  }
  if (const char* account = login->GetLoginParam()) identity.account = account;
  return identity;
}

// The suffix is appended as it stands to the finished address, so it has to bring its own
// separator, as "&from=..." does. An empty address means no page can be opened, and the call then
// does nothing.
void OpenPortalPage(const std::string& path, const std::string& suffix = std::string()) {
  const PortalIdentity identity = CurrentPortalIdentity();
  const std::string address = PortalPageAddress(path, identity.token, identity.account);
  if (!address.empty()) OpenWebPage(address + suffix);
}

// A missing login module counts as no web platform, so the menu entries that depend on it are left
// out.
bool TitleMenuIsWebPlatform() {
  HubletLogin* login = GetLoginPtr();
  return login && login->IsWebPlatform() != 0;
}

}  // namespace

// --- title bar

void CMainWnd::Minimise() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

// The message centre and the device configuration dialog are hidden even when minimiseAllowed_
// keeps the window itself up.
void CMainWnd::OnMinimise(TNotifyUI&) {
  CMsgCenterDlg::HideInstance();
  HideDeviceConfigDlg();
  if (minimiseAllowed_) Minimise();
}

void CMainWnd::OnMaximise(TNotifyUI&) {
  DirectUICore::CControlUI* appCenter = Control(L"AppCenterPage");
  // The page is hidden only while its own tab, number 4, is current. SendMessage returns after the
  // maximising is done, so the page reappears at the new size. Without the tab check, the
  // SetVisible(true) below would bring the page up over another tab.
  const bool appCenterTab = GetAppContext() && GetAppContext()->nCurTab == 4 && appCenter;
  if (appCenterTab) appCenter->SetVisible(false);
  SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  if (appCenterTab) appCenter->SetVisible(true);
  UpdateWindow(GetHWND());
}

void CMainWnd::OnRestore(TNotifyUI&) { SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0); }

void CMainWnd::OnMenuButton(TNotifyUI&) { OpenTitleMenu(); }

void CMainWnd::OnMessageButton(TNotifyUI&) {
  HubletLogin* login = GetLoginPtr();
  // A missing login module is treated like a missing right: the user gets the tip and the message
  // centre is not created.
  if (!login || !login->HasRight(kRightMessages)) {
    ShowNotifyMsg(LangText("STRING_MSG_RIGHT_TIP_VEP"), GetHWND());
    return;
  }
  HideDeviceConfigDlg();
  if (CMsgCenterDlg* centre = CMsgCenterDlg::CreateInstance()) centre->Show();
}

// The menu is deleted here only when CreateMenu fails; once created, it is left to run its own
// course after this method returns. Entries have to be removed before ShowAt displays the menu.
void CMainWnd::OpenTitleMenu() {
  if (!btnMenu_) return;
  auto* menu = new DirectUICore::CMenuWnd(L"TITLE_MENU.xml", &pm_);
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  if (!TitleMenuIsWebPlatform()) {
    menu->RemoveItem(L"menu_back_manager");
    menu->RemoveItem(L"menu_updata_log");
  }
  menu->AddSeparator(10, 0xFFF5F5F5);
  const RECT& pos = btnMenu_->GetPos();
  // The button's position is in client coordinates, while the menu is placed on the screen. The
  // button's lower left corner is therefore converted first, so that the menu hangs directly under
  // it.
  POINT corner{pos.left, pos.bottom};
  ClientToScreen(GetHWND(), &corner);
  menu->ShowAt(corner, kTitleMenuAlignment);
}

// Entries are told apart by control name, so a name changed in the menu's XML has to change here
// as well. A name that matches no branch does nothing.
void CMainWnd::OnMenuItem(TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring item = msg.sender->GetName();
  if (item == L"BtnMenuTrayExit") {
    Quit();
  } else if (item == L"menu_back_manager") {
    ReportStatisticsEvent(6000027);
    HubletLogin* login = GetLoginPtr();
    // Only modes 2 and 3 add the from field. With mode 2 and a from value of "abc" the suffix is
    // "&from=abc"; with mode 0, which also stands for a missing login module, it is empty.
    const int mode = login ? login->GetKefuMode() : 0;
    const PortalIdentity identity = CurrentPortalIdentity();
    const std::string from = (mode == 2 || mode == 3) ? "&from=" + identity.from : std::string();
    OpenPortalPage("/#?", from);
  } else if (item == L"menu_config") {
    ReportStatisticsEvent(6000028);
    CMsgCenterDlg::HideInstance();
    HideDeviceConfigDlg();
    ShowSettingDlg();
  } else if (item == L"menu_pic") {
    ReportStatisticsEvent(6000029);
    HubletCfg* config = GetConfigPtr();
    const std::wstring folder = config ? Utf8ToCString(config->GetSnapshotPath().c_str()) : std::wstring();
    // A missing configuration module, an empty path and a folder that does not exist all end in
    // the same tip.
    if (!folder.empty() && IsDirectory(folder)) {
      OpenFolderOrTell(folder, GetHWND());
    } else {
      ShowNotifyMsg(LangText("STRING_SNAPSHOT_TIP"), GetHWND());
    }
  } else if (item == L"menu_update") {
    ReportStatisticsEvent(6000030);
    if (HubletLogin* login = GetLoginPtr()) login->CheckUpgrade(0);
  } else if (item == L"menu_feedback") {
    CFeedBackDlg::Open(GetHWND());
  } else if (item == L"menu_contact_us") {
    ReportStatisticsEvent(6000032);
    OpenWebPage(MakerSiteAddress());
  } else if (item == L"menu_ver_intro") {
    ReportStatisticsEvent(6000033);
    // The slides object is made on first use and kept. If its window still exists, Create is
    // skipped and that window is centred and shown again.
    if (!slides_) slides_ = std::make_unique<CStartDlg>();
    slides_->SetOpenedFromMenu(true);
    if (slides_->GetHWND() || slides_->Create(GetHWND(), L"", WS_POPUP, 0)) {
      slides_->CenterWindow();
      slides_->ShowWindow(true);
    }
  } else if (item == L"menu_updata_log") {
    OpenPortalPage("/#/NewsCenter?");
  } else if (item == L"menu_online_repair") {
    if (TitleMenuIsWebPlatform()) {
      OpenPortalPage("/#/ReportProblem/index?");
    } else {
      ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_REPAIR_WITHOUT_WEB_TIP"), 0);
    }
  } else if (item == L"menu_logout") {
    Logout();
  }
}

// --- notification-area icon

void CMainWnd::AddTrayIcon() {
  vexshell::TrayIcon icon;
  icon.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetHWND()));
  icon.id = kTrayIconId;
  icon.callbackMessage = WM_UI_TRAY_ICON;
  icon.iconPath = vexbase::ProgramFolder() + "ResCfg/vexor_tray.png";
  // Without a tray host (the desktop back end has none) the window stays a
  // plain window: minimising iconifies it and nothing is hidden away.
  trayShown_ = vexshell::AddTrayIcon(icon);
}

// The icon is found again by the same window value and id that AddTrayIcon registered, so both
// places have to change together. Clearing trayShown_ makes a repeated call harmless, which
// matters because Quit and the final OnClose both come here.
void CMainWnd::RemoveTrayIcon() {
  if (!trayShown_) return;
  vexshell::RemoveTrayIcon(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetHWND())), kTrayIconId);
  trayShown_ = false;
}

// The mouse message arrives in lParam: releasing the right button opens the menu, and a left
// double click restores the window.
LRESULT CMainWnd::OnTrayIcon(WPARAM, LPARAM lParam, bool& handled) {
  handled = false;
  if (lParam == WM_RBUTTONUP) OpenTrayMenu();
  if (lParam == WM_LBUTTONDBLCLK) ::ShowWindow(GetHWND(), SW_RESTORE);
  return 0;
}

void CMainWnd::OpenTrayMenu() {
  auto* menu = new DirectUICore::CMenuWnd(L"WIDGET_MENU_TRAY.xml", &pm_);
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  // GetCursorPos already yields screen coordinates, so no conversion is needed as in
  // OpenTitleMenu.
  POINT cursor{};
  GetCursorPos(&cursor);
  menu->ShowAt(cursor, 0);
}

// --- close choice and leaving

void CMainWnd::OnClose(TNotifyUI&) { CloseChoice(); }

LRESULT CMainWnd::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!leaving_) {
    // Closed from outside the window's own ways (the desktop's close): the
    // same choice as the close button.
    handled = true;
    CloseChoice();
    return 0;
  }
  // With leaving_ set the close is final. Logout and the message handlers below do not remove the
  // icon themselves, so it has to go here; after Quit this call finds nothing left to do.
  RemoveTrayIcon();
  PostQuitMessage(0);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

// QuitTipMode 0 means the user has already confirmed a choice, and the stored quit mode is carried
// out unasked: mode 1 minimises, any other mode or a missing configuration module quits. A missing
// ini entry reads as 1, so the dialog appears.
void CMainWnd::CloseChoice() {
  HubletCfg* config = GetConfigPtr();
  const bool minimiseMode = config && config->GetQuitMode() == 1;
  if (ReadIniInt(GetUserConfigIniPath(), "MessageTipMode", "QuitTipMode", 1) == 0) {
    if (minimiseMode) {
      Minimise();
    } else {
      Quit();
    }
    return;
  }
  CQuitDlg dialog;
  dialog.choice = 1;
  if (!dialog.Create(GetHWND(), L"", WS_POPUP, 0)) return;
  dialog.CenterWindow();
  // OnOk closes the dialog with 1 and OnCancel with 2, so cancelling leaves the main window as it
  // is.
  if (dialog.ShowModal() != 1) return;
  if (dialog.choice == 1) {
    Minimise();
  } else {
    Quit();
  }
}

// Timers, loader and icon are stopped before LeaveThroughDaemon frees the business layer. Once
// leaving_ is set, a further call returns at once.
void CMainWnd::Quit() {
  if (leaving_) return;
  StopTimer(kNetworkTimer);
  StopTimer(kWidgetStatusTimer);
  KillTimer(GetHWND(), kNetworkTimer);
  if (monitorPage_) monitorPage_->StopLoader();
  RemoveTrayIcon();
  LeaveThroughDaemon("");
}

// The restart text goes unchanged to RunLeaveDaemon: empty from Quit and OnExitForUpdate, "r" from
// Logout, "rl" after a sign-in elsewhere and "rml" after a password change.
void CMainWnd::LeaveThroughDaemon(const std::string& restart) {
  // The business layer is freed before the daemon is asked, and the daemon
  // waits for this process to end: its last activity report goes out. The
  // device list's loader, which calls the business layer from its own
  // thread, ends first.
  if (monitorPage_) monitorPage_->StopLoader();
  // The picture tiles' loader downloads through the business layer too.
  PicLoadQueue::Get().StopLoader();
  StopShowPicLoader();
  FreeHublet();
  HideOwnWindows();
  RunLeaveDaemon(restart);
  // This has to be set before Close, since OnClose would otherwise take the close for a user's and
  // bring up the choice again.
  leaving_ = true;
  Close(1);
}

void CMainWnd::Logout() {
  if (leaving_) return;
  ReportStatisticsEvent(6000034);
  // The cached data of the signed-in account is dropped while the business layer still exists;
  // LeaveThroughDaemon frees it afterwards.
  ResetTymbrCache();
  ResetCashInfoCache();
  StoreKeepData::GetInstance()->Clear();
  CKeliuLogic::GetInstance()->Reset();
  LeaveThroughDaemon("r");
}

LRESULT CMainWnd::OnSignedInElsewhere(WPARAM, LPARAM, bool& handled) {
  static bool asked = false;
  handled = true;
  if (!asked) {
    // The flag is set before leaving starts, so a repeat of the message neither frees the business
    // layer nor runs the daemon a second time; it only marks the window as leaving and closes it.
    asked = true;
    LeaveThroughDaemon("rl");
    return 0;
  }
  leaving_ = true;
  Close(1);
  return 0;
}

LRESULT CMainWnd::OnPasswordChanged(WPARAM, LPARAM, bool& handled) {
  handled = true;
  LeaveThroughDaemon("rml");
  return 0;
}

LRESULT CMainWnd::OnExitForUpdate(WPARAM, LPARAM, bool& handled) {
  handled = true;
  LeaveThroughDaemon("");
  return 0;
}
