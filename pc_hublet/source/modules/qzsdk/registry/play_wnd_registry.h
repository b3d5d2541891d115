#pragma once
// The player module's bookkeeping of play windows: the records of the
// windows that play, the requests prepared per window, snapshots of the
// window list, the play-token cache, the reconnect counters, the requests
// waiting for a token answer, the audio clips and the windows whose start
// was cancelled; beside them the caches that only live here (trades and
// one-minute plays, alarms, device capabilities, record segments).
//
// Every operation holds the registry's lock for its whole run, so a worker
// thread may copy the window list while the GUI thread changes it. Nothing
// hands out a pointer into a list: lookups return copies, and changes go
// through the operations. Each cache has a lock of its own.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <apigate/store_records.h>
#include <corekit/mutex.h>

#include "hublet/audio_play_info.h"
#include "hublet/play_wnd_info.h"
#include "alarm_store.h"
#include "capability_cache.h"
#include "exam_cache.h"
#include "minute_plays.h"
#include "hublet/preset_cache.h"
#include "record_segment_cache.h"
#include "trade_lists.h"

// How often the stream of one device channel was restarted after a loss.
struct ReplayCounter {
  int32_t channel = 0;
  int32_t count = 0;
  std::string deviceId;
};

// A kept request and the window it was prepared for.
struct WindowRequest {
  uint32_t window = 0;
  PlayRequest request{};
};

class CPlayWndRegistry {
 public:
  using RequestMap = std::map<uint32_t, std::vector<PlayRequest>>;

  // Bounds of the lists that callers keep feeding; the oldest entry goes
  // first when one is full.
  static constexpr size_t kMaxTokens = 1024;
  static constexpr size_t kMaxReplayCounters = 1024;
  static constexpr size_t kMaxResumeWindows = 256;
  static constexpr size_t kMaxStoppedWindows = 256;

  CPlayWndRegistry() = default;
  CPlayWndRegistry(const CPlayWndRegistry&) = delete;
  CPlayWndRegistry& operator=(const CPlayWndRegistry&) = delete;

  // What one account's session left: every list of play windows, requests,
  // tokens, counters and clips, the record segments, the device
  // capabilities, the inspections, the trades, the one-minute replays, the
  // store-duty alarms and the presets (so on the GUI thread). A new session
  // starts as a new process does.
  void ForgetSession();

  // Requests per window. The map is walked in ascending window order.
  void SetWindowRequests(uint32_t window, const std::vector<PlayRequest>& requests);
  bool HasWindowRequests(uint32_t window) const;
  void RemoveWindowRequests(uint32_t window);
  std::vector<PlayRequest> GetWindowRequests(uint32_t window) const;
  std::optional<WindowRequest> FindRequestBySerial(const char* serial) const;
  // By the channel record's device auto id and the request's chosen channel.
  std::optional<WindowRequest> FindRequestByChannel(int32_t deviceAutoId, int32_t channelIndex) const;
  std::optional<WindowRequest> FindRequestByIds(int32_t storeId, int32_t deviceAutoId, int32_t channelId) const;
  RequestMap CopyWindowRequests() const;

  // Play windows: one record per window.
  // Replaces the window's record, which moves to the end of the list.
  void AddPlayWnd(const PlayWndInfo& record);
  void ClearPlayWnds();
  bool HasPlayWnd(uint32_t window) const;
  int CountPlayWnds() const;
  int32_t GetPlayWndState(uint32_t window) const;
  bool HasPlayWndInState(int32_t state) const;
  std::optional<PlayWndInfo> FindPlayWnd(uint32_t window) const;
  std::optional<PlayWndInfo> FindPlayWndByGroup(const char* groupName) const;
  std::optional<PlayWndInfo> FindPlayWndByStream(const char* deviceId, int32_t channelIndex) const;
  // The first record of another window that is not muted or listens
  // through its audio link.
  std::optional<PlayWndInfo> FindOtherSoundWnd(uint32_t window) const;
  std::optional<PlayWndInfo> FindPlayWndBySerial(const char* serial) const;
  // Overwrites the record of the same window; false when there is none.
  bool UpdatePlayWnd(const PlayWndInfo& record);
  std::vector<PlayWndInfo> GetPlayWnds() const;
  // The serial index of the first playback record of that device, 0 when none.
  uint32_t GetPlaybackSerialIndex(const char* serial) const;
  uint32_t GetSerialIndex(uint32_t window) const;
  int32_t GetRotateKeepTime() const;
  void SetRotatePaused(int32_t paused);
  void SetGroupPaused(int32_t paused);
  std::vector<uint32_t> GetGroupTourWnds() const;
  bool IsRotatePaused() const;
  bool RemovePlayWnd(uint32_t window);
  std::vector<int32_t> CollectLiveDeviceIds() const;

  // Snapshots of the window list.
  void SavePlayWnds();
  std::vector<PlayWndInfo> GetSavedPlayWnds() const;
  void AppendResumeWnd(const PlayWndInfo& record);
  std::vector<PlayWndInfo> GetResumeWnds() const;
  std::optional<PlayWndInfo> FindResumeWnd(uint32_t window) const;
  bool EraseResumeWnd(uint32_t window);

  // Play tokens, keyed by device auto id and live channel.
  void AddToken(const DeviceTokenInfo& token);
  std::optional<DeviceTokenInfo> FindToken(int32_t deviceAutoId, int32_t liveChannel) const;
  std::optional<DeviceTokenInfo> FindTokenBySerial(const char* serial) const;
  std::optional<DeviceTokenInfo> FindTokenByLiveId(const char* liveDeviceId, int32_t liveChannel) const;
  std::optional<DeviceTokenInfo> FindTokenByPlaybackId(const char* playbackDeviceId, int32_t playbackChannel) const;
  bool HasToken(int32_t deviceAutoId, int32_t liveChannel) const;
  bool RemoveToken(int32_t deviceAutoId, int32_t liveChannel);

  // Reconnect counters per (device id, channel); a count stops at INT32_MAX.
  void AddReplayCounter(const char* deviceId, int32_t channel);
  bool IncReplayCounter(const char* deviceId, int32_t channel);
  int32_t GetReplayCounter(const char* deviceId, int32_t channel) const;
  bool RemoveReplayCounter(const char* deviceId, int32_t channel);

  // Requests waiting for their token answer, at most one per window.
  bool HasPendingRequest(uint32_t window) const;
  // False (nothing added) while a request of the window is pending.
  bool AddPendingRequest(const PlayRequest& request);
  std::optional<PlayRequest> GetPendingRequest(uint32_t window) const;
  bool RemovePendingRequest(uint32_t window);

  // Audio clips per window.
  void SetAudioPlay(uint32_t window, const AudioPlayInfo& clip);
  std::optional<AudioPlayInfo> GetAudioPlay(uint32_t window) const;
  void RemoveAudioPlay(uint32_t window);
  void ClearAudioPlays();

  // Windows stopped while their token request was outstanding. A null
  // window counts as stopped; removing it empties the list.
  void AddStoppedWnd(uint32_t window);
  bool IsStoppedWnd(uint32_t window) const;
  void RemoveStoppedWnd(uint32_t window);

  TradeLists& Trades() { return trades_; }
  MinutePlayList& MinutePlays() { return minutePlays_; }
  CapabilityCache& Capabilities() { return capabilities_; }
  AlarmStore& Alarms() { return alarms_; }
  RecordSegmentCache& Segments() { return segments_; }
  // GUI thread only, without a lock: the presets and the store inspections.
  PresetCache& Presets() { return presets_; }
  ExamCache& Exams() { return exams_; }

 private:
  template <class Match>
  std::optional<WindowRequest> FindRequestLocked(Match match) const;
  template <class Match>
  std::optional<PlayWndInfo> FindPlayWndLocked(Match match) const;
  template <class Match>
  std::optional<DeviceTokenInfo> FindTokenLocked(Match match) const;
  void SetTourPausedLocked(int32_t state, int32_t paused);

  RequestMap requestsByWindow_;
  std::vector<PlayWndInfo> playWindows_;
  std::vector<PlayWndInfo> savedWindows_;
  std::vector<PlayWndInfo> resumeWindows_;
  std::vector<DeviceTokenInfo> tokens_;
  std::vector<ReplayCounter> replayCounters_;
  std::vector<PlayRequest> pendingRequests_;
  std::map<uint32_t, AudioPlayInfo> audioPlays_;
  std::vector<uint32_t> stoppedWindows_;
  mutable lMutex lock_;
  TradeLists trades_;
  MinutePlayList minutePlays_;
  CapabilityCache capabilities_;
  AlarmStore alarms_;
  RecordSegmentCache segments_;
  PresetCache presets_;
  ExamCache exams_;
};
