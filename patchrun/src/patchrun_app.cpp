/*
 * Prepares an update run, keeps its log and starts the client's program. Init finds the install
 * folder, has an interrupted earlier update undone or finished there, and fills in the folders and
 * languages that the single app object holds. Log lines go through WriteUpdateLog to one file
 * below the data folder, whose name is chosen at first use and shared under one mutex.
 * StarterFolder and RelaunchClient do not use the app object: they work from a command-line
 * argument and a fresh search for the installation.
 */
#include "patchrun_app.h"

#include <corekit/ini_file.h>
#include <corekit/utf16_log.h>
#include <sys/stat.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>

#include "install_journal.h"
#include "installer_lang.h"
#include "process_logic.h"

namespace {

std::mutex& PatchrunLogMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty means that no name has been chosen yet. Read and change it only with PatchrunLogMutex
// held.
std::string& PatchrunLogName() {
  static std::string name;
  return name;
}

tm PatchrunLocalNow() {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  tm local{};
  localtime_r(&now, &local);
  return local;
}

// A stored 2 gives index 1; any other value, or a missing key, gives 0.
int PatchrunLanguageIndex(lIniFile& ini, const char* key) { return ini.readInteger("Language", key, 0) == 2 ? 1 : 0; }

bool PatchrunIsFolder(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Only reports the outcome, so the caller does not learn of an unreadable journal. That journal
// stays in place, and CInstallJournal::Begin then fails because its file already exists.
void RecoverInterruptedUpdate(const std::string& installFolder) {
  switch (CInstallJournal::RecoverInterrupted(installFolder)) {
    case CInstallJournal::Recovery::kNothing:
      break;
    case CInstallJournal::Recovery::kDiscarded:
      WriteUpdateLog(UpdateLogText(L"上次更新未更改任何文件，已删除其更新记录",
                                   L"The last update had changed no file yet; its record was removed"));
      break;
    case CInstallJournal::Recovery::kRolledBack:
      WriteUpdateLog(UpdateLogText(L"上次更新未完成，已恢复更新前的全部文件",
                                   L"The last update was not completed; all files from before it were restored"));
      break;
    case CInstallJournal::Recovery::kCompleted:
      WriteUpdateLog(UpdateLogText(L"上次更新已完成，已清理更新前的文件",
                                   L"The last update was completed; the files from before it were removed"));
      break;
    case CInstallJournal::Recovery::kUnreadable:
      WriteUpdateLogF(UpdateLogText(L"更新记录%ls无法读取，未更改任何文件，不进行更新",
                                    L"The update record %ls cannot be read; no file was changed and no update is made"),
                      vexbase::Utf8ToWide(installFolder + kInstallJournalName).c_str());
      break;
  }
}

std::string UpdateLogPath() {
  std::lock_guard<std::mutex> lock(PatchrunLogMutex());
  std::string& name = PatchrunLogName();
  if (name.empty()) {
    const tm local = PatchrunLocalNow();
    // Month and day are not padded: 5 March 2024 gives "2024-3-5_patchrun_log.txt". The name is
    // kept, so a run that passes midnight goes on in the same file.
    name = std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + "_patchrun_log.txt";
  }
  return vexbase::DataFolder() + "log/" + name;
}

void ResetUpdateLogName() {
  std::lock_guard<std::mutex> lock(PatchrunLogMutex());
  PatchrunLogName().clear();
}

void WriteUpdateLog(const std::wstring& text) {
  // Has to come before the lock: UpdateLogPath takes the same mutex, which is not recursive, so
  // calling it with the lock held would deadlock.
  const std::string path = UpdateLogPath();
  std::lock_guard<std::mutex> lock(PatchrunLogMutex());
  AppendUtf16LeLine(path, LocalStampText() + L"  " + text + L"\r\n");
}

const wchar_t* UpdateLogText(const wchar_t* chinese, const wchar_t* english) { return PatchrunText(chinese, english); }

// Wide string arguments need %ls, so UTF-8 paths are converted first. A result that does not fit
// the buffer with its terminator makes vswprintf return a negative number, and no line is written.
void WriteUpdateLogF(const wchar_t* format, ...) {
  wchar_t text[2048];
  va_list args;
  va_start(args, format);
  const int written = std::vswprintf(text, 2048, format, args);
  va_end(args);
  if (written >= 0) WriteUpdateLog(text);
}

CPatchrunApp* CPatchrunApp::GetInstance() {
  static CPatchrunApp app;
  return &app;
}

void CPatchrunApp::Reset() {
  updateDir_.clear();
  installDir_.clear();
  uiLanguage_ = 0;
  installLanguage_ = 0;
}

void CPatchrunApp::CreateLogDir() {
  if (!vexbase::EnsureFolder(vexbase::DataFolder() + "log")) {
    WriteUpdateLog(UpdateLogText(L"[CPatchrunApp::CreateLogDir]创建Log日志目录失败",
                                 L"[CPatchrunApp::CreateLogDir] the log folder could not be created"));
  }
}

// True says that an installation was found; a missing update folder is logged but does not change
// the result.
bool CPatchrunApp::Init() {
  // The window and the log speak the client's language, chosen or not.
  uiLanguage_ = ClientLanguageIsEnglish() ? 1 : 0;
  CreateLogDir();
  const tm local = PatchrunLocalNow();
  WriteUpdateLogF(UpdateLogText(L"\r\n\r\n\r\n**********更新时间：%04d/%02d/%02d %02d:%02d:%02d**********\r\n",
                                L"\r\n\r\n\r\n**********Update time: %04d/%02d/%02d %02d:%02d:%02d**********\r\n"),
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::wstring install;
  if (!FindPreviousInstall(&install) || install.empty()) return false;
  // The journal appends names directly to this path: without the slash, "/opt/app" would give
  // "/opt/app.patchrun-journal", a file beside the folder instead of in it.
  if (install.back() != L'/') install += L'/';
  installDir_ = install;
  // Runs before the update's own work, so that it starts from a folder holding one whole version
  // and with the journal's name free again.
  RecoverInterruptedUpdate(vexbase::WideToUtf8(installDir_));
  lIniFile login(vexbase::DataFolder() + "login.ini");
  installLanguage_ = PatchrunLanguageIndex(login, "InstallType");
  updateDir_ = vexbase::Utf8ToWide(vexbase::DataFolder()) + L"upd";
  WriteUpdateLogF(UpdateLogText(L"更新文件安装覆盖路径：%ls", L"Installation folder to update: %ls"),
                  installDir_.c_str());
  WriteUpdateLogF(UpdateLogText(L"升级文件所在路径：%ls", L"Update files folder: %ls"), updateDir_.c_str());
  if (!PatchrunIsFolder(vexbase::WideToUtf8(updateDir_))) {
    WriteUpdateLog(UpdateLogText(L"传入参数有误，不能启动patchrun.exe，升级失败",
                                 L"The arguments are wrong: patchrun cannot run; the update failed"));
  }
  return true;
}

// "-startupgrade#/opt/app" gives "/opt/app/". Any other argument count, another flag, or a folder
// that is empty or not absolute gives an empty string, which RelaunchClient takes as no fallback.
std::string StarterFolder(int argc, char** argv) {
  constexpr char kStartFlag[] = "-startupgrade#";
  if (argc != 2 || std::strncmp(argv[1], kStartFlag, sizeof(kStartFlag) - 1) != 0) return {};
  std::string folder = argv[1] + sizeof(kStartFlag) - 1;
  if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string::npos) return {};
  if (folder.back() != '/') folder += '/';
  return folder;
}

// An installation found now wins over `starterFolder`, which serves only when the search finds
// none.
bool RelaunchClient(const std::string& starterFolder) {
  std::wstring install;
  std::string folder = starterFolder;
  if (FindPreviousInstall(&install) && !install.empty()) {
    if (install.back() != L'/') install += L'/';
    folder = vexbase::WideToUtf8(install);
  }
  if (folder.empty()) return false;
  const std::string program = folder + kPatchrunClientProgram;
  // A client already running from this path counts as success, so a second one is not started.
  if (!OwnProcessesRunning(program).empty()) return true;
  struct stat info{};
  if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    WriteUpdateLogF(UpdateLogText(L"程序路径为：\"%ls\"", L"Program path: \"%ls\""),
                    vexbase::Utf8ToWide(program).c_str());
    return false;
  }
  if (SpawnDetached({program})) return true;
  WriteUpdateLogF(
      UpdateLogText(L"ShellExecute启动程序失败，返回错误码：%d", L"the program could not be started, error %d"), errno);
  WriteUpdateLogF(UpdateLogText(L"程序路径为：\"%ls\"", L"Program path: \"%ls\""),
                  vexbase::Utf8ToWide(program).c_str());
  return false;
}
