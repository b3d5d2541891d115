#pragma once
// The signed-in account's settings (its config.ini), the installation's
// login.ini settings and the optional system.ini beside the program.
// Records of numbers and texts; the login module owns the account's record.
#include <cstdint>
#include <memory>
#include <string>

#include "hublet/export.h"

inline constexpr int kAlarmEntryCount = 3;
inline constexpr int kMsgEntryCount = 8;
inline constexpr int kCashCheckCount = 9;

struct AlarmSoundEntry {
  int32_t playContinue = 0;
  int32_t alarmType = 0;
  int32_t openVideoWay = 0;
  int32_t startVolume = 0;
  std::string volumeFile;

  bool operator==(const AlarmSoundEntry&) const = default;
};

struct MsgSoundEntry {
  int32_t msgType = 0;
  int32_t msgAudio = 0;
  std::string volumeFile;

  bool operator==(const MsgSoundEntry&) const = default;
};

struct HUBLET_API UserConfig {
  int32_t videoRender = 0;
  int32_t videoDecode = 0;
  int32_t videoTrade = 0;
  int32_t videoNameShow = 0;
  int32_t quitMode = 0;
  std::string recordSavePath;
  std::string snapshotPath;
  int32_t rateType = 0;
  int32_t batchRate = 0;
  int32_t rememberDevice = 0;
  int32_t orgShowType = 0;
  int32_t alarmCount = 0;
  AlarmSoundEntry alarmEntries[kAlarmEntryCount];
  int32_t msgCount = 0;
  MsgSoundEntry msgEntries[kMsgEntryCount];
  int32_t screenX = 0;
  int32_t screenY = 0;
  int32_t passwordLevel = 0;
  int32_t cashCheck[kCashCheckCount] = {};
  int32_t mute = 0;
  int32_t volume = 0;
  int32_t pollGroupId = 0;
  int32_t pollIndex = 0;
  int32_t pollState = 0;
  int32_t pollType = 0;
  std::string filePath;
  // The settings as this record last read or wrote them: another client of
  // the same account (the same user folder) may have changed the file
  // since, and a setting this record did not change is taken from there.
  std::shared_ptr<const UserConfig> lastFile;

  // Reads every key of the file (absent keys take their defaults); false
  // only for an empty path.
  bool Load(const std::string& path);
  // Rewrites the file from the record, keeping the lines it does not own
  // ([PasswordLevel] among them); a setting this record left as it read it
  // takes the file's value first, so another client's change is kept;
  // false for an empty path or a failed write.
  bool Save(const std::string& path);
};

struct HUBLET_API LoginSettings {
  int32_t firstStart = 0;
  int32_t updateMode = 0;
  int32_t languageType = 0;

  // login.ini in the data folder; false when that path is unknown.
  bool Load();
  bool Save();
};

struct HUBLET_API CIniSettings {
  int32_t logLevel = 0;
  int32_t retainDays = 0;
  int32_t logActive = 0;
  int32_t authority[5] = {};  // Alarm, EventCenter, CreateEvent, MsgCenter, PosTrade

  // system.ini under the program's "config" folder (optional).
  bool LoadLogSettings();
  bool LoadLogSettingsFrom(const std::string& path);
};

HUBLET_API std::string LoginIniPath();
HUBLET_API std::string SystemIniPath();
// The language of a user who has chosen none in login.ini (1 Chinese, 2
// English): the machine's, which its administrator sets in system.ini
// [Language] Type (the package's configuration file), else the one the
// system's locale names (LC_ALL, else LC_MESSAGES, else LANG: "zh..." is
// Chinese, another language English), else Chinese (no locale, "C" or
// "POSIX").
HUBLET_API int32_t MachineLanguageType(const std::string& systemIni = SystemIniPath());
// The sound file shipped with the program, played for alarms and messages
// that name no file of their own.
HUBLET_API std::string GetAlarmSoundPath();
// The sound file of the first in-use alarm entry of that type, else empty.
HUBLET_API std::string FindAlarmSoundEntry(const UserConfig& config, int alarmType);
