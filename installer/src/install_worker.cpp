/*
 * Carries out an installation on a worker thread and reports to the notify window by messages.
 * StartOperate joins any earlier run and starts OperateFun, which writes out two built-in
 * archives, unpacks them, copies the program tree through CInstallJournal, registers the product
 * and its URL scheme, and creates the shortcuts. A WM_INSTALL_FAILED with kRunEnded is the last
 * message of a run, while one with kRunGoesOn is still followed by WM_INSTALL_COMPLETE. The folder
 * members must end with '/', since names are appended to them directly.
 */
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/shell/shell.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <system_error>

#include "desktop_entries.h"
#include "install_journal.h"
#include "installer_lang.h"
#include "message_box_dlg.h"
#include "process_logic.h"
#include "zip_extract.h"

extern char** environ;

namespace {

std::string WorkerUtf8(const std::wstring& text) { return vexbase::WideToUtf8(text); }

// lstat keeps a link to a folder from counting as a folder, so CountFiles and
// CopyTreeThroughJournal treat it as a single entry and do not walk through it. A path ending with
// '/' is resolved through the link, though.
bool WorkerIsFolder(const std::string& path) {
  struct stat info{};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition, so the file is closed even after a short write, and data
  // that fails to reach the disk on closing counts as a failure.
  return std::fclose(file) == 0 && written;
}

}  // namespace

// Drops each section of that name, from its header up to the next header. Names are compared
// without regard to case and a header may be indented, so "  [START]" matches "Start". A file that
// cannot be opened is left alone.
void RemoveIniSection(const std::string& path, const std::string& section) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream kept;
  std::string line;
  bool inside = false;
  bool changed = false;
  while (std::getline(in, line)) {
    std::string bare = line;
    // The '\r' is cut from a copy used to recognise headers; `line` keeps it, so the remaining
    // lines of a CRLF file are written back unchanged.
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    const size_t start = bare.find_first_not_of(" \t");
    if (start != std::string::npos && bare[start] == '[') {
      const size_t end = bare.find(']', start);
      // A header without ']' is taken to the end of its line: "[Start" still names "Start".
      std::string name = bare.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      inside = name.size() == section.size() &&
               std::equal(name.begin(), name.end(), section.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                      std::tolower(static_cast<unsigned char>(b)); });
    }
    if (inside) {
      changed = true;
      continue;
    }
    kept << line << '\n';
  }
  in.close();
  // Without a match the file is not rewritten at all.
  if (!changed) return;
  vexbase::ReplaceFileContents(path, kept.str());
}

// Starts a program without waiting for it; true means it was started, not that it succeeded.
// argv[0] must be a path, because posix_spawn does not search PATH.
bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which only have to live until posix_spawn returns.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own detaches the child from the installer's terminal and process group.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int result = posix_spawn(&pid, argv[0].c_str(), nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return result == 0;
}

std::wstring LocalDateText() {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  tm local{};
  localtime_r(&now, &local);
  // Eight digits and the terminator need 9 of the 16 characters.
  char text[16];
  std::strftime(text, sizeof(text), "%Y%m%d", &local);
  return vexbase::Utf8ToWide(text);
}

// Some messages carry pointers to strings local to the sender, such as the product text in
// OperateFun or the path in the copy loop. The call must therefore return only after the window
// has handled the message; posting it instead would leave the window with a dangling pointer.
// Without a window the message is dropped.
void CProcessLogic::SendNotify(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_hNotifyWnd) SendMessageW(m_hNotifyWnd, msg, wParam, lParam);
}

bool CProcessLogic::StartOperate(HWND notifyWnd) {
  m_hNotifyWnd = notifyWnd;
  // Assigning to a std::thread that is still joinable terminates the process, so the earlier run
  // is joined first, even if it has long finished.
  WaitOperate();
  bool started = false;
  const std::function<void()> run = [this] { OperateFun(); };
  // When set, startThread takes over the launch and must say whether it worked; otherwise
  // std::thread reports failure by throwing system_error. Both ways end in the same message box.
  if (startThread) {
    started = startThread(&worker_, run);
  } else {
    try {
      worker_ = std::thread(run);
      started = true;
    } catch (const std::system_error&) {
    }
  }
  if (!started) {
    RunInstallerBox(nullptr, InstallerText(L"线程开启失败，请稍候再试！", L"Failed to open thread.please retry later!"),
                    InstallerText(L"提醒", L"Reminder"), 0);
  }
  return started;
}

// False means there was no run to wait for. The worker itself must not call this, since a thread
// cannot join itself.
bool CProcessLogic::WaitOperate() {
  if (!worker_.joinable()) return false;
  worker_.join();
  return true;
}

bool CProcessLogic::Fail(const wchar_t* logLine, const wchar_t* boxText) {
  WriteLog(logLine);
  SendNotify(WM_INSTALL_FAILED, reinterpret_cast<WPARAM>(boxText), kRunEnded);
  return false;
}

// The return value is 0 on success and failure alike; the outcome travels in the messages sent
// through SendNotify.
unsigned CProcessLogic::OperateFun() {
  const uint64_t started = vexbase::Clock().MonotonicMs();
  const wchar_t* copyFailed =
      InstallerText(L"文件复制到目标路径失败，安装失败！", L"Failed to copy files to required path. failed to install!");
  ExportZipFile(m_strZipStoreDir);
  // A program archive that does not unpack whole would install a client
  // with files missing and report it done: the run ends there.
  if (!Unzip(m_strDecompressionDir, m_strZipStoreDir + L"vexor.zip")) {
    Fail(L"[CProcessLogic::OperateFun]Unzip vexor.zip Failed!", copyFailed);
    return 0;
  }
  // Only logged, because a systemdir/ that was never unpacked counts as 0 files, which is what the
  // check further down asks for.
  if (!Unzip(m_strDecompressionDir, m_strZipStoreDir + L"system.zip"))
    WriteLog(L"[CProcessLogic::OperateFun]Unzip system.zip Failed!");
  const std::wstring programSource = m_strDecompressionDir + L"targetdir/";
  // CopyFileToDstDir refuses a source that is not a folder, so the folder is made here in case the
  // archive had no entry for it.
  vexbase::EnsureFolder(WorkerUtf8(programSource));
  std::wstring dataDir;
  if (!GetDataDir(&dataDir)) WriteLog(L"[CProcessLogic::OperateFun]:get user's profile path failed.");
  // Both counters are set before the first progress message. CountFiles and the copy loop count
  // alike, one for each entry that is not a folder, so a complete copy ends with them equal.
  m_nMovedFiles = 0;
  m_nTotalFiles = CountFiles(programSource);
  const int copied = CopyFileToDstDir(programSource, m_strInstallPath);
  // If the copy began and failed, CopyFileToDstDir has already rolled it back by now; what remains
  // is to tell the window.
  if (copied != 0) {
    LogF(L"[CProcessLogic::OperateFun]文件夹错误：[ %ls ] [ %ls ], CopyFile to brightrunedir failed!",
         programSource.c_str(), m_strInstallPath.c_str());
    SendNotify(WM_INSTALL_FAILED, reinterpret_cast<WPARAM>(copyFailed), kRunEnded);
    return 0;
  }
  WriteLog(L"[CProcessLogic::OperateFun]CopyFile to brightrunedir Success!");
  // A per-user installation writes no system folder: the system archive
  // must hold nothing but its folder entry.
  if (CountFiles(m_strDecompressionDir + L"systemdir/") != 0) {
    Fail(L"[CProcessLogic::OperateFun]system.zip holds files for the system folder", copyFailed);
    return 0;
  }
  WriteLog(L"[CProcessLogic::OperateFun]CopyFile to systemdir Success!");
  // A failed registration is said, and the client is still installed with
  // its shortcuts.
  if (RegComponent() == -1 || RegUrlComonent() == -1) {
    std::wstring product;
    ReadSetupString(&product, L"SetupInfo", L"ProductENName");
    const std::wstring text = FormatInstallerText(
        InstallerText(L"抱歉，%ls安装失败，请重新安装", L"Sorry! failed to install %ls. please install again."),
        product.c_str());
    SendNotify(WM_INSTALL_FAILED, reinterpret_cast<WPARAM>(text.c_str()), kRunGoesOn);
  }
  WriteLog(L"[CProcessLogic::OperateFun]RegComponent Success!");
  CreateDesktopShortcut();
  CreateStartMenuShortcuts();
  WriteLog(L"[CProcessLogic::OperateFun]CreateShortcut Success!");
  const uint64_t ran = vexbase::Clock().MonotonicMs() - started;
  // The comparison also guards the unsigned subtraction below, which would wrap for a longer run.
  // With a minimum of 10000 ms and 4000 ms spent, the rest is 6000 ms. The monotonic clock keeps a
  // change of the system time out of it.
  if (ran < kMinimumRunMs) {
    vexbase::Clock().SleepMs(static_cast<uint32_t>(kMinimumRunMs - ran));
    WriteLog(L"[CProcessLogic::OperateFun]Sleep( 14 * 1000 );");
  }
  ::unlink(WorkerUtf8(m_strInstallPath + L"patchrun-new").c_str());
  CreateDir(m_strInstallPath + L"localStorage/");
  // With an empty dataDir the path would be a bare "login.ini" in the current working directory,
  // hence the check.
  if (!dataDir.empty()) RemoveIniSection(WorkerUtf8(dataDir + L"login.ini"), "Start");
  // Sent after the last change to the installation, so the window can act on a finished one.
  SendNotify(WM_INSTALL_COMPLETE, 0, 0);
  WriteLog(L"[CProcessLogic::OperateFun]SendMessage WM_INSTALL_COMPLETE to MainWnd!");
  return 0;
}

void CProcessLogic::ExportZipFile(const std::wstring& folder) {
  WriteWholeFile(WorkerUtf8(folder + L"vexor.zip"), resources.vexorZip);
  WriteWholeFile(WorkerUtf8(folder + L"system.zip"), resources.systemZip);
}

bool CProcessLogic::Unzip(const std::wstring& destination, const std::wstring& archive) {
  std::string folder = WorkerUtf8(destination);
  // The folder members end with '/', while the extractor is given its destination without one.
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return ExtractZipArchive(folder, WorkerUtf8(archive), [this](const std::string& name) {
    LogF(L"[CProcessLogic::Unzip]文件解压错误：%ls", vexbase::Utf8ToWide(name).c_str());
  });
}

// Counts recursively; folders themselves add nothing and a folder that cannot be opened gives 0. A
// file beside a subfolder holding one file and an empty folder makes 2. `folder` must end with
// '/', as names are appended to it.
uint32_t CProcessLogic::CountFiles(const std::wstring& folder) {
  const std::string path = WorkerUtf8(folder);
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return 0;
  uint32_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    count += WorkerIsFolder(path + name) ? CountFiles(vexbase::Utf8ToWide(path + name + "/")) : 1;
  }
  ::closedir(dir);
  return count;
}

// Returns 0 when the whole tree is in place, 2 when a folder is missing or cannot be opened, and 3
// when the journal or an entry fails. The destination must already exist; it is not created here.
int CProcessLogic::CopyFileToDstDir(const std::wstring& source, const std::wstring& destination) {
  for (const std::wstring* folder : {&destination, &source}) {
    if (!WorkerIsFolder(WorkerUtf8(*folder))) {
      LogF(L"[CProcessLogic::CopyFileToDstDir]%ls 文件夹不存在!", folder->c_str());
      return 2;
    }
  }
  const std::string to = WorkerUtf8(destination);
  // The files go in through the journal the update installer keeps: a run
  // that fails midway (a full disk, a file in the way) puts every file of an
  // earlier installation back, and one that is killed is undone by the next
  // start of this program, the updater or the client. What an earlier run
  // left unfinished is undone first; a journal that cannot be read is left
  // for a person, and nothing is installed over it.
  if (CInstallJournal::RecoverInterrupted(to) == CInstallJournal::Recovery::kUnreadable) {
    LogF(L"[CProcessLogic::CopyFileToDstDir]%ls%s 无法读取，未安装任何文件", destination.c_str(), kInstallJournalName);
    return 3;
  }
  CInstallJournal journal;
  if (!journal.Begin(to)) {
    LogF(L"[CProcessLogic::CopyFileToDstDir]%ls%s 无法写入，错误码 %d", destination.c_str(), kInstallJournalName, errno);
    return 3;
  }
  const int result = CopyTreeThroughJournal(&journal, WorkerUtf8(source), to, "");
  // One non-zero result from any depth undoes the whole copy; the journal is committed only after
  // the last entry went in.
  if (result == 0) journal.Commit();
  else journal.Rollback();
  return result;
}

// `relative` is "" at the top and ends with '/' below it, while source and destination stay the
// same at each depth. Source "/s/" with relative "a/" and entry "b" reads "/s/a/b" and hands the
// journal "a/b", a path relative to the root given to Begin.
int CProcessLogic::CopyTreeThroughJournal(CInstallJournal* journal, const std::string& source,
                                          const std::string& destination, const std::string& relative) {
  DIR* dir = ::opendir((source + relative).c_str());
  if (!dir) return 2;
  int result = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = relative + name;
    const std::wstring wideSource = vexbase::Utf8ToWide(source + path);
    const std::wstring wideDestination = vexbase::Utf8ToWide(destination + path);
    if (WorkerIsFolder(source + path)) {
      // The folder goes through the journal before anything inside it, so that the entries below
      // have a place to go and a rollback knows of it.
      if (!journal->EnsureFolder(path)) {
        LogF(L"[CProcessLogic::CreateDir]创建目录：%ls失败,错误码：%d", wideDestination.c_str(), errno);
        result = 3;
        break;
      }
      result = CopyTreeThroughJournal(journal, source, destination, path + "/");
      // Leaving by break rather than return lets each level close its directory handle.
      if (result != 0) break;
      continue;
    }
    const bool moved = journal->Replace(source + path, path);
    if (moved) {
      LogF(L"[CProcessLogic::CopyFileToDstDir]移动文件:%ls 到 %ls 成功", wideSource.c_str(), wideDestination.c_str());
    } else {
      LogF(L"[CProcessLogic::CopyFileToDstDir]移动文件:%ls 到 %ls 时失败, 错误码GetLastError= %d", wideSource.c_str(),
           wideDestination.c_str(), errno);
    }
    // A failed entry is counted and shown as well, so the window has its path before the loop
    // stops.
    const uint32_t count = ++m_nMovedFiles;
    SendNotify(WM_INSTALL_PROGRESS, reinterpret_cast<WPARAM>(wideDestination.c_str()), static_cast<LPARAM>(count));
    vexbase::Clock().SleepMs(kPauseAfterFileMs);
    if (!moved) {
      result = 3;
      break;
    }
  }
  ::closedir(dir);
  return result;
}

void CProcessLogic::RegKey(HKEY key, const wchar_t* name, const std::wstring& text) {
  // The size is in bytes and includes the terminator: "Vexor" is (5 + 1) * 4 = 24 bytes with a
  // 4-byte wchar_t.
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) != ERROR_SUCCESS) {
    LogF(L"[CProcessLogic::RegKey-CString]%ls设置失败", name);
  }
}

void CProcessLogic::RegKey(HKEY key, const wchar_t* name, DWORD value) {
  if (RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) != ERROR_SUCCESS) {
    LogF(L"[CProcessLogic::RegKey-DWORD]%ls设置失败", name);
  }
}

// Returns -1 only when the uninstall key cannot be created. A single value that cannot be set is
// logged by RegKey and does not change the result, nor does a failure in WriteRegFirstStart.
int CProcessLogic::RegComponent() {
  HKEY key = nullptr;
  const LSTATUS created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS) {
    LogF(L"[CProcessLogic::RegComponent]RegCreateKeyEx Failed! ErrorCode = %d", static_cast<int>(created));
    return -1;
  }
  std::wstring version;
  std::wstring company;
  ReadSetupString(&version, L"RegInfo", L"DisplayVersion");
  ReadSetupString(&company, L"RegInfo", L"Company");
  const auto setupNumber = [this](const wchar_t* name) {
    // If the read leaves the variable untouched, -1 is stored as the DWORD 4294967295, which sets
    // a missing number apart from a real 0.
    int value = -1;
    ReadSetupInt(L"RegInfo", name, &value);
    return static_cast<DWORD>(value);
  };
  RegKey(key, L"DisplayIcon", m_strInstallPath + vexbase::Utf8ToWide(kClientProgram));
  RegKey(key, L"DisplayName", std::wstring(L"Vexor"));
  RegKey(key, L"DisplayVersion", version);
  RegKey(key, L"InstallDate", LocalDateText());
  RegKey(key, L"InstallLocation", m_strInstallPath);
  RegKey(key, L"NoModify", setupNumber(L"NoModify"));
  RegKey(key, L"NoRemove", setupNumber(L"NoRemove"));
  RegKey(key, L"MajorVersion", setupNumber(L"MajorVersion"));
  RegKey(key, L"MinorVersion", setupNumber(L"MinorVersion"));
  RegKey(key, L"MicroVersion", setupNumber(L"MicroVersion"));
  RegKey(key, L"Publisher", company);
  RegKey(key, L"UninstallString", m_strInstallPath + vexbase::Utf8ToWide(kUninstallProgram));
  RegKey(key, L"ProductGuid", std::wstring(kProductGuid));
  RegKey(key, L"UnInstalled", static_cast<DWORD>(0));
  RegCloseKey(key);
  WriteRegFirstStart();
  return 0;
}

void CProcessLogic::WriteRegFirstStart() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kFirstStartKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    WriteLog(L"[CProcessLogic::WriteRegFirstStart]注册FirstStart = 1失败!");
    return;
  }
  RegKey(key, L"FirstStart", static_cast<DWORD>(1));
  RegKey(key, L"OnlineUpdate", static_cast<DWORD>(0));
  RegCloseKey(key);
}

int CProcessLogic::RegUrlComonent() {
  const std::wstring daemon = m_strInstallPath + vexbase::Utf8ToWide(kDaemonProgram);
  // A null name stands for the key's default value, which the loop below sets by passing an empty
  // name. In the command the quotes keep a program path with spaces, and the URL put in for %1,
  // one argument each.
  struct UrlKey {
    const wchar_t* path;
    const wchar_t* name;
    std::wstring value;
  };
  const UrlKey keys[] = {{L"vexord", L"URL Protocol", daemon},
                         {L"vexord", nullptr, L"VexordProtocol"},
                         {L"vexord\\DefaultIcon", nullptr, daemon},
                         {L"vexord\\shell\\open\\command", nullptr, L"\"" + daemon + L"\" \"%1\""}};
  for (const UrlKey& entry : keys) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      // The first key that cannot be created ends the registration before the desktop entry is
      // written.
      return -1;
    }
    RegKey(key, entry.name ? entry.name : L"", entry.value);
    RegCloseKey(key);
  }
  // What the desktop actually asks: the scheme handler's .desktop entry,
  // made the default handler of the scheme.
  const bool registered =
      WriteDesktopEntry(ApplicationsFolder(), kUrlEntryName, UrlHandlerEntryText(WorkerUtf8(daemon)), false) &&
      SetDefaultSchemeHandler("vexord", kUrlEntryName);
  // The && above makes the entry the default only once its file is in place, so mimeapps.list is
  // not pointed at an entry this run failed to write.
  return registered ? 0 : -1;
}

bool CProcessLogic::CreateDesktopShortcut() {
  const std::string folder = DesktopFolder();
  if (folder.empty()) return false;
  const std::string install = WorkerUtf8(m_strInstallPath);
  // Marked executable, unlike the menu entries, because common desktops start an icon lying on the
  // desktop only with that permission.
  return WriteDesktopEntry(folder, kClientEntryName, ClientEntryText(install + kClientProgram, install), true);
}

bool CProcessLogic::CreateStartMenuShortcuts() {
  const std::string install = WorkerUtf8(m_strInstallPath);
  // The result is kept in a variable so that the uninstaller's entry is still attempted when the
  // client's fails; both must succeed for true.
  const bool client = WriteDesktopEntry(ApplicationsFolder(), kClientEntryName,
                                        ClientEntryText(install + kClientProgram, install), false);
  return WriteDesktopEntry(ApplicationsFolder(), kUninstallEntryName,
                           UninstallEntryText(install + kUninstallProgram, install), false) &&
         client;
}

// Either folder may come back empty, for instance without a desktop folder; RemoveProductEntries
// then does nothing.
void CProcessLogic::RemoveOldShortcuts() {
  RemoveProductEntries(ApplicationsFolder());
  RemoveProductEntries(DesktopFolder());
}

bool CProcessLogic::CreateDir(const std::wstring& path) { return vexbase::EnsureFolder(WorkerUtf8(path)); }

void CProcessLogic::RunClient() {
  const std::vector<std::string> argv = {WorkerUtf8(m_strInstallPath) + kClientProgram};
  // A set runProgram replaces the real launch and receives the same argument list.
  if (runProgram) runProgram(argv);
  else SpawnDetached(argv);
}

void CProcessLogic::OpenWebSite() {
  std::wstring site;
  if (ReadSetupString(&site, L"SetupInfo", L"WebSize")) vexshell::OpenUrl(WorkerUtf8(site));
}

void CProcessLogic::WriteRunKey() {
  if (vexshell::SetStartAtLogin("vexor", {WorkerUtf8(m_strInstallPath) + kClientProgram}, true)) return;
  RunInstallerBox(nullptr, InstallerText(L"创建注册表失败！", L"Failed to create the registered table!"),
                  InstallerText(L"提醒", L"Reminder"), 0);
}

// The name must stay the one WriteRunKey uses, or the login entry it made would not be the one
// switched off.
void CProcessLogic::DeleteRunKey() { vexshell::SetStartAtLogin("vexor", {}, false); }
