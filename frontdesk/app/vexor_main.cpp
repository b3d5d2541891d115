// The client program: on the X display named by DISPLAY when there is one,
// else on the headless window layer.
#include <fcntl.h>
#include <unistd.h>
#include <vexor/audio/audio_output.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>
#include <vexor/base/text.h>
#include <vexor/gfx/font.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "install_journal.h"
#include "shell/frontdesk_app.h"
#include "shell/test_boxes.h"
#include "tools/test_probe.h"
#include "ui/crash_dumper.h"
#include "video/freed_memory.h"

VEXOR_PROGRAM_VERSION_RESOURCE;

namespace {

constexpr char kVexorUsage[] =
    "Usage: vexor [-Restart | -RepeatLog | -ModifyLog]\n"
    "       vexor vexor_kefu:token:<token>&name:<name>&from:<from>[...]\n"
    "       vexor normalLoginFull:<account>,<password>[,<monitor>]\n"
    "The Vexor desktop client. Without arguments the sign-in dialog opens.\n"
    "  -Restart     do not sign in automatically\n"
    "  -RepeatLog   as -Restart, and say the account was signed in elsewhere\n"
    "  -ModifyLog   as -Restart, after a password change\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n";

// An update killed halfway left its journal in the program folder: the
// files it had replaced are put back before anything of the client runs.
void RollBackInterruptedUpdate() {
  switch (CInstallJournal::RecoverInterrupted(vexbase::ProgramFolder())) {
    case CInstallJournal::Recovery::kRolledBack:
      vexbase::OutputDebugText("vexor: an interrupted update was rolled back\n");
      break;
    case CInstallJournal::Recovery::kUnreadable:
      vexbase::OutputDebugText("vexor: the update journal of the program folder cannot be read\n");
      break;
    default:
      break;
  }
}

// Several libraries treat descriptor 0 as "none": 0-2 stay taken.
void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (vexbase::AnswerInfoOption(argc, argv, "vexor", kVexorUsage)) return 0;
  RollBackInterruptedUpdate();
  vexbase::KeepDataPrivate(true);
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
