/*
 * Callers work through the HubletCfg interface, and the private helpers split the work by where a
 * value lives. Account settings pass through User() and Save(), installation settings through
 * m_login and SaveLoginSettings(), and the remaining members are plain memory. The class has no
 * locking of its own, so callers on several threads must arrange that themselves.
 */
#pragma once
// The configuration module: reads and changes the signed-in account's
// settings record (owned by the login module), saving the whole config.ini
// after every change; owns the installation's login.ini settings and a few
// values that live only while the library is loaded.
#include <set>

#include "hublet/hublet_cfg.h"
#include "hublet/user_config.h"

class CConfig final : public HubletCfg {
 public:
  CConfig();

  std::string GetSnapshotPath() override;
  void SetSnapshotPath(std::string path) override;
  std::string GetRecordSavePath() override;
  void SetRecordSavePath(std::string path) override;
  std::string GetKeepPicPath() override;
  std::string GetHumanPicPath() override;
  std::string GetPlayPicPath() override;
  std::string GetBlackPicPath() override;
  std::string GetFacePicPath() override;
  std::string GetDetachmentPicPath() override;
  std::string GetCarLicensePicPath() override;
  std::string GetExamSavePath() override;
  std::string GetCashPicPath() override;
  void SetDefaultRate(int rate) override;
  int GetDefaultRate() override;
  void SetOrgShowType(int type) override;
  int GetOrgShowType() override;
  int GetVideoNameShow() override;
  void SetVideoNameShow(int value) override;
  int GetVideoTrade() override;
  void SetVideoTrade(int value) override;
  int GetVideoDecode() override;
  void SetVideoDecode(int mode, int forced) override;
  int GetVideoRender() override;
  void SetVideoRender(int value) override;
  int GetBatchRate() override;
  void SetBatchRate(int value) override;
  int GetRememberDevice() override;
  void SetRememberDevice(int value) override;
  int GetQuitMode() override;
  void SetQuitMode(int value) override;
  bool SetUpdateMode(int mode) override;
  int GetUpdateMode() override;
  int GetMsgFilter(MsgFilterSetting* out) override;
  void SetMsgFilter(const MsgFilterSetting* filter) override;
  int SetMsgAudio(int msgType, int audio) override;
  int GetMsgAudio(int msgType, int* out) override;
  int SetScreenXY(int x, int y) override;
  int GetScreenXY(int* x, int* y) override;
  int GetPasswordLevel(int* out) override;
  int SetPasswordLevel(int level) override;
  int GetCashCheckOption(int type) override;
  void SetCashCheckOption(int type, int value) override;
  int GetVolume() override;
  int GetMute() override;
  void SetVolume(int value) override;
  bool HasAlarmNight() override;
  void SetAlarmSetting(int playContinue, int alarmType, int openVideoWay, int startVolume,
                       const std::string& volumeFile) override;
  bool GetAlarmSetting(int* playContinue, int* alarmType, int* openVideoWay, int* startVolume,
                       std::string* volumeFile) override;
  int GetLanguageType() override;
  int SetLanguageType(int type) override;
  RotatePollState* GetRotatePollState(RotatePollState* out) override;
  void SetRotatePollList(const int* ids, int current) override;
  void SetRotatePollState(int groupId, int index, int state) override;
  void SetPollRuntime(const PollRuntime& block) override;
  PollRuntime* GetPollRuntime(PollRuntime* out) override;
  int GetPollType() override;
  void SetPollType(int type) override;
  void SetPollChannelSet(const std::set<int>& ids) override;
  bool IsPollChannel(int id) override;
  bool TakeSaveFailure() override;

 private:
  // The account's record, fetched anew from the login module each time.
  UserConfig& User();
  // Writes the current account's record; a failure is kept in m_saveFailed because nothing is
  // returned.
  void Save();
  // Writes m_login and returns whether that worked, also raising m_saveFailed on failure.
  bool SaveLoginSettings();
  // Assigns one member of the account's record and saves, for setters that need no further checks.
  template <class Field>
  void SetAndSave(Field UserConfig::*field, Field value);

  // Nonzero makes GetVideoDecode() return 0 whatever mode the record holds; not saved.
  int m_forcedSoftware = 0;
  // Loaded once by the constructor and shared by all accounts, unlike the record behind User().
  LoginSettings m_login;
  // Stays true from the first failed write until TakeSaveFailure() collects it.
  bool m_saveFailed = false;
  MsgFilterSetting m_msgFilter{};
  // Partly mirrored in the account's record: group, index and state are saved there, while the id
  // list and the current and previous ids are not.
  RotatePollState m_pollState{};
  // Copied in and out whole, without being interpreted or saved.
  PollRuntime m_pollRuntime{};
  // Channels taking part in polling; empty means all of them do.
  std::set<int> m_pollChannels;
};
