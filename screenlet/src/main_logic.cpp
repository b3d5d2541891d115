/*
 * Starts a client process for a secondary monitor, watches whether it still runs and moves its
 * window between a centred normal size and the full work area. Other code posts numbered commands
 * to a queue; one worker thread runs them in order and, while the queue is empty, looks for ended
 * clients, restarted ones and newly shown windows. The monitor table, the accounts and the queue
 * share one mutex, which is released before a spawn, a sleep or a window call. A launch needs a
 * ready slot, full screen a launched one, and the way back a full-screen one.
 */
#include "main_logic.h"

#include <corekit/url_code.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/process_environment.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "process_logic.h"

namespace {

// A command posted during the idle sleep waits until it ends, so this adds up to 50 ms to the
// launcher's response.
constexpr uint32_t kLauncherIdleMs = 50;
// The worker itself sleeps this long after a launch, so launches queued in a row start at least a
// second apart.
constexpr uint32_t kLauncherAfterStartMs = 1000;
// Every twentieth idle pass (about once a second) looks for the restarted
// clients of ready monitors.
constexpr unsigned kAdoptEveryPasses = 20;

// Whether process `pid` runs in this launcher's session: on the same X
// display and data folder (another session's clients carry marks of the
// same device names).
bool RunsInThisSession(pid_t pid) {
  for (const char* name : {"DISPLAY", "VEXOR_DATA_DIR"}) {
    const char* own = std::getenv(name);
    // The values are compared as text, with an unset variable of the launcher's own counting as
    // empty: ":0" and ":0.0" are two different sessions here.
    if (ProcessEnvironmentValue(pid, name) != (own ? own : "")) return false;
  }
  return true;
}

// Whether `window` lies wholly in the work area of `slot`'s monitor.
bool LiesOnMonitor(HWND window, const MonitorSlot& slot) {
  RECT shown{};
  if (!GetWindowRect(window, &shown)) return false;
  // The edges count as inside, so a window that fills the work area exactly passes and one that
  // sticks out by a single pixel does not.
  return shown.left >= slot.left && shown.top >= slot.top && shown.right <= slot.right && shown.bottom <= slot.bottom;
}

BOOL CALLBACK ScreenletMonitorProc(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* found = reinterpret_cast<std::vector<std::pair<HMONITOR, MONITORINFOEXW>>*>(data);
  MONITORINFOEXW info{};
  // GetMonitorInfoW reads the size to tell the extended structure from the plain one; without it
  // the call fails and no device name arrives.
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) found->emplace_back(monitor, info);
  return TRUE;
}

struct ScreenletWindowSearch {
  DWORD pid = 0;
  // Only a window of this class (none: any class).
  const wchar_t* windowClass = nullptr;
  HWND found = nullptr;
};

bool HasWindowClass(HWND hwnd, const wchar_t* windowClass) {
  wchar_t name[64] = {};
  return GetClassNameW(hwnd, name, 64) > 0 && std::wcscmp(name, windowClass) == 0;
}

BOOL CALLBACK ScreenletFindWindowProc(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<ScreenletWindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  // TRUE goes on with the next window. Owned windows are passed over so that a dialog is not taken
  // for the window it belongs to.
  if (owner != search->pid || GetWindow(hwnd, GW_OWNER) || !IsWindowVisible(hwnd)) return TRUE;
  if (search->windowClass && !HasWindowClass(hwnd, search->windowClass)) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// The first visible window without owner of process `pid`, of
// `windowClass` when one is named.
HWND FindShownWindowOf(int pid, const wchar_t* windowClass) {
  ScreenletWindowSearch search;
  search.pid = static_cast<DWORD>(pid);
  search.windowClass = windowClass;
  // The result is not looked at, because EnumWindows also returns FALSE when the callback stops at
  // a match; `found` stays null when nothing matched.
  EnumWindows(&ScreenletFindWindowProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void EnumerateMonitors(std::vector<MonitorSlot>* table, MonitorSlot* primary) {
  std::vector<std::pair<HMONITOR, MONITORINFOEXW>> found;
  EnumDisplayMonitors(nullptr, nullptr, &ScreenletMonitorProc, reinterpret_cast<LPARAM>(&found));
  // Null when the desktop window lies on no monitor. No entry matches then: all monitors go into
  // the table and `*primary` is left as the caller passed it.
  const HMONITOR desktopMonitor = MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL);
  for (const auto& [monitor, info] : found) {
    MonitorSlot slot;
    slot.monitor = monitor;
    slot.left = info.rcWork.left;
    slot.top = info.rcWork.top;
    slot.right = info.rcWork.right;
    slot.bottom = info.rcWork.bottom;
    vexbase::CopyToField(vexbase::WideToUtf8(info.szDevice), slot.deviceName, sizeof slot.deviceName);
    if (monitor == desktopMonitor) {
      RECT desktop{};
      GetWindowRect(GetDesktopWindow(), &desktop);
      slot.left = desktop.left;
      slot.top = desktop.top;
      slot.right = desktop.right;
      slot.bottom = desktop.bottom;
      *primary = slot;
    } else {
      table->push_back(slot);
    }
  }
}

// Account "anna" and device "DP1" give "normalLoginFull:anna,-,DP1"; an empty device drops the
// last part with its comma. Encoding keeps a comma inside a name from passing for a separator.
std::string HandOverText(const std::string& account, const std::string& device) {
  std::string text = "normalLoginFull:" + lUrlCode::UrlEncode(account) + ",-";
  if (!device.empty()) text += "," + lUrlCode::UrlEncode(device);
  return text;
}

CMainLogic::CMainLogic(std::vector<MonitorSlot> monitors, MonitorSlot primary)
    : monitors_(std::move(monitors)), primary_(primary), clientFolder_(vexbase::ProgramFolder()) {
  // The stored records are filled up with blank ones until every monitor has a record at its own
  // index: 3 monitors and 1 record add 2 blanks. Surplus records stay, so this list can be longer
  // than the monitor table.
  accounts_ = LoadAccounts();
  while (accounts_.size() < monitors_.size()) accounts_.push_back(ScreenAccount{});
  for (size_t i = 0; i < monitors_.size(); ++i) {
    if (!IsEmptyAccount(accounts_[i])) monitors_[i].state = kReady;
  }
  // Started last, because the worker begins at once to read the table and the folder set up above.
  worker_ = std::thread([this] { LauncherWorker(); });
}

CMainLogic::~CMainLogic() {
  // The worker tests the flag between passes, so the join waits for a running command with its
  // sleeps, while commands still queued are dropped.
  running_ = false;
  if (worker_.joinable()) worker_.join();
  // WNOHANG collects clients that have already ended without waiting for the others, which run on
  // after the launcher.
  for (const pid_t child : children_) waitpid(child, nullptr, WNOHANG);
}

// Returns 0 with a copy of the record, password included, or 1 for an index out of range, with
// `*out` untouched.
int CMainLogic::GetAccount(int index, ScreenAccount* out) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (index < 0 || static_cast<size_t>(index) >= accounts_.size()) return 1;
  *out = accounts_[static_cast<size_t>(index)];
  return 0;
}

int CMainLogic::SetAccount(int index, const ScreenAccount& record) {
  // The records are copied under the lock and saved after its release, so sealing and disk writes
  // do not hold up the worker or the tiles.
  std::vector<ScreenAccount> copy;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= accounts_.size()) return 1;
    accounts_[static_cast<size_t>(index)] = record;
    if (static_cast<size_t>(index) < monitors_.size()) {
      monitors_[static_cast<size_t>(index)].state = IsEmptyAccount(record) ? kNoAccount : kReady;
    }
    copy = accounts_;
  }
  SaveAccounts(copy);
  return 0;
}

// Nothing is checked here: RunCommand ignores an unknown type, and the methods it calls turn away
// indexes out of range.
void CMainLogic::PostCommand(int type, int accountIndex, int monitorIndex) {
  std::lock_guard<std::mutex> guard(lock_);
  queue_.push_back({type, accountIndex, monitorIndex});
}

std::vector<MonitorSlot> CMainLogic::Monitors() const {
  std::lock_guard<std::mutex> guard(lock_);
  return monitors_;
}

size_t CMainLogic::AccountCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return accounts_.size();
}

size_t CMainLogic::QueueLength() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size();
}

void CMainLogic::RefreshTiles() {
  // Posted rather than sent, so the worker does not wait for the window's thread.
  if (mainWnd_) PostMessageW(mainWnd_, WM_REFRESH_TILES, 0, 0);
}

void CMainLogic::LauncherWorker() {
  while (running_) {
    LauncherCommand command;
    bool have = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!queue_.empty()) {
        command = queue_.front();
        queue_.pop_front();
        have = true;
      }
    }
    if (have) {
      RunCommand(command);
      continue;
    }
    vexbase::Clock().SleepMs(kLauncherIdleMs);
    // The order matters: a slot freed here can be filled by the adoption below, and an adopted
    // client's window is then placed in the same pass.
    bool changed = CheckClientsAlive();
    // The call stands left of `||` so that it still runs when `changed` is already true.
    if (++idlePasses_ % kAdoptEveryPasses == 0) changed = AdoptMarkedClients() || changed;
    if (changed) RefreshTiles();
    PlaceLaunchedClients();
  }
}

void CMainLogic::RunCommand(const LauncherCommand& command) {
  switch (command.type) {
    case 1: KillForeignClients(); break;
    case 2: ShowAllFullScreen(); break;
    case 3: LaunchClientOnMonitor(command.accountIndex, command.monitorIndex); break;
    case 4: ShowFullScreen(command.monitorIndex); break;
    case 5: ShowNormal(command.monitorIndex); break;
    // The launch and show methods queue this type, so the redraw comes after the commands already
    // waiting.
    case 6: RefreshTiles(); break;
    default: break;
  }
}

bool CMainLogic::CheckClientsAlive() {
  std::lock_guard<std::mutex> guard(lock_);
  for (MonitorSlot& slot : monitors_) {
    // A process id of 0 must not get past this line: waitpid and kill would take it for the
    // launcher's whole process group.
    if (slot.processId == 0 || slot.state <= kReady) continue;
    const pid_t pid = static_cast<pid_t>(slot.processId);
    // An ended child stays a zombie that kill(pid, 0) still finds, so it has to be reaped here. An
    // adopted client is no child, waitpid fails for it, and the kill probe below decides.
    const bool reaped = waitpid(pid, nullptr, WNOHANG) == pid;
    if (reaped || kill(pid, 0) != 0) {
      slot.state = kReady;
      slot.processId = 0;
      // Both windows belonged to the ended process. Forgetting them keeps FindClientWindow from
      // returning a dead window and lets the next client's window be placed as new.
      slot.clientWnd = nullptr;
      slot.placedWnd = nullptr;
      // One ended client is handled per call; another one is found on the next idle pass.
      return true;
    }
  }
  return false;
}

bool CMainLogic::AdoptMarkedClients() {
  // Only indexes and process ids are gathered under the lock, since listing processes and reading
  // their environments is slow. The slots are therefore tested again before one is taken.
  std::vector<size_t> ready;
  std::vector<int> held;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (size_t i = 0; i < monitors_.size(); ++i) {
      if (monitors_[i].state == kReady && monitors_[i].processId == 0) ready.push_back(i);
      if (monitors_[i].processId != 0) held.push_back(monitors_[i].processId);
    }
  }
  if (ready.empty()) return false;
  bool adopted = false;
  for (const pid_t pid : OwnProcessesRunning(clientFolder_ + "vexor")) {
    if (std::find(held.begin(), held.end(), static_cast<int>(pid)) != held.end()) continue;
    const std::string mark = ProcessEnvironmentValue(pid, vexbase::kLauncherMonitorVariable);
    if (mark.empty() || !RunsInThisSession(pid)) continue;
    std::lock_guard<std::mutex> guard(lock_);
    for (const size_t i : ready) {
      MonitorSlot& slot = monitors_[i];
      // A slot taken in this loop is no longer ready, so a second process with the same mark does
      // not replace the first.
      if (slot.state != kReady || slot.processId != 0 || mark != slot.deviceName) continue;
      slot.processId = static_cast<int>(pid);
      slot.state = kLaunched;
      slot.clientWnd = nullptr;
      slot.placedWnd = nullptr;
      adopted = true;
      break;
    }
  }
  return adopted;
}

// Only this user's clients of the launcher's own folder that no monitor
// holds are ended; a process is never picked by its name alone.
void CMainLogic::KillForeignClients() {
  std::vector<int> ours;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Slots without a client add 0, which matches no listed process.
    for (const MonitorSlot& slot : monitors_) ours.push_back(slot.processId);
  }
  for (const pid_t pid : OwnProcessesRunning(clientFolder_ + "vexor")) {
    if (std::find(ours.begin(), ours.end(), static_cast<int>(pid)) == ours.end()) kill(pid, SIGTERM);
  }
}

void CMainLogic::LaunchClientOnMonitor(int accountIndex, int monitorIndex) {
  ScreenAccount record{};
  if (GetAccount(accountIndex, &record) != 0) return;
  std::string device;
  // With a monitor index out of range nothing is started, but the wait and the refresh below still
  // follow.
  const bool onMonitor = monitorIndex >= 0 && static_cast<size_t>(monitorIndex) < monitors_.size();
  if (onMonitor) device = monitors_[static_cast<size_t>(monitorIndex)].deviceName;
  const std::string commandLine = HandOverText(vexbase::FieldText(record.account), device);
  if (onMonitor) StartClientProcess(monitorIndex, commandLine, vexbase::FieldText(record.password), accountIndex);
  std::memset(record.password, 0, sizeof record.password);
  vexbase::Clock().SleepMs(kLauncherAfterStartMs);
  PostCommand(6, 0, 0);
}

bool CMainLogic::StartClientProcess(int monitorIndex, const std::string& commandLine, const std::string& password,
                                    int accountIndex) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A monitor whose client already runs, or that has no account, is refused, so a repeated
    // launch command starts no second client.
    if (monitors_[static_cast<size_t>(monitorIndex)].state != kReady) return false;
  }
  int pipeFds[2];
  // Close-on-exec keeps the client from inheriting the pipe's write end, which would stop it from
  // ever seeing the end of its input. The copy made on standard input below stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const std::string program = clientFolder_ + "vexor";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(commandLine.c_str()), nullptr};
  // The launcher's own environment, with the mark of the monitor it goes on.
  std::vector<std::string> environment = vexbase::EnvironmentWith(
      vexbase::kLauncherMonitorVariable, monitors_[static_cast<size_t>(monitorIndex)].deviceName);
  std::vector<char*> envp;
  // The pointers lead into `environment`, which must stay unchanged until posix_spawn returns.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (error == 0) {
    const std::string line = password + "\n";
    const ssize_t written = write(pipeFds[1], line.data(), line.size());
    (void)written;
  }
  // Closing the last write end gives the client end of input after the password line.
  close(pipeFds[1]);
  if (error != 0) return false;
  std::lock_guard<std::mutex> guard(lock_);
  children_.push_back(pid);
  MonitorSlot& slot = monitors_[static_cast<size_t>(monitorIndex)];
  slot.accountIndex = accountIndex;
  slot.processId = static_cast<int>(pid);
  slot.state = kLaunched;
  return true;
}

// Only the client's main window is cast: a box or dialog it shows without
// owner (a sign-in's failure, the login dialog) keeps its own size.
HWND CMainLogic::FindClientWindow(int monitorIndex) {
  int pid = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    pid = monitors_[static_cast<size_t>(monitorIndex)].processId;
  }
  // Searched without the lock, which is why the slot is looked up again afterwards.
  const HWND found = FindShownWindowOf(pid, kClientMainWindowClass);
  std::lock_guard<std::mutex> guard(lock_);
  MonitorSlot& slot = monitors_[static_cast<size_t>(monitorIndex)];
  if (found) slot.clientWnd = found;
  return slot.clientWnd;
}

void CMainLogic::ShowFullScreen(int monitorIndex, bool refresh) {
  if (monitorIndex < 0 || static_cast<size_t>(monitorIndex) >= monitors_.size()) return;
  MonitorSlot slot;
  {
    std::lock_guard<std::mutex> guard(lock_);
    slot = monitors_[static_cast<size_t>(monitorIndex)];
  }
  if (slot.state != kLaunched) return;
  const HWND window = FindClientWindow(monitorIndex);
  if (!window) return;
  // The window gets its final size before the client is told to switch its mode; ShowNormal goes
  // the other way round, mode first and size second.
  MoveWindow(window, slot.left, slot.top, slot.right - slot.left, slot.bottom - slot.top, TRUE);
  vexbase::Clock().SleepMs(10);
  DWORD_PTR answer = 0;
  // A client that hangs can hold up the worker, and so the queue, only until the timeout.
  SendMessageTimeoutW(window, WM_SCREEN_SHOW_MODE, 1, 0, SMTO_ABORTIFHUNG, kScreenShowModeTimeoutMs, &answer);
  {
    std::lock_guard<std::mutex> guard(lock_);
    monitors_[static_cast<size_t>(monitorIndex)].state = kFullScreen;
  }
  if (refresh) PostCommand(6, 0, 0);
}

void CMainLogic::ShowAllFullScreen() {
  bool any = false;
  for (size_t i = 0; i < monitors_.size(); ++i) {
    bool launched = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      launched = monitors_[i].state == kLaunched;
    }
    if (!launched) continue;
    any = true;
    // Without its own refresh, so that the whole batch queues a single one below.
    ShowFullScreen(static_cast<int>(i), false);
  }
  if (any) PostCommand(6, 0, 0);
}

void CMainLogic::ShowNormal(int monitorIndex) {
  if (monitorIndex < 0 || static_cast<size_t>(monitorIndex) >= monitors_.size()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (monitors_[static_cast<size_t>(monitorIndex)].state != kFullScreen) return;
  }
  const HWND window = FindClientWindow(monitorIndex);
  if (!window) return;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_SCREEN_SHOW_MODE, 0, 0, SMTO_ABORTIFHUNG, kScreenShowModeTimeoutMs, &answer);
  vexbase::Clock().SleepMs(10);
  MonitorSlot slot;
  {
    std::lock_guard<std::mutex> guard(lock_);
    slot = monitors_[static_cast<size_t>(monitorIndex)];
  }
  const RECT place = NormalPlacement(slot);
  MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  {
    std::lock_guard<std::mutex> guard(lock_);
    monitors_[static_cast<size_t>(monitorIndex)].state = kLaunched;
    // The slot is launched again, which PlaceLaunchedClients looks at; noting the window keeps it
    // from being treated as newly shown.
    monitors_[static_cast<size_t>(monitorIndex)].placedWnd = window;
  }
  PostCommand(6, 0, 0);
}

void CMainLogic::PlaceLaunchedClients() {
  for (size_t i = 0; i < monitors_.size(); ++i) {
    MonitorSlot slot;
    {
      std::lock_guard<std::mutex> guard(lock_);
      slot = monitors_[i];
    }
    // While the window put there last still shows, nothing is looked for.
    if (slot.state != kLaunched || (slot.placedWnd && IsWindowVisible(slot.placedWnd))) continue;
    // Any window class counts here, unlike in FindClientWindow, so a login dialog is also brought
    // to its monitor.
    const HWND window = FindShownWindowOf(slot.processId, nullptr);
    if (!window || window == slot.placedWnd) continue;
    // A window the client opened on its monitor itself keeps its place and
    // size (its login dialog after a logout, a message box).
    if (!LiesOnMonitor(window, slot)) {
      const RECT place = NormalPlacement(slot);
      MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Noted even when the window was left where it is, so later passes skip it while it shows.
    monitors_[i].placedWnd = window;
  }
}

// A work area from (1920, 0) to (3840, 1040) gives left 1920 + (1920 - 1024) / 2 = 2368 and top
// (1040 - 768) / 2 = 136, so the window spans (2368, 136) to (3392, 904). An area of 800 x 600 is
// filled completely.
RECT NormalPlacement(const MonitorSlot& slot) {
  const int width = std::min(1024, slot.right - slot.left);
  const int height = std::min(768, slot.bottom - slot.top);
  const int left = slot.left + (slot.right - slot.left - width) / 2;
  const int top = slot.top + (slot.bottom - slot.top - height) / 2;
  return RECT{left, top, left + width, top + height};
}
