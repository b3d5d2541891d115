#include "shell/frontdesk_app.h"

#include <hublet/hublet.h>

#include <cstring>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/skin_shadow.h>
#include <vexor/directui/window.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "shell/account_lock.h"
#include "shell/area_services.h"
#include "shell/client_lock.h"
#include "shell/login_dlg.h"
#include "shell/msg_recver.h"
#include "shell/sign_in_failure_box.h"
#include "shell/start_dlg.h"
#include "shell/start_state.h"
#include "devices/device_view.h"
#include "base/upload_statistics.h"
#include "ui/system_capability.h"
#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"
#include "ui/damaged_file_notice.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"
#include "ui/process_launch.h"
#include "base/helpers/text_convert.h"
#include "vexord/link_handover.h"

namespace {

constexpr int kWideWorkAreaPixels = 2560;
// A client that holds the data folder may still be starting: its hidden
// window comes once its business layer is up.
constexpr int kRunningClientWaitMs = 15000;
constexpr int kRunningClientPollMs = 100;

std::wstring TrimmedLine(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The player module takes the launcher's monitor device as a writable text.
void HandMonitorToPlayer(const std::string& monitor) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  std::vector<char> text(monitor.begin(), monitor.end());
  text.push_back('\0');
  player->SetStartParam(text.data());
}

// A window of this client shown, restored when minimised, and raised; the
// client's open prompts (the update offer, a message box) stay above it.
void BringForward(HWND window) {
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  BringWindowToTop(window);
  SetForegroundWindow(window);
  const AppContext* context = GetAppContext();
  if (!context) return;
  for (HWND prompt : {context->hUpdateDlg, context->hMsgBox, context->hNotifyMsg}) {
    if (prompt && prompt != window && IsWindowVisible(prompt)) BringWindowToTop(prompt);
  }
}

HWND WaitForRunningClient() {
  for (int waited = 0;; waited += kRunningClientPollMs) {
    if (HWND client = FindWindowW(L"HideWnd", nullptr)) return client;
    if (waited >= kRunningClientWaitMs) return nullptr;
    Sleep(kRunningClientPollMs);
  }
}

}  // namespace

CFrontdeskApp::CFrontdeskApp(std::wstring commandLine, PasswordSource password)
    : commandLine_(std::move(commandLine)), password_(std::move(password)) {}

CFrontdeskApp::~CFrontdeskApp() {
  if (hideWnd_ && IsWindow(hideWnd_)) DestroyWindow(hideWnd_);
}

bool CFrontdeskApp::Init() {
  using DirectUICore::CPaintManagerUI;
  if (!TakeDataFolder()) return false;
  // A client of the launcher opens its login dialog, its main window and
  // its dialogs over the monitor the launcher gave it, also after a logout.
  DirectUICore::CWindowWnd::SetHomeMonitor(vexbase::Utf8ToWide(vexbase::LauncherMonitor()));
  const std::wstring programFolder = GetModulePath();
  CPaintManagerUI::SetResourcePath(programFolder + L"ResCfg/");
  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  if (workArea.right - workArea.left >= kWideWorkAreaPixels && DirectUICore::DpiManager::GetInstance()->SetAdaptDPI()) {
    DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
    dpi->SetScale(dpi->GetMainMonitorDPI());
    CPaintManagerUI::SetPaintGdiplus(true);
  }
  DirectUICore::CSkinShadow::Initialize(CPaintManagerUI::GetInstance());
  DirectUICore::CSkinShadow::SetImage(programFolder + L"ResCfg/SHADOW_COM_BK.png");

  InitHublet();
  LogDamagedFiles();
  HubletCfg* config = GetConfigPtr();
  const bool english = config && config->GetLanguageType() == 2;
  LoadClientLanguage(vexbase::ProgramFolder() + "i18n", english);
  ReportDamagedLayouts();

  ParseStartFlags();
  CreateDataFolders();
  CMsgRecver::CreateAndRegister();
  RegisterAreaServices();
  if (!CreateHideWnd()) return false;
  if (!GetSystemCapability()) SetSystemCapability(new SystemCapability(CapabilityProbe()));
  if (GetSystemCapability()->GetLevel() == 2 && config) config->SetVideoDecode(0, 1);
  if (!GetAppContext()) ResetAppContext();
  if (!GetUploadStatistics()) SetUploadStatistics(new CUploadStatistics(PlayerModuleStatisticsSender()));
  // One viewer-count refresher for the process, from the first start-up
  // on; it lives until the process ends.
  static CDeviceView* viewerCounts = new CDeviceView();
  (void)viewerCounts;

  if (!GoUrlLoginCmd() && !GoNormalLoginCmd()) {
    ShowStartDlg();
    ShowLoginDlg();
  }
  DeleteLogByDaemon();
  return true;
}

int CFrontdeskApp::Run() {
  const int code = DirectUICore::CPaintManagerUI::MessageLoop();
  // What was recorded after the last upload stays unsent.
  delete GetUploadStatistics();
  SetUploadStatistics(nullptr);
  DirectUICore::CPaintManagerUI::Term();
  return code;
}

void CFrontdeskApp::ParseStartFlags() {
  StartState& state = GetStartState();
  const std::wstring rest = commandLine_.size() > 1 ? commandLine_.substr(1) : std::wstring();
  if (rest.find(L"-Restart") != std::wstring::npos) state.restart = true;
  if (rest.find(L"-RepeatLog") != std::wstring::npos) state.restart = state.repeatLogin = true;
  if (rest.find(L"-ModifyLog") != std::wstring::npos) state.restart = state.modifiedPassword = true;
}

void CFrontdeskApp::CreateDataFolders() {
  vexbase::EnsureFolder(vexbase::DataFolder());
  vexbase::EnsureFolder(vexbase::DataFolder() + "log/");
}

bool CFrontdeskApp::CreateHideWnd() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = HideWndProc;
  wc.lpszClassName = L"HideWnd";
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // Links and second starts go to the user's own client, never to one of
  // the launcher's monitors.
  if (!vexbase::LauncherMonitor().empty() || FindWindowW(L"HideWnd", nullptr)) return true;
  hideWnd_ = CreateWindowExW(0, L"HideWnd", L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             nullptr, nullptr, nullptr, nullptr);
  return hideWnd_ != nullptr;
}

bool CFrontdeskApp::TakeDataFolder() {
  if (HoldClientLock(ClientLockFile(vexbase::DataFolder()))) return true;
  // A second client would write the same stores: the running one comes
  // forward (and takes this start's token login) instead.
  const std::optional<std::wstring> command = UrlLoginCommand();
  const HWND client = WaitForRunningClient();
  const bool taken = client && vexord::SendToRunningClient(client, command ? vexbase::WideToUtf8(*command) : "");
  vexbase::OutputDebugText(taken ? "vexor: the client that runs on this data folder was brought forward\n"
                                 : "vexor: a client runs on this data folder and did not answer\n");
  return false;
}

std::optional<std::wstring> CFrontdeskApp::UrlLoginCommand() {
  const std::wstring line = TrimmedLine(commandLine_);
  const size_t at = line.find(L"vexor_kefu:");
  if (at == std::wstring::npos) return std::nullopt;
  std::wstring command = line.substr(at + 11);
  // The link handler hands the command over on standard input, so the
  // token is never on a command line other users can read.
  if (command == L"-") command = vexbase::Utf8ToWide(password_());
  return command;
}

bool CFrontdeskApp::GoUrlLoginCmd() {
  vexbase::OutputDebugText("CFrontdeskApp::GoUrlLoginCmd entry");
  const std::optional<std::wstring> command = UrlLoginCommand();
  if (command) DoKefuCmd(*command);
  vexbase::OutputDebugText("CFrontdeskApp::GoUrlLoginCmd leave");
  return command.has_value();
}

void CFrontdeskApp::DoKefuCmd(const std::wstring& text) {
  const std::optional<KefuCommand> command = ParseKefuCommand(text);
  if (!command) {
    // The command holds a token: only that it was incomplete is written.
    vexbase::OutputDebugText("CFrontdeskApp::DoKefuCmd incomplete command");
  } else if (HubletLogin* login = GetLoginPtr()) {
    login->SetKefuMode(command->kefuMode);
    login->LoginKefu(&command->login);
    if (command->page) SetKefuRequest(*command->page);
  }
}

void CFrontdeskApp::TakeLinkFromHandler(const std::wstring& command) {
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) {
    // Signed in already: the link brings the client forward.
    BringForward(context->hMainWnd);
    return;
  }
  if (command.empty() || !ParseKefuCommand(command)) {
    if (context && context->hLoginDlg) BringForward(context->hLoginDlg);
    return;
  }
  // The token login takes over from the login dialog; closing it this way
  // does not end the run.
  if (context && context->hLoginDlg) SendMessageW(context->hLoginDlg, WM_CLOSE, 0, 0);
  DoKefuCmd(command);
}

LRESULT CALLBACK CFrontdeskApp::HideWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Links come from the link handler, sent (never posted) by a process of
  // this user (the window layer refuses other users).
  if (msg == WM_COPYDATA && VexMessageSenderProcessId() != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data && data->dwData == vexord::kLinkCopyData && data->cbData <= vexord::kLinkMaxBytes &&
        (data->lpData || data->cbData == 0)) {
      const std::string utf8 = data->lpData ? std::string(static_cast<const char*>(data->lpData), data->cbData) : "";
      TakeLinkFromHandler(vexbase::Utf8ToWide(utf8));
      return 1;
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool CFrontdeskApp::GoNormalLoginCmd() {
  vexbase::OutputDebugText("CFrontdeskApp::GoNormalLoginCmd entry");
  const std::wstring line = TrimmedLine(commandLine_);
  size_t at = line.find(L"normalLoginFull:");
  int mode = 5;
  size_t length = 16;
  if (at == std::wstring::npos) {
    at = line.find(L"groupPoll:");
    mode = 4;
    length = 10;
  }
  if (at == std::wstring::npos) {
    vexbase::OutputDebugText("CFrontdeskApp::GoNormalLoginCmd leave");
    return false;
  }
  std::wstring argument = line.substr(at + length);
  const size_t blank = argument.find(L' ');
  if (blank != std::wstring::npos) argument.resize(blank);
  SdkLoginParam param{};
  std::string monitor;
  const bool usable = ParseHandOverLogin(argument, password_, &param, &monitor);
  // An account another client of this computer is signed in with (the
  // user's own, or another monitor's) would share its folder: this monitor
  // is told so and its client ends instead.
  const bool free = !usable || TakeAccountLock(vexbase::FieldText(param.achUser));
  if (usable && free) {
    if (!monitor.empty()) HandMonitorToPlayer(monitor);
    Login(&param);
  }
  std::memset(param.achPwd, 0, sizeof(param.achPwd));
  if (HubletLogin* login = GetLoginPtr()) login->SetKefuMode(mode);
  if (!free) ShowSignInFailureAndQuit(LangText("STRING_ACCOUNT_IN_USE"));
  vexbase::OutputDebugText("CFrontdeskApp::GoNormalLoginCmd leave");
  if (!usable) {
    // A hand-over that signs nobody in would leave the user without a
    // window: the login dialog comes up instead.
    if (HubletLogin* login = GetLoginPtr()) login->SetKefuMode(0);
    ShowLoginDlg();
  }
  return true;
}

void CFrontdeskApp::ShowStartDlg() {
  if (ReadIniInt(GetLoginIniPath(), "Start", "FirstStart", 1) == 0) return;
  DeleteFolderTree(GetDataFolderPath() + L"upd", false);
  CStartDlg slides;
  if (slides.Create(nullptr, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) {
    slides.CenterWindow();
    slides.ShowModal();
  }
  WriteIniInt(GetLoginIniPath(), "Start", "FirstStart", 0);
}

CLoginDlg* CFrontdeskApp::ShowLoginDlg() {
  auto* dialog = new CLoginDlg();
  dialog->SetRestart(GetStartState().restart);
  if (!dialog->Create(nullptr, L"Vexor", WS_POPUP, WS_EX_LAYERED)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  SetWindowPos(dialog->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (AppContext* context = GetAppContext()) context->hLoginDlg = dialog->GetHWND();
  SetForegroundWindow(dialog->GetHWND());
  dialog->StartAutoLogin();
  if (HubletLogin* login = GetLoginPtr()) login->CheckUpgrade(1);
  return dialog;
}

void CFrontdeskApp::DeleteLogByDaemon() {
  const std::string log = vexbase::DataFolder() + "log";
  if (!IsDirectory(vexbase::Utf8ToWide(vexbase::DataFolder())) || !IsDirectory(vexbase::Utf8ToWide(log))) return;
  RunDaemonCmd({"-deletelogfile#\"" + log + "\""});
}

void CFrontdeskApp::SetKefuRequest(const KefuPageRequest& request) {
  AppContext* context = GetAppContext();
  if (!context) return;
  context->nKefuPage = request.page;
  context->nKefuSubPage = request.subpage;
  context->nKefuItem = request.item;
  context->nKefuParam = request.param;
}
