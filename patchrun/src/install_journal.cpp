/*
 * Makes a set of file changes below one folder undoable. Begin creates the journal file;
 * EnsureFolder and Replace pass each change through Note, which flushes a line to disk before the
 * change is made; Commit or Rollback ends the run. These share changes_, the in-memory list that
 * follows the journal's lines in order. After an interrupted run, RecoverInterrupted rebuilds that
 * list from the file and runs the same undo or clean-up code. Paths are made by plain
 * concatenation, so the install folder has to end with '/'.
 */
#include "install_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>

#include <cerrno>
#include <cstdio>

namespace {

// Both suffixes are added to the destination's own path, so "bin/app" is prepared as
// "bin/app.patchrun-new" in the same folder. The undo derives the same names from the journal, so
// a changed suffix would not match files an earlier run left.
constexpr char kJournalNewSuffix[] = ".patchrun-new";
constexpr char kJournalOldSuffix[] = ".patchrun-old";
constexpr char kJournalHeader[] = "vexor-update-journal 1\n";
constexpr char kJournalCommitLine[] = "C\n";

// A write may take fewer bytes than asked, so the loop goes on from `done`. An interrupted call is
// repeated; a result of 0 counts as failure, as repeating it might never end.
bool JournalWriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Copies `source` to `target` with `mode` (whatever the process's umask)
// and flushes it to disk, so that a journal that names it never names a
// file whose bytes were lost.
bool JournalCopyFile(const std::string& source, const std::string& target, mode_t mode) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info{};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    errno = EINVAL;
    return false;
  }
  // O_EXCL refuses an existing target, which is why Replace unlinks a leftover copy first. The
  // file stays private to its owner until fchmod sets the final mode.
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  char buffer[65536];
  ssize_t got = 0;
  bool ok = ::fchmod(out, mode) == 0;
  while (ok && (got = ::read(in, buffer, sizeof buffer)) > 0) ok = JournalWriteAll(out, std::string(buffer, got));
  // `got` is 0 only at the end of the source; a read error leaves it negative and must not pass as
  // a complete copy.
  ok = ok && got == 0 && ::fsync(out) == 0;
  const int error = errno;
  ::close(in);
  ok = ::close(out) == 0 && ok;
  if (!ok) {
    ::unlink(target.c_str());
    errno = error ? error : EIO;
  }
  return ok;
}

// The journal holds one path per line, so a newline in a path would split its entry. ReadJournal
// applies the same check, so the undo never gets a path that Note would have refused.
bool JournalNameIsSafe(const std::string& relative) {
  return vexbase::IsSafeRelativePath(relative) && relative.find('\n') == std::string::npos && relative.back() != '/';
}

// The mask drops write access for group and others, and the set-user-ID bit; the owner can always
// read and write. So 0775 becomes 0755 and 0444 becomes 0644.
mode_t JournalSourceMode(const std::string& source) {
  struct stat info {};
  return ::stat(source.c_str(), &info) == 0 ? (info.st_mode & 0755) | 0600 : 0644;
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

// Closes the descriptor only. Without a Commit or Rollback the journal stays on disk, and the next
// recovery undoes its changes.
CInstallJournal::~CInstallJournal() { Close(); }

void CInstallJournal::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CInstallJournal::Begin(const std::string& installFolder) {
  Close();
  changes_.clear();
  root_ = installFolder;
  const std::string path = root_ + kInstallJournalName;
  // O_EXCL makes this fail while an earlier run's journal is still there, so RecoverInterrupted
  // has to deal with that one first.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  if (JournalWriteAll(fd_, kJournalHeader) && ::fdatasync(fd_) == 0) return true;
  Close();
  ::unlink(path.c_str());
  return false;
}

// Replacing "bin/app" adds the line "R bin/app". The change joins changes_ only once its line is
// flushed, and callers touch the folder only after true.
bool CInstallJournal::Note(ChangeKind kind, const std::string& relative) {
  if (fd_ < 0 || !JournalNameIsSafe(relative)) {
    errno = EINVAL;
    return false;
  }
  const std::string line = std::string(1, static_cast<char>(kind)) + " " + relative + "\n";
  if (!JournalWriteAll(fd_, line) || ::fdatasync(fd_) != 0) return false;
  changes_.push_back({kind, relative});
  return true;
}

bool CInstallJournal::EnsureFolder(const std::string& relative) {
  const std::string folder = root_ + relative;
  struct stat info{};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  // mkdir makes a single level, so a parent has to be ensured before its child. The chmod gives
  // 0755 whatever the umask.
  return Note(ChangeKind::kNewFolder, relative) && ::mkdir(folder.c_str(), 0700) == 0 &&
         ::chmod(folder.c_str(), 0755) == 0;
}

bool CInstallJournal::Replace(const std::string& source, const std::string& relative) {
  const std::string destination = root_ + relative;
  struct stat info{};
  const bool exists = ::lstat(destination.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const std::string fresh = destination + kJournalNewSuffix;
  const std::string old = destination + kJournalOldSuffix;
  // Noted before anything is written beside the installed file: a crash
  // after this line is undone from the journal (the new copy too), a crash
  // before it left nothing behind.
  if (!Note(exists ? ChangeKind::kReplacedFile : ChangeKind::kNewFile, relative)) return false;
  ::unlink(fresh.c_str());
  // A replaced file keeps its installed mode (a program stays a program).
  bool ok = JournalCopyFile(source, fresh, exists ? (info.st_mode & 0755) | 0600 : JournalSourceMode(source));
  if (ok && exists) {
    ::unlink(old.c_str());
    // A second name for the installed file keeps its bytes through the rename below, while the
    // destination name never goes missing. With flag 0 a symbolic link is itself linked, not its
    // target.
    ok = ::linkat(AT_FDCWD, destination.c_str(), AT_FDCWD, old.c_str(), 0) == 0;
  }
  ok = ok && ::rename(fresh.c_str(), destination.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    ::unlink(fresh.c_str());
    // Reached only when the rename did not happen: the destination is still the installed file,
    // and its second name can go.
    if (exists) ::unlink(old.c_str());
    errno = error;
  }
  return ok;
}

void CInstallJournal::DropOldVersions() {
  for (const Change& change : changes_) {
    if (change.kind == ChangeKind::kReplacedFile) ::unlink((root_ + change.relative + kJournalOldSuffix).c_str());
  }
}

// Goes backwards because a folder is noted before the files put into it, and rmdir removes only an
// empty folder. A step already undone has no effect when repeated, so an interrupted undo can run
// again.
void CInstallJournal::UndoChanges() {
  for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
    const std::string path = root_ + change->relative;
    ::unlink((path + kJournalNewSuffix).c_str());
    switch (change->kind) {
      case ChangeKind::kReplacedFile: {
        struct stat kept{};
        struct stat current{};
        const std::string old = path + kJournalOldSuffix;
        // Without an old version the change stopped before its link was made, or Replace cleaned
        // up after a failure; the installed file needs no restoring.
        if (::lstat(old.c_str(), &kept) != 0) break;
        // Stopped before the new version was in place: both names are the
        // old file, and a rename between two links of one file does nothing.
        const bool same = ::lstat(path.c_str(), &current) == 0 && current.st_dev == kept.st_dev &&
                          current.st_ino == kept.st_ino;
        if (same) ::unlink(old.c_str());
        else ::rename(old.c_str(), path.c_str());
        break;
      }
      case ChangeKind::kNewFile:
        ::unlink(path.c_str());
        break;
      case ChangeKind::kNewFolder:
        ::rmdir(path.c_str());
        break;
    }
  }
}

// The commit line goes out before the first old version is dropped. In the other order, a crash in
// between would be rolled back with some old versions already gone, leaving a mix of both.
void CInstallJournal::Commit() {
  if (fd_ >= 0) {
    JournalWriteAll(fd_, kJournalCommitLine);
    ::fdatasync(fd_);
  }
  DropOldVersions();
  Close();
  ::unlink((root_ + kInstallJournalName).c_str());
  changes_.clear();
}

void CInstallJournal::Rollback() {
  UndoChanges();
  Close();
  ::unlink((root_ + kInstallJournalName).c_str());
  changes_.clear();
}

// On false, `changes` may already hold the entries before the bad line, so the caller must not act
// on it.
bool CInstallJournal::ReadJournal(const std::string& path, std::vector<Change>* changes, bool* committed) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  if (got < 0) return false;
  *committed = false;
  const std::string header = kJournalHeader;
  // Cut short while its header was written (empty, even): it names nothing.
  if (text.size() < header.size()) return header.compare(0, text.size(), text) == 0;
  if (text.compare(0, header.size(), header) != 0) return false;
  size_t at = sizeof(kJournalHeader) - 1;
  // A last line without its end was being written when the run stopped:
  // the change it names had not begun.
  for (size_t end = text.find('\n', at); end != std::string::npos; at = end + 1, end = text.find('\n', at)) {
    const std::string line = text.substr(at, end - at);
    if (line == "C") {
      *committed = true;
      continue;
    }
    const char kind = line.empty() ? '\0' : line[0];
    // The shortest valid line has three characters, such as "R a": kind, space and a path of at
    // least one character.
    if (line.size() < 3 || line[1] != ' ' || (kind != 'R' && kind != 'N' && kind != 'D')) return false;
    const std::string relative = line.substr(2);
    if (!JournalNameIsSafe(relative)) return false;
    changes->push_back({static_cast<ChangeKind>(kind), relative});
  }
  return true;
}

CInstallJournal::Recovery CInstallJournal::RecoverInterrupted(const std::string& installFolder) {
  const std::string path = installFolder + kInstallJournalName;
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return Recovery::kNothing;
  CInstallJournal journal;
  journal.root_ = installFolder;
  bool committed = false;
  if (!S_ISREG(info.st_mode) || !ReadJournal(path, &journal.changes_, &committed)) return Recovery::kUnreadable;
  // Taken now because the list is emptied before the result is chosen.
  const bool namedNothing = journal.changes_.empty();
  if (committed) journal.DropOldVersions();
  else journal.UndoChanges();
  ::unlink(path.c_str());
  journal.changes_.clear();
  if (committed) return Recovery::kCompleted;
  return namedNothing ? Recovery::kDiscarded : Recovery::kRolledBack;
}
