#pragma once
// The record-stream module as the client sees it: the records a device
// holds for a time range (the segment list of the timeline) and their
// download into local MP4 files through the record client. The records are
// the record client's own (netlet/netlet.h, which callers that fill them
// include), shared by the GB28181 family. Every operation runs on the GUI
// thread.
#include <cstdint>
#include <string>
#include <vector>

#include "hublet/disp_event.h"

struct ServerKey;
struct RecordQueryParam;
struct RecordSegment;
struct DownloadRecord;

// The head that a record query, a record segment, a download task (at byte
// 20) and a server record (at byte 4) share; the record client keys its
// record-server connections by it.
using RecordSessionKey = ServerKey;

class HUBLET_API HubletAVStream : public CDispEvent {
 public:
  ~HubletAVStream() override = default;
  // Lists the records of the query's channel and range into the segment
  // list (reported with 2961, or 2959 when none); 0 when the device is not
  // in the registry, else the request's result.
  virtual int QueryRecordList(RecordQueryParam* query) = 0;
  // The record client's task whose group id (custom piece) or record id
  // equals `id`: 1 copied, 0 none.
  virtual int GetDownloadRecord(const char* id, DownloadRecord* out) = 0;
  // The segment list, read in place on the GUI thread until the next query.
  virtual std::vector<RecordSegment>* GetRecordSegmentList() = 0;
  // The download list without the pieces a custom download hides.
  virtual int GetDownloadFileList(std::vector<DownloadRecord>* out) = 0;
  // The state of the task with that record id; 0 when there is none.
  virtual int GetRecordDownloadState(const char* recordId) = 0;
  // Starts, resumes or (compose set) composes a task; 0.
  virtual int StartDownloadRecord(const char* recordId, bool compose) = 0;
  // One file of the segments covering [from, to]: 0 made, 1 no record holds
  // the start, 2 a custom download of that name exists.
  virtual int InitCustomDownloadRecord(int unused, const std::string& saveDir, int32_t from, int32_t to) = 0;
  // Makes download tasks of segments of the list; 0.
  virtual int AddDownloadRecord(std::vector<DownloadRecord>* tasks, int resumeMode) = 0;
  // -1 when the task is not downloading.
  virtual int PauseDownloadRecord(const char* recordId) = 0;
  virtual int RemoveDownloadRecord(const char* recordId) = 0;
  // To the recycle bin, and back (restore).
  virtual int DustbinDownloadRecord(const char* recordId) = 0;
  virtual int ReductionDownloadRecord(const char* recordId) = 0;
  // Updates a task of the list from the record.
  virtual int SetDownloadRecord(DownloadRecord* record) = 0;
};
