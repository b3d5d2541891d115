/*
 * Takes an installation off the machine in one pass, entered through UninstallProduct. Refusals
 * come first and change nothing. Desktop entries, the link handler, start at login and registry
 * keys go next, while the program folder still exists, because matching the handler's path to that
 * folder resolves both on disk. The program folder follows, then the helpers' data and, if empty,
 * the parent folder. Folder deletion goes through the shared CProcessLogic object, and only the
 * program folder's deletion decides between kRemoved and kIncomplete.
 */
#include "uninstaller.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "desktop_entries.h"
#include "installer_lang.h"
#include "process_logic.h"

namespace {

// Resolves links and relative parts so that two spellings of one folder compare equal, with
// exactly one '/' at the end. A folder that does not exist gives an empty string, so callers must
// resolve before they delete.
std::string CanonicalFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  if (!::realpath(folder.c_str(), resolved)) return {};
  std::string path = resolved;
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The empty check matters: two folders that cannot be resolved would both be empty strings and
// compare equal.
bool IsSetupInstallation(const std::string& programFolder) {
  std::wstring recorded;
  if (!FindPreviousInstall(&recorded)) return false;
  const std::string own = CanonicalFolder(programFolder);
  struct stat manifest{};
  return !own.empty() && own == CanonicalFolder(vexbase::WideToUtf8(recorded)) &&
         ::stat((own + "setupmd5.ini").c_str(), &manifest) == 0 && S_ISREG(manifest.st_mode);
}

// The "vexord" protocol keys, when they name this folder's handler.
void RemoveUrlProtocolKeys(const std::string& programFolder) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"vexord", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  wchar_t handler[1024] = {};
  // One character is held back from the size, so the zero-filled buffer stays terminated even if
  // the stored text has no terminator.
  DWORD size = sizeof(handler) - sizeof(wchar_t);
  DWORD type = 0;
  const bool read = RegQueryValueExW(key, L"URL Protocol", nullptr, &type, reinterpret_cast<BYTE*>(handler), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_SZ;
  RegCloseKey(key);
  const std::string path = read ? vexbase::WideToUtf8(handler) : std::string();
  const size_t slash = path.find_last_of('/');
  // With "/opt/vexor/vexord" the part after the last slash must be the daemon's name and
  // "/opt/vexor/" must resolve to the program folder. A handler registered from another folder
  // keeps its keys.
  const bool ours = slash != std::string::npos && path.substr(slash + 1) == kDaemonProgram &&
                    CanonicalFolder(path.substr(0, slash + 1)) == CanonicalFolder(programFolder);
  if (!ours) return;
  // Innermost keys first, since a key that still has sub-keys is not deleted.
  for (const wchar_t* sub : {L"vexord\\shell\\open\\command", L"vexord\\shell\\open", L"vexord\\shell",
                             L"vexord\\DefaultIcon", L"vexord"}) {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, sub);
  }
}

void RemoveRegistration(const std::string& programFolder) {
  RemoveUrlProtocolKeys(programFolder);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kFirstStartKey);
  // Its parent goes too once it is empty (a key with sub-keys stays).
  RegDeleteKeyW(HKEY_CURRENT_USER, L"SoftWare\\Vexor");
}

// A missing path is skipped. lstat looks at the link itself, so a symbolic link is unlinked and
// its target stays.
void RemovePathTree(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) CProcessLogic::GetInstance()->DeleteDir(vexbase::Utf8ToWide(path));
  else ::unlink(path.c_str());
}

// Removes the empty folders below `folder` (deepest first), then `folder`
// itself when that left it empty. Files are never touched.
void RemoveEmptyFolders(const std::string& folder) {
  if (DIR* dir = ::opendir(folder.c_str())) {
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      struct stat info{};
      if (name != "." && name != ".." && ::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        folders.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    // Recursing after closedir keeps one directory open at a time, however deep the tree, and
    // nothing is removed while it is being listed.
    for (const std::string& inner : folders) RemoveEmptyFolders(inner);
  }
  ::rmdir(folder.c_str());
}

// What the client's helper programs made for themselves in the data folder:
// the launcher's accounts with their sealed passwords and key, the web
// host's WebKit data, the downloaded updates and the updater's leftovers;
// then every folder that is left empty. The user's own data (settings,
// logs, recordings, snapshots) stays.
void RemoveHelperData() {
  const std::string data = vexbase::DataFolder();
  const std::string accounts = vexbase::LauncherAccountFile();
  for (const std::string& path : {accounts, accounts + ".sealed", accounts + ".key"}) RemovePathTree(path);
  const std::string web = vexbase::WebDataFolder();
  // The trailing '/' is cut because with it lstat would follow a symbolic link instead of
  // reporting it.
  RemovePathTree(web.substr(0, web.size() - 1));
  RemovePathTree(data + "upd");
  if (DIR* dir = ::opendir(data.c_str())) {
    std::vector<std::string> staging;
    while (const dirent* entry = ::readdir(dir)) {
      // A prefix test: ".patchrun-stage-7" matches, "old.patchrun-stage-7" does not. Matches are
      // collected first and removed once the listing is closed.
      const std::string name = entry->d_name;
      if (name.rfind(".patchrun-stage-", 0) == 0) staging.push_back(data + name);
    }
    ::closedir(dir);
    for (const std::string& path : staging) RemovePathTree(path);
  }
  RemoveEmptyFolders(data.substr(0, data.size() - 1));
}

// The folder the program folder was made in, when the setup program's
// proposal made it (~/.local/opt) and nothing else is left in it.
void RemoveEmptyProgramParent(const std::string& programFolder) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return;
  const std::string proposed = std::string(home) + "/.local/opt";
  // "/home/u/.local/opt/vexor/" loses its slash, then its last component, leaving
  // "/home/u/.local/opt". rmdir itself refuses a folder that still holds something.
  std::string parent = programFolder.substr(0, programFolder.size() - 1);
  parent = parent.substr(0, parent.find_last_of('/'));
  if (CanonicalFolder(parent) == CanonicalFolder(proposed)) ::rmdir(parent.c_str());
}

}  // namespace

UninstallResult UninstallProduct(const std::string& programFolder) {
  if (programFolder.empty() || programFolder.back() != '/' || !IsSetupInstallation(programFolder))
    return UninstallResult::kNotInstalled;
  // Must stay ahead of the first removal, so that a running client leaves the installation whole.
  if (!OwnProcessesRunning(CanonicalFolder(programFolder) + kClientProgram).empty())
    return UninstallResult::kClientRunning;
  RemoveProductEntries(ApplicationsFolder());
  RemoveProductEntries(DesktopFolder());
  RemoveDefaultSchemeHandler("vexord", kUrlEntryName);
  vexshell::SetStartAtLogin("vexor", {}, false);
  RemoveRegistration(programFolder);
  // Resolved before the deletion, as realpath fails once the folder is gone; the parent step below
  // still needs this text.
  const std::string folder = CanonicalFolder(programFolder);
  const bool removed = CProcessLogic::GetInstance()->DeleteDir(vexbase::Utf8ToWide(folder.substr(0, folder.size() - 1)));
  // Runs even when some program files could not be deleted; the result does not reflect it.
  RemoveHelperData();
  if (removed) RemoveEmptyProgramParent(folder);
  return removed ? UninstallResult::kRemoved : UninstallResult::kIncomplete;
}

std::wstring UninstallResultText(UninstallResult result) {
  switch (result) {
    case UninstallResult::kRemoved: return InstallerText(L"Vexor 已卸载。", L"Vexor has been uninstalled.");
    case UninstallResult::kNotInstalled:
      return InstallerText(L"此文件夹不是安装程序安装的 Vexor，请用安装它的方式（例如软件包管理器）卸载。",
                           L"This folder is not a Vexor installed by the setup program: remove it the way it was "
                           L"installed (for example with the package manager).");
    case UninstallResult::kClientRunning:
      return InstallerText(L"Vexor 正在运行，请先退出再卸载。", L"Vexor is running. Please quit it, then uninstall.");
    case UninstallResult::kIncomplete:
      return InstallerText(L"部分文件无法删除，请检查程序文件夹的权限。",
                           L"Some files could not be removed: check the permissions of the program folder.");
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // warn about a result left without a text.
  return {};
}
