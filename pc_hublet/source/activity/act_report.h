#pragma once
// The activity reporter: tells the service how long the user stays signed
// in, which channels are watched live or played back and for how long,
// which records are downloaded, when the snapshot dialog is used and when
// local recordings are made. Events become activity records, queued and
// sent in batches to the activity log; accounts of company kind 1 also
// report viewing periods to the second endpoint. It also keeps the open
// GB28181 play sessions alive.
//
// A worker ticks about once a second on the process clock. The login module
// activates it with the server time (SetServerTime, ReportLast(true),
// SetQuellinFlag); logout and FreeHublet send the final report
// (ReportLast(false)), after which no periodic report follows.
#include <apigate/gb28181_session.h>
#include <apigate/sdk_records.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "activity/act_report_peers.h"
#include "hublet/cthread.h"

// Entry kinds and the stop requests that end them.
inline constexpr int32_t kActViewing = 3;
inline constexpr int32_t kActViewingStop = 4;
inline constexpr int32_t kActSnapshot = 6;
inline constexpr int32_t kActRecording = 7;
inline constexpr int32_t kActRecordingStop = 8;

// One running activity (times are local clock seconds).
struct ActivityEntry {
  int32_t kind = 0;
  int32_t channelId = 0;
  int32_t deviceAutoId = 0;
  int32_t start = 0;
  int32_t end = 0;  // 0 while running
  int32_t mediaTime = 0;
  int32_t spare = 0;
  int32_t tickCount = 0;             // interim-report counter of a viewing
  IActPlayerInfo* player = nullptr;  // viewing only
  int32_t key = 0;                   // play window, or the snapshot dialog's key
};

// The result of a record download as the reporter takes it.
struct ActDownloadResult {
  int32_t status = 0;  // 5 finished
  int32_t channelId = 0;
  int32_t deviceAutoId = 0;
  int32_t start = 0;
  int32_t end = 0;
  int32_t mediaStart = 0;
  int32_t mediaEnd = 0;
};

class CActReport final : public CThread {
 public:
  // The tick counter's value after the final report.
  static constexpr int32_t kStopMark = 20160125;
  static constexpr int32_t kReportTicks = 300;
  static constexpr size_t kBatchRecords = 10;
  // A clock that moves on by this much or more between two readings is
  // taken as wrong.
  static constexpr int32_t kClockJumpSeconds = 360000;

  // The process-wide reporter, created (and its worker started) on first use.
  static CActReport* GetInstance();
  // Ends and deletes the process-wide reporter (the player module's
  // teardown); a later GetInstance creates a new one.
  static void DestroyInstance();

  CActReport();
  ~CActReport() override;

  void SetServerTime(int32_t serverTime);
  void ReportLast(bool start);
  // Accounts of company kind 1 report viewing periods to the second endpoint.
  void SetQuellinFlag(bool on);

  void AddPlayReport(const ActivityEntry& entry);
  // Snapshot dialog: phase 0 starts, 1 ends with a report, 2 ends without.
  void AddActReport(int phase, const ActivityEntry& entry);
  void AddRecordReport(const ActivityEntry& entry);
  void AddDownloadReport(const ActDownloadResult& result);
  void AddActReportEx(bool minimised);

  void UpdateGbSession(const GB28181Session& session);
  void SetGbSessionWarning(const GB28181Session& session);
  void CloseGbSessionByHandle(int32_t key);
  void CloseGbSession(const char* deviceId, bool download);

  bool Run() override;
  // Ends a waiting worker's wait at once as well.
  void Stop(bool wait) override;
  // Makes a waiting worker read the process clock again now (for a caller
  // that moved a manual clock).
  void Nudge();

  // Ticks completed so far (tests step the worker with it).
  uint64_t CompletedTicks() const { return completedTicks_.load(); }
  size_t PendingCount();
  std::vector<GB28181Session> GbSessions();

 private:
  // The local clock in seconds, or 0 when it went back or jumped ahead.
  int32_t GetCurrentTime();
  void WaitForTick();
  // One tick's work; false when the worker is to end.
  bool Tick();
  void Signal(bool wake);
  void Queue(const SdkActReportItem& record);
  void Flush();
  SdkActReportItem SignInRecord(bool finished, int32_t now) const;
  // The viewing record of the first viewing entry with `key` (0: the first
  // viewing entry); false when none can be built.
  bool BuildViewingRecord(int32_t key, SdkActReportItem& record);
  bool BuildViewingRecord(const ActivityEntry& entry, SdkActReportItem& record);
  void SendQuellin(bool finished);
  bool HasViewing() const;
  // Appends `entry` started now; its start, or 0 when the clock check failed.
  int32_t StartEntry(ActivityEntry entry, bool mediaAtServerTime);
  void KeepAliveSessions();
  void ReportViewings();
  void CloseSession(const GB28181Session& session);

  std::recursive_mutex lock_;  // entries, sessions, counters
  std::mutex pendingLock_;     // the pending list only
  std::mutex waitLock_;
  std::condition_variable waitSignal_;
  bool wake_ = false;
  uint64_t nextTickMs_;
  int32_t offset_ = 0;
  int32_t loginTime_ = 0;
  int32_t tickCounter_ = -1;
  int32_t lastReading_ = 0;
  bool quellin_ = false;
  int32_t quellinStart_ = 0;
  bool minimised_ = false;
  std::vector<ActivityEntry> entries_;
  std::vector<GB28181Session> sessions_;
  std::vector<SdkActReportItem> pending_;
  std::atomic<uint64_t> completedTicks_{0};
};
