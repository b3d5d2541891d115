#pragma once
// The changes one update makes to the install folder, kept so that a
// failure or a crash puts every file back. Each change is written to the
// journal file ".patchrun-journal" of the install folder (and flushed to
// disk) before it is made: a replaced file keeps its old version as a hard
// link beside it until the update is committed, a new file or folder is
// noted for removal. A run that ends without its commit (killed, power
// lost) leaves the journal behind, and the next start rolls it back; a run
// that committed but was stopped before it cleaned up is finished instead.
// Files are replaced by rename, so a running program keeps the copy it has
// open and no restart is ever needed. No folder is ever emptied: a file the
// update does not carry stays as it is.
#include <string>
#include <vector>

inline constexpr char kInstallJournalName[] = ".patchrun-journal";

class CInstallJournal {
 public:
  CInstallJournal() = default;
  ~CInstallJournal();
  CInstallJournal(const CInstallJournal&) = delete;
  CInstallJournal& operator=(const CInstallJournal&) = delete;

  // Opens a fresh journal for `installFolder` (ending with '/'). False when
  // it cannot be written: nothing may be changed then.
  bool Begin(const std::string& installFolder);
  // Makes the folder `relative` (below the install folder) a real folder:
  // created when missing (and noted); false when it is a link or not a
  // folder.
  bool EnsureFolder(const std::string& relative);
  // Replaces the file `relative` by a copy of `source`: a replaced file
  // keeps its mode, a new one takes the source's (rwxr-xr-x at most). False, with errno, when the destination is a
  // folder or a step failed; nothing is left half-done then.
  bool Replace(const std::string& source, const std::string& relative);
  // Keeps the new files: marks the journal committed, drops the old
  // versions and the journal.
  void Commit();
  // Puts every old file and folder back, newest change first, and drops the
  // journal.
  void Rollback();

  size_t ReplacedCount() const { return changes_.size(); }

  enum class Recovery { kNothing, kDiscarded, kRolledBack, kCompleted, kUnreadable };
  // What the next start does with a journal an earlier run left in
  // `installFolder`: rolled back when it was not committed, finished when
  // it was; one that names no change yet (a run killed while it began,
  // the journal empty or its header cut short) is discarded. kUnreadable
  // leaves it (and the files) for a person to look at.
  static Recovery RecoverInterrupted(const std::string& installFolder);

 private:
  enum class ChangeKind : char { kReplacedFile = 'R', kNewFile = 'N', kNewFolder = 'D' };
  struct Change {
    ChangeKind kind;
    std::string relative;
  };
  bool Note(ChangeKind kind, const std::string& relative);
  void Close();
  void UndoChanges();
  void DropOldVersions();
  static bool ReadJournal(const std::string& path, std::vector<Change>* changes, bool* committed);

  std::string root_;
  int fd_ = -1;
  std::vector<Change> changes_;
};

// Removes `path` and everything below it; links are removed, never followed.
void RemoveTree(const std::string& path);
