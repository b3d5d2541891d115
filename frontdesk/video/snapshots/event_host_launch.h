#pragma once
// The event host: a separate program (evhost) that re-parents its web view
// into a CEventDlg's window. One host runs per client process; it is
// started with " -h <window> " (never a secret on its command line),
// announces its window with 7777 command 1 and asks for the account and
// the token (command 5), which go by WM_COPYDATA to that window only.
// Only a window of the host process this client started is taken. A host
// that ends is started again at once, 49 times at most over the client's
// run; one the client ended is not. The
// host's own control ends it: WM_CLOSE first, forcibly after a grace
// period. A watcher thread per host waits for its end and posts it to the
// GUI thread, where all the state lives.
#include <vexor/win32/win_types.h>

#include <string>

class CEventDlg;

inline constexpr UINT WM_EVHOST_COMMAND = 7777;
inline constexpr WPARAM kEvhostAttach = 1;    // take this window as parent / the host attached
inline constexpr WPARAM kEvhostOpenPage = 5;  // open a page / send the account and token
inline constexpr ULONG_PTR kEvhostAccountData = 3;
inline constexpr ULONG_PTR kEvhostTokenData = 4;
inline constexpr int kEvhostMaxEnds = 50;
// How long an asked host has to close before it is ended forcibly.
inline constexpr UINT kEvhostCloseGraceMs = 3000;

// Starts the host for `control` (none: the remembered one), or re-targets
// the running host to it and opens `page` (0: nothing is sent). 0 when no
// control is known or the start failed, else 1.
int LaunchEventHost(int page, CEventDlg* control);
// Opens the page asked for before the host announced its window, once it
// has (after the account and the token), in the control that asked for it
// last: the host moves there first when it announced itself to another
// (`announcedTo`); nothing when no page is waiting.
void OpenPendingEventHostPage(CEventDlg* announcedTo);
// Opens the page the host was last told to open again, in its control
// (after a language change: the host asks each page in the client's
// language of the moment); nothing before any page was asked for.
void ReopenEventHostPage();
// The account and the token, each to the host's window only.
void SendEventHostAccount(CEventDlg* control);
void SendEventHostToken(CEventDlg* control);
// The browser-control emulation level: no browser control here, nothing
// to register.
void SetBrowserEmulation();

// True when `window` belongs to the host process this client started and
// that still runs.
bool IsStartedHostWindow(HWND window);
// The host announced its window (already checked).
void SetEventHostWindow(HWND window);
// The control is going: when it is the host's, the host is ended and the
// control forgotten.
void ReleaseEventHost(CEventDlg* control);

// The state, as the GUI thread sees it.
struct EventHostStatus {
  bool running = false;
  bool failed = false;
  bool closedByClient = false;
  int exitCount = 0;
  DWORD pid = 0;
  HWND hostWnd = nullptr;
  CEventDlg* control = nullptr;
};
EventHostStatus GetEventHostStatus();
// The folder the host program is looked for in (empty: the program's own);
// the end count back to 0. For tests.
void SetEventHostProgramFolder(const std::string& folder);
void ResetEventHostForTests();
