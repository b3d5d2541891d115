#include "soak_download.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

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

void IgnoreDownloadNotice(int32_t, void*, void*, int32_t, int32_t) {}

// The record server's name of a recorded period, as its listing gives it.
std::string SoakRecordNameOf(const cloudsim::Device& device, int channel, const cloudsim::RecordPeriod& period) {
  return device.serial + "_" + std::to_string(channel) + "_" + std::to_string(period.start);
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
  Net_SetNotify(&IgnoreDownloadNotice);
  Net_SetUserDirPath(userFolder.c_str(), false);
  return StartNext(error);
}

DownloadRecord SoakDownload::RecordOf(const std::string& saveFolder) const {
  const cloudsim::Device& device = *channel_.device;
  const cloudsim::RecordPeriod& period = device.records.front();
  const std::string name = SoakRecordNameOf(device, channel_.channel, period);
  const std::string serial = device.serial;
  DownloadRecord record = FreshDownloadRecord();
  record.emRecordState = kRecordWaiting;
  record.key.emType = kSoakDownloadSession;
  PutDownloadText(record.key.achDeviceSn, serial);
  PutDownloadText(record.key.achSn, serial);
  record.key.dwAutoID = static_cast<uint32_t>(device.autoId);
  record.key.dwChannel = static_cast<uint32_t>(channel_.channel);
  PutDownloadText(record.achRecordID, serial + "#" + std::to_string(device.autoId) + "@" + std::to_string(channel_.channel) + "&" +
                              name);
  PutDownloadText(record.achRecordName, name);
  PutDownloadText(record.achFileName, name);
  PutDownloadText(record.achShowName, name + ".mp4");
  PutDownloadText(record.achSavePath, saveFolder);
  // One pass of the device's clip: what the record server sends for it.
  record.s_tm = period.start;
  record.e_tm = period.start + device.media.seconds;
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
