/*
 * Works out where the program, its data and each user's files live, and checks, protects and
 * writes such folders and files. The data paths start at DataFolder(), which reads the environment
 * on each call. KeepDataPrivate narrows the process's umask and remembers the earlier one, which
 * WithUserUmask gives back to a started program, so it must run first for that to have an effect.
 */
#include "vexor/base/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vexbase {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  // readlink adds no terminator, so the length it returned bounds the text. "/opt/app/run" gives
  // "/opt/app/", and a program in the root gives "/".
  std::string path(buffer, static_cast<size_t>(n));
  return WithSlash(path.substr(0, path.rfind('/')));
}

std::string DataFolder() {
  if (auto dir = Environment("VEXOR_DATA_DIR"); !dir.empty()) return WithSlash(dir);
  if (auto xdg = Environment("XDG_DATA_HOME"); !xdg.empty()) return WithSlash(xdg) + "vexor/";
  if (auto home = Environment("HOME"); !home.empty()) return WithSlash(home) + ".local/share/vexor/";
  return "/tmp/vexor/";
}

std::string LauncherAccountFile() { return DataFolder() + "screenlett.db"; }

std::string WebDataFolder() { return DataFolder() + "webkit/"; }

std::string LauncherMonitor() { return Environment(kLauncherMonitorVariable); }

std::string UserFolder(std::string_view account) {
  return DataFolder() + "Users/" + MakeSafeComponent(account) + "/";
}

std::string MakeSafeComponent(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back((c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c);
  }
  if (out.size() > kMaxComponentBytes) {
    // out[cut] is the first byte dropped; while it continues a character, the cut moves back to
    // that character's start.
    size_t cut = kMaxComponentBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  // One underscore more than the length, so empty, "." and ".." become "_", "__" and "___" and
  // stay distinct from each other.
  if (out.empty() || out == "." || out == "..") out = std::string(out.size() + 1, '_');
  return out;
}

bool IsSafeComponent(std::string_view name) { return !name.empty() && MakeSafeComponent(name) == name; }

bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The folder's presence decides, not the error of creating it, so one that exists already is a
  // success.
  return std::filesystem::is_directory(path, ec);
}

namespace {

void TightenTree(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so files outside the tree that a link points to keep their
  // permissions.
  if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return;
  // Takes away what group and others may do and leaves the owner's bits: 0755 becomes 0700 and
  // 0644 becomes 0600.
  if ((info.st_mode & 077) != 0) ::chmod(path.c_str(), info.st_mode & 07700);
  if (!S_ISDIR(info.st_mode)) return;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") TightenTree(path + "/" + name);
  }
  ::closedir(dir);
}

}  // namespace

std::atomic<int>& UserUmask() {
  // -1 means that KeepDataPrivate has not run yet.
  static std::atomic<int> mask{-1};
  return mask;
}

void KeepDataPrivate(bool tightenExisting) {
  const mode_t before = ::umask(077);
  int unset = -1;
  // Stores the first umask only; a second call would find 077 here and lose the user's own.
  UserUmask().compare_exchange_strong(unset, static_cast<int>(before));
  if (!tightenExisting) return;
  std::string folder = DataFolder();
  // With a trailing slash lstat would follow a link at the folder's own path instead of seeing the
  // link.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  TightenTree(folder);
}

std::vector<std::string> WithUserUmask(const std::vector<std::string>& argv) {
  const int user = UserUmask().load();
  if (user < 0 || argv.empty()) return argv;
  char mask[8];
  std::snprintf(mask, sizeof mask, "%04o", static_cast<unsigned>(user) & 0777u);
  // The shell takes argv[0] as $0 and the rest as "$@", so the arguments are passed on unparsed.
  // exec puts the program in the shell's place, under the same process id. A umask of 022 is
  // written as "0022".
  std::vector<std::string> wrapped = {"/bin/sh", "-c", std::string("umask ") + mask + " && exec \"$0\" \"$@\""};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

bool IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const bool last = slash == std::string::npos;
    // An empty part is accepted at the end alone: "a/b/" passes, "a//b" does not.
    if (part.empty() && !last) return false;
    if (part == "." || part == "..") return false;
    // The explicit length of 3 keeps the NUL in the set, where it would otherwise end the literal.
    if (part.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return false;
    if (last) return true;
    start = slash + 1;
  }
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  // The file keeps its permissions; a new one gets the usual ones.
  struct stat previous {};
  const mode_t mode = ::stat(path.c_str(), &previous) == 0 ? (previous.st_mode & 07777) : 0644;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t step = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (step < 0 && errno == EINTR) continue;
    written = step > 0;
    if (written) done += static_cast<size_t>(step);
  }
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  written = written && ::fsync(fd) == 0;
  int failure = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (failure == 0) failure = errno;
  std::remove(temporary.c_str());
  // Removing the temporary file may change errno, so the first failure is put back for the caller.
  errno = failure;
  return false;
}

int FolderWriteFailure(const std::string& folder, size_t bytes) {
  // The name is appended as it is, so `folder` must end with a slash.
  std::string probe = folder + ".room-XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  int failure = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // One block of at most 64 KiB is written repeatedly: 100000 bytes go out as 65536 and 34464
    // when no write is cut short.
    const std::string zeros(std::min<size_t>(bytes, 1 << 16), '\0');
    for (size_t done = 0; failure == 0 && done < bytes;) {
      const ssize_t step = ::write(fd, zeros.data(), std::min(zeros.size(), bytes - done));
      if (step < 0 && errno == EINTR) continue;
      if (step <= 0) failure = step < 0 ? errno : ENOSPC;
      if (step > 0) done += static_cast<size_t>(step);
    }
    // A disk that delays its allocation tells only when the data goes out.
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    ::close(fd);
    ::unlink(probe.c_str());
  }
  return failure;
}

}  // namespace vexbase
