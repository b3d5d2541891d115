/*
 * Keeps alarms, play items and alarm texts in three lists behind one lock, with new entries added
 * through AppendBounded and its limits. Alarms are found by nId, and the selection and treated
 * state set here outlive a repeated AddAlarm of the same id. Play items pass through as a queue
 * with unique serials, while texts may hold several entries per key, the newest being the one
 * read. Results are returned as copies, so callers keep no reference into a list once the lock is
 * released.
 */
#include "alarm_store.h"

#include <algorithm>

#include "registry_lists.h"

void AlarmStore::AddAlarm(const SdkAlarmNightInfo& record) {
  vex_AutoLock hold(&lock_);
  for (Alarm& alarm : alarmRecords_) {
    if (alarm.record.nId != record.nId) continue;
    // Status and selection stay as they are: an alarm marked treated here that arrives again with
    // nStatus 0 and nTimes 3 keeps status 1 and only takes the 3.
    alarm.record.nTimes = record.nTimes;
    return;
  }
  qzsdk::AppendBounded(alarmRecords_, Alarm{record, 0}, kMaxAlarms);
}

std::optional<SdkAlarmNightInfo> AlarmStore::FindAlarm(int32_t alarmId) const {
  vex_AutoLock hold(&lock_);
  for (const Alarm& alarm : alarmRecords_) {
    if (alarm.record.nId == alarmId) return alarm.record;
  }
  return std::nullopt;
}

bool AlarmStore::SetAlarmSelected(int32_t alarmId, int32_t selected) {
  vex_AutoLock hold(&lock_);
  for (Alarm& alarm : alarmRecords_) {
    if (alarm.record.nId != alarmId) continue;
    alarm.selected = selected;
    return true;
  }
  return false;
}

bool AlarmStore::IsAlarmSelected(int32_t alarmId) const {
  vex_AutoLock hold(&lock_);
  for (const Alarm& alarm : alarmRecords_) {
    // Only 1 counts as selected, though SetAlarmSelected stores whatever value it is given; a
    // stored 2 reads as unselected.
    if (alarm.record.nId == alarmId) return alarm.selected == 1;
  }
  return false;
}

bool AlarmStore::MarkAlarmTreated(int32_t alarmId) {
  vex_AutoLock hold(&lock_);
  for (Alarm& alarm : alarmRecords_) {
    if (alarm.record.nId != alarmId) continue;
    if (alarm.record.nStatus == 0) {
      alarm.record.nStatus = 1;
      alarm.selected = 0;
    }
    // True means the alarm is cached, not that it changed: one whose status was already other than
    // 0 keeps its status and selection.
    return true;
  }
  return false;
}

std::string AlarmStore::SelectedAlarmIds() const {
  vex_AutoLock hold(&lock_);
  std::string ids;
  for (const Alarm& alarm : alarmRecords_) {
    if (alarm.selected != 1) continue;
    if (!ids.empty()) ids += ',';
    ids += std::to_string(alarm.record.nId);
  }
  return ids;
}

int32_t AlarmStore::FirstUntreatedAlarmType() const {
  vex_AutoLock hold(&lock_);
  for (const Alarm& alarm : alarmRecords_) {
    if (alarm.record.nStatus == 0) return alarm.record.nType;
  }
  return -1;
}

bool AlarmStore::RemoveAlarmsOfStatus(int32_t status) {
  vex_AutoLock hold(&lock_);
  return alarmRecords_.remove_if([&](const Alarm& alarm) { return alarm.record.nStatus == status; }) != 0;
}

std::vector<SdkAlarmNightInfo> AlarmStore::AlarmsOfStatus(int32_t status) const {
  vex_AutoLock hold(&lock_);
  std::vector<SdkAlarmNightInfo> found;
  for (const Alarm& alarm : alarmRecords_) {
    if (alarm.record.nStatus == status) found.push_back(alarm.record);
  }
  return found;
}

bool AlarmStore::HasAlarmPlayItem(const char* deviceSerial) const {
  if (qzsdk::IsBlankKey(deviceSerial)) return false;
  vex_AutoLock hold(&lock_);
  return std::any_of(alarmPlayList_.begin(), alarmPlayList_.end(),
                     [&](const AlarmPlayItem& item) { return item.deviceSerial == deviceSerial; });
}

bool AlarmStore::AddAlarmPlayItem(const AlarmPlayItem& item) {
  vex_AutoLock hold(&lock_);
  // HasAlarmPlayItem takes lock_ again, so the lock must allow a second entry by the same thread.
  // Holding it from the check to the append keeps two threads from queueing the same serial.
  if (item.deviceSerial.empty() || HasAlarmPlayItem(item.deviceSerial.c_str())) return false;
  qzsdk::AppendBounded(alarmPlayList_, item, kMaxAlarmPlayItems);
  return true;
}

int AlarmStore::AlarmPlayCount() const {
  vex_AutoLock hold(&lock_);
  return static_cast<int>(alarmPlayList_.size());
}

AlarmPlayItem AlarmStore::PopAlarmPlayItem() {
  vex_AutoLock hold(&lock_);
  // The empty deviceSerial marks this result as no item, since AddAlarmPlayItem refuses an empty
  // serial.
  if (alarmPlayList_.empty()) return AlarmPlayItem();
  AlarmPlayItem item = std::move(alarmPlayList_.front());
  alarmPlayList_.pop_front();
  return item;
}

void AlarmStore::Clear() {
  vex_AutoLock hold(&lock_);
  alarmRecords_.clear();
  alarmPlayList_.clear();
  alarmTexts_.clear();
}

void AlarmStore::EmptyAlarmPlayList() {
  vex_AutoLock hold(&lock_);
  alarmPlayList_.clear();
}

std::string AlarmStore::GetAlarmText(int32_t key) const {
  vex_AutoLock hold(&lock_);
  // Searched from the back because AppendAlarmText does not replace: after "a" and then "b" for
  // key 5, the answer is "b".
  const auto last = std::find_if(alarmTexts_.rbegin(), alarmTexts_.rend(),
                                 [&](const AlarmText& entry) { return entry.key == key; });
  return last == alarmTexts_.rend() ? std::string() : last->text;
}

bool AlarmStore::RemoveAlarmText(const char* text, int32_t key) {
  if (text == nullptr) return false;
  vex_AutoLock hold(&lock_);
  // Takes out only the oldest entry matching both key and text; other entries of the key stay and
  // can still be found by GetAlarmText.
  const auto found = std::find_if(alarmTexts_.begin(), alarmTexts_.end(),
                                  [&](const AlarmText& entry) { return entry.key == key && entry.text == text; });
  if (found == alarmTexts_.end()) return false;
  alarmTexts_.erase(found);
  return true;
}

void AlarmStore::AppendAlarmText(int32_t key, const std::string& text) {
  vex_AutoLock hold(&lock_);
  qzsdk::AppendBounded(alarmTexts_, AlarmText{key, text}, kMaxAlarmTexts);
}
