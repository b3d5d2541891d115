/*
 * Tells whether a path belongs to the installed client package, by looking for it in the package
 * manager's file lists. The folder is scanned because the list's name may carry an architecture;
 * the search ends at the first list that has the path.
 */
#include "vexor/base/package_install.h"

#include <dirent.h>

#include <fstream>

namespace vexbase {
namespace {

bool IsClientPackageList(const std::string& name) {
  const std::string package = kClientPackageName;
  const std::string suffix = ".list";
  // The length test also keeps the prefix and the suffix from overlapping and the subtraction
  // below from wrapping.
  if (name.size() < package.size() + suffix.size() || name.compare(0, package.size(), package) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  // "vexor.list" or "vexor:amd64.list", never "vexor-extra.list".
  return name.size() == package.size() + suffix.size() || name[package.size()] == ':';
}

bool ListNames(const std::string& list, const std::string& path) {
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    // Whole lines are compared, so a folder is not found merely because files below it are listed.
    if (line == path) return true;
  }
  return false;
}

}  // namespace

bool InstalledByPackageManager(const std::string& path, const std::string& infoFolder) {
  std::string wanted = path;
  while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  if (wanted.empty() || wanted.front() != '/') return false;
  std::string folder = infoFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsClientPackageList(name) && ListNames(folder + name, wanted)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace vexbase
