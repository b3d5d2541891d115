/*
 * Runs the steps that come before the wizard, each of which can end the program. The order
 * matters: the mutex is taken before anything is changed, the earlier folder is found before the
 * client is looked for, and setup.ini is exported before the language dialog reads the product
 * name from it. The language picked there is a global that the later windows take their texts by.
 */
#include "installer_startup.h"

#include <fontconfig/fontconfig.h>
#include <vexor/base/clock.h>

#include "installer_dlg.h"
#include "installer_lang.h"
#include "lang_sel_dlg.h"
#include "message_box_dlg.h"
#include "process_logic.h"

bool g_bHasYaHei = false;

namespace {

constexpr DWORD kInstallerWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Scalable faces only, as a bitmap face cannot stand in for the layouts' one.
bool HasScalableFace(const char* family) {
  // Asks fontconfig's current configuration for scalable fonts of this family. Only the number of
  // matches counts, so the family name is the one property requested.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Kept open after a successful start, since the named mutex exists only as long as some process
// holds a handle to it.
HANDLE g_installerMutex = nullptr;

}  // namespace

bool CheckClientRunning(const std::wstring& folder) {
  if (!IsClientProcessRunning(folder)) return false;
  const int answer = RunInstallerBox(
      nullptr,
      InstallerText(L"检测到软件正在运行，是否继续安装?", L"Detect the soft is running, do you want to continue to install?"),
      InstallerText(L"提示", L"Note"), 1);
  // Closing the box or failing to create it also gives 2, so the client is stopped only after an
  // explicit OK.
  if (answer != 1) return true;
  CProcessLogic* logic = CProcessLogic::GetInstance();
  logic->KillProcessByName(folder, L"vexor");
  logic->KillProcessByName(folder, L"pulsewarden");
  // KillProcessByName sends a signal and does not wait, so the processes get half a second to end
  // before the setup goes on.
  vexbase::Clock().SleepMs(500);
  return false;
}

int RunInstallerStartup() {
  g_bHasYaHei = HasScalableFace("微软雅黑") || HasScalableFace("Microsoft YaHei");
  CProcessLogic* logic = CProcessLogic::GetInstance();
  logic->WriteLog(L"[_tWinMain]Before CreateMutex");
  g_installerMutex = CreateMutexW(nullptr, FALSE, L"Vexor_Installer");
  // The mutex is created without being owned; its existence alone is the guard. GetLastError has
  // to be read before another call can overwrite it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    logic->WriteLog(L"[_tWinMain]ERROR_ALREADY_EXISTS");
    RunInstallerBox(nullptr, InstallerText(L"安装程序已经运行！", L"Setup program has already run."),
                    InstallerText(L"提示", L"Note"), 0, WS_EX_TOOLWINDOW);
    logic->WriteLog(L"[_tWinMain]dlgMsgBox.DoModal();");
    CloseHandle(g_installerMutex);
    g_installerMutex = nullptr;
    return 0;
  }
  logic->WriteLog(L"[_tWinMain]After  CreateMutex");
  // The earlier installation comes first here: its folder tells which
  // running client is ours.
  std::wstring previous;
  logic->m_bInstalled = FindPreviousInstall(&previous) && !previous.empty();
  if (logic->m_bInstalled) logic->SetInstallPath(previous);
  if (CheckClientRunning(logic->m_bInstalled ? logic->GetInstallPath() : DefaultInstallFolder())) return 0;
  logic->WriteLog(L"[_tWinMain]Before ExportSetting");
  logic->ExportSetting();
  logic->WriteLog(L"[_tWinMain]After ExportSetting");
  auto* language = new CLangSelDlg();
  if (!language->Create(nullptr, L"Vexor Setup", kInstallerWindowStyle, 0)) {
    delete language;
    return 0;
  }
  language->CenterWindow();
  // Leaving the dialog has already posted the quit message, so 1 is returned to let the message
  // loop run and fetch it.
  if (language->ShowModal() != 1) return 1;
  auto* wizard = new CInstallerDlg();
  if (!wizard->Create(nullptr, L"Vexor Setup", kInstallerWindowStyle, 0)) {
    delete wizard;
    return 0;
  }
  wizard->CenterWindow();
  wizard->ShowWindow(true);
  return 1;
}
