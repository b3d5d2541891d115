/*
 * Runs one entry of the download list as a blocking transfer from its address into a file on disk.
 * The request handler copies the record out of the message block, builds a task on its own stack
 * and calls Start, which prepares a curl handle, opens the file and hands control to
 * PerformTransfer. The received chunks come back into the same task through the write callback, so
 * the file, the byte counters and the record are shared between Start and OnData. The handler then
 * turns the result code into the finished or failed state of the list.
 */
#include "downloads/download_task.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "downloads/download_list.h"
#include "transport/http_transport.h"
#include "vexor/base/clock.h"
#include "vexor/base/text.h"
#include "vexor/curltls/tls_policy.h"

namespace {

constexpr int kTaskNoHandle = 2;
constexpr int kTaskFileNotWritable = 1000;

struct TaskEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Rounded down to whole seconds: 1999 ms is second 1, 2000 ms is second 2.
int64_t WallSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }

// The option set of the plain file download besides the transport policy:
// the address, the connect and total limits, and error pages refused. The
// total limit is returned for the transfer's perform.
int32_t SetDownloadOptions(CURL* handle, const char* url) {
  const TransportLimits limits = GetTransportLimits();
  curl_easy_setopt(handle, CURLOPT_URL, url);
  // Keeps curl from using signals for its timeouts, which would be process-wide and unfit for a
  // worker thread.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  return limits.totalTimeoutMs;
}

std::string TaskKeyOf(const SdkDownloadUrlRecord& record) {
  return vexbase::FieldText(record.achKey);
}

}  // namespace

int DownloadTask::OpenFile() {
  std::string path;
  if (!DownloadTargetPath(record_, &path)) {
    WEB_LOG_ERROR("[DownloadTask] refused unsafe target for task %s", TaskKeyOf(record_).c_str());
    return -1;
  }
  // Mode "wb" empties an existing file, so each transfer writes from byte zero.
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr ? 0 : -1;
}

void DownloadTask::CloseFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

int DownloadTask::Start(const SdkDownloadUrlRecord* record) {
  if (record == nullptr) return kTaskFileNotWritable;
  // The address comes from the service: the policy keeps it to http and
  // https, so it can never read a local file or speak another scheme.
  std::unique_ptr<CURL, TaskEasyDeleter> handle(curl_easy_init());
  // Comes before OpenFile, so a failed set-up leaves a file already at the target path untouched.
  if (!handle || !vexcurltls::ApplyTlsPolicy(handle.get(), GetTransportCaFile())) return kTaskNoHandle;
  record_ = *record;
  // curl reads the address as a C string, so the last byte of the fixed field is forced to end it.
  record_.achUrl[sizeof(record_.achUrl) - 1] = '\0';
  bytesSinceReport_ = 0;
  written_ = 0;
  downloadLimit_ = GetTransportLimits().maxDownloadBytes;
  if (OpenFile() != 0) return kTaskFileNotWritable;
  const int32_t limitMs = SetDownloadOptions(handle.get(), record_.achUrl);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &DownloadTask::WriteCallback);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, this);
  const int result = PerformTransfer(handle.get(), {true, 0, limitMs});
  handle.reset();
  CloseFile();
  // Bytes of the last, not yet reported second still count: a small file or
  // a quick transfer is as complete as a slow one.
  if (result == CURLE_OK && bytesSinceReport_ > 0) ReportProgress(WallSeconds());
  return result;
}

size_t DownloadTask::OnData(const char* data, size_t size, size_t count) {
  if (file_ == nullptr) return 0;
  // Asked again for each chunk, so a task stopped in the list ends at its next chunk. curl takes a
  // count other than the chunk's size as a write error, which makes the result nonzero.
  if (!list_.IsRunning(TaskKeyOf(record_))) return 0;
  // Compares with the room left instead of adding to the total: with a limit of 100 and 90
  // written, a chunk of 10 passes and one of 11 is refused whole.
  if (static_cast<int64_t>(size * count) > downloadLimit_ - written_) {
    WEB_LOG_ERROR("[DownloadTask] task %s passed %lld bytes: refused", TaskKeyOf(record_).c_str(),
                  static_cast<long long>(downloadLimit_));
    return 0;
  }
  const size_t written = std::fwrite(data, 1, size * count, file_);
  bytesSinceReport_ += static_cast<int64_t>(written);
  written_ += static_cast<int64_t>(written);
  const int64_t now = WallSeconds();
  if (now > record_.nStartTime) ReportProgress(now);
  return written;
}

// nStartTime doubles as the time of the last report. With the last report at second 100, 3000 new
// bytes and now 103, the speed becomes 1000, nStartTime 103 and the pending count 0. The closing
// report may fall in the same second; then the old speed stays and no division by zero occurs.
void DownloadTask::ReportProgress(int64_t nowSeconds) {
  const int64_t elapsed = nowSeconds - record_.nStartTime;
  record_.llDownloaded += bytesSinceReport_;
  if (elapsed > 0) record_.nSpeed = static_cast<int32_t>(bytesSinceReport_ / elapsed);
  list_.UpdateProgress(record_);
  record_.nStartTime = static_cast<int32_t>(nowSeconds);
  bytesSinceReport_ = 0;
}

// curl takes a plain function pointer, so the task travels as the WRITEDATA pointer that Start
// sets.
size_t DownloadTask::WriteCallback(char* data, size_t size, size_t count, void* task) {
  if (task == nullptr) return 0;
  return static_cast<DownloadTask*>(task)->OnData(data, size, count);
}

void OnStartDownFileReq(CWebInterface&, void* param1, void*) {
  CMainManager* manager = CMainManager::GetInstance();
  // The size is checked because the copy below reads a full record; a shorter block is dropped
  // without touching the list.
  if (manager == nullptr || param1 == nullptr || ParamBlockSize(param1) < sizeof(SdkDownloadUrlRecord)) return;
  SdkDownloadUrlRecord record{};
  std::memcpy(&record, param1, sizeof(record));
  const std::string key = TaskKeyOf(record);
  DownloadTask task(manager->Downloads());
  const int result = task.Start(&record);
  if (result == 0) {
    manager->Downloads().SetFinished(key);
  } else {
    WEB_LOG_ERROR("[OnStartDownFileReq] fail %d", result);
    manager->Downloads().SetFailed(key);
  }
}
