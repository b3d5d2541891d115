// DownloadUrl.db: a 32-byte header (the version text, NUL-padded), then the
// list's records in order, each its own 1976 bytes. The file is rewritten
// whole on every save, through a temporary file so a crash mid-save never
// leaves half a list.
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/web_log.h"
#include "downloads/download_list.h"
#include "vexor/base/folders.h"

static_assert(std::endian::native == std::endian::little, "the store keeps the records' little-endian bytes");

namespace {

struct StoreFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, StoreFileCloser>;

// With an empty folder text, as before SetFolder, loading leaves the list empty and saving does
// nothing, so the list then lives in memory alone.
bool FolderReady(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  return vexbase::EnsureFolder(folder);
}

void SetAside(const std::string& path) {
  const std::string aside = path + kDamagedStoreSuffix;
  std::error_code error;
  std::filesystem::rename(path, aside, error);
  if (error) {
    WEB_LOG_ERROR("[LoadDownloadStore] cannot set the damaged store aside: %s", error.message().c_str());
  } else {
    WEB_LOG_ERROR("[LoadDownloadStore] damaged store set aside as %s", aside.c_str());
  }
}

// A record read from a file never carries an unterminated text.
void TerminateTexts(SdkDownloadUrlRecord& record) {
  record.achKey[sizeof(record.achKey) - 1] = '\0';
  record.achFileName[sizeof(record.achFileName) - 1] = '\0';
  record.achUrl[sizeof(record.achUrl) - 1] = '\0';
  record.achFolder[sizeof(record.achFolder) - 1] = '\0';
}

}  // namespace

std::string DownloadList::StorePathLocked() const { return folder_ + kDownloadStoreName; }

void DownloadList::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  folder_ = folder;
  LoadLocked();
}

void DownloadList::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  LoadLocked();
}

void DownloadList::LoadLocked() {
  // Cleared before any check, so a missing folder or store, or a damaged header, results in an
  // empty list and not in the previous folder's tasks.
  list_.clear();
  if (!FolderReady(folder_)) return;
  const std::string path = StorePathLocked();
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return;
  char header[kDownloadStoreHeaderBytes] = {};
  const size_t headerRead = std::fread(header, 1, sizeof(header), file.get());
  // The comparison stops at the NUL after the 24 characters of the version text, so a longer
  // version such as "3.01" is rejected, while the padding behind the NUL is not checked. A file
  // shorter than 32 bytes counts as damaged.
  const bool headerOk = headerRead == sizeof(header) &&
                        std::strncmp(header, kDownloadStoreHeader, sizeof(header)) == 0;
  if (!headerOk) {
    file.reset();
    SetAside(path);
    return;
  }
  SdkDownloadUrlRecord record{};
  // An incomplete record at the end is ignored: 4000 bytes after the header give two records of
  // 1976 bytes, and the last 48 are dropped.
  while (std::fread(&record, 1, sizeof(record), file.get()) == sizeof(record)) {
    TerminateTexts(record);
    // If it stayed running with no transfer behind it, Add would see the list as busy and start
    // nothing new.
    if (record.nState == kDownloadRunning) record.nState = kDownloadQueued;
    record.nSpeed = 0;
    record.nReportCount = 0;
    list_.push_back(record);
  }
}

void DownloadList::SaveLocked() {
  if (!FolderReady(folder_)) return;
  const std::string path = StorePathLocked();
  const std::string temporary = path + ".new";
  {
    File file(std::fopen(temporary.c_str(), "wb"));
    if (!file) return;
    char header[kDownloadStoreHeaderBytes] = {};
    // Copies the text without its NUL; the zeroed buffer supplies that and the rest of the
    // padding.
    std::memcpy(header, kDownloadStoreHeader, sizeof(kDownloadStoreHeader) - 1);
    bool written = std::fwrite(header, 1, sizeof(header), file.get()) == sizeof(header);
    for (const SdkDownloadUrlRecord& record : list_) {
      written = written && std::fwrite(&record, 1, sizeof(record), file.get()) == sizeof(record);
    }
    // Flushing brings out write errors still hidden by buffering, before the old store is
    // replaced. The flush comes first in the expression so that it runs even after a failed write.
    written = std::fflush(file.get()) == 0 && written;
    if (!written) {
      file.reset();
      std::remove(temporary.c_str());
      WEB_LOG_ERROR("[SaveDownloadStore] cannot write %s", temporary.c_str());
      return;
    }
  }
  std::error_code error;
  // The inner block has closed the file by now, so the complete new store takes the old one's
  // place. After an earlier failure the old store stays untouched.
  std::filesystem::rename(temporary, path, error);
  if (error) WEB_LOG_ERROR("[SaveDownloadStore] cannot replace %s: %s", path.c_str(), error.message().c_str());
}
