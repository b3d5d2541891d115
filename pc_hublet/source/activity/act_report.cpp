/*
 * Turns user activity into records that wait in a pending list and go out in batches. Event calls
 * add, close or erase entries under lock_, and the worker's tick takes the same lock to report
 * viewings still running, flush the list and keep GB28181 sessions alive. The pending list has a
 * lock of its own, which is not held during a send. Entries keep their start in local seconds, and
 * offset_ is added when a record is built. Ticks do no work until ReportLast(true), and
 * ReportLast(false) ends them for good.
 */
#include "activity/act_report.h"

#include <apigate/apigate.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "activity/act_report_mac.h"
#include "vexor/base/clock.h"
#include "vexor/base/debug_output.h"

namespace {

constexpr int32_t kOperationSignIn = 1;
constexpr int32_t kOperationLive = 2;
constexpr int32_t kOperationDownload = 3;
constexpr int32_t kOperationSnapshot = 4;
constexpr int32_t kOperationPlayback = 5;
constexpr int32_t kOperationRecording = 6;
// The finished status of an activity download result (not the download
// list's own status of the same name).
constexpr int32_t kActDownloadFinished = 5;
constexpr int32_t kDownloadSessionKey = 1;
constexpr uint32_t kTickMs = 1000;
constexpr int32_t kKeepAliveTicks = 30;
constexpr int32_t kLossRateTicks = 10;

// One flush counter for the process, as the service expects one batch
// rhythm per client.
std::atomic<int32_t> g_flushCounter{0};

// A function-local static is built on first use, so GetInstance works even when called during
// another file's static initialisation.
std::mutex& InstanceLock() {
  static std::mutex lock;
  return lock;
}
std::unique_ptr<CActReport>& Instance() {
  static std::unique_ptr<CActReport> instance;
  return instance;
}

// Copies at most one byte less than the field holds into a cleared field, so the text stays
// NUL-terminated; with no adapter found the field is left empty.
void PutAddress(SdkActReportItem& record) {
  const std::string address = ActAdapterAddress();
  std::memset(record.achMac, 0, sizeof record.achMac);
  std::memcpy(record.achMac, address.data(), std::min(address.size(), sizeof record.achMac - 1));
}

template <typename Match>
auto FindFirst(std::vector<ActivityEntry>& entries, Match match) {
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (match(*it)) return it;
  return entries.end();
}

auto KindAndKey(int32_t kind, int32_t key) {
  return [kind, key](const ActivityEntry& e) { return e.kind == kind && e.key == key; };
}

}  // namespace

CActReport* CActReport::GetInstance() {
  std::lock_guard<std::mutex> hold(InstanceLock());
  if (!Instance()) Instance() = std::make_unique<CActReport>();
  return Instance().get();
}

void CActReport::DestroyInstance() {
  // Declared outside the inner block so that the reporter is destroyed, which waits for its
  // worker, only after the instance lock is released.
  std::unique_ptr<CActReport> ending;
  {
    std::lock_guard<std::mutex> hold(InstanceLock());
    ending.swap(Instance());
  }
}

CActReport::CActReport() : nextTickMs_(vexbase::Clock().MonotonicMs() + kTickMs) { Start(); }

CActReport::~CActReport() { Stop(true); }

int32_t CActReport::GetCurrentTime() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto now = static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000);
  // A refused reading does not replace lastReading_, so later ones are still measured against the
  // last good one until SetServerTime sets a new base. With 1000000 as the last reading, 1359999
  // is accepted, while 1360000 and 999999 give 0.
  if (lastReading_ != 0 && (now < lastReading_ || now - lastReading_ >= kClockJumpSeconds)) {
    vexbase::OutputDebugText("[CActReport::GetCurrentTime] time err \n");
    return 0;
  }
  lastReading_ = now;
  return now;
}

void CActReport::SetServerTime(int32_t serverTime) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const auto now = static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000);
  // Stored without the jump check, so a clock that was corrected before login is accepted from
  // here on.
  lastReading_ = now;
  // With server time 1000500 and local time 1000000 the offset is 500 and the login time 1000500.
  // A server time of 0 or less keeps the previous offset.
  if (serverTime > 0) offset_ = serverTime - now;
  loginTime_ = now + offset_;
}

void CActReport::SetQuellinFlag(bool on) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  quellin_ = on;
}

void CActReport::ReportLast(bool start) {
  if (start) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The stop mark is permanent: a reporter that has sent its final report cannot be activated
    // again.
    if (tickCounter_ == kStopMark) return;
    tickCounter_ = 0;
    Signal(true);
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Setting the mark needs lock_, so it waits for a running tick to finish, and any later tick
    // sees the mark and queues nothing. The final record below therefore comes after the periodic
    // ones.
    tickCounter_ = kStopMark;
  }
  Stop(false);
  const int32_t now = GetCurrentTime();
  if (now == 0) return;
  Queue(SignInRecord(true, now));
  Flush();
}

SdkActReportItem CActReport::SignInRecord(bool finished, int32_t now) const {
  SdkActReportItem record{};
  record.nOperation = kOperationSignIn;
  record.bFinished = finished ? 1 : 0;
  // loginTime_ already includes the offset, unlike now.
  record.nStartTime = loginTime_;
  record.nEndTime = now + offset_;
  PutAddress(record);
  return record;
}

void CActReport::Queue(const SdkActReportItem& record) {
  std::lock_guard<std::mutex> hold(pendingLock_);
  pending_.push_back(record);
}

size_t CActReport::PendingCount() {
  std::lock_guard<std::mutex> hold(pendingLock_);
  return pending_.size();
}

// Records the web-API client could not take stay pending, ahead of any
// queued meanwhile, for the next flush.
void CActReport::Flush() {
  std::vector<SdkActReportItem> batch;
  {
    // Swapping the list out frees pendingLock_ before the send, so Queue never waits for the
    // web-API client.
    std::lock_guard<std::mutex> hold(pendingLock_);
    batch.swap(pending_);
  }
  if (batch.empty() || Sdk_Report_Act(&batch) == 0) return;
  std::lock_guard<std::mutex> hold(pendingLock_);
  batch.insert(batch.end(), pending_.begin(), pending_.end());
  pending_.swap(batch);
}

// Ticks follow a schedule of one a second on the process clock. The wait
// itself is in real time (never a sleep on the process clock, which a test
// may own and end): the wake event, a stop request or Nudge end it at once.
void CActReport::WaitForTick() {
  std::unique_lock<std::mutex> hold(waitLock_);
  for (;;) {
    // Read afresh each round: the clock in force may be replaced, and the
    // old one gone, while the reporter waits.
    const uint64_t now = vexbase::Clock().MonotonicMs();
    if (wake_ || IsStopping()) {
      wake_ = false;
      // An early wake restarts the schedule, so the next tick comes a full second after this one.
      nextTickMs_ = now + kTickMs;
      return;
    }
    if (now >= nextTickMs_) {
      // Adding to the due time rather than to now avoids drift: a tick due at 5000 but seen at
      // 5030 is followed by one at 6000. Seen at 7200 instead, the next is due at 8200.
      nextTickMs_ += kTickMs;
      // A clock that jumped ahead gives one tick, not a burst of them.
      if (nextTickMs_ <= now) nextTickMs_ = now + kTickMs;
      return;
    }
    // The cap matters when a replaced clock reads far below nextTickMs_: the loop still looks
    // again after at most a second.
    const uint64_t remaining = std::min<uint64_t>(nextTickMs_ - now, kTickMs);
    waitSignal_.wait_for(hold, std::chrono::milliseconds(remaining));
  }
}

void CActReport::Signal(bool wake) {
  {
    // Taken even when wake is false. The worker holds this lock from its check until it waits, so
    // a stop request made before this call is either seen by that check or followed by a
    // notification that reaches the wait.
    std::lock_guard<std::mutex> hold(waitLock_);
    if (wake) wake_ = true;
  }
  waitSignal_.notify_all();
}

void CActReport::Nudge() { Signal(false); }

void CActReport::Stop(bool wait) {
  // The order counts: request the stop, wake the worker so that it sees the request, and only then
  // wait for it. Waiting first would sit out the rest of the worker's pause.
  CThread::Stop(false);
  Signal(false);
  if (wait) CThread::Stop(true);
}

bool CActReport::Run() {
  WaitForTick();
  if (IsStopping()) return false;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const bool goOn = Tick();
  // Counted once the tick's records are queued or sent: whoever waits for
  // a tick then sees all it did.
  ++completedTicks_;
  return goOn;
}

bool CActReport::Tick() {
  // Still -1, so reporting has not been activated; the tick counts as completed but does nothing.
  if (tickCounter_ < 0) return true;
  if (tickCounter_ == kStopMark) return false;
  // A flush comes on every 300th active tick, or earlier once 10 records are pending; an early one
  // restarts the count.
  const int32_t flushCounter = (g_flushCounter.load() + 1) % kReportTicks;
  g_flushCounter = flushCounter;
  if (flushCounter == 0) {
    Flush();
    if (quellin_) SendQuellin(false);
  } else if (PendingCount() >= kBatchRecords) {
    Flush();
    g_flushCounter = 0;
  }
  // The counter starts at 0, so the first active tick queues a sign-in record and every 300th
  // after it another. Resetting it here keeps it between 1 and 300, clear of both the inactive
  // value and the stop mark.
  if (tickCounter_ % kReportTicks == 0) {
    if (const int32_t now = GetCurrentTime()) Queue(SignInRecord(false, now));
    tickCounter_ = 0;
  }
  ++tickCounter_;
  KeepAliveSessions();
  // AddActReportEx has already queued the viewings' records up to the moment of minimising.
  if (minimised_) return true;
  ReportViewings();
  return true;
}

void CActReport::KeepAliveSessions() {
  for (GB28181Session& session : sessions_) {
    // The index climbs from 1 to 30 and the next tick sends the keep-alive and returns it to 1,
    // one every 30 ticks. An index of 0 sends at once.
    if (session.iSerialIndex % kKeepAliveTicks == 0) {
      session.iSerialIndex = 1;
      ActGbLink().CloseHeart(session);
    } else {
      ++session.iSerialIndex;
    }
    // Due when the index reaches 10, 20 or 30, and only once a store id has been set, for instance
    // by SetGbSessionWarning.
    if (session.iSerialIndex % kLossRateTicks == 0 && session.dwStoreId != 0) ActGbLink().LossRate(session);
  }
}

void CActReport::ReportViewings() {
  for (ActivityEntry& entry : entries_) {
    if (entry.kind != kActViewing) continue;
    // A new entry's count of 0 gives a record on its first tick, then one every 300. The count
    // restarts even if no record could be built, so a failed attempt is not repeated on the next
    // tick.
    if (entry.tickCount % kReportTicks != 0) {
      ++entry.tickCount;
      continue;
    }
    entry.tickCount = 1;
    SdkActReportItem record{};
    if (BuildViewingRecord(entry, record)) Queue(record);
  }
}

bool CActReport::BuildViewingRecord(int32_t key, SdkActReportItem& record) {
  auto found =
      FindFirst(entries_, [key](const ActivityEntry& e) { return e.kind == kActViewing && (key == 0 || e.key == key); });
  return found != entries_.end() && BuildViewingRecord(*found, record);
}

bool CActReport::BuildViewingRecord(const ActivityEntry& entry, SdkActReportItem& record) {
  if (!entry.player) return false;
  const int32_t now = GetCurrentTime();
  if (now == 0) return false;
  int isLive = 0;
  const int played = entry.player->GetPlayingTime(entry.key, &isLive);
  int function = 0;
  const int flow = entry.player->GetStreamStatistic(entry.key, &function);
  // Covers a window that cannot be reported, one that is no play window (-1 seconds) and one that
  // has played nothing yet. The caller's record is untouched up to here.
  if (function == -1 || played <= 0) return false;
  record = SdkActReportItem{};
  record.nOperation = isLive ? kOperationLive : kOperationPlayback;
  record.nChannelId = entry.channelId;
  record.nDeviceAutoId = entry.deviceAutoId;
  record.nStartTime = entry.start + offset_;
  record.nEndTime = (entry.end != 0 ? entry.end : now) + offset_;
  // Live media time is local and needs the offset; a recording's own time is sent as it is. With
  // media time 1000, offset 500 and 60 seconds played, live gives 1500 to 1560 and playback 1000
  // to 1060.
  record.nDownloadStartTime = entry.mediaTime + (isLive ? offset_ : 0);
  record.nDownloadEndTime = record.nDownloadStartTime + played;
  record.nFlow = flow;
  record.nFunction = function;
  PutAddress(record);
  return true;
}

bool CActReport::HasViewing() const {
  for (const ActivityEntry& entry : entries_)
    if (entry.kind == kActViewing) return true;
  return false;
}

void CActReport::SendQuellin(bool finished) {
  // A start of 0 means that no viewing period is open.
  if (quellinStart_ == 0) return;
  const int32_t now = GetCurrentTime();
  if (now == 0) return;
  SdkActReportItem record{};
  record.bFinished = finished ? 1 : 0;
  record.nStartTime = quellinStart_ + offset_;
  record.nEndTime = now + offset_;
  // Sent directly, not through the pending list, so a failed send is not repeated by Flush.
  Sdk_Report_Act_Quellin(&record);
}

int32_t CActReport::StartEntry(ActivityEntry entry, bool mediaAtServerTime) {
  const int32_t start = GetCurrentTime();
  if (start == 0) return 0;
  entry.start = start;
  entry.end = 0;
  // Snapshot and recording records send this value unchanged, so it gets the offset here; viewings
  // pass false because BuildViewingRecord adds it for live video.
  if (entry.mediaTime == 0) entry.mediaTime = start + (mediaAtServerTime ? offset_ : 0);
  entries_.push_back(entry);
  return start;
}

void CActReport::AddPlayReport(const ActivityEntry& entry) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (entry.kind == kActViewing) {
    const int32_t start = StartEntry(entry, false);
    if (start != 0 && quellin_ && quellinStart_ == 0) quellinStart_ = start;
    return;
  }
  if (entry.kind != kActViewingStop) return;
  SdkActReportItem record{};
  // Built before the entry is erased, as it reads the entry's start and player.
  if (BuildViewingRecord(entry.key, record)) {
    record.bFinished = 1;
    Queue(record);
  }
  auto found = FindFirst(entries_, KindAndKey(kActViewing, entry.key));
  if (found != entries_.end()) entries_.erase(found);
  // Checked after the erase, so the period closes with the last viewing and not before.
  if (quellin_ && !HasViewing()) {
    SendQuellin(true);
    quellinStart_ = 0;
  }
}

void CActReport::AddActReport(int phase, const ActivityEntry& entry) {
  if (entry.kind != kActSnapshot) return;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (phase == 0) {
    StartEntry(entry, true);
    return;
  }
  auto found = FindFirst(entries_, KindAndKey(kActSnapshot, entry.key));
  if (found == entries_.end()) return;
  if (phase == 1) {
    if (const int32_t now = GetCurrentTime()) {
      SdkActReportItem record{};
      record.nOperation = kOperationSnapshot;
      record.bFinished = 1;
      record.nChannelId = found->channelId;
      record.nDeviceAutoId = found->deviceAutoId;
      record.nStartTime = (found->start != 0 ? found->start : now) + offset_;
      record.nEndTime = now + offset_;
      record.nDownloadStartTime = found->mediaTime;
      PutAddress(record);
      Queue(record);
    }
  }
  // Reached in phase 1 even when the clock check failed, and in phase 2 without a report, so no
  // ended entry stays behind.
  entries_.erase(found);
}

void CActReport::AddRecordReport(const ActivityEntry& entry) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (entry.kind == kActRecording) {
    StartEntry(entry, true);
    return;
  }
  if (entry.kind != kActRecordingStop) return;
  auto found = FindFirst(entries_, KindAndKey(kActRecording, entry.key));
  if (found == entries_.end()) return;
  if (const int32_t now = GetCurrentTime()) {
    SdkActReportItem record{};
    record.nOperation = kOperationRecording;
    record.bFinished = 1;
    record.nChannelId = found->channelId;
    record.nDeviceAutoId = found->deviceAutoId;
    record.nStartTime = found->start + offset_;
    record.nEndTime = (found->end != 0 ? found->end : now) + offset_;
    record.nDownloadStartTime = found->mediaTime;
    // The media span takes the recording's clock length, at least one second: from media time
    // 5000, 90 seconds end at 5090, and a start and stop within the same second at 5001.
    record.nDownloadEndTime = record.nStartTime < record.nEndTime
                                  ? record.nDownloadStartTime + (record.nEndTime - record.nStartTime)
                                  : record.nDownloadStartTime + 1;
    PutAddress(record);
    Queue(record);
  }
  entries_.erase(found);
}

void CActReport::AddDownloadReport(const ActDownloadResult& result) {
  const int32_t now = GetCurrentTime();
  if (now == 0) return;
  SdkActReportItem record{};
  // Any other status is still queued, with operation 0.
  record.nOperation = result.status == kActDownloadFinished ? kOperationDownload : 0;
  record.bFinished = 1;
  record.nChannelId = result.channelId;
  record.nDeviceAutoId = result.deviceAutoId;
  record.nStartTime = (result.start != 0 ? result.start : now) + offset_;
  record.nEndTime = record.nStartTime;
  record.nDownloadStartTime = result.mediaStart;
  record.nDownloadEndTime = result.mediaEnd;
  PutAddress(record);
  Queue(record);
}

void CActReport::AddActReportEx(bool minimised) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // A repeated state is ignored; otherwise a second restore would reset the start of viewings
  // already running.
  if (minimised == minimised_) return;
  minimised_ = minimised;
  if (quellin_) {
    if (minimised) {
      SendQuellin(true);
      quellinStart_ = 0;
    } else if (HasViewing() && quellinStart_ == 0) {
      quellinStart_ = GetCurrentTime();
    }
  }
  const int32_t now = GetCurrentTime();
  if (now == 0) return;
  for (ActivityEntry& entry : entries_) {
    if (entry.kind != kActViewing) continue;
    if (minimised) {
      // Set before building, so the record ends at this moment.
      entry.end = now;
      SdkActReportItem record{};
      if (BuildViewingRecord(entry, record)) Queue(record);
    } else {
      // The viewing starts afresh, leaving the minimised time out of its next record, which is due
      // on the 300th tick from now.
      entry.tickCount = 1;
      entry.start = now;
      entry.end = 0;
    }
  }
}

void CActReport::UpdateGbSession(const GB28181Session& session) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  for (GB28181Session& kept : sessions_) {
    if (kept.hPlayWnd == session.hPlayWnd) {
      // One session is kept per play window; the new one replaces everything, including the serial
      // index and store id.
      kept = session;
      return;
    }
  }
  sessions_.push_back(session);
}

void CActReport::SetGbSessionWarning(const GB28181Session& session) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  for (GB28181Session& kept : sessions_) {
    // The device must match too, so a warning for a device the window no longer plays changes
    // nothing.
    if (kept.hPlayWnd == session.hPlayWnd &&
        std::strncmp(kept.achDeviceSn, session.achDeviceSn, sizeof kept.achDeviceSn) == 0) {
      kept.dwStoreId = session.dwStoreId;
      return;
    }
  }
}

std::vector<GB28181Session> CActReport::GbSessions() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return sessions_;
}

void CActReport::CloseGbSessionByHandle(int32_t key) {
  GB28181Session chosen{};
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = sessions_.begin();
    while (found != sessions_.end() && found->hPlayWnd != key) ++found;
    if (found == sessions_.end()) return;
    chosen = *found;
    // Erased under the lock before the closing requests go out, so no tick can send a keep-alive
    // after the last heartbeat.
    sessions_.erase(found);
  }
  CloseSession(chosen);
}

void CActReport::CloseGbSession(const char* deviceId, bool download) {
  if (!deviceId) return;
  GB28181Session chosen{};
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = sessions_.begin();
    for (; found != sessions_.end(); ++found) {
      // Download sessions share one key in place of a play window, which tells them from a viewing
      // of the same device.
      const bool isDownload = found->hPlayWnd == kDownloadSessionKey;
      if (isDownload == download && std::strncmp(found->achDeviceSn, deviceId, sizeof found->achDeviceSn) == 0) break;
    }
    if (found == sessions_.end()) return;
    chosen = *found;
    sessions_.erase(found);
  }
  CloseSession(chosen);
}

void CActReport::CloseSession(const GB28181Session& session) {
  GB28181Session last = session;
  // A zero window marks this as the last heartbeat; it is cleared in a copy and sent before the
  // video is closed.
  last.hPlayWnd = 0;
  ActGbLink().CloseHeart(last);
  ActGbLink().CloseVideo(last);
}
