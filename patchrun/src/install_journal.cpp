#include "install_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr char kJournalNewSuffix[] = ".patchrun-new";
constexpr char kJournalOldSuffix[] = ".patchrun-old";

bool JournalCopyFile(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info{};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    errno = EINVAL;
    return false;
  }
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0755);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  char buffer[65536];
  ssize_t got = 0;
  bool ok = true;
  while (ok && (got = ::read(in, buffer, sizeof buffer)) > 0) {
    ok = ::write(out, buffer, static_cast<size_t>(got)) == got;
  }
  ok = ok && got == 0;
  const int error = errno;
  ::close(in);
  ok = ::close(out) == 0 && ok;
  if (!ok) {
    ::unlink(target.c_str());
    errno = error ? error : EIO;
  }
  return ok;
}

}  // namespace

void RemoveTree(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") RemoveTree(path + "/" + name);
    }
    ::closedir(dir);
  }
  ::rmdir(path.c_str());
}

bool CInstallJournal::SetAside(const std::string& folder) {
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0) return true;
  if (!S_ISDIR(info.st_mode)) return false;
  const std::string aside = folder + kJournalOldSuffix;
  RemoveTree(aside);
  if (::rename(folder.c_str(), aside.c_str()) != 0) return false;
  setAside_.push_back({folder, aside});
  return ::mkdir(folder.c_str(), info.st_mode & 0755) == 0;
}

bool CInstallJournal::EnsureFolder(const std::string& folder) {
  struct stat info{};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (::mkdir(folder.c_str(), 0755) != 0) return false;
  createdFolders_.push_back(folder);
  return true;
}

bool CInstallJournal::Replace(const std::string& source, const std::string& destination) {
  struct stat info{};
  const bool exists = ::lstat(destination.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const std::string fresh = destination + kJournalNewSuffix;
  const std::string old = destination + kJournalOldSuffix;
  ::unlink(fresh.c_str());
  if (!JournalCopyFile(source, fresh)) return false;
  if (exists) {
    ::unlink(old.c_str());
    if (::linkat(AT_FDCWD, destination.c_str(), AT_FDCWD, old.c_str(), 0) != 0) {
      const int error = errno;
      ::unlink(fresh.c_str());
      errno = error;
      return false;
    }
  }
  if (::rename(fresh.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh.c_str());
    if (exists) ::unlink(old.c_str());
    errno = error;
    return false;
  }
  replaced_.push_back({destination, exists});
  return true;
}

void CInstallJournal::Commit() {
  for (const ReplacedFile& file : replaced_) {
    if (file.hadOld) ::unlink((file.destination + kJournalOldSuffix).c_str());
  }
  for (const SetAsideFolder& folder : setAside_) RemoveTree(folder.aside);
  replaced_.clear();
  createdFolders_.clear();
  setAside_.clear();
}

void CInstallJournal::Rollback() {
  for (auto file = replaced_.rbegin(); file != replaced_.rend(); ++file) {
    if (file->hadOld) ::rename((file->destination + kJournalOldSuffix).c_str(), file->destination.c_str());
    else ::unlink(file->destination.c_str());
  }
  for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder) ::rmdir(folder->c_str());
  for (auto folder = setAside_.rbegin(); folder != setAside_.rend(); ++folder) {
    RemoveTree(folder->folder);
    ::rename(folder->aside.c_str(), folder->folder.c_str());
  }
  replaced_.clear();
  createdFolders_.clear();
  setAside_.clear();
}
