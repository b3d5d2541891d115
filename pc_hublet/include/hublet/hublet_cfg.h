#pragma once
// The configuration module as the client sees it: the signed-in user's
// settings (each setter saves the account's whole config.ini), the
// installation's update mode and language (login.ini), the picture and
// recording folders, and a few values kept in memory only (among them the
// message filter of the last filter answer, which gates the message centre).
#include <apigate/message_records.h>

#include <cstdint>
#include <set>
#include <string>

#include "hublet/disp_event.h"

struct RotatePollState {
  int32_t prevGroupId;
  int32_t groupId;
  int32_t index;
  int32_t state;
  int32_t prevId;
  int32_t curId;
  int32_t ids[25];
};

inline constexpr int kPollRuntimeWords = 31;
struct PollRuntime {
  int32_t words[kPollRuntimeWords];
};

class HUBLET_API HubletCfg : public CDispEvent {
 public:
  ~HubletCfg() override = default;
  virtual std::string GetSnapshotPath() = 0;
  virtual void SetSnapshotPath(std::string path) = 0;
  virtual std::string GetRecordSavePath() = 0;
  virtual void SetRecordSavePath(std::string path) = 0;
  virtual std::string GetKeepPicPath() = 0;
  virtual std::string GetHumanPicPath() = 0;
  virtual std::string GetPlayPicPath() = 0;
  virtual std::string GetBlackPicPath() = 0;
  virtual std::string GetFacePicPath() = 0;
  virtual std::string GetDetachmentPicPath() = 0;
  virtual std::string GetCarLicensePicPath() = 0;
  virtual std::string GetExamSavePath() = 0;
  virtual std::string GetCashPicPath() = 0;
  virtual void SetDefaultRate(int rate) = 0;
  virtual int GetDefaultRate() = 0;
  virtual void SetOrgShowType(int type) = 0;
  virtual int GetOrgShowType() = 0;
  virtual int GetVideoNameShow() = 0;
  virtual void SetVideoNameShow(int value) = 0;
  virtual int GetVideoTrade() = 0;
  virtual void SetVideoTrade(int value) = 0;
  virtual int GetVideoDecode() = 0;
  virtual void SetVideoDecode(int mode, int forced) = 0;
  virtual int GetVideoRender() = 0;
  virtual void SetVideoRender(int value) = 0;
  virtual int GetBatchRate() = 0;
  virtual void SetBatchRate(int value) = 0;
  virtual int GetRememberDevice() = 0;
  virtual void SetRememberDevice(int value) = 0;
  virtual int GetQuitMode() = 0;
  virtual void SetQuitMode(int value) = 0;
  virtual bool SetUpdateMode(int mode) = 0;
  virtual int GetUpdateMode() = 0;
  virtual int GetMsgFilter(MsgFilterSetting* out) = 0;
  virtual void SetMsgFilter(const MsgFilterSetting* filter) = 0;
  virtual int SetMsgAudio(int msgType, int audio) = 0;
  virtual int GetMsgAudio(int msgType, int* out) = 0;
  virtual int SetScreenXY(int x, int y) = 0;
  virtual int GetScreenXY(int* x, int* y) = 0;
  virtual int GetPasswordLevel(int* out) = 0;
  virtual int SetPasswordLevel(int level) = 0;
  virtual int GetCashCheckOption(int type) = 0;
  virtual void SetCashCheckOption(int type, int value) = 0;
  virtual int GetVolume() = 0;
  virtual int GetMute() = 0;
  virtual void SetVolume(int value) = 0;
  virtual bool HasAlarmNight() = 0;
  virtual void SetAlarmSetting(int playContinue, int alarmType, int openVideoWay, int startVolume,
                               const std::string& volumeFile) = 0;
  virtual bool GetAlarmSetting(int* playContinue, int* alarmType, int* openVideoWay, int* startVolume,
                               std::string* volumeFile) = 0;
  virtual int GetLanguageType() = 0;
  virtual int SetLanguageType(int type) = 0;
  virtual RotatePollState* GetRotatePollState(RotatePollState* out) = 0;
  virtual void SetRotatePollList(const int* ids, int current) = 0;
  virtual void SetRotatePollState(int groupId, int index, int state) = 0;
  virtual void SetPollRuntime(const PollRuntime& block) = 0;
  virtual PollRuntime* GetPollRuntime(PollRuntime* out) = 0;
  virtual int GetPollType() = 0;
  virtual void SetPollType(int type) = 0;
  virtual void SetPollChannelSet(const std::set<int>& ids) = 0;
  virtual bool IsPollChannel(int id) = 0;
  // True when a settings file (config.ini or login.ini) could not be
  // written since the last call, a full disk for one; the call forgets it.
  // The values stay in memory, so the next write that succeeds stores them.
  virtual bool TakeSaveFailure() = 0;
};
