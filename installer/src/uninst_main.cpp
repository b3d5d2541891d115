// The uninstaller of a setup-program installation. It asks first in a box on
// the X display (DISPLAY); "--yes" removes without asking (a terminal or a
// script). Exit status: 0 removed, 1 not removed, 2 not asked and no display
// to ask on.
#include <corekit/ini_file.h>
#include <fcntl.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>
#include <vexor/base/text.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer_lang.h"
#include "message_box_dlg.h"
#include "process_logic.h"
#include "uninstaller.h"

namespace {

constexpr char kUninstUsage[] =
    "Usage: uninst [--yes]\n"
    "Removes the Vexor installation of this folder (the user's data stays).\n"
    "Without --yes it asks first in a box on the display.\n"
    "  --yes        remove without asking (exit 0 removed, 1 not removed)\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n";

void KeepUninstDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

// The language the setup program was run in; for an installation it did
// not make (one the uninstaller refuses), the client's.
void TakeInstallLanguage() {
  std::wstring data;
  const int installed =
      GetDataDir(&data) ? lIniFile(vexbase::WideToUtf8(data) + "login.ini").readInteger("Language", "InstallType", 0) : 0;
  g_nInstallerLang = InstallLanguageIsEnglish(installed) ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (vexbase::AnswerInfoOption(argc, argv, "uninst", kUninstUsage)) return 0;
  KeepUninstDescriptors();
  TakeInstallLanguage();
  const bool unattended = argc == 2 && std::strcmp(argv[1], "--yes") == 0;
  const char* display = std::getenv("DISPLAY");
  const bool onScreen = !unattended && display && *display && vexwin32x11::InstallX11Backend();
  const std::wstring title = InstallerText(L"提醒", L"Reminder");
  if (!unattended) {
    if (!onScreen) {
      std::fprintf(stderr, "uninst: no display to ask on; run \"uninst --yes\" to remove Vexor\n");
      return 2;
    }
    const std::wstring question =
        InstallerText(L"确定要卸载 Vexor 吗？您的数据和录像会保留。",
                      L"Uninstall Vexor? Your data and recordings are kept.");
    if (RunInstallerBox(nullptr, question, title, 2) != 1) return 1;
  }
  const UninstallResult result = UninstallProduct(vexbase::ProgramFolder());
  const std::wstring text = UninstallResultText(result);
  std::fprintf(stderr, "uninst: %s\n", vexbase::WideToUtf8(text).c_str());
  if (onScreen) RunInstallerBox(nullptr, text, title, 0);
  return result == UninstallResult::kRemoved ? 0 : 1;
}
