#pragma once
// DownloadRecord.db in the user's folder: a 32-byte header and the raw
// records in list order. Written as 3.1 through a temporary file that
// replaces the old one by rename, so a crash mid-write never leaves half a
// list; 3.0 files are read and converted. A file that is not a list is set
// aside under a ".damaged" name (never deleted) so the user's downloads can
// still be recovered by hand.
#include <string>
#include <vector>

#include "netlet/netlet.h"

namespace netlet {

constexpr char kListFileName[] = "DownloadRecord.db";
constexpr char kDamagedSuffix[] = ".damaged";

enum class ListLoad {
  kLoaded,          // the list was read (an empty file is an empty list)
  kFolderUnusable,  // the folder is missing and cannot be made
  kNoFile,          // no list file (or it cannot be opened)
  kSetAside,        // the file was not a list; it was renamed aside
};

// A record as the list file gives it back: a download that was running is
// waiting again.
DownloadRecord AsReadBack(DownloadRecord record);

ListLoad LoadListFile(const std::string& folder, std::vector<DownloadRecord>* list);
// False when nothing could be written (folder or file not usable).
bool SaveListFile(const std::string& folder, const std::vector<DownloadRecord>& list);

// True when the path exists and is a directory.
bool IsFolder(const std::string& path);
// True when the folder exists or could be made (with its parents).
bool EnsureFolder(const std::string& folder);

}  // namespace netlet
