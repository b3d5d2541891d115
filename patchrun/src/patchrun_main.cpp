// The update installer: on the X display named by DISPLAY when there is
// one, else on the headless window layer. Its command line
// (-startupgrade#<folder>) only names the client to start again when there
// is no installation record.
#include <fcntl.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>
#include <string>

#include "patchrun_app.h"
#include "patchrun_dlg.h"

namespace {

constexpr char kPatchrunUsage[] =
    "Usage: patchrun -startupgrade#<program folder>\n"
    "Installs the update the client downloaded into its data folder's upd/\n"
    "over the installation, then starts the client again. The client starts\n"
    "it; the folder names the client to start when there is no installation.\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n";

void KeepPatchrunDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (vexbase::AnswerInfoOption(argc, argv, "patchrun", kPatchrunUsage)) return 0;
  KeepPatchrunDescriptors();
  vexbase::KeepDataPrivate(false);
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
