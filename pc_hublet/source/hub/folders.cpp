/*
 * Derives the data, program and per-account folders, checks that outside paths stay within
 * permitted folders, and converts wide text into bounded UTF-8 buffers. GetUserFolder and
 * GetConfigIniPath depend on the account signed in at the time of the call, so their result
 * changes with login and logout.
 */
#include "hub/folders.h"

#include <sys/stat.h>

#include <cstring>

#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"

namespace {

constexpr size_t kAccountBytes = 64;

void CopyBounded(const std::string& text, char* out, size_t size) {
  if (!out || size == 0) return;
  // The terminating zero counts towards size: with size 4, "abc" is copied whole, while "abcd"
  // becomes "abc" and a zero.
  size_t count = text.size() + 1 <= size ? text.size() : size - 1;
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

// Asks only what exists: the folders are wanted on worker threads too, which
// must never build the manager and its modules (no manager, no sign-in).
std::string SignedInAccount() {
  if (!ExistingMainManager()) return {};
  HubletLogin* login = CModuleSet::Existing()->LoginIfAny();
  const char* record = login ? login->GetLoginParam() : nullptr;
  if (!record) return {};
  return std::string(record, vexbase::FieldLength(record, kAccountBytes));
}

}  // namespace

bool GetDataFolderW(wchar_t* out) {
  if (!out) return false;
  std::wstring folder = vexbase::Utf8ToWide(vexbase::DataFolder());
  // A folder of 259 characters is the longest accepted, as the zero takes the last of the 260
  // places.
  if (folder.empty() || folder.size() >= kFolderCapacity) return false;
  std::wmemcpy(out, folder.c_str(), folder.size() + 1);
  return true;
}

std::string GetDataFolder() {
  wchar_t folder[kFolderCapacity];
  if (!GetDataFolderW(folder)) return {};
  return vexbase::WideToUtf8(folder);
}

void GetDataFolderAnsi(std::string& text) {
  if (text.empty()) text = GetDataFolder();
}

std::string GetExeFolderW() { return vexbase::ProgramFolder(); }

std::string GetExeFolder() {
  std::string folder = vexbase::ProgramFolder();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string GetUserFolder() {
  std::string account = SignedInAccount();
  std::string users = GetDataFolder() + "Users/";
  return account.empty() ? users : users + vexbase::MakeSafeComponent(account) + "/";
}

std::string GetConfigIniPath() { return GetUserFolder() + "config.ini"; }

bool IsDirectory(const char* path) {
  struct stat info {};
  return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Compares text only. For folder "/data/" and path "/data/a/../x" the rest is "a/../x"; its second
// component is "..", so the answer is true. A name such as "a..b" passes this test because whole
// components are compared.
bool PathLeavesFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return true;
  const std::string rest = path.substr(folder.size());
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t end = rest.find('/', start);
    const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return !vexbase::IsSafeComponent(vexbase::BaseName(path));
}

std::string PlaceInsideFolders(const std::string& path, const std::vector<std::string>& allowed,
                               const std::string& fallback) {
  const auto withSlash = [](std::string folder) {
    // Without the slash, "/data" would also match "/database/x" as a prefix. An empty folder stays
    // empty, and PathLeavesFolder then refuses it, so an empty entry in allowed permits nothing.
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
  };
  for (const std::string& folder : allowed) {
    if (!PathLeavesFolder(path, withSlash(folder))) return path;
  }
  const std::string into = withSlash(fallback);
  vexbase::EnsureFolder(into);
  return into + vexbase::MakeSafeComponent(vexbase::BaseName(path));
}

std::wstring Utf8ToCStringW(const char* utf8) { return utf8 ? vexbase::Utf8ToWide(utf8) : std::wstring(); }

void CStringWToUtf8(const std::wstring& text, char* out, size_t size) {
  CopyBounded(vexbase::WideToUtf8(text), out, size);
}

void CStringWToAnsi(const std::wstring& text, char* out, size_t size) {
  CopyBounded(vexbase::WideToUtf8(text), out, size);
}

void WcharToUtf8Bounded(const wchar_t* text, char* out, size_t size) {
  // Null text leaves the buffer as it was, whereas empty text writes a terminating zero.
  if (!text) return;
  CopyBounded(vexbase::WideToUtf8(text), out, size);
}
