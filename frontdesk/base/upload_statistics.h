#pragma once
// Usage statistics: pages and dialogs record a usage event (a fixed number
// per action) with ReportStatisticsEvent on the GUI thread; the events wait
// in memory, grouped by event number in the order each number first came,
// and the statistics thread uploads them every kWaitPeriodMs of the process
// clock as one Base64 JSON list.
//
// The batch is copied under the queue lock and sent outside it, so
// recording an event never waits for the network; after an accepted upload
// only the records that were sent are removed, so what came meanwhile goes
// with the next one. A refused upload keeps everything. The queue holds at
// most kMaxQueuedEvents records: the oldest go first, and the log counts
// them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/helpers/worker_thread.h"

struct StatisticsEvent {
  int32_t kind = 0;
  int32_t event = 0;
  std::string text;
  int64_t time = 0;  // seconds since 1970 (UTC)
  int32_t reserved[6] = {};
};

// The upload itself: 1 only when the service accepted the list.
class IStatisticsSender {
 public:
  virtual ~IStatisticsSender() = default;
  virtual int Send(const std::string& address, const std::string& body, const std::string& header) = 0;
};

// Sends through the player module; until the module offers the upload with
// (address, body, header), every upload counts as refused and is recorded.
IStatisticsSender& PlayerModuleStatisticsSender();

class CUploadStatistics : public apThread {
 public:
  static constexpr size_t kMaxQueuedEvents = 10000;
  static constexpr const char* kTrackPath = "/business/track/c3";

  // Starts the statistics thread at once unless `start` is false (tests
  // drive Upload themselves).
  explicit CUploadStatistics(IStatisticsSender& sender, bool start = true);
  ~CUploadStatistics() override;

  void PushEvent(const StatisticsEvent& record);
  // The U-Agent header line the uploads carry (the signed-in user's ids).
  void SetAgentHeader(const std::string& header);
  // One upload pass; true when something was sent and accepted.
  bool Upload();
  size_t QueuedCount();
  uint64_t DroppedCount();

 protected:
  void Run() override;

 private:
  using Group = std::pair<int32_t, std::vector<StatisticsEvent>>;
  void DropOldestLocked();
  void RemoveSentLocked(const std::vector<Group>& sent);

  IStatisticsSender& sender_;
  std::vector<Group> groups_;
  size_t queued_ = 0;
  uint64_t dropped_ = 0;
  std::string agentHeader_;
  CBaseCritSec lock_;
};

// The JSON list of the groups' records, group after group.
std::string StatisticsEventList(const std::vector<std::pair<int32_t, std::vector<StatisticsEvent>>>& groups);
// "U-Agent:hd|pc|<version>|<business id>|<user id>".
std::string StatisticsAgentHeader(const char* version, int32_t businessId, int32_t userId);
// "data=" and the URL-encoded Base64 text of the list.
std::string StatisticsBody(const std::string& eventList);
// The tracking address: [service] track_base_url of the client settings
// file followed by kTrackPath; empty while the setting is missing.
std::string StatisticsAddress();

// The process's uploader (created by start-up); null before.
CUploadStatistics* GetUploadStatistics();
void SetUploadStatistics(CUploadStatistics* statistics);
// Records `event` at the current time of the process clock.
void ReportStatisticsEvent(int32_t event);
