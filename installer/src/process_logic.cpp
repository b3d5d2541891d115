/*
 * Holds the state the installer's windows share and its dealings with the system: the private work
 * folder, the log, setup.ini, the earlier installation and running client processes. The single
 * CProcessLogic resets itself on first use, which makes the work folder's name and starts a new
 * log. ExportSetting has to follow before ReadSetupString or ReadSetupInt can find a value.
 * Processes are matched by the full path of their program, so one of the same name in another
 * folder is not touched.
 */
#include "process_logic.h"

#include <corekit/ini_file.h>
#include <corekit/utf16_log.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <fstream>

namespace {

std::string LogicUtf8(const std::wstring& text) { return vexbase::WideToUtf8(text); }

// A private work folder: the shared one of other platforms would let
// another user plant files in the unpacked tree.
std::wstring MakePrivateWorkFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X's in place, so the string holds the real name afterwards. A
  // relative TMPDIR is passed over, as the folder would then depend on the current directory.
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vexor-setup-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  ::chmod(pattern.c_str(), 0700);
  return vexbase::Utf8ToWide(pattern) + L"/";
}

std::string ReadProcLink(const std::string& path) {
  char buffer[4096];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof(buffer) - 1);
  // readlink adds no terminating null, so the returned length ends the string. A link that cannot
  // be read gives an empty string, which matches no program path.
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}


}  // namespace

std::vector<pid_t> OwnProcessesRunning(const std::string& program) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Entries of /proc that are not wholly numeric, such as "self" or "meminfo", are no processes.
    // The installer itself is left out too.
    if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    struct stat info{};
    if (::stat(base.c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;
    std::string exe = ReadProcLink(base + "/exe");
    const std::string deleted = " (deleted)";
    // The kernel adds this suffix once the program file has been removed or replaced. Without
    // cutting it off, a client still running from a replaced file would be missed.
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
      exe.resize(exe.size() - deleted.size());
    }
    if (exe == program) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return found;
}

std::string ProcessEnvironmentValue(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  // The entries are separated by null characters. The "=" belongs to the prefix so that asking for
  // HOME does not match HOMEPAGE=x. An unreadable file and an absent name both give an empty
  // string.
  const std::string prefix = name + "=";
  for (std::string entry; std::getline(in, entry, '\0');) {
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return std::string();
}

namespace {

std::string ClientProgramPath(const std::wstring& folder) {
  std::string path = LogicUtf8(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kClientProgram;
}

}  // namespace

CProcessLogic* CProcessLogic::GetInstance() {
  // Built on the first call, so that call already creates the work folder and removes the old log.
  static CProcessLogic logic;
  return &logic;
}

CProcessLogic::CProcessLogic() { Reset(); }

void CProcessLogic::Reset() {
  WaitOperate();
  m_bNeedReboot = 0;
  m_bInstalled = 0;
  m_hNotifyWnd = nullptr;
  m_nMovedFiles = 0;
  m_nTotalFiles = 0;
  m_strInstallPath.clear();
  m_vecShortcutGroups.clear();
  // Has to come before the new paths are set, because the old work folder is found through
  // m_strImageResDir.
  RemoveWorkFolder();
  const std::wstring work = MakePrivateWorkFolder();
  if (work.empty()) {
    m_strZipStoreDir.clear();
    m_strDecompressionDir.clear();
    m_strImageResDir.clear();
  } else {
    m_strZipStoreDir = work + L"ZipStoreDir/";
    m_strDecompressionDir = work + L"DecompressionDir/";
    m_strImageResDir = work + L"ImageResDir/";
  }
  std::wstring data;
  GetDataDir(&data);
  vexbase::EnsureFolder(LogicUtf8(data) + "log");
  m_strLogFile = data + L"log/setup_uilog.txt";
  std::remove(LogicUtf8(m_strLogFile).c_str());
}

void CProcessLogic::RemoveWorkFolder() {
  if (m_strImageResDir.empty()) return;
  // Cuts the 13 characters of "/ImageResDir/", so "/tmp/vexor-setup-a1b2c3/ImageResDir/" leaves
  // the work folder itself, and its three subfolders go with it.
  DeleteDir(m_strImageResDir.substr(0, m_strImageResDir.size() - std::wcslen(L"/ImageResDir/")));
  m_strImageResDir.clear();
}

void CProcessLogic::WriteLog(const wchar_t* text) {
  if (!text) return;
  // Keeps lines written by different threads from mixing in the file.
  std::lock_guard<std::mutex> lock(logMutex_);
  AppendUtf16LeLine(LogicUtf8(m_strLogFile), LocalStampText() + L"   " + text + L"\r\n");
}

void CProcessLogic::LogF(const wchar_t* format, ...) {
  wchar_t text[2048];
  va_list args;
  va_start(args, format);
  // vswprintf returns a negative value when the text does not fit, so an overlong line is dropped,
  // not cut.
  const int written = std::vswprintf(text, 2048, format, args);
  va_end(args);
  if (written >= 0) WriteLog(text);
}

bool CProcessLogic::ExportSetting() {
  if (m_strImageResDir.empty()) return false;  // no private work folder
  for (const std::wstring* folder : {&m_strZipStoreDir, &m_strDecompressionDir, &m_strImageResDir}) {
    std::wstring path = *folder;
    path.pop_back();
    // The result is ignored because on a first run there is nothing to delete. If an old folder
    // does remain, mkdir fails on it and the export ends there.
    DeleteDir(path);
    if (::mkdir(LogicUtf8(*folder).c_str(), 0700) != 0) return false;
  }
  FILE* file = std::fopen(LogicUtf8(m_strImageResDir + L"setup.ini").c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(resources.setupIni.data(), 1, resources.setupIni.size(), file) ==
                       resources.setupIni.size();
  // fclose writes out what is still buffered, so its result counts as much as fwrite's. It stands
  // first so that the file is closed after a short write too.
  return std::fclose(file) == 0 && written;
}

bool CProcessLogic::ReadSetupString(std::wstring* out, const wchar_t* section, const wchar_t* key) {
  lIniFile ini(LogicUtf8(m_strImageResDir + L"setup.ini"));
  std::string value = ini.readString(LogicUtf8(section), LogicUtf8(key), "");
  // A missing file, a missing key and an empty value look the same: false, with `out` left as it
  // was.
  if (value.empty()) return false;
  std::wstring wide = vexbase::Utf8ToWide(value);
  if (wide.size() > 259) wide.resize(259);
  *out = wide;
  return true;
}

bool CProcessLogic::ReadSetupInt(const wchar_t* section, const wchar_t* key, int* out) {
  lIniFile ini(LogicUtf8(m_strImageResDir + L"setup.ini"));
  *out = ini.readInteger(LogicUtf8(section), LogicUtf8(key), -1);
  // -1 stands for a missing key, so a stored -1 is reported as missing too. `out` is overwritten
  // in both cases.
  return *out != -1;
}

void CProcessLogic::SetInstallPath(const std::wstring& path) {
  m_strInstallPath = path;
  if (m_strInstallPath.empty() || m_strInstallPath.back() != L'/') m_strInstallPath += L'/';
}

bool CProcessLogic::DeleteDir(const std::wstring& path) {
  if (path.empty()) return true;
  const std::string folder = LogicUtf8(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = folder + "/" + name;
    struct stat info{};
    if (::lstat(child.c_str(), &info) != 0) continue;
    // A link is removed, never followed: its target lies outside.
    if (S_ISDIR(info.st_mode)) {
      DeleteDir(vexbase::Utf8ToWide(child));
    } else {
      ::unlink(child.c_str());
    }
  }
  ::closedir(dir);
  // Failures inside the loop need no record: whatever could not be removed keeps the folder from
  // being empty, and rmdir then fails.
  return ::rmdir(folder.c_str()) == 0;
}

// True when no such process runs or when SIGTERM was sent to the first one found. The process may
// still be alive on return, so the caller has to allow it time.
bool CProcessLogic::KillProcessByName(const std::wstring& folder, const std::wstring& name) {
  std::string program = LogicUtf8(folder);
  if (!program.empty() && program.back() != '/') program += '/';
  program += LogicUtf8(name);
  const std::vector<pid_t> running = OwnProcessesRunning(program);
  if (running.empty()) return true;
  LogF(L"[CProcessLogic::KillProcessByName]%ls的进程Id为%d", name.c_str(), static_cast<int>(running.front()));
  if (::kill(running.front(), SIGTERM) != 0) {
    LogF(L"[CProcessLogic::KillProcessByName]进程%ls Terminate失败，GetLastError: %d", name.c_str(), errno);
    return false;
  }
  return true;
}

bool GetDataDir(std::wstring* out) {
  const std::string folder = vexbase::DataFolder();
  if (folder.empty()) return false;
  *out = vexbase::Utf8ToWide(folder);
  return true;
}

bool FindPreviousInstall(std::wstring* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  DWORD uninstalled = 0;
  DWORD size = sizeof(uninstalled);
  DWORD type = 0;
  // An entry marked as uninstalled counts as no installation, even if it still names a folder.
  if (RegQueryValueExW(key, L"UnInstalled", nullptr, &type, reinterpret_cast<BYTE*>(&uninstalled), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && uninstalled == 1) {
    RegCloseKey(key);
    out->clear();
    return false;
  }
  wchar_t location[260] = {};
  // The size is in bytes and one character short of the zeroed buffer, so a value stored without
  // its terminator still ends properly.
  size = sizeof(location) - sizeof(wchar_t);
  const bool found = RegQueryValueExW(key, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(location),
                                      &size) == ERROR_SUCCESS &&
                     type == REG_SZ;
  RegCloseKey(key);
  if (!found) return false;
  *out = location;
  return true;
}

std::wstring DefaultInstallFolder() {
  const char* home = std::getenv("HOME");
  // Without an absolute HOME there is no default, and the result is empty.
  if (!home || home[0] != '/') return {};
  return vexbase::Utf8ToWide(std::string(home) + "/.local/opt/vexor/");
}

bool IsClientProcessRunning(const std::wstring& folder) {
  return !OwnProcessesRunning(ClientProgramPath(folder)).empty();
}
