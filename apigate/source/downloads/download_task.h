#pragma once
// One running transfer of the download list (request 2173): it lives on the
// stack of the worker that runs the request, writes the task's file and
// reports progress to the list at most once a second of wall time.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "apigate/download_records.h"

class DownloadList;
class CWebInterface;

class DownloadTask {
 public:
  explicit DownloadTask(DownloadList& list) : list_(list) {}
  ~DownloadTask() { CloseFile(); }
  DownloadTask(const DownloadTask&) = delete;
  DownloadTask& operator=(const DownloadTask&) = delete;

  // Runs the whole transfer; 0 success, 2 no transfer handle, 1000 the
  // target file cannot be opened (or its path is unsafe), else the
  // transport library's result.
  int Start(const SdkDownloadUrlRecord* record);
  int OpenFile();
  void CloseFile();
  // Takes one chunk; 0 (which stops the transfer) when the file is closed,
  // the task is no longer the one downloading, or the file would pass the
  // download bound (kMaxDownloadBytes, transport/http_transport.h).
  size_t OnData(const char* data, size_t size, size_t count);
  static size_t WriteCallback(char* data, size_t size, size_t count, void* task);

 private:
  void ReportProgress(int64_t nowSeconds);

  DownloadList& list_;
  SdkDownloadUrlRecord record_{};
  int64_t bytesSinceReport_ = 0;
  int64_t written_ = 0;  // this transfer's bytes in the file
  int64_t downloadLimit_ = 0;
  FILE* file_ = nullptr;
};

// The handler of request 2173: first block the task's 1976-byte record.
void OnStartDownFileReq(CWebInterface& self, void* param1, void* param2);
