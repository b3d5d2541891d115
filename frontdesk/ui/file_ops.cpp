/*
 * Deletes folder trees and single files and reads file sizes, converting wide paths to UTF-8 for
 * the system calls.
 */
#include "ui/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/text.h>

namespace {

bool DeleteTreeBelow(const std::string& folder, bool removeFolder) {
  struct stat self {};
  // lstat looks at the entry itself, so a link to a folder fails the directory test.
  if (lstat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (dirent* entry = readdir(dir)) {
    // This also passes over "." and "..", without which the recursion would not end. A skipped
    // hidden entry keeps its folder non-empty, so rmdir then fails and the result is false.
    if (entry->d_name[0] == '.') continue;
    const std::string path = base + entry->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      DeleteTreeBelow(path, true);
    } else {
      unlink(path.c_str());
    }
  }
  closedir(dir);
  if (!removeFolder) return false;
  return rmdir(folder.c_str()) == 0;
}

}  // namespace

bool DeleteFolderTree(const std::wstring& folder, bool removeFolder) {
  return DeleteTreeBelow(vexbase::WideToUtf8(folder), removeFolder);
}

bool ForceDeleteFile(const std::string& path, bool onlyIfExists) {
  struct stat info {};
  if (onlyIfExists && lstat(path.c_str(), &info) != 0) return false;
  return unlink(path.c_str()) == 0;
}

uint32_t GetFileLength(const std::wstring& path) {
  const int fd = open(vexbase::WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  // Sizes wrap at 4 GiB: a file of 4 GiB and 5 bytes gives 5.
  return ok ? static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu) : 0;
}
