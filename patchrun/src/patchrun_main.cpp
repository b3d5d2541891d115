// The update installer: on the X display named by DISPLAY when there is
// one, else on the headless window layer. Its command line
// (-startupgrade#<folder>) only names the client to start again when there
// is no installation record.
#include <fcntl.h>
#include <unistd.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>
#include <string>

#include "patchrun_app.h"
#include "patchrun_dlg.h"

namespace {

void KeepPatchrunDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

int main(int argc, char** argv) {
  KeepPatchrunDescriptors();
  // The client has quit for the update: it runs again at the end, whatever
  // the outcome (even with no installation to update).
  const std::string starter = StarterFolder(argc, argv);
  CPatchrunApp* app = CPatchrunApp::GetInstance();
  if (!app->Init()) {
    RelaunchClient(starter);
    return 0;
  }
  const char* display = std::getenv("DISPLAY");
  if (display && *display) vexwin32x11::InstallX11Backend();
  if (OpenPatchrunDlg()) DirectUICore::CPaintManagerUI::MessageLoop();
  RelaunchClient(starter);
  return 0;
}
