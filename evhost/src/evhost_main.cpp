// The event host: started by the client with " -h <window> ".
#include <fcntl.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>

#include "event_dlg.h"
#include "webkit_engine.h"

int main(int argc, char** argv) {
  vexbase::KeepDataPrivate(false);
  // open takes the lowest free descriptor, so going up from 0 fills each gap with its own number.
  // Left closed, it would go to a later file, which would then receive stray output.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
  const char* display = std::getenv("DISPLAY");
  if (display && *display) vexwin32x11::InstallX11Backend();
  return RunEventHost(argc, argv, [] { return MakeWebKitEngine(&vexwin32x11::XWindowOf); });
}
