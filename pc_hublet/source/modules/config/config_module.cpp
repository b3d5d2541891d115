/*
 * Serves settings kept in three places: the account's record reached through User(), the
 * installation's login settings in m_login, and members that last as long as the object. A setter
 * on the record typically changes it in memory and then calls Save(), which looks up the
 * config.ini path at that moment. Login settings are written through SaveLoginSettings() instead.
 * A failed write on either route raises one shared flag, which TakeSaveFailure() reads and clears.
 * Getters read memory, so a new value is visible even when its write failed.
 */
#include "modules/config/config_module.h"

#include <corekit/log_file.h>

#include <algorithm>
#include <utility>

#include "hub/folders.h"
#include "hub/module_set.h"

namespace {

constexpr int kConfigChannel = 2;

// The account's record when no login module can be had (no manager yet):
// changes still land somewhere and are saved to the pre-login user folder.
UserConfig& DetachedUserConfig() {
  static UserConfig config;
  return config;
}

// system.ini is read once per process; its alarm switch gates the alarm
// settings.
const CIniSettings& SystemSettings() {
  // The lambda runs on the first call, and concurrent first callers wait for it. Later edits to
  // the file go unseen until the process restarts.
  static const CIniSettings settings = [] {
    CIniSettings loaded;
    loaded.LoadLogSettings();
    return loaded;
  }();
  return settings;
}

// Returns the first entry whose chosen member equals key, or null. The scan stops at the smaller
// of count and capacity, so a stored count of 12 for an array of 10 looks at 10 entries, and a
// count of zero finds nothing.
template <class Entry, class Key>
Entry* FindEntry(Entry* entries, int count, int capacity, Key Entry::*field, int key) {
  for (int i = 0; i < std::min(count, capacity); ++i)
    if (entries[i].*field == key) return &entries[i];
  return nullptr;
}

}  // namespace

// Login settings belong to the installation, so they are loaded before any account is known; the
// account's record is left to User().
CConfig::CConfig() { m_login.Load(); }

// Falls back to the detached record when the module set, the login module or its record is absent,
// so callers need no null check. Don't keep the reference across a sign-in or sign-out, as the
// next call may yield another record.
UserConfig& CConfig::User() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->GetLogin() : nullptr;
  UserConfig* config = login ? login->GetUserConfig() : nullptr;
  return config ? *config : DetachedUserConfig();
}

// A signed-out module has no config.ini to write; that is no failure.
void CConfig::Save() {
  const std::string path = GetConfigIniPath();
  // The empty path is tested first, so the record is not asked to save without a target.
  if (path.empty() || User().Save(path)) return;
  m_saveFailed = true;
  LogFile::GetInstance()->WriteErrorLog("config", __LINE__, kConfigChannel, "[Save] %s could not be written", path.c_str());
}

// The result tells the caller about this write, while the flag keeps a failure for a later
// TakeSaveFailure().
bool CConfig::SaveLoginSettings() {
  const bool saved = m_login.Save();
  if (!saved) {
    m_saveFailed = true;
    LogFile::GetInstance()->WriteErrorLog("config", __LINE__, kConfigChannel, "[SaveLoginSettings] login.ini could not be written");
  }
  return saved;
}

// Reading clears the flag, so several failures since the last call are reported once, without
// saying which file failed.
bool CConfig::TakeSaveFailure() { return std::exchange(m_saveFailed, false); }

// Field is deduced from both arguments, so the value's type must match the member's exactly. The
// template is defined here and can be used only within this source file.
template <class Field>
void CConfig::SetAndSave(Field UserConfig::*field, Field value) {
  User().*field = value;
  Save();
}

// The default is computed on each call and not stored in the record, so it follows the current
// user folder. The name is appended without a separator, so GetUserFolder() must end with one.
std::string CConfig::GetSnapshotPath() {
  const std::string& path = User().snapshotPath;
  return path.empty() ? GetUserFolder() + "snapshot/" : path;
}

void CConfig::SetSnapshotPath(std::string path) { SetAndSave(&UserConfig::snapshotPath, std::move(path)); }

std::string CConfig::GetRecordSavePath() {
  const std::string& path = User().recordSavePath;
  return path.empty() ? GetUserFolder() + "recordsave/" : path;
}

void CConfig::SetRecordSavePath(std::string path) {
  // Logged before the move below, after which the content of path can no longer be relied on.
  LogFile::GetInstance()->WriteInfoLog("config", __LINE__, kConfigChannel, "[SetRecordSavePath] strRecordSavePath=%s",
                                       path.c_str());
  SetAndSave(&UserConfig::recordSavePath, std::move(path));
}

std::string CConfig::GetKeepPicPath() { return GetUserFolder() + "KeepPic/"; }
std::string CConfig::GetHumanPicPath() { return GetUserFolder() + "HumanPic/"; }
std::string CConfig::GetPlayPicPath() { return GetUserFolder() + "PlayPic/"; }
std::string CConfig::GetBlackPicPath() { return GetUserFolder() + "BlackPic/"; }
std::string CConfig::GetFacePicPath() { return GetUserFolder() + "FacePic/"; }
std::string CConfig::GetDetachmentPicPath() { return GetUserFolder() + "DetachmentPic/"; }
std::string CConfig::GetCarLicensePicPath() { return GetUserFolder() + "CarLicensePic/"; }
std::string CConfig::GetExamSavePath() { return GetUserFolder() + "Examsave/"; }
std::string CConfig::GetCashPicPath() { return GetUserFolder() + "CashPic/"; }

void CConfig::SetDefaultRate(int rate) {
  LogFile::GetInstance()->WriteInfoLog("config", __LINE__, kConfigChannel, "[SetDefaultRate] EmRate=%d", rate);
  SetAndSave(&UserConfig::rateType, rate);
}

int CConfig::GetDefaultRate() { return User().rateType; }

void CConfig::SetOrgShowType(int type) {
  LogFile::GetInstance()->WriteInfoLog("config", __LINE__, kConfigChannel, "[SetOrgShowType] EmOrgShowType=%d", type);
  SetAndSave(&UserConfig::orgShowType, type);
}

int CConfig::GetOrgShowType() { return User().orgShowType; }
int CConfig::GetVideoNameShow() { return User().videoNameShow; }
void CConfig::SetVideoNameShow(int value) { SetAndSave(&UserConfig::videoNameShow, value); }
int CConfig::GetVideoTrade() { return User().videoTrade; }
void CConfig::SetVideoTrade(int value) { SetAndSave(&UserConfig::videoTrade, value); }
// A forced flag hides the stored mode without changing it: after SetVideoDecode(2, 1) the record
// holds 2 but this returns 0, until a call with forced 0.
int CConfig::GetVideoDecode() { return m_forcedSoftware ? 0 : User().videoDecode; }

// Only mode goes into the record; forced lasts as long as this object.
void CConfig::SetVideoDecode(int mode, int forced) {
  m_forcedSoftware = forced;
  SetAndSave(&UserConfig::videoDecode, mode);
}

int CConfig::GetVideoRender() { return User().videoRender; }
void CConfig::SetVideoRender(int value) { SetAndSave(&UserConfig::videoRender, value); }
int CConfig::GetBatchRate() { return User().batchRate; }
void CConfig::SetBatchRate(int value) { SetAndSave(&UserConfig::batchRate, value); }
int CConfig::GetRememberDevice() { return User().rememberDevice; }
void CConfig::SetRememberDevice(int value) { SetAndSave(&UserConfig::rememberDevice, value); }
int CConfig::GetQuitMode() { return User().quitMode; }
void CConfig::SetQuitMode(int value) { SetAndSave(&UserConfig::quitMode, value); }

// The new mode stays in memory even when false reports that the write failed.
bool CConfig::SetUpdateMode(int mode) {
  m_login.updateMode = mode;
  return SaveLoginSettings();
}

int CConfig::GetUpdateMode() { return m_login.updateMode; }

// The filter is held in memory only, and a null out is ignored.
int CConfig::GetMsgFilter(MsgFilterSetting* out) {
  if (out) *out = m_msgFilter;
  return 0;
}

void CConfig::SetMsgFilter(const MsgFilterSetting* filter) {
  if (filter) m_msgFilter = *filter;
}

// An unknown msgType changes no entry and adds none; the record is still saved and the result is
// still 1.
int CConfig::SetMsgAudio(int msgType, int audio) {
  UserConfig& user = User();
  if (MsgSoundEntry* entry = FindEntry(user.msgEntries, user.msgCount, kMsgEntryCount, &MsgSoundEntry::msgType, msgType))
    entry->msgAudio = audio;
  Save();
  return 1;
}

// Returns 1 with or without a match and leaves *out alone on a miss, so the caller should set a
// default first.
int CConfig::GetMsgAudio(int msgType, int* out) {
  UserConfig& user = User();
  const MsgSoundEntry* entry = FindEntry(user.msgEntries, user.msgCount, kMsgEntryCount, &MsgSoundEntry::msgType, msgType);
  if (entry && out) *out = entry->msgAudio;
  return 1;
}

// Both coordinates are set before the single Save(), so one write carries the pair.
int CConfig::SetScreenXY(int x, int y) {
  User().screenX = x;
  User().screenY = y;
  Save();
  return 0;
}

int CConfig::GetScreenXY(int* x, int* y) {
  if (x) *x = User().screenX;
  if (y) *y = User().screenY;
  return 0;
}

int CConfig::GetPasswordLevel(int* out) {
  if (out) *out = User().passwordLevel;
  return 0;
}

int CConfig::SetPasswordLevel(int level) {
  // There is no Save() here: the level stays in the record in memory until another setter saves
  // it.
  User().passwordLevel = level;
  return 0;
}

// Types outside 0 to kCashCheckCount - 1 read as 0 instead of indexing past the array.
int CConfig::GetCashCheckOption(int type) {
  return (type >= 0 && type < kCashCheckCount) ? User().cashCheck[type] : 0;
}

void CConfig::SetCashCheckOption(int type, int value) {
  if (type >= 0 && type < kCashCheckCount) User().cashCheck[type] = value;
  Save();
}

int CConfig::GetVolume() { return User().volume; }
int CConfig::GetMute() { return User().mute; }

// Zero means mute and keeps the old level: with volume 60, SetVolume(0) gives mute 1 and volume
// 60, and SetVolume(30) then gives mute 0 and volume 30.
void CConfig::SetVolume(int value) {
  UserConfig& user = User();
  if (value == 0) {
    user.mute = 1;
  } else {
    user.mute = 0;
    user.volume = value;
  }
  Save();
}

bool CConfig::HasAlarmNight() { return SystemSettings().authority[0] != 0; }

// Replaces the whole entry that has this alarmType; an unknown type adds nothing. The braces fill
// AlarmSoundEntry by position, so their order must follow its fields.
void CConfig::SetAlarmSetting(int playContinue, int alarmType, int openVideoWay, int startVolume,
                              const std::string& volumeFile) {
  UserConfig& user = User();
  if (AlarmSoundEntry* entry =
          FindEntry(user.alarmEntries, user.alarmCount, kAlarmEntryCount, &AlarmSoundEntry::alarmType, alarmType)) {
    *entry = AlarmSoundEntry{playContinue, alarmType, openVideoWay, startVolume, volumeFile};
  }
  Save();
}

// alarmType is the lookup key on entry and must be set by the caller. The result is true even on a
// miss, when no output is written; the other pointers may be null.
bool CConfig::GetAlarmSetting(int* playContinue, int* alarmType, int* openVideoWay, int* startVolume,
                              std::string* volumeFile) {
  if (!alarmType) return true;
  UserConfig& user = User();
  const AlarmSoundEntry* entry =
      FindEntry(user.alarmEntries, user.alarmCount, kAlarmEntryCount, &AlarmSoundEntry::alarmType, *alarmType);
  if (!entry) return true;
  if (playContinue) *playContinue = entry->playContinue;
  *alarmType = entry->alarmType;
  if (openVideoWay) *openVideoWay = entry->openVideoWay;
  if (startVolume) *startVolume = entry->startVolume;
  if (volumeFile) *volumeFile = entry->volumeFile;
  return true;
}

int CConfig::GetLanguageType() { return m_login.languageType; }

int CConfig::SetLanguageType(int type) {
  // 1 means nothing changed and nothing was written. The 0 below means the value changed, not that
  // the write succeeded.
  if (type == m_login.languageType) return 1;
  m_login.languageType = type;
  SaveLoginSettings();
  return 0;
}

RotatePollState* CConfig::GetRotatePollState(RotatePollState* out) {
  // A zero prevGroupId marks the state as not loaded yet. After a first SetRotatePollState(7, 2,
  // 1) it is still 0, so the next read reloads the saved 7, 2 and 1 and sets both group ids to 7.
  if (m_pollState.prevGroupId == 0) {
    const UserConfig& user = User();
    m_pollState.prevGroupId = m_pollState.groupId = user.pollGroupId;
    m_pollState.index = user.pollIndex;
    m_pollState.state = user.pollState;
  }
  if (out) *out = m_pollState;
  return out;
}

// With ids, replaces the list and restarts both current and previous at current. Without, it only
// steps: curId 5 and current 9 give prevId 5 and curId 9, and repeating 9 keeps prevId at 5.
void CConfig::SetRotatePollList(const int* ids, int current) {
  if (ids) {
    // Exactly 25 values are read, so the caller's array must hold at least that many.
    std::copy(ids, ids + 25, m_pollState.ids);
    m_pollState.curId = m_pollState.prevId = current;
  } else if (current != m_pollState.curId) {
    m_pollState.prevId = m_pollState.curId;
    m_pollState.curId = current;
  }
}

void CConfig::SetRotatePollState(int groupId, int index, int state) {
  // An unchanged state returns early, which avoids a file write and keeps prevGroupId from being
  // overwritten.
  if (groupId == m_pollState.groupId && index == m_pollState.index && state == m_pollState.state) return;
  // Must precede the assignment to groupId, or the previous group would be lost.
  m_pollState.prevGroupId = m_pollState.groupId;
  m_pollState.groupId = groupId;
  m_pollState.index = index;
  m_pollState.state = state;
  UserConfig& user = User();
  user.pollGroupId = groupId;
  user.pollIndex = index;
  user.pollState = state;
  Save();
}

void CConfig::SetPollRuntime(const PollRuntime& block) { m_pollRuntime = block; }

PollRuntime* CConfig::GetPollRuntime(PollRuntime* out) {
  if (out) *out = m_pollRuntime;
  return out;
}

int CConfig::GetPollType() { return User().pollType; }
void CConfig::SetPollType(int type) { SetAndSave(&UserConfig::pollType, type); }

void CConfig::SetPollChannelSet(const std::set<int>& ids) {
  if (&ids != &m_pollChannels) m_pollChannels = ids;
}

// An empty set means no restriction, so every id passes.
bool CConfig::IsPollChannel(int id) { return m_pollChannels.empty() || m_pollChannels.count(id) != 0; }
