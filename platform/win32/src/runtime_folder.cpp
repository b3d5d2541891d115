/*
 * Picks the runtime folder, creates it and checks it once per process; the first call fixes the
 * answer, and later changes to the environment have no effect.
 */
#include "runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "vexor/base/folders.h"

namespace vexwin32 {
namespace {

std::string ChooseFolder() {
  if (const char* own = getenv("VEXOR_RUNTIME_DIR"); own && *own) return own;
  if (const char* data = getenv("VEXOR_DATA_DIR"); data && *data) return vexbase::DataFolder() + "run";
  if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return std::string(xdg) + "/vexor";
  return "/tmp/vexor-" + std::to_string(getuid());
}

bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  // lstat looks at the path itself, so a symbolic link fails the folder test.
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

std::string PrepareFolder() {
  std::string path = ChooseFolder();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) vexbase::EnsureFolder(path.substr(0, slash));
  // The umask can take bits away from mkdir's mode, so chmod sets them again.
  if (mkdir(path.c_str(), 0700) == 0) chmod(path.c_str(), 0700);
  if (!IsPrivateFolder(path)) return "";
  return path + "/";
}

}  // namespace

std::string RuntimeFolder() {
  static std::once_flag once;
  static std::string* folder;
  std::call_once(once, [] { folder = new std::string(PrepareFolder()); });
  return *folder;
}

}  // namespace vexwin32
