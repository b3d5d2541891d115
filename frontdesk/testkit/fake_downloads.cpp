// The fake's record downloads and URL download store. Only this file of
// the kit sees the record client's records.
#include <netlet/netlet.h>
#include <vexor/base/text.h>

#include <cstring>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

namespace {

// Looks a task up by the key that suits its kind: groupKey for kind 1, recordId for the rest. The
// first match wins. The result points into the vector passed in, so it goes stale once that vector
// changes.
const RecordTaskView* FakeTaskByKey(const std::vector<RecordTaskView>& tasks, const std::string& key) {
  for (const RecordTaskView& task : tasks) {
    if ((task.kind == 1 ? task.groupKey : task.recordId) == key) return &task;
  }
  return nullptr;
}

// Builds one call text from operation, key and optional extra, so StartDownloadRecord on "r1" with
// compose set is recorded as "HubletAVStream.StartDownloadRecord r1 1". Tests have to match the
// whole text.
int FakeKeyedCall(const char* name, const char* key, const char* more = nullptr) {
  std::string call = std::string("HubletAVStream.") + name + " " + (key ? key : "");
  if (more) call += std::string(" ") + more;
  FakeHublet::Get().Record(call);
  return 0;
}

}  // namespace

// Replaces the caller's list with one record per entry of downloadTasks. InitDownloadRecord runs
// on each slot before WriteRecordTask fills it in.
int FakeStream::GetDownloadFileList(std::vector<DownloadRecord>* out) {
  fakehub::RecordCall("HubletAVStream.GetDownloadFileList");
  if (!out) return 0;
  out->assign(downloadTasks.size(), DownloadRecord{});
  for (size_t i = 0; i < downloadTasks.size(); ++i) WriteRecordTask(downloadTasks[i], InitDownloadRecord(&(*out)[i]));
  return static_cast<int>(out->size());
}

// Returns 1 when a task was written and 0 otherwise, leaving out untouched. Unlike the list call,
// it writes into the caller's record without running InitDownloadRecord first.
int FakeStream::GetDownloadRecord(const char* id, DownloadRecord* out) {
  fakehub::RecordCall("HubletAVStream.GetDownloadRecord");
  const RecordTaskView* task = FakeTaskByKey(downloadTasks, id ? id : "");
  if (!task || !out) return 0;
  WriteRecordTask(*task, out);
  return 1;
}

std::vector<RecordSegment>* FakeStream::GetRecordSegmentList() {
  fakehub::RecordCall("HubletAVStream.GetRecordSegmentList");
  // The fake owns the returned vector through segmentList. The next call replaces it, so a caller
  // must not keep the pointer across calls.
  segmentList = std::make_shared<std::vector<RecordSegment>>(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    RecordSegment& out = (*segmentList)[i];
    std::memset(&out, 0, sizeof(out));
    vexbase::CopyToField(segments[i].recordId, out.achRecordID, sizeof(out.achRecordID));
    vexbase::CopyToField(segments[i].name, out.achRecordName, sizeof(out.achRecordName));
    out.dwFileSize = segments[i].size;
    out.tStart = segments[i].start;
    out.tEnd = segments[i].end;
  }
  return segmentList.get();
}

// Matches on recordId alone, whatever the task's kind. An unknown id gives 0, the same answer as a
// task whose state is 0.
int FakeStream::GetRecordDownloadState(const char* recordId) {
  fakehub::RecordCall("HubletAVStream.GetRecordDownloadState");
  for (const RecordTaskView& task : downloadTasks) {
    if (recordId && task.recordId == recordId) return task.state;
  }
  return 0;
}

int FakeStream::StartDownloadRecord(const char* recordId, bool compose) {
  return FakeKeyedCall("StartDownloadRecord", recordId, compose ? "1" : "0");
}
int FakeStream::PauseDownloadRecord(const char* recordId) { return FakeKeyedCall("PauseDownloadRecord", recordId); }
int FakeStream::RemoveDownloadRecord(const char* recordId) { return FakeKeyedCall("RemoveDownloadRecord", recordId); }
int FakeStream::DustbinDownloadRecord(const char* recordId) { return FakeKeyedCall("DustbinDownloadRecord", recordId); }
int FakeStream::ReductionDownloadRecord(const char* recordId) {
  return FakeKeyedCall("ReductionDownloadRecord", recordId);
}

// Converts the tasks and appends them to addedTasks. downloadTasks stays as it was, so
// GetDownloadFileList does not show them.
int FakeStream::AddDownloadRecord(std::vector<DownloadRecord>* tasks, int resumeMode) {
  FakeHublet::Get().Record("HubletAVStream.AddDownloadRecord " + std::to_string(resumeMode));
  if (tasks) {
    for (const DownloadRecord& task : *tasks) addedTasks.push_back(ReadRecordTask(task));
  }
  return 0;
}

int FakeMain::GetDownFileList(std::vector<SdkDownloadUrlRecord>* out) {
  fakehub::RecordCall("HubletMain.GetDownFileList");
  if (out) *out = downFiles;
  return 1;
}

// Logs key and action, such as "k1 2", without changing downFiles.
int FakeMain::UpdateDownFile(SdkDownloadUrlRecord* record, int action) {
  const std::string key = record ? vexbase::FieldText(record->achKey) : std::string();
  downFileUpdates.push_back(key + " " + std::to_string(action));
  FakeHublet::Get().Record("HubletMain.UpdateDownFile");
  return 0;
}

int FakeMain::HaveDownFile(SdkDownloadUrlRecord* record) {
  fakehub::RecordCall("HubletMain.HaveDownFile");
  if (!record) return 0;
  for (const SdkDownloadUrlRecord& file : downFiles) {
    // The compare is bounded by the field size, so a key that fills achKey without a terminator
    // still works. On a match the caller's record is overwritten with the stored entry.
    if (std::strncmp(file.achKey, record->achKey, sizeof(file.achKey)) == 0) {
      *record = file;
      return 1;
    }
  }
  return 0;
}
