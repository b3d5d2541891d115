#pragma once
// The download list shared with the host: one task per record, the same
// 1976 bytes in memory, across the library boundary and in DownloadUrl.db.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apigate/export.h"

enum SdkDownloadState : int32_t {
  kDownloadNew = 0,
  kDownloadQueued = 1,
  kDownloadRunning = 2,
  kDownloadFailed = 3,
  kDownloadFinished = 4,
  kDownloadFileDeleted = 5,
};

struct SdkDownloadUrlRecord {
  char achKey[128];  // UTF-8: the task's identity, compared exactly
  int32_t nState;    // SdkDownloadState
  uint8_t reserved[12];
  int32_t nBeginTime;   // carried for the host, never read
  int32_t nEndTime;     // carried for the host, never read
  int32_t nStartTime;   // seconds since 1970; set when the transfer starts
  int32_t nFinishTime;  // seconds since 1970; set when it finishes
  int64_t llFileSize;   // carried for the host, never read
  int64_t llDownloaded;
  int32_t nSpeed;  // bytes per second over the last report interval
  char achFileName[256];
  char achUrl[512];
  char achFolder[1024];  // ends in '/'; the file is folder + name
  int32_t nReportCount;
};
static_assert(sizeof(SdkDownloadUrlRecord) == 1976);
static_assert(offsetof(SdkDownloadUrlRecord, nState) == 128);
static_assert(offsetof(SdkDownloadUrlRecord, nBeginTime) == 144);
static_assert(offsetof(SdkDownloadUrlRecord, nStartTime) == 152);
static_assert(offsetof(SdkDownloadUrlRecord, llFileSize) == 160);
static_assert(offsetof(SdkDownloadUrlRecord, llDownloaded) == 168);
static_assert(offsetof(SdkDownloadUrlRecord, nSpeed) == 176);
static_assert(offsetof(SdkDownloadUrlRecord, achFileName) == 180);
static_assert(offsetof(SdkDownloadUrlRecord, achUrl) == 436);
static_assert(offsetof(SdkDownloadUrlRecord, achFolder) == 948);
static_assert(offsetof(SdkDownloadUrlRecord, nReportCount) == 1972);

// Actions of Sdk_Update_DownFile.
enum SdkDownloadAction : int32_t {
  kDownloadActionAdd = 1,
  kDownloadActionStart = 2,
  kDownloadActionRequeue = 3,
  kDownloadActionDeleteFile = 4,
  kDownloadActionRemove = 5,
};

extern "C" {
// Copies the download list into *out; 1 (-1 when the manager cannot be
// created).
APIGATE_API int Sdk_Get_DownFile_List(std::vector<SdkDownloadUrlRecord>* out);
// 1 when a task with the record's key is listed (its stored record is
// copied over *record), else 0.
APIGATE_API uint8_t Sdk_Have_DownFile(SdkDownloadUrlRecord* record);
// Applies one SdkDownloadAction; 0, or -1 when the manager cannot be created.
APIGATE_API int Sdk_Update_DownFile(SdkDownloadUrlRecord* record, int action);
}
