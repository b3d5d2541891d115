/*
 * Decides which streams of a tour window run on and which are stopped as the window moves between
 * devices. The methods that stop streams work in two phases: under the lock they edit the
 * per-window lists and record the host calls as effects, then Run makes those calls with the lock
 * released. AddPollPlay lists a new stream as unconfirmed and StopOtherPollPlays confirms the one
 * to keep, while TouchRecentPlay stamps shown streams and ExpireRecentPlays stops those left
 * behind. A stop recorded through one list also removes the stream from the other.
 */
#include "tour_play_lists.h"

#include <vexor/base/clock.h>

#include <algorithm>

#include "hublet/wm_hub_ids.h"
#include "registry_lists.h"

namespace {

bool TourSameStream(const PlayWndInfo& a, const PlayWndInfo& b) {
  return qzsdk::FieldView(a.achDeviceSn) == qzsdk::FieldView(b.achDeviceSn) &&
         qzsdk::FieldView(a.achDeviceId) == qzsdk::FieldView(b.achDeviceId);
}

bool TourHasSerial(const PlayWndInfo& record) { return !qzsdk::FieldView(record.achDeviceSn).empty(); }

// The two overloads let the templates and DropStoppedLocked treat entries of both lists alike.
const PlayWndInfo& TourRecordOf(const PlayWndInfo& entry) { return entry; }
const PlayWndInfo& TourRecordOf(const RecentPlay& entry) { return entry.record; }

// The stream that stays is confirmed: no longer the one started last.
void TourConfirm(PlayWndInfo& entry) { entry.nPaused = 0; }
// Recent plays carry no confirmation; this overload only lets StopOthers compile for them.
void TourConfirm(RecentPlay&) {}

}  // namespace

void CTourPlayLists::NoteNotify(Effects& effects, uint32_t message, const PlayWndInfo& record) {
  effects.push_back({false, record, message});
}

void CTourPlayLists::NoteStop(Effects& effects, const PlayWndInfo& record) { effects.push_back({true, record, 0}); }

// The client hears of a dropped stream first, then its player stops.
template <class Entry>
void CTourPlayLists::MakeRoom(std::vector<Entry>& streams, Effects& effects) {
  // Evicts until one place is free, so the caller may append straight after. The evicted streams
  // are only recorded here; the caller still has to run the effects.
  while (streams.size() >= kMaxStreamsPerWindow) {
    NoteNotify(effects, WM_HUB_PLAY_STOPPED, TourRecordOf(streams.front()));
    NoteStop(effects, TourRecordOf(streams.front()));
    streams.erase(streams.begin());
  }
}

template <class Entry>
bool CTourPlayLists::StopOthers(std::map<uint32_t, std::vector<Entry>>& lists, const PlayWndInfo& record) {
  // Listed streams all have a serial, so a record without one would match none of them and the
  // walk below would stop the whole window.
  if (!TourHasSerial(record)) return false;
  Effects effects;
  {
    vex_AutoLock hold(&lock_);
    const auto list = lists.find(record.hWnd);
    if (list == lists.end()) return false;
    std::erase_if(list->second, [&](Entry& entry) {
      if (TourSameStream(TourRecordOf(entry), record)) {
        TourConfirm(entry);
        return false;
      }
      NoteNotify(effects, WM_HUB_PLAY_STOPPED, TourRecordOf(entry));
      NoteStop(effects, TourRecordOf(entry));
      return true;
    });
    // Must follow the walk, as it erases from the same lists the walk is going through.
    DropStoppedLocked(effects);
  }
  Run(effects);
  // Effects are recorded here only as a notification and a stop together, so a non-empty list
  // means that a stream was stopped.
  return !effects.empty();
}

void CTourPlayLists::DropStoppedLocked(const Effects& effects) {
  for (const Effect& effect : effects) {
    // A notification alone does not end a stream: AddPollPlay reports confirmed streams as stopped
    // but keeps them listed.
    if (!effect.stop) continue;
    const auto same = [&](const auto& entry) { return TourSameStream(TourRecordOf(entry), effect.record); };
    if (const auto polls = pollPlayLists_.find(effect.record.hWnd); polls != pollPlayLists_.end())
      std::erase_if(polls->second, same);
    if (const auto recents = recentPlayLists_.find(effect.record.hWnd); recents != recentPlayLists_.end())
      std::erase_if(recents->second, same);
  }
}

void CTourPlayLists::Run(const Effects& effects) {
  for (const Effect& effect : effects) {
    if (effect.stop) {
      host_.StopTourPlayer(effect.record);
    } else {
      host_.NotifyTourRecord(effect.message, effect.record);
    }
  }
}

int CTourPlayLists::AddPollPlay(PlayWndInfo record) {
  if (!TourHasSerial(record)) return -1;
  Effects effects;
  // Stays 2 when the stream is listed already. Otherwise the size after the append replaces it: 1
  // for an empty window, 3 when two confirmed streams were kept.
  int result = 2;
  {
    vex_AutoLock hold(&lock_);
    std::vector<PlayWndInfo>& streams = pollPlayLists_[record.hWnd];
    bool listed = false;
    // The walk goes on after a match, because the window's other streams must be reported or
    // dropped even when nothing is added.
    for (auto entry = streams.begin(); entry != streams.end();) {
      if (TourSameStream(*entry, record)) {
        listed = true;
        ++entry;
      } else if (entry->nPaused != 0) {
        // A stream started last that the new one overtakes: its player
        // goes before the client hears of it.
        NoteStop(effects, *entry);
        NoteNotify(effects, WM_HUB_PLAY_STOPPED, *entry);
        entry = streams.erase(entry);
      } else {
        NoteNotify(effects, WM_HUB_PLAY_STOPPED, *entry);
        ++entry;
      }
    }
    if (!listed) {
      // Marks the stream as started last, so the next AddPollPlay of a different stream stops it
      // unless StopOtherPollPlays has confirmed it by then.
      record.nPaused = 1;
      MakeRoom(streams, effects);
      streams.push_back(record);
      result = static_cast<int>(streams.size());
    }
    DropStoppedLocked(effects);
  }
  Run(effects);
  return result;
}

bool CTourPlayLists::StopOtherPollPlays(const PlayWndInfo& record) { return StopOthers(pollPlayLists_, record); }

bool CTourPlayLists::StopConfirmedOtherPollPlays(const PlayWndInfo& record) {
  Effects effects;
  {
    vex_AutoLock hold(&lock_);
    const auto list = pollPlayLists_.find(record.hWnd);
    if (list == pollPlayLists_.end()) return false;
    std::erase_if(list->second, [&](const PlayWndInfo& entry) {
      // Unlike StopOthers, this spares a stream still starting and confirms nothing. With A and B
      // confirmed and C unconfirmed, a call for A stops B only.
      if (TourSameStream(entry, record) || entry.nPaused != 0) return false;
      NoteNotify(effects, WM_HUB_PLAY_STOPPED, entry);
      NoteStop(effects, entry);
      return true;
    });
    DropStoppedLocked(effects);
  }
  Run(effects);
  return !effects.empty();
}

void CTourPlayLists::ForgetWindow(uint32_t window) {
  vex_AutoLock hold(&lock_);
  pollPlayLists_.erase(window);
  recentPlayLists_.erase(window);
}

// Touches the poll play list only; a recent play entry of the same stream stays and can still
// expire.
void CTourPlayLists::ForgetPollPlay(const PlayWndInfo& record) {
  vex_AutoLock hold(&lock_);
  const auto list = pollPlayLists_.find(record.hWnd);
  if (list == pollPlayLists_.end()) return;
  std::erase_if(list->second, [&](const PlayWndInfo& entry) { return TourSameStream(entry, record); });
}

void CTourPlayLists::StopWindowStreams(uint32_t window, const PlayWndInfo& current) {
  Effects effects;
  {
    vex_AutoLock hold(&lock_);
    std::vector<PlayWndInfo> streams;
    const auto note = [&](const PlayWndInfo& entry) {
      // With A and B in the poll list, B and C in the recent list and C current, A and B are
      // stopped once each and C is left to its owner.
      if (TourSameStream(entry, current)) return;
      for (const PlayWndInfo& noted : streams) {
        if (TourSameStream(noted, entry)) return;
      }
      streams.push_back(entry);
      NoteNotify(effects, WM_HUB_PLAY_STOPPED, entry);
      NoteStop(effects, entry);
    };
    if (const auto polls = pollPlayLists_.find(window); polls != pollPlayLists_.end()) {
      for (const PlayWndInfo& entry : polls->second) note(entry);
    }
    if (const auto recents = recentPlayLists_.find(window); recents != recentPlayLists_.end()) {
      for (const RecentPlay& entry : recents->second) note(entry.record);
    }
    // Erased only after both walks, since the walks read the entries from these lists.
    pollPlayLists_.erase(window);
    recentPlayLists_.erase(window);
    DropStoppedLocked(effects);
  }
  Run(effects);
}

bool CTourPlayLists::HasPollPlay(const PlayWndInfo& record) {
  vex_AutoLock hold(&lock_);
  const auto list = pollPlayLists_.find(record.hWnd);
  if (list == pollPlayLists_.end()) return false;
  return std::any_of(list->second.begin(), list->second.end(),
                     [&](const PlayWndInfo& entry) { return TourSameStream(entry, record); });
}

// False covers two cases, a stream not listed and one still unconfirmed; HasPollPlay tells them
// apart.
bool CTourPlayLists::IsPollPlayIdle(const PlayWndInfo& record) {
  vex_AutoLock hold(&lock_);
  const auto list = pollPlayLists_.find(record.hWnd);
  if (list == pollPlayLists_.end()) return false;
  for (const PlayWndInfo& entry : list->second) {
    if (TourSameStream(entry, record)) return entry.nPaused == 0;
  }
  return false;
}

void CTourPlayLists::TouchRecentPlay(uint32_t window, const PlayWndInfo& record) {
  // A record without a device has no player to stop later.
  if (!TourHasSerial(record)) return;
  const uint32_t now = vexbase::Clock().TickCount();
  Effects effects;
  {
    vex_AutoLock hold(&lock_);
    std::vector<RecentPlay>& streams = recentPlayLists_[window];
    bool matched = false;
    for (RecentPlay& entry : streams) {
      if (!TourSameStream(entry.record, record)) continue;
      entry.tick = now;
      matched = true;
    }
    // A known stream is only restamped. Making room and the notification belong to a stream that
    // is new to the list.
    if (matched) return;
    MakeRoom(streams, effects);
    streams.push_back(RecentPlay{record, now});
    NoteNotify(effects, WM_HUB_PLAY_STOPPED, record);
    DropStoppedLocked(effects);
  }
  Run(effects);
}

// The age is the unsigned 32-bit difference of two ticks, which stays right
// across the wrap of the tick counter.
bool CTourPlayLists::ExpireRecentPlays(uint32_t window) {
  {
    vex_AutoLock hold(&lock_);
    // Windows without a recent list end here, before the host is asked for anything.
    if (recentPlayLists_.count(window) == 0) return false;
  }
  const uint32_t now = vexbase::Clock().TickCount();
  // Asked without the lock, since the host may call back into these lists. That is why the list is
  // looked up again below: it may be gone by then.
  const PlayWndInfo current = host_.CurrentTourRecord(window);
  Effects effects;
  {
    vex_AutoLock hold(&lock_);
    const auto list = recentPlayLists_.find(window);
    if (list == recentPlayLists_.end()) return false;
    std::erase_if(list->second, [&](const RecentPlay& entry) {
      if (TourSameStream(entry.record, current)) return false;
      // Example across the wrap: a tick of 0xFFFFFF00 and a now of 0x00001300 differ by 0x1400,
      // which is 5120 ms, so the stream has expired.
      if (static_cast<uint32_t>(now - entry.tick) < kRecentPlayExpiryMs) return false;
      NoteNotify(effects, WM_HUB_PLAY_STOPPED, entry.record);
      NoteStop(effects, entry.record);
      return true;
    });
    DropStoppedLocked(effects);
  }
  // Added last, so the client gets the window's current record after all the stop messages, and
  // only when something expired. The record is zeroed if the window plays nothing.
  if (!effects.empty()) NoteNotify(effects, WM_HUB_PLAY_WINDOW_INFO, current);
  Run(effects);
  return false;
}

bool CTourPlayLists::StopOtherRecentPlays(const PlayWndInfo& record) { return StopOthers(recentPlayLists_, record); }

// A window whose list has run empty is still returned, because its key goes only with ForgetWindow
// or StopWindowStreams.
std::vector<uint32_t> CTourPlayLists::RecentPlayWindows() const {
  vex_AutoLock hold(&lock_);
  std::vector<uint32_t> windows;
  for (const auto& entry : recentPlayLists_) windows.push_back(entry.first);
  return windows;
}

std::vector<uint32_t> CTourPlayLists::PollPlayWindows() const {
  vex_AutoLock hold(&lock_);
  std::vector<uint32_t> windows;
  for (const auto& entry : pollPlayLists_) windows.push_back(entry.first);
  return windows;
}

// The result is a copy, so the caller can walk it without the lock while the list changes; an
// unknown window gives an empty one.
std::vector<PlayWndInfo> CTourPlayLists::PollPlays(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  const auto list = pollPlayLists_.find(window);
  return list == pollPlayLists_.end() ? std::vector<PlayWndInfo>() : list->second;
}

std::vector<RecentPlay> CTourPlayLists::RecentPlays(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  const auto list = recentPlayLists_.find(window);
  return list == recentPlayLists_.end() ? std::vector<RecentPlay>() : list->second;
}
