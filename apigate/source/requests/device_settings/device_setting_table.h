#pragma once
// The setting-type table of the family: for each emType its read, the code
// a failed read reports, and its write (a device command built from a data
// text, or a handler of its own) with the code a failed write reports.
#include <cstdint>

#include "requests/device_settings/device_setting_handlers.h"

struct SettingRow {
  uint32_t type;
  const char* name;  // the setting's name in the write's log lines
  SettingRead read;  // null: the family has no read of the type
  bool readSub;      // the read's sub-channel flag
  int32_t readFailure;
  // A device-command write: the command word and its data text ...
  const char* writeWord;
  SettingDataText writeData;
  bool writeSub;
  int32_t writeFailure;
  // ... or a handler that returns the result code itself.
  SettingWrite write;
};

// The row of a type; null for a type without read and write (18, 31-33,
// 38-41 and every value above 49).
const SettingRow* FindSettingRow(uint32_t type);
