// The multi-monitor launcher: one instance per user session, one tile per
// secondary monitor; on the X display named by DISPLAY when there is one.
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>

#include "installer_lang.h"
#include "main_logic.h"
#include "screenlet_windows.h"

namespace {

constexpr char kScreenletUsage[] =
    "Usage: screenlet\n"
    "The Vexor video-wall launcher: starts one signed-in client on each\n"
    "monitor chosen in its window. It takes no other arguments.\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n";

}  // namespace

// The logic object is a local declared before the window is made, so it outlives the window, which
// holds a plain pointer to it.
int main(int argc, char** argv) {
  if (vexbase::AnswerInfoOption(argc, argv, "screenlet", kScreenletUsage)) return 0;
  vexbase::KeepDataPrivate(false);
  const char* display = std::getenv("DISPLAY");
  if (display && *display) vexwin32x11::InstallX11Backend();
  // The handle stays open until the message loop has ended, because the name exists only while
  // some handle to it is open. A second start still gets a valid handle, with ERROR_ALREADY_EXISTS
  // as the last error, so that handle is closed before leaving.
  HANDLE once = CreateMutexW(nullptr, FALSE, L"ENSURE_ONE_SCREENLET");
  if (!once || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (once) CloseHandle(once);
    return 0;
  }
  // Its notes and refusals speak the client's language.
  g_nInstallerLang = ClientLanguageIsEnglish() ? 2 : 0;
  std::vector<MonitorSlot> monitors;
  MonitorSlot primary;
  EnumerateMonitors(&monitors, &primary);
  CMainLogic logic(std::move(monitors), primary);
  auto* window = new CMainWnd(&logic);
  if (!window->Create(nullptr, L"screenlet_new", WS_OVERLAPPEDWINDOW, 0)) {
    delete window;
    return 0;
  }
  window->CenterWindow();
  window->ShowWindow(true);
  // The worker can be given the handle only after Create has made the window. It is taken back
  // after the loop, when the window behind it is gone.
  logic.SetMainWindow(window->GetHWND());
  SetWindowPos(window->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  DirectUICore::CPaintManagerUI::MessageLoop();
  logic.SetMainWindow(nullptr);
  CloseHandle(once);
  return 0;
}
