#pragma once
// The changes one update makes to the install folder, kept so that a
// failure puts every file back: a replaced file keeps its old version as a
// hard link beside it until the update is committed, a new file or folder is
// noted for removal, and an emptied folder is only set aside. Files are
// replaced by rename, so a running program keeps the copy it has open and
// no restart is ever needed.
#include <string>
#include <vector>

class CInstallJournal {
 public:
  CInstallJournal() = default;
  CInstallJournal(const CInstallJournal&) = delete;
  CInstallJournal& operator=(const CInstallJournal&) = delete;

  // Moves `folder` aside and leaves an empty one in its place (nothing
  // happens when it does not exist). False when it could not be done.
  bool SetAside(const std::string& folder);
  // Makes `folder` a real folder: created when missing (and noted); false
  // when it is a link or not a folder.
  bool EnsureFolder(const std::string& folder);
  // Replaces `destination` by a copy of `source` (mode rwxr-xr-x at most).
  // False, with errno, when the destination is a folder or a step failed;
  // nothing is left half-done then.
  bool Replace(const std::string& source, const std::string& destination);
  // Keeps the new files: drops the old versions and what was set aside.
  void Commit();
  // Puts every old file and folder back, newest change first.
  void Rollback();

  size_t ReplacedCount() const { return replaced_.size(); }

 private:
  struct ReplacedFile {
    std::string destination;
    bool hadOld = false;
  };
  struct SetAsideFolder {
    std::string folder;
    std::string aside;
  };
  std::vector<ReplacedFile> replaced_;
  std::vector<std::string> createdFolders_;
  std::vector<SetAsideFolder> setAside_;
};

// Removes `path` and everything below it; links are removed, never followed.
void RemoveTree(const std::string& path);
