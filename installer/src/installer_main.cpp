// The setup program: on the X display named by DISPLAY when there is one,
// else on the headless window layer.
#include <fcntl.h>
#include <unistd.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>

#include "installer_startup.h"
#include "payload_embedded.h"
#include "process_logic.h"

namespace {

// Several libraries treat descriptor 0 as "none": 0-2 stay taken.
void KeepInstallerDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

int main() {
  KeepInstallerDescriptors();
  const char* display = std::getenv("DISPLAY");
  if (display && *display) vexwin32x11::InstallX11Backend();
  CProcessLogic* logic = CProcessLogic::GetInstance();
  logic->resources = EmbeddedResources();
  if (RunInstallerStartup()) DirectUICore::CPaintManagerUI::MessageLoop();
  logic->WaitOperate();
  logic->RemoveWorkFolder();
  return 0;
}
