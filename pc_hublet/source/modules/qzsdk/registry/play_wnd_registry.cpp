/*
 * Remembers, for each player window, what it was asked to play, what it is playing, and what is
 * pending, stopped or to be resumed, together with play tokens and reconnect counters per device.
 * All these containers share lock_, which the public methods take themselves, and the lookups
 * return copies that stay valid after the hold but may be out of date. Some methods call others
 * while holding lock_, so the same thread must be able to take it again. Lists are searched from
 * the front, so where several records match, the oldest position wins.
 */
#include "play_wnd_registry.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "modules/qzsdk/play/play_request_access.h"
#include "registry_lists.h"

namespace {

// Turning a char pointer into the view reads up to its terminator, so the callers reject a blank
// device id before they get here.
bool RegistryReplayMatches(const ReplayCounter& counter, std::string_view deviceId, int32_t channel) {
  return counter.channel == channel && counter.deviceId == deviceId;
}

// Takes no lock itself; the caller holds lock_. Only the first match goes, which is enough for the
// lists whose adders keep the key unique, but resumeWindows_ may hold further entries of the same
// window.
template <class List, class Match>
bool RegistryEraseFirst(List& list, Match match) {
  const auto found = std::find_if(list.begin(), list.end(), match);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

}  // namespace

void CPlayWndRegistry::ForgetSession() {
  {
    // The inner scope releases lock_ before the member caches are cleared, so none of their work
    // runs under it. The whole is therefore not one step: another thread may find the windows gone
    // while a cache still has its data.
    vex_AutoLock hold(&lock_);
    requestsByWindow_.clear();
    playWindows_.clear();
    savedWindows_.clear();
    resumeWindows_.clear();
    tokens_.clear();
    replayCounters_.clear();
    pendingRequests_.clear();
    audioPlays_.clear();
    stoppedWindows_.clear();
  }
  segments_.ClearSegments();
  capabilities_.Clear();
  exams_.Clear();
  trades_.Clear();
  minutePlays_.Clear();
  alarms_.Clear();
  presets_.Clear();
}

// --- Requests per window ---

void CPlayWndRegistry::SetWindowRequests(uint32_t window, const std::vector<PlayRequest>& requests) {
  vex_AutoLock hold(&lock_);
  // Replaces the whole list of the window. An empty list still makes an entry, so
  // HasWindowRequests then answers true; only RemoveWindowRequests takes the window out.
  requestsByWindow_[window] = requests;
}

void CPlayWndRegistry::RemoveWindowRequests(uint32_t window) {
  vex_AutoLock hold(&lock_);
  requestsByWindow_.erase(window);
}

bool CPlayWndRegistry::HasWindowRequests(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  return requestsByWindow_.count(window) != 0;
}

std::vector<PlayRequest> CPlayWndRegistry::GetWindowRequests(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  const auto found = requestsByWindow_.find(window);
  return found == requestsByWindow_.end() ? std::vector<PlayRequest>() : found->second;
}

// Takes lock_ itself, in spite of its name, and runs `match` under it, so a matcher should stay
// short. The result pairs a copy of the first matching request with the window it was stored
// under.
template <class Match>
std::optional<WindowRequest> CPlayWndRegistry::FindRequestLocked(Match match) const {
  vex_AutoLock hold(&lock_);
  for (const auto& [window, requests] : requestsByWindow_) {
    for (const PlayRequest& request : requests) {
      if (match(request)) return WindowRequest{window, request};
    }
  }
  return std::nullopt;
}

std::optional<WindowRequest> CPlayWndRegistry::FindRequestBySerial(const char* serial) const {
  if (qzsdk::IsBlankKey(serial)) return std::nullopt;
  return FindRequestLocked(
      [&](const PlayRequest& request) { return qzsdk::FieldView(request.stChannel.achSerial) == serial; });
}

// Compares the index that play_request::ChannelIndex derives from the request, whereas
// FindRequestByIds compares the channel id stored in the channel record; the two numbers are not
// interchangeable.
std::optional<WindowRequest> CPlayWndRegistry::FindRequestByChannel(int32_t deviceAutoId,
                                                                    int32_t channelIndex) const {
  return FindRequestLocked([&](const PlayRequest& request) {
    return request.stChannel.nDeviceAutoId == deviceAutoId && play_request::ChannelIndex(request) == channelIndex;
  });
}

std::optional<WindowRequest> CPlayWndRegistry::FindRequestByIds(int32_t storeId, int32_t deviceAutoId,
                                                                int32_t channelId) const {
  return FindRequestLocked([&](const PlayRequest& request) {
    const SdkChannelInfo& channel = request.stChannel;
    return channel.nStoreId == storeId && channel.nDeviceAutoId == deviceAutoId && channel.nChannelId == channelId;
  });
}

CPlayWndRegistry::RequestMap CPlayWndRegistry::CopyWindowRequests() const {
  vex_AutoLock hold(&lock_);
  return requestsByWindow_;
}

// --- Play windows ---

// The removal and the append happen under one hold, so no other thread sees
// the window without a record in between.
void CPlayWndRegistry::AddPlayWnd(const PlayWndInfo& record) {
  vex_AutoLock hold(&lock_);
  // RemovePlayWnd takes lock_ a second time on this thread. A window that is added again moves to
  // the end: with windows 10 and 11 held, adding 10 gives 11, 10, which can change the answer of
  // each lookup that returns the first match. UpdatePlayWnd keeps the position instead.
  RemovePlayWnd(record.hWnd);
  playWindows_.push_back(record);
}

void CPlayWndRegistry::ClearPlayWnds() {
  vex_AutoLock hold(&lock_);
  playWindows_.clear();
}

bool CPlayWndRegistry::HasPlayWnd(uint32_t window) const { return FindPlayWnd(window).has_value(); }

int CPlayWndRegistry::CountPlayWnds() const {
  vex_AutoLock hold(&lock_);
  return static_cast<int>(playWindows_.size());
}

// A window without a record reads as em_NoPlay, so the result cannot tell it from a record in that
// state. HasPlayWndInState looks at records only and does not count such a window.
int32_t CPlayWndRegistry::GetPlayWndState(uint32_t window) const {
  const std::optional<PlayWndInfo> record = FindPlayWnd(window);
  return record ? record->emState : em_NoPlay;
}

bool CPlayWndRegistry::HasPlayWndInState(int32_t state) const {
  return FindPlayWndLocked([&](const PlayWndInfo& record) { return record.emState == state; }).has_value();
}

// The base of the window lookups: takes lock_, tests the records in list order and copies the
// first match. Changing the copy changes nothing in the registry until it is passed to
// UpdatePlayWnd.
template <class Match>
std::optional<PlayWndInfo> CPlayWndRegistry::FindPlayWndLocked(Match match) const {
  vex_AutoLock hold(&lock_);
  const auto found = std::find_if(playWindows_.begin(), playWindows_.end(), match);
  if (found == playWindows_.end()) return std::nullopt;
  return *found;
}

std::optional<PlayWndInfo> CPlayWndRegistry::FindPlayWnd(uint32_t window) const {
  return FindPlayWndLocked([&](const PlayWndInfo& record) { return record.hWnd == window; });
}

// Records outside tours have an empty group name, so an empty name finds
// nothing rather than the first of them.
std::optional<PlayWndInfo> CPlayWndRegistry::FindPlayWndByGroup(const char* groupName) const {
  if (qzsdk::IsBlankKey(groupName)) return std::nullopt;
  return FindPlayWndLocked(
      [&](const PlayWndInfo& record) { return qzsdk::FieldView(record.achGroupName) == groupName; });
}

std::optional<PlayWndInfo> CPlayWndRegistry::FindPlayWndByStream(const char* deviceId, int32_t channelIndex) const {
  if (qzsdk::IsBlankKey(deviceId)) return std::nullopt;
  return FindPlayWndLocked([&](const PlayWndInfo& record) {
    return record.nChannelIndex == channelIndex && qzsdk::FieldView(record.achDeviceId) == deviceId;
  });
}

std::optional<PlayWndInfo> CPlayWndRegistry::FindOtherSoundWnd(uint32_t window) const {
  return FindPlayWndLocked([&](const PlayWndInfo& record) {
    // Another window counts when it is not muted or when its audio state is at least 2. With nMute
    // 1, an nAudioState of 2 is still found while 1 is passed over.
    return record.hWnd != window && (record.nMute == 0 || record.nAudioState >= 2);
  });
}

std::optional<PlayWndInfo> CPlayWndRegistry::FindPlayWndBySerial(const char* serial) const {
  if (qzsdk::IsBlankKey(serial)) return std::nullopt;
  return FindPlayWndLocked(
      [&](const PlayWndInfo& record) { return qzsdk::FieldView(record.achDeviceSn) == serial; });
}

// Overwrites the entire record in place, so the caller must pass all fields filled in, not just
// the changed ones. An unknown window is not added; false tells the caller so.
bool CPlayWndRegistry::UpdatePlayWnd(const PlayWndInfo& record) {
  vex_AutoLock hold(&lock_);
  for (PlayWndInfo& kept : playWindows_) {
    if (kept.hWnd != record.hWnd) continue;
    kept = record;
    return true;
  }
  return false;
}

std::vector<PlayWndInfo> CPlayWndRegistry::GetPlayWnds() const {
  vex_AutoLock hold(&lock_);
  return playWindows_;
}

uint32_t CPlayWndRegistry::GetPlaybackSerialIndex(const char* serial) const {
  if (qzsdk::IsBlankKey(serial)) return 0;
  // Records with a play time of 0 are skipped even when their serial matches. If the serial has a
  // record with play time 0 and index 3, followed by one with a nonzero play time and index 8, the
  // result is 8, while FindPlayWndBySerial would return the first.
  const std::optional<PlayWndInfo> record = FindPlayWndLocked([&](const PlayWndInfo& kept) {
    return kept.llPlayTime != 0 && qzsdk::FieldView(kept.achDeviceSn) == serial;
  });
  return record ? record->dwSerialIndex : 0;
}

// 0 stands both for a missing record and for a record whose index is 0.
uint32_t CPlayWndRegistry::GetSerialIndex(uint32_t window) const {
  const std::optional<PlayWndInfo> record = FindPlayWnd(window);
  return record ? record->dwSerialIndex : 0;
}

// The first record in the rotate tour speaks for the whole tour; without such a record the time is
// 0.
int32_t CPlayWndRegistry::GetRotateKeepTime() const {
  const std::optional<PlayWndInfo> record =
      FindPlayWndLocked([](const PlayWndInfo& kept) { return kept.emState == em_RotateTour; });
  return record ? record->nKeepTime : 0;
}

void CPlayWndRegistry::SetRotatePaused(int32_t paused) { SetTourPausedLocked(em_RotateTour, paused); }

void CPlayWndRegistry::SetGroupPaused(int32_t paused) { SetTourPausedLocked(em_GroupTour, paused); }

void CPlayWndRegistry::SetTourPausedLocked(int32_t state, int32_t paused) {
  vex_AutoLock hold(&lock_);
  for (PlayWndInfo& record : playWindows_) {
    // Written to every record of the tour, because IsRotatePaused reads only the first one. A
    // record added later brings its own nTourPaused and does not inherit the pause.
    if (record.emState == state) record.nTourPaused = paused;
  }
}

std::vector<uint32_t> CPlayWndRegistry::GetGroupTourWnds() const {
  vex_AutoLock hold(&lock_);
  std::vector<uint32_t> windows;
  for (const PlayWndInfo& record : playWindows_) {
    if (record.emState == em_GroupTour) windows.push_back(record.hWnd);
  }
  return windows;
}

bool CPlayWndRegistry::IsRotatePaused() const {
  const std::optional<PlayWndInfo> record =
      FindPlayWndLocked([](const PlayWndInfo& kept) { return kept.emState == em_RotateTour; });
  return record && record->nTourPaused != 0;
}

bool CPlayWndRegistry::RemovePlayWnd(uint32_t window) {
  vex_AutoLock hold(&lock_);
  return RegistryEraseFirst(playWindows_, [&](const PlayWndInfo& record) { return record.hWnd == window; });
}

std::vector<int32_t> CPlayWndRegistry::CollectLiveDeviceIds() const {
  vex_AutoLock hold(&lock_);
  std::vector<int32_t> ids;
  for (const PlayWndInfo& record : playWindows_) {
    // One id per window, not per device: a device shown live in two windows is listed twice.
    if (record.emState == em_RVC) ids.push_back(record.nDeviceAutoId);
  }
  return ids;
}

// --- Snapshots ---

void CPlayWndRegistry::SavePlayWnds() {
  vex_AutoLock hold(&lock_);
  // A full copy that replaces the previous snapshot, so saving while no window is registered
  // empties it. Later changes to playWindows_ do not reach it.
  savedWindows_ = playWindows_;
}

std::vector<PlayWndInfo> CPlayWndRegistry::GetSavedPlayWnds() const {
  vex_AutoLock hold(&lock_);
  return savedWindows_;
}

void CPlayWndRegistry::AppendResumeWnd(const PlayWndInfo& record) {
  vex_AutoLock hold(&lock_);
  // Unlike AddPlayWnd, this does not look for an earlier record of the window, so one window can
  // be held more than once.
  qzsdk::AppendBounded(resumeWindows_, record, kMaxResumeWindows);
}

std::vector<PlayWndInfo> CPlayWndRegistry::GetResumeWnds() const {
  vex_AutoLock hold(&lock_);
  return resumeWindows_;
}

std::optional<PlayWndInfo> CPlayWndRegistry::FindResumeWnd(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  const auto found = std::find_if(resumeWindows_.begin(), resumeWindows_.end(),
                                  [&](const PlayWndInfo& record) { return record.hWnd == window; });
  if (found == resumeWindows_.end()) return std::nullopt;
  return *found;
}

// Removes the same record that FindResumeWnd returns, the oldest of the window. Finding and
// erasing in turn thus works through repeated records in order of arrival.
bool CPlayWndRegistry::EraseResumeWnd(uint32_t window) {
  vex_AutoLock hold(&lock_);
  return RegistryEraseFirst(resumeWindows_, [&](const PlayWndInfo& record) { return record.hWnd == window; });
}

// --- Play tokens ---

void CPlayWndRegistry::AddToken(const DeviceTokenInfo& token) {
  vex_AutoLock hold(&lock_);
  // The old token of the same device and channel goes first, so a renewal does not lengthen the
  // list and the newest token is the only one FindToken can return. Both steps share one hold, so
  // no other thread finds the pair without a token in between.
  RemoveToken(token.nDeviceAutoId, token.nLiveChannelId);
  qzsdk::AppendBounded(tokens_, token, kMaxTokens);
}

template <class Match>
std::optional<DeviceTokenInfo> CPlayWndRegistry::FindTokenLocked(Match match) const {
  vex_AutoLock hold(&lock_);
  const auto found = std::find_if(tokens_.begin(), tokens_.end(), match);
  if (found == tokens_.end()) return std::nullopt;
  return *found;
}

std::optional<DeviceTokenInfo> CPlayWndRegistry::FindToken(int32_t deviceAutoId, int32_t liveChannel) const {
  return FindTokenLocked([&](const DeviceTokenInfo& token) {
    return token.nDeviceAutoId == deviceAutoId && token.nLiveChannelId == liveChannel;
  });
}

std::optional<DeviceTokenInfo> CPlayWndRegistry::FindTokenBySerial(const char* serial) const {
  if (qzsdk::IsBlankKey(serial)) return std::nullopt;
  // The channel is not part of this key. With tokens for channels 1 and 2 of one serial, the one
  // for channel 1 is found; once that is renewed it sits at the end, and channel 2 is found
  // instead.
  return FindTokenLocked([&](const DeviceTokenInfo& token) { return qzsdk::FieldView(token.achSerial) == serial; });
}

std::optional<DeviceTokenInfo> CPlayWndRegistry::FindTokenByLiveId(const char* liveDeviceId,
                                                                   int32_t liveChannel) const {
  if (qzsdk::IsBlankKey(liveDeviceId)) return std::nullopt;
  return FindTokenLocked([&](const DeviceTokenInfo& token) {
    return token.nLiveChannelId == liveChannel && qzsdk::FieldView(token.achLiveDeviceId) == liveDeviceId;
  });
}

// Matches the playback id and playback channel, which a token holds next to its live id and live
// channel; FindTokenByLiveId uses the other pair.
std::optional<DeviceTokenInfo> CPlayWndRegistry::FindTokenByPlaybackId(const char* playbackDeviceId,
                                                                       int32_t playbackChannel) const {
  if (qzsdk::IsBlankKey(playbackDeviceId)) return std::nullopt;
  return FindTokenLocked([&](const DeviceTokenInfo& token) {
    return token.nPlaybackChannelId == playbackChannel &&
           qzsdk::FieldView(token.achPlaybackDeviceId) == playbackDeviceId;
  });
}

bool CPlayWndRegistry::HasToken(int32_t deviceAutoId, int32_t liveChannel) const {
  return FindToken(deviceAutoId, liveChannel).has_value();
}

bool CPlayWndRegistry::RemoveToken(int32_t deviceAutoId, int32_t liveChannel) {
  vex_AutoLock hold(&lock_);
  return RegistryEraseFirst(tokens_, [&](const DeviceTokenInfo& token) {
    return token.nDeviceAutoId == deviceAutoId && token.nLiveChannelId == liveChannel;
  });
}

// --- Reconnect counters ---

void CPlayWndRegistry::AddReplayCounter(const char* deviceId, int32_t channel) {
  if (qzsdk::IsBlankKey(deviceId)) return;
  vex_AutoLock hold(&lock_);
  const bool known = std::any_of(replayCounters_.begin(), replayCounters_.end(), [&](const ReplayCounter& counter) {
    return RegistryReplayMatches(counter, deviceId, channel);
  });
  // A new counter starts at 0. Adding a known pair leaves its count alone, so starting over takes
  // RemoveReplayCounter first and then this call.
  if (!known) qzsdk::AppendBounded(replayCounters_, ReplayCounter{channel, 0, deviceId}, kMaxReplayCounters);
}

// Does not create a counter: without an earlier AddReplayCounter for the pair nothing is counted
// and the result is false.
bool CPlayWndRegistry::IncReplayCounter(const char* deviceId, int32_t channel) {
  if (qzsdk::IsBlankKey(deviceId)) return false;
  vex_AutoLock hold(&lock_);
  bool matched = false;
  for (ReplayCounter& counter : replayCounters_) {
    if (!RegistryReplayMatches(counter, deviceId, channel)) continue;
    // Stops at the largest value, since going past it would overflow a signed integer. The call
    // still reports true then.
    if (counter.count < INT32_MAX) ++counter.count;
    matched = true;
  }
  return matched;
}

// 0 means either no counter or one that was not yet increased; IncReplayCounter's result tells the
// two apart.
int32_t CPlayWndRegistry::GetReplayCounter(const char* deviceId, int32_t channel) const {
  if (qzsdk::IsBlankKey(deviceId)) return 0;
  vex_AutoLock hold(&lock_);
  for (const ReplayCounter& counter : replayCounters_) {
    if (RegistryReplayMatches(counter, deviceId, channel)) return counter.count;
  }
  return 0;
}

bool CPlayWndRegistry::RemoveReplayCounter(const char* deviceId, int32_t channel) {
  if (qzsdk::IsBlankKey(deviceId)) return false;
  vex_AutoLock hold(&lock_);
  return RegistryEraseFirst(replayCounters_,
                            [&](const ReplayCounter& counter) { return RegistryReplayMatches(counter, deviceId, channel); });
}

// --- Pending requests ---

bool CPlayWndRegistry::HasPendingRequest(uint32_t window) const { return GetPendingRequest(window).has_value(); }

bool CPlayWndRegistry::AddPendingRequest(const PlayRequest& request) {
  vex_AutoLock hold(&lock_);
  // The first request of a window wins and a second is refused until RemovePendingRequest is
  // called. The check takes lock_ again inside this hold, which keeps two threads from both
  // passing it and queuing the same window twice.
  if (HasPendingRequest(play_request::Window(request))) return false;
  pendingRequests_.push_back(request);
  return true;
}

std::optional<PlayRequest> CPlayWndRegistry::GetPendingRequest(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  for (const PlayRequest& request : pendingRequests_) {
    // The window is read from the request itself, so a pending request needs no separate key.
    if (play_request::Window(request) == window) return request;
  }
  return std::nullopt;
}

bool CPlayWndRegistry::RemovePendingRequest(uint32_t window) {
  vex_AutoLock hold(&lock_);
  return RegistryEraseFirst(pendingRequests_,
                            [&](const PlayRequest& request) { return play_request::Window(request) == window; });
}

// --- Audio clips ---

void CPlayWndRegistry::SetAudioPlay(uint32_t window, const AudioPlayInfo& clip) {
  vex_AutoLock hold(&lock_);
  // A window has one clip at most; setting another replaces it.
  audioPlays_[window] = clip;
}

std::optional<AudioPlayInfo> CPlayWndRegistry::GetAudioPlay(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  const auto found = audioPlays_.find(window);
  if (found == audioPlays_.end()) return std::nullopt;
  return found->second;
}

void CPlayWndRegistry::RemoveAudioPlay(uint32_t window) {
  vex_AutoLock hold(&lock_);
  audioPlays_.erase(window);
}

void CPlayWndRegistry::ClearAudioPlays() {
  vex_AutoLock hold(&lock_);
  audioPlays_.clear();
}

// --- Stopped windows ---

void CPlayWndRegistry::AddStoppedWnd(uint32_t window) {
  // Window 0 is not stored, because the other two methods give it a meaning of its own:
  // IsStoppedWnd(0) is true and RemoveStoppedWnd(0) empties the list.
  if (window == 0) return;
  vex_AutoLock hold(&lock_);
  // Stopping a window twice keeps one entry at its old place, so a single RemoveStoppedWnd is
  // enough to clear it.
  if (std::find(stoppedWindows_.begin(), stoppedWindows_.end(), window) != stoppedWindows_.end()) return;
  qzsdk::AppendBounded(stoppedWindows_, window, kMaxStoppedWindows);
}

bool CPlayWndRegistry::IsStoppedWnd(uint32_t window) const {
  if (window == 0) return true;
  vex_AutoLock hold(&lock_);
  return std::find(stoppedWindows_.begin(), stoppedWindows_.end(), window) != stoppedWindows_.end();
}

void CPlayWndRegistry::RemoveStoppedWnd(uint32_t window) {
  vex_AutoLock hold(&lock_);
  // Zero stands for all windows here. With 10 and 11 stopped, passing 10 leaves 11, while passing
  // 0 leaves none, so a caller must not hand over an unset window number by accident.
  if (window == 0) {
    stoppedWindows_.clear();
    return;
  }
  RegistryEraseFirst(stoppedWindows_, [&](uint32_t kept) { return kept == window; });
}
