/*
 * Loads and saves the client's ini settings: the user's configuration, the login settings, and the
 * log and authority settings. Each load or save opens its file through WithIniFile, which turns an
 * exception into false. UserConfig::Load reads the settings and keeps a copy in lastFile.
 * UserConfig::Save reads the file again, uses that copy to tell its own changes from those another
 * client wrote, merges the two, writes the result and renews the copy. Missing keys take the
 * defaults given beside each read, so an empty file still yields a full configuration.
 */
#include <corekit/ini_file.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>

#include "hub/folders.h"
#include "vexor/base/locale_language.h"
#include "hublet/user_config.h"

namespace {

// The position in this list is the index into cashCheck and into the defaults below, so the three
// must keep one order. The spellings are the keys in users' files; correcting one would make its
// stored value unreadable.
constexpr const char* kCashCheckKeys[kCashCheckCount] = {
    "checkstore", "checkdev",    "checkcashier", "checkorigianl", "checkdiscount",
    "checkactual", "checkcoupon", "checknum",     "checkoldticket"};
// A switch is on when its key is missing, except the last, checkoldticket, which starts off.
constexpr int kCashCheckDefaults[kCashCheckCount] = {1, 1, 1, 1, 1, 1, 1, 1, 0};
constexpr const char* kAuthorityKeys[5] = {"Alarm", "EventCenter", "CreateEvent", "MsgCenter", "PosTrade"};
constexpr int kAuthorityDefaults[5] = {0, 1, 1, 1, 1};

// Numbers the keys of a list from 0: alarmType with index 2 becomes alarmType2.
std::string Indexed(const char* key, int index) { return key + std::to_string(index); }

// Both 0 and a count beyond the array become the full array size, so a stored 0 does not mean an
// empty list.
int ClampAlarmCount(int count) { return (count > kAlarmEntryCount || count == 0) ? kAlarmEntryCount : count; }

// At least four entries are kept. A stored count of 2 becomes 4, and the entries at index 2 and 3
// are then read with their defaults if the file has no keys for them.
int ClampMsgCount(int count) {
  if (count > kMsgEntryCount) return kMsgEntryCount;
  return count < 4 ? 4 : count;
}

void ReadAlarmEntries(lIniFile& ini, UserConfig& c) {
  c.alarmCount = ClampAlarmCount(ini.readInteger("AlarmNight", "Count", 3));
  for (int i = 0; i < c.alarmCount; ++i) {
    AlarmSoundEntry& e = c.alarmEntries[i];
    e.playContinue = ini.readInteger("AlarmNight", Indexed("playContinue", i), 1);
    // Without a stored type, entries are numbered from 1: index 0 gets type 1, index 1 gets type
    // 2.
    e.alarmType = ini.readInteger("AlarmNight", Indexed("alarmType", i), i + 1);
    e.openVideoWay = ini.readInteger("AlarmNight", Indexed("openVideoWay", i), 0);
    e.startVolume = ini.readInteger("AlarmNight", Indexed("startVolume", i), 0);
    e.volumeFile = ini.readString("AlarmNight", Indexed("volumeFile", i), GetAlarmSoundPath());
  }
}

void ReadMsgEntries(lIniFile& ini, UserConfig& c) {
  c.msgCount = ClampMsgCount(ini.readInteger("MsgSetting", "Count", 4));
  for (int i = 0; i < c.msgCount; ++i) {
    MsgSoundEntry& e = c.msgEntries[i];
    e.msgType = ini.readInteger("MsgSetting", Indexed("msgType", i), i + 1);
    e.msgAudio = ini.readInteger("MsgSetting", Indexed("msgAudio", i), 1);
    e.volumeFile = ini.readString("MsgSetting", Indexed("volumeFile", i), GetAlarmSoundPath());
  }
}

// Fills the settings but leaves filePath and lastFile alone, which lets Save read the file into a
// second record for comparison.
void ReadUserConfig(lIniFile& ini, UserConfig& c) {
  c.videoNameShow = ini.readInteger("VideoName", "Show", 1);
  c.videoTrade = ini.readInteger("VideoName", "VideoTrade", 1);
  c.videoDecode = ini.readInteger("VideoName", "VideoDecode", 0);
  c.videoRender = ini.readInteger("VideoName", "VideoRender", 0);
  c.quitMode = ini.readInteger("QuitSelect", "Mode", 0);
  c.recordSavePath = ini.readString("savepath", "recordsave", "");
  c.snapshotPath = ini.readString("savepath", "snapshot", "");
  c.rateType = ini.readInteger("rate", "ratetype", 1);
  c.batchRate = ini.readInteger("rate", "batchrate", 1);
  // The key's spelling is part of the file format and must match the one in WriteUserConfig, as
  // with volumn below.
  c.rememberDevice = ini.readInteger("rate", "remeberdev", 1);
  c.orgShowType = ini.readInteger("orgsho", "orgshowtype", 0);
  ReadAlarmEntries(ini, c);
  ReadMsgEntries(ini, c);
  c.screenX = ini.readInteger("ScreenNum", "screenx", 0);
  c.screenY = ini.readInteger("ScreenNum", "screeny", 0);
  c.passwordLevel = ini.readInteger("PasswordLevel", "PasswordLevel", 0);
  for (int i = 0; i < kCashCheckCount; ++i)
    c.cashCheck[i] = ini.readInteger("CashProtect", kCashCheckKeys[i], kCashCheckDefaults[i]);
  c.mute = ini.readInteger("VideoPlay", "mute", 0);
  c.volume = ini.readInteger("VideoPlay", "volumn", 100);
  // Sound that is on at volume 0 would be silent, so it is raised to 50. With mute set, a stored 0
  // is kept.
  if (c.mute == 0 && c.volume == 0) c.volume = 50;
  c.pollGroupId = ini.readInteger("RotatePoll", "groupid", 0);
  c.pollIndex = ini.readInteger("RotatePoll", "index", 0);
  c.pollState = ini.readInteger("RotatePoll", "state", 0);
  c.pollType = ini.readInteger("RotatePoll", "polltype", 1);
}

void WriteAlarmEntries(lIniFile& ini, UserConfig& c) {
  ini.writeInteger("AlarmNight", "Count", c.alarmCount);
  if (c.alarmCount > kAlarmEntryCount) c.alarmCount = kAlarmEntryCount;
  // Entries beyond the count are not written; keys a longer list left in the file are not removed
  // here, and the lower Count keeps readers from using them.
  for (int i = 0; i < c.alarmCount; ++i) {
    const AlarmSoundEntry& e = c.alarmEntries[i];
    ini.writeInteger("AlarmNight", Indexed("playContinue", i), e.playContinue);
    ini.writeInteger("AlarmNight", Indexed("alarmType", i), e.alarmType);
    ini.writeInteger("AlarmNight", Indexed("openVideoWay", i), e.openVideoWay);
    ini.writeInteger("AlarmNight", Indexed("startVolume", i), e.startVolume);
    ini.writeString("AlarmNight", Indexed("volumeFile", i), e.volumeFile);
  }
}

void WriteMsgEntries(lIniFile& ini, UserConfig& c) {
  ini.writeInteger("MsgSetting", "Count", c.msgCount);
  c.msgCount = ClampMsgCount(c.msgCount);
  for (int i = 0; i < c.msgCount; ++i) {
    const MsgSoundEntry& e = c.msgEntries[i];
    ini.writeInteger("MsgSetting", Indexed("msgType", i), e.msgType);
    ini.writeInteger("MsgSetting", Indexed("msgAudio", i), e.msgAudio);
    ini.writeString("MsgSetting", Indexed("volumeFile", i), e.volumeFile);
  }
}

// The section and key names must match those in ReadUserConfig, or a saved setting would return as
// its default. The record is not const because the two list writers may clamp its counts.
void WriteUserConfig(lIniFile& ini, UserConfig& c) {
  ini.writeInteger("VideoName", "Show", c.videoNameShow);
  ini.writeInteger("VideoName", "VideoTrade", c.videoTrade);
  ini.writeInteger("VideoName", "VideoDecode", c.videoDecode);
  ini.writeInteger("VideoName", "VideoRender", c.videoRender);
  ini.writeInteger("QuitSelect", "Mode", c.quitMode);
  ini.writeString("savepath", "recordsave", c.recordSavePath);
  ini.writeString("savepath", "snapshot", c.snapshotPath);
  ini.writeInteger("rate", "ratetype", c.rateType);
  ini.writeInteger("rate", "batchrate", c.batchRate);
  ini.writeInteger("rate", "remeberdev", c.rememberDevice);
  ini.writeInteger("orgsho", "orgshowtype", c.orgShowType);
  WriteAlarmEntries(ini, c);
  WriteMsgEntries(ini, c);
  ini.writeInteger("ScreenNum", "screenx", c.screenX);
  ini.writeInteger("ScreenNum", "screeny", c.screenY);
  for (int i = 0; i < kCashCheckCount; ++i) ini.writeInteger("CashProtect", kCashCheckKeys[i], c.cashCheck[i]);
  ini.writeInteger("VideoPlay", "mute", c.mute);
  ini.writeInteger("VideoPlay", "volumn", c.volume);
  ini.writeInteger("RotatePoll", "groupid", c.pollGroupId);
  ini.writeInteger("RotatePoll", "index", c.pollIndex);
  ini.writeInteger("RotatePoll", "state", c.pollState);
  ini.writeInteger("RotatePoll", "polltype", c.pollType);
}

bool SameAlarms(const UserConfig& a, const UserConfig& b) {
  // Compares the whole fixed arrays, not just the entries within the count, so a difference in an
  // unused slot also counts as a change.
  return a.alarmCount == b.alarmCount && std::equal(std::begin(a.alarmEntries), std::end(a.alarmEntries),
                                                    std::begin(b.alarmEntries));
}

bool SameMessages(const UserConfig& a, const UserConfig& b) {
  return a.msgCount == b.msgCount &&
         std::equal(std::begin(a.msgEntries), std::end(a.msgEntries), std::begin(b.msgEntries));
}

// Each setting `ours` holds as `before` had it takes `file`'s value: what
// another client wrote since is kept, what this record changed wins.
void TakeUnchangedFrom(const UserConfig& before, const UserConfig& file, UserConfig& ours) {
  // Generic parameters let one lambda serve both numbers and strings.
  const auto take = [](const auto& was, const auto& there, auto& mine) {
    if (mine == was) mine = there;
  };
  take(before.videoRender, file.videoRender, ours.videoRender);
  take(before.videoDecode, file.videoDecode, ours.videoDecode);
  take(before.videoTrade, file.videoTrade, ours.videoTrade);
  take(before.videoNameShow, file.videoNameShow, ours.videoNameShow);
  take(before.quitMode, file.quitMode, ours.quitMode);
  take(before.recordSavePath, file.recordSavePath, ours.recordSavePath);
  take(before.snapshotPath, file.snapshotPath, ours.snapshotPath);
  take(before.rateType, file.rateType, ours.rateType);
  take(before.batchRate, file.batchRate, ours.batchRate);
  take(before.rememberDevice, file.rememberDevice, ours.rememberDevice);
  take(before.orgShowType, file.orgShowType, ours.orgShowType);
  // The alarm list is merged as one unit, because its count and entries belong together. Changing
  // a single entry here keeps our whole list, and another client's edits to other entries are then
  // not taken.
  if (SameAlarms(ours, before)) {
    ours.alarmCount = file.alarmCount;
    std::copy(std::begin(file.alarmEntries), std::end(file.alarmEntries), std::begin(ours.alarmEntries));
  }
  // The message list follows the same rule, independently of the alarm list.
  if (SameMessages(ours, before)) {
    ours.msgCount = file.msgCount;
    std::copy(std::begin(file.msgEntries), std::end(file.msgEntries), std::begin(ours.msgEntries));
  }
  take(before.screenX, file.screenX, ours.screenX);
  take(before.screenY, file.screenY, ours.screenY);
  take(before.passwordLevel, file.passwordLevel, ours.passwordLevel);
  // The cash checks are merged one by one, so two clients can change different switches without
  // losing either.
  for (int i = 0; i < kCashCheckCount; ++i) take(before.cashCheck[i], file.cashCheck[i], ours.cashCheck[i]);
  take(before.mute, file.mute, ours.mute);
  take(before.volume, file.volume, ours.volume);
  take(before.pollGroupId, file.pollGroupId, ours.pollGroupId);
  take(before.pollIndex, file.pollIndex, ours.pollIndex);
  take(before.pollState, file.pollState, ours.pollState);
  take(before.pollType, file.pollType, ours.pollType);
}

// The record without its own memory of the file, as that memory keeps it.
std::shared_ptr<const UserConfig> FileCopyOf(const UserConfig& config) {
  auto copy = std::make_shared<UserConfig>(config);
  // Otherwise each copy would hold the copy before it, and the chain would grow with each load and
  // save. The file path stays in the copy, since Save compares it.
  copy->lastFile.reset();
  return copy;
}

// Opens the file with a fresh reader, hands it to `work` and answers false
// when anything on the way throws; the record keeps what it already got.
template <class Work>
bool WithIniFile(const std::string& path, Work work) {
  try {
    auto ini = std::make_unique<lIniFile>(path);
    return work(*ini);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// An empty path means no data folder is known, and both LoginSettings methods then give up before
// opening anything. The name is appended directly, so the folder must end in a separator.
std::string LoginIniPath() {
  std::string folder = GetDataFolder();
  return folder.empty() ? std::string() : folder + "login.ini";
}

std::string SystemIniPath() { return GetExeFolderW() + "config/system.ini"; }

namespace {

constexpr int32_t kChineseLanguageType = 1;
constexpr int32_t kEnglishLanguageType = 2;

}  // namespace

int32_t MachineLanguageType(const std::string& systemIni) {
  int32_t machine = 0;
  // The result is not needed: if the file cannot be read, machine keeps its 0 and the system
  // locale decides.
  WithIniFile(systemIni, [&machine](lIniFile& ini) {
    machine = ini.readInteger("Language", "Type", 0);
    return true;
  });
  // Types other than 1 and 2 count as not set. A stored 3, for example, falls through to the
  // locale, which gives English for an English system and Chinese for any other.
  if (machine == kChineseLanguageType || machine == kEnglishLanguageType) return machine;
  return vexbase::SystemLocaleIsEnglish() ? kEnglishLanguageType : kChineseLanguageType;
}

std::string GetAlarmSoundPath() { return GetExeFolder() + "/localresources/soundfile.wav"; }

std::string FindAlarmSoundEntry(const UserConfig& config, int alarmType) {
  // The second bound keeps the loop inside the array when the count is larger. With duplicate
  // types the first entry wins; no match gives an empty string.
  for (int i = 0; i < config.alarmCount && i < kAlarmEntryCount; ++i)
    if (config.alarmEntries[i].alarmType == alarmType) return config.alarmEntries[i].volumeFile;
  return {};
}

bool UserConfig::Load(const std::string& path) {
  if (path.empty()) return false;
  // Set before the read so that the copy made below carries the path. If the read throws, lastFile
  // still names the file it came from, and Save will not merge against a different one.
  filePath = path;
  return WithIniFile(path, [this](lIniFile& ini) {
    ReadUserConfig(ini, *this);
    lastFile = FileCopyOf(*this);
    return true;
  });
}

bool UserConfig::Save(const std::string& path) {
  if (path.empty()) return false;
  return WithIniFile(path, [this, &path](lIniFile& ini) {
    // A file gone or emptied since gives no settings of another client.
    std::error_code ignored;
    // Merging needs a copy taken from this same path and a file that still has content. On an
    // error file_size returns the largest value, which would pass the > 0 test, so the error code
    // is checked after it. A record that was never loaded has no copy and is written as it stands.
    if (lastFile && lastFile->filePath == path && std::filesystem::file_size(path, ignored) > 0 && !ignored) {
      UserConfig file;
      // Reads what the file holds now, before anything is written through the same reader, so the
      // merge sees the other client's values and not ours.
      ReadUserConfig(ini, file);
      TakeUnchangedFrom(*lastFile, file, *this);
    }
    WriteUserConfig(ini, *this);
    if (!ini.updateToFile()) return false;
    // Renewed only once the file is written. After a failed save the older copy stays, so this
    // record's changes still count as changes at the next attempt.
    lastFile = FileCopyOf(*this);
    return true;
  });
}

bool LoginSettings::Load() {
  const std::string path = LoginIniPath();
  if (path.empty()) return false;
  return WithIniFile(path, [this](lIniFile& ini) {
    firstStart = ini.readInteger("Start", "FirstStart", 0);
    updateMode = ini.readInteger("UpdateMode", "Mode", 1);
    languageType = ini.readInteger("Language", "Type", 0);
    // 0 means no language was chosen yet. The machine's language takes its place in memory, and
    // the next Save writes that concrete type to the file.
    if (languageType == 0) languageType = MachineLanguageType();
    return true;
  });
}

bool LoginSettings::Save() {
  const std::string path = LoginIniPath();
  if (path.empty()) return false;
  // Writes the update mode and the language; the FirstStart value that Load reads is not written
  // back.
  return WithIniFile(path, [this](lIniFile& ini) {
    ini.writeInteger("UpdateMode", "Mode", updateMode);
    ini.writeInteger("Language", "Type", languageType);
    return ini.updateToFile();
  });
}

bool CIniSettings::LoadLogSettings() { return LoadLogSettingsFrom(SystemIniPath()); }

bool CIniSettings::LoadLogSettingsFrom(const std::string& path) {
  if (path.empty()) return false;
  // If the file cannot be opened the fields keep their former values; the defaults below apply to
  // missing keys in a file that opens.
  return WithIniFile(path, [this](lIniFile& ini) {
    logLevel = ini.readInteger("Log", "Level", 18);
    retainDays = ini.readInteger("Log", "RetainDays", 7);
    logActive = ini.readBool("Log", "Active", false) ? 1 : 0;
    // authority follows the order of kAuthorityKeys. With no keys stored, Alarm is 0 and the other
    // four are 1.
    for (int i = 0; i < 5; ++i) authority[i] = ini.readInteger("Authority", kAuthorityKeys[i], kAuthorityDefaults[i]);
    return true;
  });
}
