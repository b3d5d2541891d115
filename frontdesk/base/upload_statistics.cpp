/*
 * Queues usage events in memory and uploads them as one form-encoded list. ReportStatisticsEvent
 * refreshes the agent header and pushes a timestamped record into groups_; Run, on the worker
 * thread, calls Upload, which copies the groups, builds address and body and hands them to the
 * sender. The threads share the queue, its counters and the header under lock_, which is released
 * before Send. The registered uploader is a plain pointer that is not owned here, so whoever sets
 * it must clear it before the object's life ends.
 */
#include "base/upload_statistics.h"

#include <corekit/base64.h>
#include <corekit/ini_file.h>
#include <corekit/log_file.h>
#include <corekit/url_code.h>
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/program_version.h>
#include <vexor/base/service_settings_path.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "base/helpers/text_convert.h"

namespace {

constexpr int kStatisticsLogChannel = 0;

class PlayerModuleSender final : public IStatisticsSender {
 public:
  int Send(const std::string& address, const std::string& body, const std::string& header) override {
    HubletQzSdk* player = GetQzSdkPtr();
    // Without a player module the answer is 0, which Upload treats as a refusal, so the events
    // stay queued.
    return player ? player->UploadStatistics(address, body, header) : 0;
  }
};

CUploadStatistics*& StatisticsInstance() {
  static CUploadStatistics* instance = nullptr;
  return instance;
}

}  // namespace

IStatisticsSender& PlayerModuleStatisticsSender() {
  static PlayerModuleSender sender;
  return sender;
}

std::string StatisticsEventList(const std::vector<std::pair<int32_t, std::vector<StatisticsEvent>>>& groups) {
  std::string list = "[";
  for (const auto& group : groups) {
    for (const StatisticsEvent& record : group.second) {
      // The longest element fits: 33 fixed characters, up to 11 for the event number, 20 for the
      // time and the terminator make 65 bytes.
      char element[128];
      std::snprintf(element, sizeof element, "{\"event\":%d,\"properties\":{\"time\":%" PRId64 "}}", group.first,
                    record.time);
      if (list.size() > 1) list += ',';
      list += element;
    }
  }
  return list + "]";
}

std::string StatisticsAgentHeader(const char* version, int32_t businessId, int32_t userId) {
  const std::string text = version && *version ? version : vexbase::BuildVersion();
  return "U-Agent:hd|pc|" + text + "|" + std::to_string(businessId) + "|" + std::to_string(userId);
}

std::string StatisticsBody(const std::string& eventList) {
  lBase64 base64;
  const char* encoded = base64.Base64Encode(eventList.data(), static_cast<int>(eventList.size()));
  // '+', '/' and '=' of the Base64 alphabet mean something else in a form.
  return "data=" + lUrlCode::UrlEncode(encoded ? encoded : "");
}

std::string StatisticsAddress() {
  lIniFile ini(vexbase::ServiceSettingsPath());
  // Read anew for each upload, so an absent setting only postpones sending: Upload returns false
  // and leaves the queue as it was.
  const std::string base = ini.readString("service", "track_base_url", "");
  return base.empty() ? std::string() : base + CUploadStatistics::kTrackPath;
}

CUploadStatistics::CUploadStatistics(IStatisticsSender& sender, bool start)
    : sender_(sender), agentHeader_(StatisticsAgentHeader(GetClientVersion(), 0, 0)) {
  if (start) Start();
}

CUploadStatistics::~CUploadStatistics() {
  // Stop comes first because the thread's Upload uses groups_, lock_ and agentHeader_, which end
  // with this object.
  Stop();
  lock_.Lock();
  groups_.clear();
  queued_ = 0;
  lock_.Unlock();
}

void CUploadStatistics::SetAgentHeader(const std::string& header) {
  lock_.Lock();
  agentHeader_ = header;
  lock_.Unlock();
}

void CUploadStatistics::PushEvent(const StatisticsEvent& record) {
  lock_.Lock();
  auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.first == record.event; });
  if (group == groups_.end()) groups_.push_back({record.event, {record}});
  else group->second.push_back(record);
  if (++queued_ > kMaxQueuedEvents) DropOldestLocked();
  lock_.Unlock();
}

void CUploadStatistics::DropOldestLocked() {
  auto oldest = groups_.end();
  for (auto group = groups_.begin(); group != groups_.end(); ++group) {
    // Records are appended, so comparing the front of each group is enough: with times {5, 9} and
    // {6}, the record at 5 goes. On equal times the strict comparison keeps the group that was
    // created first.
    if (oldest == groups_.end() || group->second.front().time < oldest->second.front().time) oldest = group;
  }
  if (oldest == groups_.end()) return;
  oldest->second.erase(oldest->second.begin());
  if (oldest->second.empty()) groups_.erase(oldest);
  --queued_;
  ++dropped_;
  LogFile::GetInstance()->WriteInfoLog("statistics", __LINE__, kStatisticsLogChannel,
                                       "[CUploadStatistics] queue full, %" PRIu64 " oldest events dropped", dropped_);
}

void CUploadStatistics::RemoveSentLocked(const std::vector<Group>& sent) {
  for (const Group& done : sent) {
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.first == done.first; });
    if (group == groups_.end()) continue;
    // Records leave only from the front (the bound drops the oldest), so the
    // sent ones still present are the group's first ones.
    const size_t count = std::min(done.second.size(), group->second.size());
    group->second.erase(group->second.begin(), group->second.begin() + static_cast<std::ptrdiff_t>(count));
    queued_ -= count;
    // An emptied group must go: DropOldestLocked calls front() on every group, and Upload takes an
    // empty groups_ to mean there is nothing to send.
    if (group->second.empty()) groups_.erase(group);
  }
}

bool CUploadStatistics::Upload() {
  lock_.Lock();
  const std::vector<Group> batch = groups_;
  lock_.Unlock();
  if (batch.empty()) return false;
  const std::string address = StatisticsAddress();
  if (address.empty()) return false;
  lock_.Lock();
  // One header covers the whole batch, with the ids set by the latest report.
  const std::string header = agentHeader_;
  lock_.Unlock();
  if (sender_.Send(address, StatisticsBody(StatisticsEventList(batch)), header) != 1) return false;
  lock_.Lock();
  RemoveSentLocked(batch);
  lock_.Unlock();
  return true;
}

size_t CUploadStatistics::QueuedCount() {
  lock_.Lock();
  const size_t count = queued_;
  lock_.Unlock();
  return count;
}

uint64_t CUploadStatistics::DroppedCount() {
  lock_.Lock();
  const uint64_t count = dropped_;
  lock_.Unlock();
  return count;
}

// The result of Upload can be ignored because a failed batch stays queued for the next pass. A
// stop request ends the loop without a final upload.
void CUploadStatistics::Run() {
  while (!WaitForStop()) Upload();
}

CUploadStatistics* GetUploadStatistics() { return StatisticsInstance(); }

void SetUploadStatistics(CUploadStatistics* statistics) { StatisticsInstance() = statistics; }

void ReportStatisticsEvent(int32_t event) {
  CUploadStatistics* statistics = GetUploadStatistics();
  if (!statistics) return;
  // The signed-in user is read here, on the GUI thread, never by the
  // statistics thread.
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  // Set before the push: Upload copies the batch first and the header second, so an upload that
  // picks up this record cannot carry a header older than it.
  statistics->SetAgentHeader(
      StatisticsAgentHeader(GetClientVersion(), user ? user->dwBAutoId : 0, user ? user->dwUserId : 0));
  StatisticsEvent record;
  record.event = event;
  record.time = vexbase::Clock().WallTimeMs() / 1000;
  statistics->PushEvent(record);
}
