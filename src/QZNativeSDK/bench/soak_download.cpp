#include "soak_download.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "service_client.h"
#include "vexor/base/text.h"
#include "vexor/win32/windows.h"

namespace soakbench {

namespace {

// The record type of a download session.
constexpr int32_t kSoakDownloadSession = 2;
// The record server sends the device's clip whole; the record's size is
// put above it so the download ends when the clip does.
constexpr uint64_t kSoakRecordBytes = 1ull << 30;
// A user starts the next download a little after the last one ended.
constexpr auto kSoakDownloadPause = std::chrono::seconds(2);

// The record type of a record query session.
constexpr int32_t kSoakQuerySession = 1;
// The listing looks this far back; the world's records are of the last hours.
constexpr int64_t kSoakListingSeconds = 2 * 24 * 3600;
constexpr auto kSoakListingWait = std::chrono::seconds(20);

// The record client's notices of a record query: the listed files, and
// whether the answer ended (its last file, or a failure with its reason).
// The record client's notify callback is process-wide.
struct ListingNotices {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<RecordSegment> segments;
  bool ended = false;
  std::string failure;
};
ListingNotices g_listing;

// The last failure a download session reported (its notice and reason),
// printed with the first download that failed.
std::mutex g_failureLock;
std::string g_lastFailure;

void CollectDownloadNotice(int32_t id, void* data, void*, int32_t dataSize, int32_t) {
  if (id != NET_NTF_QUERY_RECORD_NTF && id != NET_NTF_QUERY_RECORD_FIN && id != NET_NTF_QUERY_RECORD_RSP) {
    if (dataSize != static_cast<int32_t>(sizeof(NetResult))) return;
    NetResult result;
    std::memcpy(&result, data, sizeof result);
    if (result.dwErrID == kNetOk) return;
    std::lock_guard<std::mutex> guard(g_failureLock);
    g_lastFailure = "notice " + std::to_string(id) + ", error " + std::to_string(result.dwErrID) + ": " +
                    vexbase::FieldText(result.achReserved);
    return;
  }
  std::lock_guard<std::mutex> guard(g_listing.mutex);
  if (id == NET_NTF_QUERY_RECORD_NTF && dataSize == static_cast<int32_t>(sizeof(RecordSegment))) {
    RecordSegment segment;
    std::memcpy(&segment, data, sizeof segment);
    g_listing.segments.push_back(segment);
  }
  if (id == NET_NTF_QUERY_RECORD_RSP && dataSize == static_cast<int32_t>(sizeof(NetResult))) {
    NetResult result;
    std::memcpy(&result, data, sizeof result);
    g_listing.failure = "error " + std::to_string(result.dwErrID) + ": " +
                        vexbase::FieldText(result.achReserved);
  }
  if (id != NET_NTF_QUERY_RECORD_NTF) {
    g_listing.ended = true;
    g_listing.arrived.notify_all();
  }
}

template <size_t N>
void PutDownloadText(char (&field)[N], const std::string& text) {
  vexbase::CopyToField(text, field, N);
}

}  // namespace

SoakDownload::SoakDownload(cloudsim::e2e::ServiceClient& service, const benchsupport::LiveChannel& channel,
                           const std::string& folder)
    : service_(service), channel_(channel), folder_(folder) {}

SoakDownload::~SoakDownload() {
  Net_Free();
  Net_SetNotify(nullptr);
}

bool SoakDownload::Start(std::string* error) {
  if (channel_.device->records.empty()) {
    *error = "the download's device has no recorded period";
    return false;
  }
  // The record client puts a file's name right behind its folder's text.
  const std::string userFolder = folder_ + "/user/";
  std::filesystem::create_directories(userFolder);
  Net_SetNotify(&CollectDownloadNotice);
  Net_SetUserDirPath(userFolder.c_str(), false);
  return ListRecord(error) && StartNext(error);
}

bool SoakDownload::ListRecord(std::string* error) {
  const DownloadRecord record = RecordOf(folder_);
  const cloudsim::e2e::RecordNode node = service_.RecordNodeOf(&record);
  if (node.code != 0 || node.port == 0) {
    *error = "the service named no record node for the listing (code " + std::to_string(node.code) + ")";
    return false;
  }
  RecordQueryParam query{};
  query.key = record.key;
  query.key.emType = kSoakQuerySession;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  query.s_tm = now - kSoakListingSeconds;
  query.e_tm = now;
  NetServerParam server{};
  server.key = query.key;
  PutDownloadText(server.achIP, node.ip);
  server.wPort = node.port;
  PutDownloadText(server.achToken, node.token);
  {
    std::lock_guard<std::mutex> guard(g_listing.mutex);
    g_listing.segments.clear();
    g_listing.ended = false;
    g_listing.failure.clear();
  }
  if (Net_Query_Record(&server, &query) != 0) {
    *error = "the record client refused the record listing";
    return false;
  }
  std::unique_lock<std::mutex> lock(g_listing.mutex);
  if (!g_listing.arrived.wait_for(lock, kSoakListingWait, [] { return g_listing.ended; })) {
    *error = "the record server's listing did not come";
    return false;
  }
  if (g_listing.segments.empty()) {
    *error = "the record server listed no record of the channel" +
             (g_listing.failure.empty() ? std::string() : " (" + g_listing.failure + ")");
    return false;
  }
  // The answer's files come sorted by their end: the first is the oldest.
  const RecordSegment& first = g_listing.segments.front();
  recordName_ = vexbase::FieldText(first.achRecordName);
  recordStart_ = first.tStart;
  const int64_t shift = recordStart_ - channel_.device->records.front().start;
  if (shift != 0)
    std::printf("  the record server dates the first record %lld s after this process's copy of the world\n",
                static_cast<long long>(shift));
  return true;
}

DownloadRecord SoakDownload::RecordOf(const std::string& saveFolder) const {
  const cloudsim::Device& device = *channel_.device;
  const std::string& name = recordName_;
  const std::string serial = device.serial;
  DownloadRecord record = FreshDownloadRecord();
  record.emRecordState = kRecordWaiting;
  record.key.emType = kSoakDownloadSession;
  PutDownloadText(record.key.achDeviceSn, serial);
  PutDownloadText(record.key.achSn, serial);
  record.key.dwAutoID = static_cast<uint32_t>(device.autoId);
  // The record server counts a device's channels from 0, the world from 1.
  record.key.dwChannel = static_cast<uint32_t>(channel_.channel - 1);
  PutDownloadText(record.achRecordID, serial + "#" + std::to_string(device.autoId) + "@" + std::to_string(channel_.channel) + "&" +
                              name);
  PutDownloadText(record.achRecordName, name);
  PutDownloadText(record.achFileName, name);
  PutDownloadText(record.achShowName, name + ".mp4");
  PutDownloadText(record.achSavePath, saveFolder);
  // One pass of the device's clip: what the record server sends for it.
  record.s_tm = recordStart_;
  record.e_tm = recordStart_ + device.media.seconds;
  record.dwFileSize = kSoakRecordBytes;
  return record;
}

bool SoakDownload::StartNext(std::string* error) {
  saveFolder_ = folder_ + "/save-" + std::to_string(started_) + "/";
  std::filesystem::create_directories(saveFolder_);
  current_ = RecordOf(saveFolder_);
  const cloudsim::e2e::RecordNode node = service_.RecordNodeOf(&current_);
  if (node.code != 0 || node.port == 0) {
    *error = "the service named no record node (code " + std::to_string(node.code) + ")";
    return false;
  }
  NetServerParam server{};
  server.key = current_.key;
  PutDownloadText(server.achIP, node.ip);
  server.wPort = node.port;
  PutDownloadText(server.achToken, node.token);
  if (Net_Start_Download_Record(&current_, false, &server) != 0) {
    *error = "the record client refused the download";
    return false;
  }
  phase_ = Phase::kDownloading;
  ++started_;
  return true;
}

bool SoakDownload::RemovedCurrent() {
  // A session puts its record in the dustbin on its own thread; only a
  // record in the dustbin can be removed.
  DownloadRecord listed{};
  const int state = Net_RecordDownloadState(current_.achRecordID, &listed);
  if (state == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(saveFolder_, ignored);
    return true;
  }
  if (state == kRecordDustbin) {
    Net_Remove_Download_Record(current_.achRecordID);
  } else {
    Net_Dustbin_Download_Record(current_.achRecordID);
  }
  return false;
}

void SoakDownload::Step() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  if (phase_ == Phase::kDownloading) {
    DownloadRecord listed{};
    const int state = Net_RecordDownloadState(current_.achRecordID, &listed);
    if (state != kRecordFinished && state != kRecordFailed && state != kRecordComposeFailed) return;
    if (state != kRecordFinished && failed_ == 0) {
      std::lock_guard<std::mutex> guard(g_failureLock);
      std::printf("  download %zu failed (state %d, %llu bytes; %s)\n", started_, state,
                  static_cast<unsigned long long>(listed.dwDownSize),
                  g_lastFailure.empty() ? "no failure reported" : g_lastFailure.c_str());
    }
    (state == kRecordFinished ? finished_ : failed_) += 1;
    phase_ = Phase::kRemoving;
  }
  if (phase_ == Phase::kRemoving) {
    if (!RemovedCurrent()) return;
    phase_ = Phase::kIdle;
    nextStart_ = std::chrono::steady_clock::now() + kSoakDownloadPause;
  }
  if (std::chrono::steady_clock::now() < nextStart_) return;
  std::string error;
  if (!StartNext(&error) && failedStarts_++ == 0) std::printf("  a download did not start: %s\n", error.c_str());
}

}  // namespace soakbench
