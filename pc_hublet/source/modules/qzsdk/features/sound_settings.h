/*
 * Both lookups scan in stored order and return the first match or null, stopping at the array's
 * size even if the stored count is larger; the pointer stays valid only while the config does.
 */
#pragma once
// Lookups in the user's alarm and message sound entries.
#include "hublet/user_config.h"

namespace qzsdk {

inline const AlarmSoundEntry* FirstAlarmEntry(const UserConfig& config, int32_t alarmType) {
  for (int i = 0; i < config.alarmCount && i < kAlarmEntryCount; ++i) {
    if (config.alarmEntries[i].alarmType == alarmType) return &config.alarmEntries[i];
  }
  return nullptr;
}

inline const MsgSoundEntry* FirstMessageEntry(const UserConfig& config, int msgType) {
  for (int i = 0; i < config.msgCount && i < kMsgEntryCount; ++i) {
    if (config.msgEntries[i].msgType == msgType) return &config.msgEntries[i];
  }
  return nullptr;
}

}  // namespace qzsdk
