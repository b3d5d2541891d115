/*
 * Chooses the notice for a file that could not be saved by testing its folder afterwards: the
 * error number FolderWriteFailure returns selects one of three language keys. Snapshots and
 * recordings share this path and differ only in their keys.
 */
#include "ui/disk_full_notice.h"

#include <cerrno>

#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include "ui/lang_text.h"

namespace {

// The room a picture or the start of a recording needs at least.
constexpr size_t kRoomNeededBytes = 1 << 20;

// The language keys of one kind of saved file, by the folder's fault.
struct FailureKeys {
  const char* diskFull;
  const char* noRight;
  const char* other;
};

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FailureText(const std::wstring& path, const FailureKeys& keys) {
  const std::wstring folder = FolderOf(path);
  // A bare file name has no folder to test, so it gets the general notice.
  if (folder.empty()) return LangText(keys.other);
  switch (vexbase::FolderWriteFailure(vexbase::WideToUtf8(folder), kRoomNeededBytes)) {
    // No space, an exceeded quota and a file size limit are all told as a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return LangFormatText(keys.diskFull, folder);
    // A read-only file system is told as a missing right.
    case EACCES:
    case EPERM:
    case EROFS:
      return LangFormatText(keys.noRight, folder);
    default:
      return LangText(keys.other);
  }
}

}  // namespace

std::wstring SnapshotFailureText(const std::wstring& path) {
  return FailureText(path, {"STRING_SNAPSHOT_FAILED_DISK_FULL", "STRING_SNAPSHOT_FAILED_NO_RIGHT",
                            "STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"});
}

std::wstring RecordingFailureText(const std::wstring& path) {
  return FailureText(path, {"STRING_RECORD_FAILED_DISK_FULL", "STRING_RECORD_FAILED_NO_RIGHT",
                            "STRING_RECORD_FAIL_TIME_MCP"});
}
