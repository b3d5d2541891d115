#pragma once
// The store-duty alarms that the service reports, the alarms queued for
// playing in an alarm window, and the last alarm text (the answer's digest)
// seen per key. The store has its own lock, so the worker's alarm sound may
// read it while the GUI thread refreshes it; every list is bounded.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include <apigate/alarm_records.h>
#include <corekit/mutex.h>

// The store-duty family's alarm record.
using SdkAlarmNightInfo = SdkAlarmInfoItem;

// An alarm queued for playing: the recording of its camera from shortly
// before the alarm. Items are told apart by their device serial.
struct AlarmPlayItem {
  int32_t storeId = 0;
  int32_t deviceAutoId = 0;
  int32_t channelId = 0;
  uint8_t flag = 0;
  std::string deviceSerial;
  int32_t playTime = 0;  // seconds since 1970
};

struct AlarmText {
  int32_t key = 0;
  std::string text;
};

class AlarmStore {
 public:
  static constexpr size_t kMaxAlarms = 1000;
  static constexpr size_t kMaxAlarmPlayItems = 256;
  static constexpr size_t kMaxAlarmTexts = 64;

  // A known alarm only takes the new record's times; another is appended
  // unselected.
  void AddAlarm(const SdkAlarmNightInfo& record);
  std::optional<SdkAlarmNightInfo> FindAlarm(int32_t alarmId) const;
  // False when the alarm is not cached.
  bool SetAlarmSelected(int32_t alarmId, int32_t selected);
  bool IsAlarmSelected(int32_t alarmId) const;
  // An untreated alarm becomes treated and unselected; false when the alarm
  // is not cached.
  bool MarkAlarmTreated(int32_t alarmId);
  // The ids of the selected alarms in list order, joined by ",".
  std::string SelectedAlarmIds() const;
  // The type of the first untreated alarm; -1 when none.
  int32_t FirstUntreatedAlarmType() const;
  bool RemoveAlarmsOfStatus(int32_t status);
  // Copies of the alarms of that status, in list order.
  std::vector<SdkAlarmNightInfo> AlarmsOfStatus(int32_t status) const;

  bool HasAlarmPlayItem(const char* deviceSerial) const;
  // False when an item of the serial is queued, or the serial names nothing.
  bool AddAlarmPlayItem(const AlarmPlayItem& item);
  int AlarmPlayCount() const;
  // The oldest item, taken off the list; an item of zeros when it is empty.
  AlarmPlayItem PopAlarmPlayItem();
  void EmptyAlarmPlayList();

  // The text of the last entry of the key; empty when none.
  std::string GetAlarmText(int32_t key) const;
  bool RemoveAlarmText(const char* text, int32_t key);
  void AppendAlarmText(int32_t key, const std::string& text);

  // Forgets the alarms, the play list and the texts.
  void Clear();

 private:
  // The record's own selection flag shares its bytes with the digest text
  // of the wire record, so the store keeps the flag beside it.
  struct Alarm {
    SdkAlarmNightInfo record;
    int32_t selected;
  };

  mutable lMutex lock_;
  std::list<Alarm> alarmRecords_;
  std::list<AlarmPlayItem> alarmPlayList_;
  std::list<AlarmText> alarmTexts_;
};
