#include "ui/disk_full_notice.h"

#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include "ui/lang_text.h"

namespace {

// The room a picture or the start of a recording needs at least.
constexpr size_t kRoomNeededBytes = 1 << 20;

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FailureText(const std::wstring& path, const char* diskFullKey, const char* otherKey) {
  const std::wstring folder = FolderOf(path);
  if (!folder.empty() && vexbase::FolderIsFull(vexbase::WideToUtf8(folder), kRoomNeededBytes))
    return LangFormatText(diskFullKey, folder);
  return LangText(otherKey);
}

}  // namespace

std::wstring SnapshotFailureText(const std::wstring& path) {
  return FailureText(path, "STRING_SNAPSHOT_FAILED_DISK_FULL", "STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO");
}

std::wstring RecordingFailureText(const std::wstring& path) {
  return FailureText(path, "STRING_RECORD_FAILED_DISK_FULL", "STRING_RECORD_FAIL_TIME_MCP");
}
