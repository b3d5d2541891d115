#pragma once
// The launcher's model and its worker: one MonitorSlot per secondary
// monitor, the accounts, and a command queue that a worker thread runs one
// command at a time (starting clients, moving their windows, ending
// foreign clients); the worker tells the main window with WM_REFRESH_TILES.
//
// A client gets its login as "normalLoginFull:<account>,-[,<monitor>]" with
// the account and the monitor percent-encoded; the password goes to its
// standard input through a pipe and never onto a command line or into its
// environment. Its environment carries the mark of its monitor
// (vexbase::kLauncherMonitorVariable), which stays with a restarted client.
#include <sys/types.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "screen_account.h"

inline constexpr UINT WM_REFRESH_TILES = 4001;
inline constexpr UINT WM_SCREEN_SHOW_MODE = 10000;
// The window class of the client's main window, the one window a cast moves.
inline constexpr wchar_t kClientMainWindowClass[] = L"CMainWnd";
// How long a client's window may take to answer the show-mode message.
inline constexpr UINT kScreenShowModeTimeoutMs = 5000;

enum MonitorState : int { kNoAccount = 0, kReady = 1, kLaunched = 2, kFullScreen = 3 };

struct MonitorSlot {
  HWND clientWnd = nullptr;
  // The client window last put on this monitor in normal size: a window
  // the client shows anew (its main window after the login dialog) is put
  // there too.
  HWND placedWnd = nullptr;
  int accountIndex = 0;
  int processId = 0;
  int state = kNoAccount;
  HMONITOR monitor = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  char deviceName[256] = {};
};

struct LauncherCommand {
  int type = 0;
  int accountIndex = 0;
  int monitorIndex = 0;
};

// The monitors: every one but the primary into `table`, in order; the
// primary (the desktop window's) into `primary` with the desktop's rectangle.
void EnumerateMonitors(std::vector<MonitorSlot>* table, MonitorSlot* primary);

class CMainLogic {
 public:
  CMainLogic(std::vector<MonitorSlot> monitors, MonitorSlot primary);
  ~CMainLogic();
  CMainLogic(const CMainLogic&) = delete;
  CMainLogic& operator=(const CMainLogic&) = delete;

  void SetMainWindow(HWND window) { mainWnd_ = window; }
  int GetAccount(int index, ScreenAccount* out) const;
  int SetAccount(int index, const ScreenAccount& record);
  void PostCommand(int type, int accountIndex, int monitorIndex);
  // A copy of the monitor table, as the tiles draw it.
  std::vector<MonitorSlot> Monitors() const;
  size_t AccountCount() const;
  // The folder the client program "vexor" is started from (the launcher's
  // own by default).
  void SetClientFolder(const std::string& folder) { clientFolder_ = folder; }
  // Commands waiting (tests wait for the queue to drain).
  size_t QueueLength() const;

  void KillForeignClients();
  void LaunchClientOnMonitor(int accountIndex, int monitorIndex);
  void ShowFullScreen(int monitorIndex, bool refresh = true);
  void ShowAllFullScreen();
  void ShowNormal(int monitorIndex);
  bool CheckClientsAlive();
  // Takes a client of the launcher's folder that carries a ready monitor's
  // mark as that monitor's: its client, started again by itself (a logout
  // ends a client and starts it anew, no longer the launcher's child).
  // True when one was taken.
  bool AdoptMarkedClients();
  // Puts each launched client's newly shown window on its own monitor, in
  // normal size (never on the primary, which holds the launcher).
  void PlaceLaunchedClients();

 private:
  void LauncherWorker();
  void RunCommand(const LauncherCommand& command);
  bool StartClientProcess(int monitorIndex, const std::string& commandLine, const std::string& password,
                          int accountIndex);
  // The client's main window (the one found last when none shows now).
  HWND FindClientWindow(int monitorIndex);
  void RefreshTiles();

  HWND mainWnd_ = nullptr;
  std::vector<ScreenAccount> accounts_;
  std::deque<LauncherCommand> queue_;
  std::vector<MonitorSlot> monitors_;
  MonitorSlot primary_;
  std::string clientFolder_;
  mutable std::mutex lock_;
  std::atomic<bool> running_{true};
  std::thread worker_;
  std::vector<pid_t> children_;
  unsigned idlePasses_ = 0;  // the worker's own
};

// A client window's place in normal size on `slot`'s monitor: 1024 x 768
// (at most the work area), centred in the work area.
RECT NormalPlacement(const MonitorSlot& slot);

// The hand-over text of a client's command line.
std::string HandOverText(const std::string& account, const std::string& device);
