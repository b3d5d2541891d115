// The client program: on the X display named by DISPLAY when there is one,
// else on the headless window layer.
#include <fcntl.h>
#include <unistd.h>
#include <vexor/audio/audio_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/font.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "shell/frontdesk_app.h"
#include "shell/test_boxes.h"
#include "tools/test_probe.h"
#include "ui/crash_dumper.h"
#include "video/freed_memory.h"

namespace {

// Several libraries treat descriptor 0 as "none": 0-2 stay taken.
void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

int main(int argc, char** argv) {
  LimitAllocatorArenas();
  KeepStandardDescriptors();
  const std::string logFolder = vexbase::DataFolder() + "log/";
  vexbase::EnsureFolder(logFolder);
  MiniDumper::Install(logFolder, "vexor");
  // Text is laid out in the face the layouts were measured with, not in
  // whatever the desktop's font preferences would pick.
  vexgfx::UseLayoutFont();
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    vexwin32x11::InstallX11Backend();
    // Sound through the desktop's audio; silence where it has none.
    vexaudio::PreferAudioOutput(vexaudio::OutputKind::Desktop);
  }
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    line += argv[i];
  }
  // End-to-end tests read the windows through it (VEXOR_TEST_PROBE=1 only).
  const std::unique_ptr<TestProbe> probe = TestProbe::StartIfAsked();
  if (probe) probe->SetRaiser(PrepareTestBox);
  CFrontdeskApp app(vexbase::Utf8ToWide(line));
  if (!app.Init()) return 0;
  app.Run();
  return 0;
}
