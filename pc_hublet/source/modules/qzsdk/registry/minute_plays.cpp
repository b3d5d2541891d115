/*
 * Tracks which windows replay the last minute of a device, as a list in order of arrival guarded
 * by lock_. The key is window plus serial, so one serial may have several entries; pausing and
 * removing touch them all, while finding, resuming and setting the speed stop at the oldest.
 */
#include "minute_plays.h"

#include <algorithm>

#include "registry_lists.h"

bool MinutePlayList::AddMinutePlay(const MinutePlay& entry) {
  if (entry.deviceSerial.empty()) return false;
  vex_AutoLock hold(&lock_);
  // The check and the append share one hold, so two threads cannot both add the same pair.
  const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const MinutePlay& kept) {
    return kept.window == entry.window && kept.deviceSerial == entry.deviceSerial;
  });
  if (known) return false;
  qzsdk::AppendBounded(entries_, entry, kMaxMinutePlays);
  return true;
}

std::optional<MinutePlay> MinutePlayList::FindMinutePlay(const char* serial) const {
  if (qzsdk::IsBlankKey(serial)) return std::nullopt;
  vex_AutoLock hold(&lock_);
  for (const MinutePlay& entry : entries_) {
    // Returned as a copy, because a reference into entries_ would outlive the hold.
    if (entry.deviceSerial == serial) return entry;
  }
  return std::nullopt;
}

uint32_t MinutePlayList::GetMinutePlayWindow(const char* serial) const {
  const std::optional<MinutePlay> entry = FindMinutePlay(serial);
  return entry ? entry->window : 0;
}

bool MinutePlayList::PauseMinutePlays(const char* serial) {
  if (qzsdk::IsBlankKey(serial)) return false;
  vex_AutoLock hold(&lock_);
  bool paused = false;
  for (MinutePlay& entry : entries_) {
    if (entry.deviceSerial != serial) continue;
    entry.state = kMinutePlayPaused;
    paused = true;
  }
  return paused;
}

bool MinutePlayList::ResumeMinutePlay(const char* serial) {
  if (qzsdk::IsBlankKey(serial)) return false;
  vex_AutoLock hold(&lock_);
  for (MinutePlay& entry : entries_) {
    if (entry.deviceSerial != serial) continue;
    // Decided by the oldest entry alone: if it is playing, the result is false and later entries
    // are not looked at.
    if (entry.state != kMinutePlayPaused) return false;
    entry.state = kMinutePlayPlaying;
    return true;
  }
  return false;
}

void MinutePlayList::Clear() {
  vex_AutoLock hold(&lock_);
  entries_.clear();
}

void MinutePlayList::RemoveMinutePlays(const char* serial) {
  if (qzsdk::IsBlankKey(serial)) return;
  vex_AutoLock hold(&lock_);
  std::erase_if(entries_, [&](const MinutePlay& entry) { return entry.deviceSerial == serial; });
}

bool MinutePlayList::SetMinutePlaySpeed(const char* serial, float speed) {
  if (qzsdk::IsBlankKey(serial)) return false;
  vex_AutoLock hold(&lock_);
  for (MinutePlay& entry : entries_) {
    if (entry.deviceSerial != serial) continue;
    entry.speed = speed;
    return true;
  }
  return false;
}
