#pragma once
// The client's side of a record-download task: its initialiser, the fields
// the download dialog and page read or set (as a plain view, so the pages
// need not see the record client's records), the record-stream calls that
// carry tasks and segments, and the key forms handed to the business layer.
// Only download_record_init.cpp knows the records' byte layout.
#include <apigate/device_records.h>
#include <apigate/download_records.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "video/video_command.h"

struct DownloadRecord;

// Zeroes the task and sets the fields every task of the client starts with:
// the two fields at 4236 and 4240 to 1, 16 bits per sample at 8000 Hz, and
// no audio or video frame held yet (-1). Returns `record`.
DownloadRecord* InitDownloadRecord(DownloadRecord* record);

// The fields of a task the client uses; texts are UTF-8.
struct RecordTaskView {
  int32_t kind = 0;  // 0 a record task, 1 an entry of a custom download
  int32_t partIndex = 0;
  int32_t partCount = 0;
  int32_t partStart = 0;
  int32_t partEnd = 0;
  int32_t sourceType = 0;  // 3 and 5: progress counts media milliseconds
  int32_t state = 0;
  std::string recordId;
  std::string groupKey;
  std::string showName;
  std::string folder;  // with its closing '/'
  uint64_t fileSize = 0;
  int32_t deviceType = 0;  // 28181: progress counts media milliseconds
  int64_t start = 0;
  int64_t end = 0;
  int64_t finish = 0;
  uint64_t downloaded = 0;
  uint32_t speed = 0;
};
RecordTaskView ReadRecordTask(const DownloadRecord& record);
// The view's fields over `out` (texts cut at a character boundary).
void WriteRecordTask(const RecordTaskView& view, DownloadRecord* out);

// Storage for one task record, for callers that hand one over.
struct DownloadRecordBytes {
  alignas(8) unsigned char bytes[kDownloadRecordBytes] = {};
  DownloadRecord* record() { return reinterpret_cast<DownloadRecord*>(bytes); }
};

// The record-stream module's task list (without the pieces a custom
// download hides), and one task by key.
std::vector<RecordTaskView> ListRecordTasks();
bool FindRecordTask(const std::wstring& key, RecordTaskView* out);

// One recorded file of the record-stream module's segment list.
struct RecordSegmentView {
  std::string recordId;
  std::string name;
  uint64_t size = 0;
  int64_t start = 0;
  int64_t end = 0;
};
std::vector<RecordSegmentView> ListedRecordSegments();

// Hands one task per record id, saved into `folder`, to the record-stream
// module in one list.
void AddRecordDownloadTasks(const std::vector<std::wstring>& recordIds, const std::wstring& folder);

// A record task's key as UTF-8, cut at a character boundary to the 511
// bytes a record id field holds: every record-stream call takes this one
// bound.
inline constexpr int kDownloadKeyBytes = 511;
std::string DownloadKeyUtf8(const std::wstring& key);

// A zeroed URL task whose key field holds `key` (at most 127 bytes, cut at
// a character boundary), as the download store's calls take it.
SdkDownloadUrlRecord UrlTaskWithKey(const std::wstring& key);

// The record list query of a device (the head of `header`: everything
// before its span) for [start, end].
RecordQueryBytes RecordListQuery(const RecordQueryBytes& header, int64_t start, int64_t end);
// The device fields of a query head that a listening query takes.
struct RecordQueryDevice {
  std::string serial;
  std::string boundSerial;
  uint32_t channel = 0;
};
RecordQueryDevice QueryDeviceOf(const RecordQueryBytes& header);
