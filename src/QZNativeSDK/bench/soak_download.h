#pragma once
// The soak's record download: one record of a channel at a time through the
// record-download client (netlet), as the client's download dialog starts
// it: the service names the record node and the token, the client lists the
// channel's records on the simulator's record server, downloads the first
// of them and composes its MP4 file.
// A record that ended (finished or failed) goes to the dustbin, is removed
// with its files, and the next one starts two seconds later, so the soak
// downloads for as long as it runs while its disk use stays that of one
// record.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench_support.h"
#include "netlet/netlet.h"

namespace cloudsim::e2e {
class ServiceClient;
}

namespace soakbench {

class SoakDownload {
 public:
  // Downloads the first record the record server lists for `channel` into
  // `folder`.
  SoakDownload(cloudsim::e2e::ServiceClient& service, const benchsupport::LiveChannel& channel,
               const std::string& folder);
  ~SoakDownload();
  SoakDownload(const SoakDownload&) = delete;
  SoakDownload& operator=(const SoakDownload&) = delete;

  // Lists the channel's records and starts the first download; false with
  // the reason.
  bool Start(std::string* error);
  // Runs the client's session windows; a download that ended is counted and
  // removed, and the next one started (asked again on the next step when
  // it could not start).
  void Step();

  size_t Finished() const { return finished_; }
  size_t Failed() const { return failed_; }
  size_t Started() const { return started_; }
  size_t FailedStarts() const { return failedStarts_; }

 private:
  bool StartNext(std::string* error);
  // The first record of the channel as the record server lists it.
  bool ListRecord(std::string* error);
  // True once the ended record is out of the list and its files are gone;
  // moves it on towards that otherwise.
  bool RemovedCurrent();
  DownloadRecord RecordOf(const std::string& saveFolder) const;

  cloudsim::e2e::ServiceClient& service_;
  benchsupport::LiveChannel channel_;
  std::string folder_;
  std::string saveFolder_;
  // The listed record: the record server names a record by the start of
  // its period as the simulator dated it when it read its world, which is
  // not this process's copy of the world when the periods are dated
  // relative to the moment of reading.
  std::string recordName_;
  int64_t recordStart_ = 0;
  DownloadRecord current_{};
  enum class Phase { kIdle, kDownloading, kRemoving };
  Phase phase_ = Phase::kIdle;
  std::chrono::steady_clock::time_point nextStart_{};
  size_t started_ = 0;
  size_t finished_ = 0;
  size_t failed_ = 0;
  size_t failedStarts_ = 0;
};

}  // namespace soakbench
