#include "video/snapshots/event_host_launch.h"

#include <corekit/log_file.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <sys/stat.h>

#include <thread>

#include "video/snapshots/event_dlg.h"

namespace {

constexpr int kEvhostLogChannel = 0;
constexpr const wchar_t* kEvhostWatchClass = L"EvHostWatch";
constexpr UINT kEvhostEndedMsg = WM_USER + 77;
constexpr UINT_PTR kEvhostKillTimer = 2;

struct EventHostState {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HWND hostWnd = nullptr;
  bool closedByClient = false;
  bool failed = false;
  bool running = false;
  int exitCount = 0;
  CEventDlg* control = nullptr;
  HWND watchWindow = nullptr;
  std::string folder;
  // A page asked for before the host announced its window: opened once it
  // has (a click on a web application while the host still starts).
  int pendingPage = 0;
  // The page the host was last told to open: opened again when the
  // client's language changes, so the page shown speaks the new one.
  int shownPage = 0;
};

EventHostState& HostState() {
  static EventHostState state;
  return state;
}

void EvhostLog(const char* text) {
  LogFile::GetInstance()->WriteInfoLog("event_host", __LINE__, kEvhostLogChannel, "[EventHost] %s", text);
}

bool EvhostFileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "X.exe" is found as "X" too, as the window layer starts it.
bool EvhostProgramExists(const std::string& path) {
  return EvhostFileExists(path) || EvhostFileExists(path.substr(0, path.size() - 4));
}

std::string EvhostProgramPath() {
  const EventHostState& state = HostState();
  const std::string folder = state.folder.empty() ? vexbase::ProgramFolder() : state.folder;
  const std::string inBrowser = folder + "browser/evhost.exe";
  return EvhostProgramExists(inBrowser) ? inBrowser : folder + "evhost.exe";
}

void ForgetHostProcess(EventHostState& state) {
  if (state.process) CloseHandle(state.process);
  state.process = nullptr;
  state.pid = 0;
  state.hostWnd = nullptr;
  state.running = false;
}

void OnHostEnded(DWORD pid) {
  EventHostState& state = HostState();
  if (pid == 0 || pid != state.pid) return;
  KillTimer(state.watchWindow, kEvhostKillTimer);
  ForgetHostProcess(state);
  ++state.exitCount;
  if (state.exitCount < kEvhostMaxEnds) {
    if (!state.closedByClient) LaunchEventHost(0, nullptr);
    return;
  }
  EvhostLog("the event host ended too often; it is not started again");
  state.failed = true;
  if (state.control && IsWindow(state.control->GetHWND())) {
    InvalidateRect(state.control->GetHWND(), nullptr, FALSE);
    PostMessageW(state.control->GetHWND(), WM_PAINT, 0, 0);
  }
}

LRESULT CALLBACK EvhostWatchProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  EventHostState& state = HostState();
  if (msg == kEvhostEndedMsg) {
    OnHostEnded(static_cast<DWORD>(wParam));
    return 0;
  }
  if (msg == WM_TIMER && wParam == kEvhostKillTimer) {
    KillTimer(window, kEvhostKillTimer);
    DWORD code = 0;
    if (state.process && GetExitCodeProcess(state.process, &code) && code == STILL_ACTIVE) {
      EvhostLog("the event host did not close when asked; it is ended");
      TerminateProcess(state.process, static_cast<UINT>(-1));
    }
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

HWND EvhostWatchWindow() {
  EventHostState& state = HostState();
  if (state.watchWindow && IsWindow(state.watchWindow)) return state.watchWindow;
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &EvhostWatchProcedure;
    wc.lpszClassName = kEvhostWatchClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  state.watchWindow = CreateWindowExW(0, kEvhostWatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  return state.watchWindow;
}

// Waits for the host to end and tells the GUI thread; touches no state.
// Without a handle the process was already gone.
void WatchEventHost(HANDLE process, DWORD pid, HWND watchWindow) {
  if (process) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  PostMessageW(watchWindow, kEvhostEndedMsg, pid, 0);
}

// A host that is still closing after the client asked is ended before a
// new one starts, so two never run at once.
void EndClosingHost(EventHostState& state) {
  if (!state.process) return;
  TerminateProcess(state.process, static_cast<UINT>(-1));
  KillTimer(state.watchWindow, kEvhostKillTimer);
  ForgetHostProcess(state);
}

int StartEventHost(EventHostState& state, CEventDlg* control) {
  EndClosingHost(state);
  state.failed = false;
  state.closedByClient = false;
  std::wstring commandLine = L" -h " + std::to_wstring(VexHandleValue(control->GetHWND())) + L" ";
  const std::wstring program = vexbase::Utf8ToWide(EvhostProgramPath());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    EvhostLog("the event host program did not start");
    state.failed = true;
    // The control shows that its page cannot be shown.
    InvalidateRect(control->GetHWND(), nullptr, FALSE);
    return 0;
  }
  state.process = info.hProcess;
  state.pid = info.dwProcessId;
  state.running = true;
  // The watcher's handle is opened before any other handle of the child is
  // closed, so a host that ended at once is still there to be waited for.
  HANDLE watched = OpenProcess(SYNCHRONIZE, FALSE, state.pid);
  if (info.hThread) CloseHandle(info.hThread);
  std::thread(WatchEventHost, watched, state.pid, EvhostWatchWindow()).detach();
  return 1;
}

bool SendEventHostText(ULONG_PTR kind, const std::string& text, CEventDlg* control) {
  const EventHostState& state = HostState();
  if (!control || !IsStartedHostWindow(state.hostWnd)) return false;
  std::u16string wide = vexbase::Utf8ToUtf16(text);
  COPYDATASTRUCT data{};
  data.dwData = kind;
  data.cbData = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  data.lpData = wide.data();
  SendMessageW(state.hostWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(control->GetHWND()), reinterpret_cast<LPARAM>(&data));
  return true;
}

}  // namespace

int LaunchEventHost(int page, CEventDlg* control) {
  // Every sign-in route starts the host: a client handed over by the
  // launcher or a link shows the same web pages as one signed in by hand.
  EventHostState& state = HostState();
  if (control) state.control = control;
  if (!state.control) return 0;
  if (page != 0) state.shownPage = page;
  if (page != 0 && !(state.running && IsStartedHostWindow(state.hostWnd))) state.pendingPage = page;
  if (!state.running) return StartEventHost(state, state.control);
  if (page != 0 && IsStartedHostWindow(state.hostWnd)) {
    const LPARAM parent = static_cast<LPARAM>(VexHandleValue(state.control->GetHWND()));
    SendMessageW(state.hostWnd, WM_EVHOST_COMMAND, kEvhostAttach, parent);
    SendMessageW(state.hostWnd, WM_EVHOST_COMMAND, kEvhostOpenPage, page);
  }
  return 1;
}

void OpenPendingEventHostPage(CEventDlg* announcedTo) {
  EventHostState& state = HostState();
  if (state.pendingPage == 0 || !IsStartedHostWindow(state.hostWnd)) return;
  const int page = state.pendingPage;
  state.pendingPage = 0;
  // A page asked for by another control while the host still started (the
  // host starts in the app centre's control) opens in that control.
  if (state.control && state.control != announcedTo) {
    const LPARAM parent = static_cast<LPARAM>(VexHandleValue(state.control->GetHWND()));
    SendMessageW(state.hostWnd, WM_EVHOST_COMMAND, kEvhostAttach, parent);
    state.control->FitHostWindow();
  }
  SendMessageW(state.hostWnd, WM_EVHOST_COMMAND, kEvhostOpenPage, page);
}

void ReopenEventHostPage() {
  EventHostState& state = HostState();
  if (state.shownPage != 0 && state.control) LaunchEventHost(state.shownPage, nullptr);
}

void SendEventHostAccount(CEventDlg* control) {
  HubletLogin* login = GetLoginPtr();
  const char* account = login ? login->GetLoginParam() : nullptr;
  if (account) SendEventHostText(kEvhostAccountData, vexbase::FieldText(account, 64), control);
}

void SendEventHostToken(CEventDlg* control) {
  HubletLogin* login = GetLoginPtr();
  const auto* result = login ? reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult()) : nullptr;
  if (result) SendEventHostText(kEvhostTokenData, vexbase::FieldText(result->achToken), control);
}

void SetBrowserEmulation() {}

bool IsStartedHostWindow(HWND window) {
  const EventHostState& state = HostState();
  if (!window || !state.running || state.pid == 0 || !IsWindow(window)) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner == state.pid;
}

void SetEventHostWindow(HWND window) { HostState().hostWnd = window; }

void ReleaseEventHost(CEventDlg* control) {
  EventHostState& state = HostState();
  if (!control || control != state.control) return;
  state.control = nullptr;
  state.failed = false;
  if (!state.process) return;
  state.closedByClient = true;
  if (IsStartedHostWindow(state.hostWnd)) {
    PostMessageW(state.hostWnd, WM_CLOSE, 0, 0);
    SetTimer(EvhostWatchWindow(), kEvhostKillTimer, kEvhostCloseGraceMs, nullptr);
  } else {
    TerminateProcess(state.process, static_cast<UINT>(-1));
  }
  state.running = false;
  state.hostWnd = nullptr;
}

EventHostStatus GetEventHostStatus() {
  const EventHostState& state = HostState();
  EventHostStatus status;
  status.running = state.running;
  status.failed = state.failed;
  status.closedByClient = state.closedByClient;
  status.exitCount = state.exitCount;
  status.pid = state.pid;
  status.hostWnd = state.hostWnd;
  status.control = state.control;
  return status;
}

void SetEventHostProgramFolder(const std::string& folder) { HostState().folder = folder; }

void ResetEventHostForTests() {
  EventHostState& state = HostState();
  EndClosingHost(state);
  state.exitCount = 0;
  state.pendingPage = 0;
  state.shownPage = 0;
  state.failed = false;
  state.closedByClient = false;
  state.control = nullptr;
}
