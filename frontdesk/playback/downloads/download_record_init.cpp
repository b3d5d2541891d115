/*
 * Moves record tasks between the raw DownloadRecord and plain views, and carries them to and from
 * the record-stream module. Lists and lookups read each record through ReadRecordTask, so the
 * views own their texts and outlive the record. A task handed to the module goes through
 * InitDownloadRecord before its own fields are set, because that call wipes the whole record.
 * Without the module, lists come back empty, a lookup answers false and new tasks go nowhere.
 */
#include "playback/downloads/download_record_init.h"

#include <hublet/hublet.h>
#include <hublet/hublet_avstream.h>
#include <netlet/netlet.h>
#include <vexor/base/text.h>

#include <cstring>

#include "base/helpers/text_convert.h"

// DownloadRecordBytes reserves this many raw bytes and casts them to a record. If the two sizes
// drift apart the build stops, instead of writes running past the storage.
static_assert(sizeof(DownloadRecord) == kDownloadRecordBytes);

DownloadRecord* InitDownloadRecord(DownloadRecord* record) {
  if (!record) return record;
  std::memset(record, 0, sizeof(DownloadRecord));
  record->nAudioCodec = 1;
  record->nChannels = 1;
  record->nPCMBitSize = 16;
  record->nSampleRate = 8000;
  record->lastAudioEntry.frameIndex = -1;
  record->lastVideoEntry.frameIndex = -1;
  return record;
}

// Must stay the mirror of WriteRecordTask, above all where the names differ: partEnd lives in
// dwReserved, sourceType in key.dwQueryKind and speed in nTickBytes. The casts keep the bits, so a
// fileIndex of 0xFFFFFFFF reads as -1 and is written back unchanged.
RecordTaskView ReadRecordTask(const DownloadRecord& record) {
  RecordTaskView view;
  view.kind = static_cast<int32_t>(record.nRecordKind);
  view.partIndex = static_cast<int32_t>(record.fileIndex);
  view.partCount = static_cast<int32_t>(record.fileCount);
  view.partStart = record.dwGroupStart;
  view.partEnd = static_cast<int32_t>(record.dwReserved);
  view.sourceType = static_cast<int32_t>(record.key.dwQueryKind);
  view.state = record.emRecordState;
  view.recordId = vexbase::FieldText(record.achRecordID);
  view.groupKey = vexbase::FieldText(record.achGroupName);
  view.showName = vexbase::FieldText(record.achShowName);
  view.folder = vexbase::FieldText(record.achSavePath);
  view.fileSize = record.dwFileSize;
  view.deviceType = record.nDeviceType;
  view.start = record.s_tm;
  view.end = record.e_tm;
  view.finish = record.tDoneTime;
  view.downloaded = record.dwDownSize;
  view.speed = static_cast<uint32_t>(record.nTickBytes);
  return view;
}

// Fields that the view doesn't carry keep what `out` held, so a new record has to be initialised
// first. `out` must not be null.
void WriteRecordTask(const RecordTaskView& view, DownloadRecord* out) {
  out->nRecordKind = static_cast<uint32_t>(view.kind);
  out->fileIndex = static_cast<uint32_t>(view.partIndex);
  out->fileCount = static_cast<uint32_t>(view.partCount);
  out->dwGroupStart = view.partStart;
  out->dwReserved = static_cast<uint32_t>(view.partEnd);
  out->key.dwQueryKind = static_cast<uint32_t>(view.sourceType);
  out->emRecordState = view.state;
  vexbase::CopyToField(view.recordId, out->achRecordID, sizeof(out->achRecordID));
  vexbase::CopyToField(view.groupKey, out->achGroupName, sizeof(out->achGroupName));
  vexbase::CopyToField(view.showName, out->achShowName, sizeof(out->achShowName));
  vexbase::CopyToField(view.folder, out->achSavePath, sizeof(out->achSavePath));
  out->dwFileSize = view.fileSize;
  out->nDeviceType = view.deviceType;
  out->s_tm = view.start;
  out->e_tm = view.end;
  out->tDoneTime = view.finish;
  out->dwDownSize = view.downloaded;
  out->nTickBytes = static_cast<int32_t>(view.speed);
}

std::vector<RecordTaskView> ListRecordTasks() {
  std::vector<RecordTaskView> views;
  std::vector<DownloadRecord> tasks;
  if (HubletAVStream* stream = GetStreamPtr()) stream->GetDownloadFileList(&tasks);
  for (const DownloadRecord& task : tasks) views.push_back(ReadRecordTask(task));
  return views;
}

// `out` is written only on success; after false the caller still has its former value.
bool FindRecordTask(const std::wstring& key, RecordTaskView* out) {
  HubletAVStream* stream = GetStreamPtr();
  if (!stream) return false;
  DownloadRecordBytes task;
  InitDownloadRecord(task.record());
  if (stream->GetDownloadRecord(DownloadKeyUtf8(key).c_str(), task.record()) == 0) return false;
  *out = ReadRecordTask(*task.record());
  return true;
}

std::vector<RecordSegmentView> ListedRecordSegments() {
  std::vector<RecordSegmentView> views;
  HubletAVStream* stream = GetStreamPtr();
  // The list belongs to the module and is only read here. The views copy its texts, and a null
  // list counts as an empty one.
  std::vector<RecordSegment>* segments = stream ? stream->GetRecordSegmentList() : nullptr;
  if (!segments) return views;
  for (const RecordSegment& segment : *segments) {
    RecordSegmentView view;
    view.recordId = vexbase::FieldText(segment.achRecordID);
    view.name = vexbase::FieldText(segment.achRecordName);
    view.size = segment.dwFileSize;
    view.start = segment.tStart;
    view.end = segment.tEnd;
    views.push_back(view);
  }
  return views;
}

void AddRecordDownloadTasks(const std::vector<std::wstring>& recordIds, const std::wstring& folder) {
  // One task per id, in the same order. With no ids an empty list is still handed over.
  std::vector<DownloadRecord> tasks(recordIds.size());
  for (size_t i = 0; i < recordIds.size(); ++i) {
    InitDownloadRecord(&tasks[i]);
    tasks[i].nAudioCodec = 1;
    CStringToUtf8(recordIds[i], tasks[i].achRecordID, sizeof(tasks[i].achRecordID));
    CStringToUtf8(folder, tasks[i].achSavePath, sizeof(tasks[i].achSavePath));
  }
  if (HubletAVStream* stream = GetStreamPtr()) stream->AddDownloadRecord(&tasks, 0);
}

std::string DownloadKeyUtf8(const std::wstring& key) {
  // 511 bytes for the key and one for the closing zero, 512 in all.
  char field[kDownloadKeyBytes + 1] = {};
  CStringToUtf8(key, field, sizeof(field));
  return std::string(field);
}

SdkDownloadUrlRecord UrlTaskWithKey(const std::wstring& key) {
  SdkDownloadUrlRecord record{};
  CStringToUtf8(key, record.achKey, sizeof(record.achKey));
  return record;
}

// Only the key part of `header` is taken; its old span is dropped and the rest of the query stays
// zero. Copying bytes avoids reading the raw buffer through a pointer of another type.
RecordQueryBytes RecordListQuery(const RecordQueryBytes& header, int64_t start, int64_t end) {
  RecordQueryParam query{};
  std::memcpy(&query.key, header.bytes, sizeof(query.key));
  query.s_tm = start;
  query.e_tm = end;
  RecordQueryBytes bytes{};
  std::memcpy(bytes.bytes, &query, sizeof(query));
  return bytes;
}

// Relies on the header beginning with a ServerKey, the same head that RecordListQuery copies.
RecordQueryDevice QueryDeviceOf(const RecordQueryBytes& header) {
  ServerKey key{};
  std::memcpy(&key, header.bytes, sizeof(key));
  RecordQueryDevice device;
  device.serial = vexbase::FieldText(key.achDeviceSn);
  device.boundSerial = vexbase::FieldText(key.achSecondText);
  device.channel = key.dwChannel;
  return device;
}
