/*
 * Carries out an update on a thread of its own, so that the window stays responsive. OperateFun
 * ends the client's processes, has the update staged and checked, counts the staged files and
 * moves them into the installation under a journal. The journal is committed only after the new
 * client has proved able to start; before that, a failure or a stop during the move rolls
 * everything back. Shortcuts, settings and registry values follow the commit. The window learns of
 * all this by posted messages, and Stop ends a run by clearing running_ and joining the thread.
 */
#include "update_worker.h"

#include <corekit/ini_file.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "client_start_check.h"
#include "desktop_entries.h"
#include "patchrun_app.h"
#include "process_logic.h"
#include "update_stage.h"

namespace {

// 41 checks have 40 pauses of 50 ms between them, so a client that is quitting by itself gets
// about 2 seconds.
constexpr int kWorkerClientChecks = 41;
constexpr uint32_t kWorkerClientCheckMs = 50;
// 71 pauses of 10 ms make about 0.7 seconds, cut into short pieces so that a stop is noticed
// quickly.
constexpr int kWorkerSettlePauses = 71;
constexpr uint32_t kWorkerSettlePauseMs = 10;

std::wstring WorkerWide(const std::string& text) { return vexbase::Utf8ToWide(text); }

bool WorkerEndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Gone, or only a zombie left for its parent to reap.
bool WorkerProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The state letter follows the program name in parentheses, and the name may itself contain ')',
  // so the last one is searched for. In "12 (x) Z 1" it is at index 5 and the state at index 7.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool WorkerWaitGone(pid_t pid) {
  for (int waited = 0; waited < kUpdateClientEndWaitMs; waited += 10) {
    if (WorkerProcessGone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more look, because the process may have ended during the last sleep.
  return WorkerProcessGone(pid);
}

// Counting and moving both take their names from here, so the total and the progress agree about
// which entries are passed over. Sorting makes the order the same on each run, which readdir does
// not promise.
std::vector<std::string> WorkerSortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool WorkerIsFolder(const std::string& path) {
  struct stat info{};
  // A link to a folder is not a folder here, so the recursion never leaves the tree through one.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void WorkerSetDword(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void WorkerSetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  // The size is in bytes and includes the terminating null: "Vexor" is 6 characters, or 24 bytes
  // with a 4-byte wchar_t.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

// The names are compared without their folder, so "bin/patchrun" is skipped just like "patchrun".
// The manifest and the ZIP packages lie in the staging tree beside the files to install, and this
// is what keeps them out of the installation.
bool IsSkippedUpdateFile(const std::string& relativePath) {
  const size_t slash = relativePath.rfind('/');
  const std::string name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
  return name == "patchrun" || name == "patchrun.exe" || name == "updated" || name == "upgrademd5.ini" ||
         WorkerEndsWith(relativePath, ".zip");
}

CUpdateWorker::~CUpdateWorker() { Stop(); }

void CUpdateWorker::Start(const std::wstring& updateDir, const std::wstring& installDir, HWND window) {
  // The previous run must be over before its fields are set anew; besides, assigning to a
  // std::thread that is still joinable terminates the program.
  running_ = false;
  Join();
  updateDir_ = vexbase::WideToUtf8(updateDir);
  installDir_ = vexbase::WideToUtf8(installDir);
  // Paths are made by plain concatenation, so the folder needs its '/': "/opt/app" becomes
  // "/opt/app/", and then "/opt/app/uninst".
  if (!installDir_.empty() && installDir_.back() != '/') installDir_ += '/';
  window_ = window;
  errorCode_ = kUpdateNoError;
  // Set before the thread exists, since OperateFun takes false as a request to stop.
  running_ = true;
  WriteUpdateLogF(UpdateLogText(L"Vexor安装目录：%ls", L"Vexor installation folder: %ls"), installDir.c_str());
  WriteUpdateLogF(UpdateLogText(L"升级文件目录：%ls", L"Update folder: %ls"), updateDir.c_str());
  thread_ = std::thread([this] { OperateFun(); });
}

void CUpdateWorker::Stop() {
  // Cleared first, so that a run on its way out no longer posts to a window that is closing.
  // Calling Stop again is harmless. It can block for a while: once the files are moved, the start
  // check and the finishing steps run to their end.
  window_ = nullptr;
  running_ = false;
  Join();
}

void CUpdateWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

std::wstring CUpdateWorker::FailureList() const {
  // The worker thread writes the list while the window's thread may read it, so a copy is returned
  // under the lock.
  std::lock_guard<std::mutex> lock(failureMutex_);
  return failureList_;
}

void CUpdateWorker::Post(UINT msg, WPARAM wParam) {
  if (HWND window = window_.load()) PostMessageW(window, msg, wParam, 0);
}

void CUpdateWorker::CleanStage() {
  // Clearing the path afterwards makes a second call do nothing.
  if (!stageDir_.empty()) RemoveTree(stageDir_.substr(0, stageDir_.size() - 1));
  stageDir_.clear();
}

// Ends a run with an error code for the window. It does not undo installed files: a caller that
// has changed any must roll back the journal first.
void CUpdateWorker::Fail(int code) {
  errorCode_ = code;
  CleanStage();
  Post(WM_UPDATE_FAILED, static_cast<WPARAM>(code));
}

bool CUpdateWorker::CloseClientProcesses(std::wstring* failed) {
  // Cleared on entry, so the second attempt reports only what is still running then.
  failed->clear();
  for (const char* name : {kPatchrunClientProgram, "uninst"}) {
    const std::vector<pid_t> running = OwnProcessesRunning(installDir_ + name);
    if (running.empty()) continue;
    const std::wstring wide = WorkerWide(name);
    WriteUpdateLogF(UpdateLogText(L"%ls的进程Id为%d", L"the process id of %ls is %d"), wide.c_str(),
                    static_cast<int>(running.front()));
    const bool asked = ::kill(running.front(), SIGTERM) == 0;
    if (!asked)
      WriteUpdateLogF(
          UpdateLogText(L"进程%ls Terminate失败，GetLastError: %d", L"The process %ls could not be ended, error %d"),
          wide.c_str(), errno);
    if (asked && WorkerWaitGone(running.front())) continue;
    if (!failed->empty()) *failed += L"、";
    *failed += wide;
  }
  return failed->empty();
}

void CUpdateWorker::OperateFun() {
  for (int check = 0; running_; ++check) {
    if (!IsClientProcessRunning(WorkerWide(installDir_))) {
      WriteUpdateLog(L"[OperateFun]FindProcess false!");
      break;
    }
    WriteUpdateLogF(L"[OperateFun] %d FindProcess true!", check);
    // Leaves before sleeping after the last check. A client that is still there is not an error
    // yet; it gets a SIGTERM below.
    if (check + 1 >= kWorkerClientChecks) break;
    vexbase::Clock().SleepMs(kWorkerClientCheckMs);
  }
  std::wstring failed;
  if (!CloseClientProcesses(&failed)) {
    vexbase::Clock().SleepMs(10);
    if (!CloseClientProcesses(&failed)) {
      WriteUpdateLogF(UpdateLogText(L"进程%ls关闭失败", L"The process %ls could not be closed"), failed.c_str());
      {
        std::lock_guard<std::mutex> lock(failureMutex_);
        // Stored before Fail posts its message, because the window reads the list when that
        // message arrives.
        failureList_ = failed.substr(0, 255);
      }
      Fail(kUpdateClientsRunning);
      return;
    }
  }
  WriteUpdateLog(UpdateLogText(L"关闭vexor相关进程成功", L"The Vexor processes were closed"));
  for (int pause = 0; pause < kWorkerSettlePauses && running_; ++pause) vexbase::Clock().SleepMs(kWorkerSettlePauseMs);

  const UpdateStage stage =
      StageVerifiedUpdate(updateDir_, vexbase::DataFolder().empty() ? "/tmp" : vexbase::DataFolder(), installDir_);
  if (!stage.refusal.empty()) {
    Fail(kUpdateRefused);
    return;
  }
  stageDir_ = stage.folder;
  filesTotal_ = 0;
  if (!running_) return CleanStage();
  if (!stageDir_.empty()) CountUpdateFiles(stageDir_.substr(0, stageDir_.size() - 1));
  WriteUpdateLogF(UpdateLogText(L"更新文件的个数：%d", L"Number of update files: %d"), filesTotal_.load());
  // The copied manifest is itself counted. One that lists a ZIP holding two files gives 4: the
  // manifest, the ZIP and the two files. Zero therefore points to a missing update folder or a
  // missing manifest.
  if (filesTotal_ == 0) {
    WriteUpdateLog(
        UpdateLogText(L"没有更新文件，无法进行更新操作", L"There are no update files; nothing can be updated"));
    Fail(kUpdateNoFiles);
    return;
  }
  // Sent ahead of the first progress message, since the window clips progress to the bar's current
  // maximum.
  Post(WM_UPDATE_TOTAL, static_cast<WPARAM>(filesTotal_.load()));
  filesDone_ = 0;
  if (!running_) return CleanStage();
  // The journal has to be open before the first change, or an interrupted move could not be
  // undone.
  if (!journal_.Begin(installDir_)) {
    WriteUpdateLogF(UpdateLogText(L"无法写入更新记录%ls，未更改任何文件",
                                  L"The update record %ls cannot be written; no file was changed"),
                    WorkerWide(installDir_ + kInstallJournalName).c_str());
    Fail(kUpdateReplaceFailed);
    return;
  }
  WriteUpdateLog(UpdateLogText(L"开始移动文件...", L"Moving the files..."));
  // MoveUpdateFiles also returns true when it was stopped, so running_ is tested again here. This
  // is the last place where a stop undoes the update.
  if (!MoveUpdateFiles("") || !running_) {
    journal_.Rollback();
    WriteUpdateLog(UpdateLogText(L"更新失败，已恢复更新前的全部文件",
                                 L"The update failed; all files from before it were restored"));
    if (running_) Fail(kUpdateReplaceFailed);
    else CleanStage();
    return;
  }
  // Has to come before the commit, because a client that cannot start is answered with a rollback.
  if (!ClientStartsWithTheNewFiles()) return;
  journal_.Commit();
  FinishInstall();
}

bool CUpdateWorker::ClientStartsWithTheNewFiles() {
  const std::string failure = ClientStartFailure(installDir_ + kPatchrunClientProgram);
  if (failure.empty()) return true;
  journal_.Rollback();
  WriteUpdateLogF(
      UpdateLogText(L"更新后的客户端无法启动（%ls），已恢复更新前的全部文件",
                    L"The updated client cannot start (%ls); all files from before the update were restored"),
      WorkerWide(failure).c_str());
  Fail(kUpdateClientCannotStart);
  return false;
}

// Runs after the commit, so nothing here can undo the update; a registry key that cannot be opened
// is logged and passed over.
void CUpdateWorker::FinishInstall() {
  WriteUpdateLog(UpdateLogText(L"文件覆盖成功，Vexor已更新到最新版本",
                               L"The files were replaced; Vexor is updated to the latest version"));
  // The old entries go first; the other way round, the new shortcuts could be removed with them.
  DeleteOldShortcuts();
  CreateDesktopShortcut();
  CreateStartMenuShortcuts();
  const std::string loginIni = vexbase::DataFolder() + "login.ini";
  {
    // The inner scope ends this object before RemoveIniSection works on the same file further
    // down.
    lIniFile login(loginIni);
    login.writeString("ProgramUpdate", "HasUpdated", "1");
    login.updateToFile();
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kFirstStartKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    WorkerSetDword(key, L"FirstStart", 1);
    WorkerSetDword(key, L"OnlineUpdate", 1);
    RegCloseKey(key);
  } else {
    WriteUpdateLogF(UpdateLogText(L"在HKEY_CURRENT_USER下无法创建或打开指定的键或子键：%ls！",
                                  L"The key %ls cannot be created or opened under HKEY_CURRENT_USER!"),
                    kFirstStartKey);
  }
  WriteUninstallEntry();
  vexbase::EnsureFolder(installDir_ + "localStorage/");
  RemoveIniSection(loginIni, "Start");
  CleanStage();
  Post(WM_UPDATE_DONE, 0);
  running_ = false;
}

// Adds to filesTotal_ without resetting it, because it calls itself for each subfolder; OperateFun
// sets the zero.
void CUpdateWorker::CountUpdateFiles(const std::string& folder) {
  for (const std::string& name : WorkerSortedEntries(folder)) {
    if (!running_) return;
    const std::string path = folder + "/" + name;
    if (WorkerIsFolder(path)) CountUpdateFiles(path);
    else ++filesTotal_;
  }
}

// Tries once, then up to kUpdateFileRetries times more with a pause before each. A stop ends the
// retries early and returns false, which leads the caller to the rollback.
bool CUpdateWorker::ReplaceWithRetries(const std::string& source, const std::string& relative) {
  const std::string destination = installDir_ + relative;
  if (journal_.Replace(source, relative)) {
    WriteUpdateLogF(UpdateLogText(L"%ls 文件覆盖成功", L"%ls: the file was replaced"), WorkerWide(destination).c_str());
    return true;
  }
  for (int retry = 1; retry <= kUpdateFileRetries && running_; ++retry) {
    vexbase::Clock().SleepMs(kUpdateRetryPauseMs);
    if (journal_.Replace(source, relative)) {
      WriteUpdateLogF(UpdateLogText(L"%ls 文件覆盖成功(第%d次重试覆盖)", L"%ls: the file was replaced (retry %d)"),
                      WorkerWide(destination).c_str(), retry);
      return true;
    }
  }
  WriteUpdateLogF(
      UpdateLogText(L"%ls 文件覆盖失败，GetLastError返回值：%d", L"%ls: the file could not be replaced, error %d"),
      WorkerWide(destination).c_str(), errno);
  return false;
}

// `relative` is empty for the top folder and otherwise ends with '/', so that "bin/" and "a" give
// "bin/a" under both the staging and the install folder.
bool CUpdateWorker::MoveUpdateFiles(const std::string& relative) {
  const std::string folder = stageDir_ + relative;
  WriteUpdateLogF(UpdateLogText(L"移动路径 strFindFileName：%ls", L"Moving folder strFindFileName: %ls"),
                  WorkerWide(folder).c_str());
  for (const std::string& name : WorkerSortedEntries(folder)) {
    // A stop is not reported as a failure here; OperateFun tells the two apart by running_.
    if (!running_) return true;
    const std::string path = relative + name;
    const std::string source = stageDir_ + path;
    const std::string destination = installDir_ + path;
    if (WorkerIsFolder(source)) {
      // Looked up before EnsureFolder, after which the folder would exist in either case and the
      // log could not tell a new one.
      const bool existed = WorkerIsFolder(destination);
      if (!journal_.EnsureFolder(path)) {
        WriteUpdateLogF(UpdateLogText(L"%ls 文件夹无法创建，GetLastError返回值：%d",
                                      L"%ls: the folder cannot be created, error %d"),
                        WorkerWide(destination).c_str(), errno);
        errorCode_ = kUpdateReplaceFailed;
        return false;
      }
      if (!existed)
        WriteUpdateLogF(UpdateLogText(L"创建文件夹：%ls", L"Folder created: %ls"), WorkerWide(destination).c_str());
      if (!MoveUpdateFiles(path + "/")) return false;
      continue;
    }
    // Counted before the skip test, because the total includes the skipped files too; otherwise
    // the bar would stop short of its end.
    Post(WM_UPDATE_PROGRESS, static_cast<WPARAM>(++filesDone_));
    if (IsSkippedUpdateFile(path)) {
      WriteUpdateLogF(UpdateLogText(L"%ls 文件覆盖成功", L"%ls: the file was replaced"),
                      WorkerWide(destination).c_str());
      continue;
    }
    if (!ReplaceWithRetries(source, path)) {
      errorCode_ = kUpdateReplaceFailed;
      return false;
    }
  }
  return true;
}

void CUpdateWorker::DeleteOldShortcuts() {
  WriteUpdateLog(
      UpdateLogText(L"开始删除老的桌面及开始菜单中的快捷方式", L"Removing the old desktop and start menu shortcuts"));
  RemoveProductEntries(ApplicationsFolder());
  // There may be no desktop folder, which is not an error.
  if (!DesktopFolder().empty()) RemoveProductEntries(DesktopFolder());
  WriteUpdateLog(UpdateLogText(L"删除老的桌面及开始菜单中的快捷方式成功",
                               L"The old desktop and start menu shortcuts were removed"));
}

void CUpdateWorker::CreateDesktopShortcut() {
  WriteUpdateLog(UpdateLogText(L"开始创建桌面快捷方式", L"Creating the desktop shortcut"));
  const std::string folder = DesktopFolder();
  if (folder.empty()) {
    WriteUpdateLog(UpdateLogText(L"获取公共用户桌面folder路径失败，没能创建桌面快捷方式",
                                 L"The desktop folder could not be found; no desktop shortcut was created"));
    return;
  }
  WriteDesktopEntry(folder, kClientEntryName, ClientEntryText(installDir_ + kPatchrunClientProgram, installDir_), true);
  WriteUpdateLog(UpdateLogText(L"创建桌面快捷方式成功", L"The desktop shortcut was created"));
}

void CUpdateWorker::CreateStartMenuShortcuts() {
  WriteUpdateLog(UpdateLogText(L"开始创建开始菜单快捷方式", L"Creating the start menu shortcut"));
  const std::string folder = ApplicationsFolder();
  vexbase::EnsureFolder(folder);
  WriteDesktopEntry(folder, kClientEntryName, ClientEntryText(installDir_ + kPatchrunClientProgram, installDir_),
                    false);
  WriteDesktopEntry(folder, kUrlEntryName, UrlHandlerEntryText(installDir_ + "vexord"), false);
  WriteDesktopEntry(folder, kUninstallEntryName, UninstallEntryText(installDir_ + "uninst", installDir_), false);
  WriteUpdateLog(UpdateLogText(L"创建开始菜单快捷方式成功", L"The start menu shortcut was created"));
}

void CUpdateWorker::WriteUninstallEntry() {
  HKEY key = nullptr;
  // Opened, not created: where the installation left no uninstall entry, none is made.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  // The version values stay as the installation wrote them: they describe
  // what is installed, which the update's files do not say.
  const std::wstring install = WorkerWide(installDir_);
  // `install` ends with '/', so the program names can be appended directly.
  WorkerSetText(key, L"DisplayIcon", install + WorkerWide(kPatchrunClientProgram));
  WorkerSetText(key, L"DisplayName", L"Vexor");
  WorkerSetText(key, L"InstallDate", LocalDateText());
  WorkerSetText(key, L"UninstallString", install + L"uninst");
  WorkerSetText(key, L"ProductGuid", kProductGuid);
  WorkerSetDword(key, L"UnInstalled", 0);
  RegCloseKey(key);
}
