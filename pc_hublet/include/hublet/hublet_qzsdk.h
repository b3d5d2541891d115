#pragma once
// The player module as the client and the native callbacks see it: every
// operation runs on the GUI thread except the native callbacks (116-120),
// which run on the media stack's threads and only queue events.
//
// The order of the operations is the module's slot order (the client is
// built against it; slot 0 is the destructor, slot 1 CDispEvent::OnEvent).
// Operations whose families are not built yet have bodies that do nothing
// and answer 0 (null, false); a family that is built overrides them.
#include <apigate/alarm_records.h>
#include <apigate/cash_records.h>
#include <apigate/gb28181_session.h>
#include <apigate/store_records.h>
#include <apigate/widget_records.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QZNativeSDK.h"
#include "hublet/disp_event.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_login.h"
#include "hublet/play_wnd_info.h"
#include "hublet/record_segment_info.h"

struct SdkAudioListItem;
struct PollPlayItem;
// The items of a tour start, per window (the tour family defines it).
struct PollPlayMap;

// A store playback-limit check: window, store id, the low 32 bits of the
// seconds since 1970 when it was queued, and the streams beyond the store's
// allowance (0 when queued). One record under two names: the web-API client
// calls it SdkStoreLimitParam.
using StoreLimitCheck = SdkStoreLimitParam;

// Window handle to the cell index of a page.
using PlayWndCellMap = std::map<HWND, int32_t>;

class HUBLET_API HubletQzSdk : public CDispEvent {
 public:
  ~HubletQzSdk() override = default;

  // Frame (2-23).
  virtual void Reset() = 0;
  virtual int Init() = 0;
  virtual const char* GetNativeVersion() = 0;
  // Kept, and handed to the facade now or when it is created.
  virtual void SetReportInfo(const ReportInfo* info) = 0;
  virtual int UnInit() = 0;
  virtual void SetLoginUser(const char* user) = 0;
  virtual int GetDeviceTokenInfo(int deviceAutoId, int channelId, DeviceTokenInfo* out) = 0;
  virtual int GetDeviceToken(const char* deviceSn, void* wParam, bool useCache, void* lParam) = 0;
  virtual int GetPlayWndCount() = 0;
  virtual int GetHwndPlayState(HWND window, PlayWndInfo* out) = 0;
  virtual int GetGroupPlayState(const char* groupName, PlayWndInfo* out) = 0;
  virtual bool IsRotatePollPaused() = 0;
  virtual void GetLiveDeviceIds(std::vector<int32_t>* out) = 0;
  virtual void SavePlayWndList() = 0;
  virtual void GetSavedPlayWndList(std::vector<PlayWndInfo>* out) = 0;
  virtual void AddResumeWnd(const PlayWndInfo* record) = 0;
  virtual void GetResumeWndList(std::vector<PlayWndInfo>* out) = 0;
  virtual void RemoveResumeWnd(const HWND* window) = 0;
  virtual std::vector<PlayWndInfo>* GetPlayWndList(std::vector<PlayWndInfo>* out) = 0;
  virtual int GetChannelPlayState(int storeId, int deviceAutoId, int channelId, PlayWndInfo* out) = 0;
  virtual int HasPlayWndInState(int state) = 0;
  virtual void GetPlayRequests(std::vector<PlayRequest>* out, HWND window) = 0;

  // Play start, audio clips (24-26).
  virtual int StartPlayWindow(const char* deviceSn, HWND window, int mode, int timeLow, int timeHigh) = 0;
  virtual int StartAudioWindow(const char*, HWND, int64_t, int, const SdkAudioListItem*) { return 0; }
  virtual int AppendAudioPlay(HWND, const SdkAudioListItem*) { return 0; }

  // Stops (27-31).
  virtual int StopPlayerWindowBySn(const std::string& deviceSn) = 0;
  virtual int StopPlayerWindowById(int storeId, int deviceAutoId, int channelId) = 0;
  virtual int StopPlayerWindow(HWND window, int bTimeout) = 0;
  virtual int StopPlayerWindow2(HWND window, int bTimeOut) = 0;
  virtual int ReStartPlay(HWND window, int ignored) = 0;

  // Seeks (32-34).
  virtual int SeekAndPlayInSource(const std::string& deviceSn, HWND window, int64_t time, int recordSource,
                                  int duration) = 0;
  virtual int SeekAndPlay(const std::string& deviceSn, HWND window, int timeLow, int timeHigh) = 0;
  virtual int SeekAndPlayInWindow(HWND window, int timeLow, int timeHigh) = 0;

  virtual int StopAllPlayer(int mode) = 0;

  // One-minute replay (36-40).
  virtual int SetPlayMinTop(const char*, HWND, int) { return 0; }
  virtual int SetPlayMinSpeed(const char*, HWND, int) { return 0; }
  virtual int SetPlayMinStop(const char*, HWND) { return 0; }
  virtual int SetPlayMinStart(const char*, HWND) { return 0; }
  virtual int SetPlayMinPause(const char*, HWND) { return 0; }

  // Cloud storage (41-42).
  virtual int GetCloudStorageContent(const std::string&, int, int, int) { return 0; }
  virtual int GetCloudSignedUrl(GB28181Session*) { return 0; }

  // Picture and sound (43-54).
  virtual int SetWindowScale(HWND, int, int, float) { return 0; }
  virtual int SetWindowRatio(HWND, int) { return 0; }
  virtual int ResetWindowScale(int, int, int) { return 0; }
  virtual int SetSpeakerVol(HWND, int, int) { return 0; }
  virtual int SetMuteSpeaker(HWND, bool) { return 0; }
  virtual int GetSpeakerVol(HWND) { return 0; }
  virtual int GetMuteSpeaker(HWND) { return 0; }
  virtual int SetMixMuteSpeaker(HWND, bool) { return 0; }
  virtual int NotifySpeakerState(HWND, int) { return 0; }
  virtual int SetPausePlay(HWND, bool, int) { return 0; }
  virtual int GetPausePlay(HWND) { return 0; }
  virtual int RefreshPlayWnd(HWND) { return 0; }

  // Device capabilities, camera control, device records (55-62).
  virtual int GetDeviceFunctionUser(int type, int deviceAutoId, int requester) = 0;
  virtual int CheckDeviceFunction(int function, HWND window) = 0;
  virtual int QueryDeviceFunction(const SdkQueryDeviceFunctionParam*) { return 0; }
  virtual int PlayerControl(HWND, int) { return 0; }
  virtual int PlaybackControl(HWND, int, bool) { return 0; }
  virtual int QueryLocalHistory(const std::string&, int, int) { return 0; }
  virtual bool GetRecordSegments(std::string, RecordSegmentInfo*) { return false; }
  virtual int ClearRecordSegments(std::string) { return 0; }

  // Tours (63-73).
  virtual int StartPlayWindows(const PollPlayMap*) { return 0; }
  virtual int StartGroupPoll(HWND, const std::vector<PollPlayItem>*) { return 0; }
  virtual int StartRotatePoll(RotatePollState*) { return 0; }
  virtual int StartPollInGroup(RotatePollState*) { return 0; }
  virtual int PausePoll(int, bool, HWND) { return 0; }
  virtual int StopPoll(int, HWND) { return 0; }
  virtual int NextPoll(int, HWND) { return 0; }
  virtual int StopAllPoll() { return 0; }
  virtual int SetControlAppId(int id) = 0;
  virtual int SetPollMode(int mode) = 0;
  virtual int GetPollMode() = 0;

  // Point-of-sale trades (74-84).
  virtual int GetTradeList(const SdkTradeListParam*, int) { return 0; }
  virtual int SendTradeInfo(HWND) { return 0; }
  virtual int SendQueryTradeList(std::string) { return 0; }
  virtual int GetTradeInfo(const char*, TradeInfo*) { return 0; }
  virtual int GetTradeInfoByKey(HWND, TradeInfo*) { return 0; }
  virtual int GetUnboundTrades(std::vector<TradeInfo>*) { return 0; }
  virtual int SendPosTradePlay(int, int, int, HWND, int, const char*) { return 0; }
  virtual int GetWindowTrades(HWND, std::vector<TradeInfo>*) { return 0; }
  virtual int SendPosTradePlayLimit(const char*, HWND, int, int) { return 0; }
  virtual int ClearTrades(HWND) { return 0; }
  virtual int StartPlayBack_ScanCode(int, int, int, HWND, int64_t) { return 0; }

  // Store duty alarms (85-95).
  virtual int SendQueryAlarmNights(int, int, const char*, const char*, const char*, int, int) { return 0; }
  virtual int SendStatusAlarmNights(int, int) { return 0; }
  virtual int SetSelectAlarmNights(int, int) { return 0; }
  virtual int GetAuthoritySwitch(int) { return 0; }
  virtual int GetAlartData(std::vector<SdkAlarmInfoItem>*, int) { return 0; }
  virtual int GetAlartDataCount(int) { return 0; }
  virtual int GetAlarmPlayCount() { return 0; }
  virtual int AddAlartPlayerData(int, const char*) { return 0; }
  virtual int ClearAlarmPlayList() { return 0; }
  virtual int StartAlartPlayer(HWND) { return 0; }
  virtual int StopAlartPlayer(HWND) { return 0; }

  // Presets (96-105); their arguments come with the preset family.
  virtual int GetDevDotList() { return 0; }
  virtual int SnapShotUpload() { return 0; }
  virtual int SetDevDot() { return 0; }
  virtual int DelDevDot() { return 0; }
  virtual int TurnDevDotById() { return 0; }
  virtual int TurnDevDot() { return 0; }
  virtual int SetDevDotWatcher() { return 0; }
  virtual int GetDevDotWatcher() { return 0; }
  virtual int GetDevDotNameList() { return 0; }
  virtual int AddDevDotName() { return 0; }

  // Snapshots, local recording, talk-back (106-115).
  virtual int GetScreenShot(HWND, const char*, bool) { return 0; }
  virtual int ReportAct(HWND, int, int) { return 0; }
  virtual int StartRecord(HWND) { return 0; }
  virtual int StopRecord(bool) { return 0; }
  virtual int Speak(HWND, const void*, int) { return 0; }
  virtual int StartSpeakFile(HWND) { return 0; }
  virtual int StopSpeakFile() { return 0; }
  virtual int StartRecordMp4(HWND, const char*) { return 0; }
  virtual int StopRecordMp4(void*) { return 0; }
  virtual HWND GetRecordMp4Wnd() { return nullptr; }

  // The native callbacks (116-120), called on the media stack's threads;
  // each turns its arguments into an event for the GUI thread.
  virtual int OnNetPlayInfo(const DeviceChannel* dc, const void* data, int32_t length) = 0;
  virtual int OnPlayerNotify(const DeviceChannel* dc, int32_t code, const char* text) = 0;
  virtual int OnPlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) = 0;
  virtual int OnNativeIdle(int, int, int, int, int, int) = 0;
  virtual int OnNvrHistoryList(const DeviceChannel* dc, int32_t flags,
                               const std::vector<std::pair<int32_t, int32_t>>* ranges) = 0;
  // A driver-window timer that no module registered.
  virtual void OnTimer(int timerId, int value) = 0;

  // Picture flip (122-123).
  virtual int SetVideoImageFlip(const std::string&, int, bool) { return 0; }
  virtual int GetVideoImageFlip(const std::string&, int) { return 0; }

  // Presets, inspections, store events and widgets (124-177); the
  // arguments come with their families.
  virtual int FindDevDot() { return 0; }
  virtual int GetDevDot() { return 0; }
  virtual int FindDevDotTurn() { return 0; }
  virtual int ClearDevDotTurn() { return 0; }
  virtual int GetDevDotCache() { return 0; }
  virtual int IsExamChanged() { return 0; }
  virtual int GetExamTemplates() { return 0; }
  virtual int FindExamTemplate() { return 0; }
  virtual int GetExamTemplateItems() { return 0; }
  virtual int GetExamTemplateItems2() { return 0; }
  virtual int GetExamTemplateValue() { return 0; }
  virtual int CreateStoreExam() { return 0; }
  virtual int CreateStoreEvent() { return 0; }
  virtual int CreateReportEvent() { return 0; }
  virtual int AduitStoreExam() { return 0; }
  virtual int GetExamTemplateType() { return 0; }
  virtual int GetExamTemplateFlag() { return 0; }
  virtual int SendQueryExamData() { return 0; }
  virtual int GetExamPageData() { return 0; }
  virtual int GetExamCreatorList() { return 0; }
  virtual int GetAdminList() { return 0; }
  virtual int GetExamAduitorList() { return 0; }
  virtual int FindExamRecord() { return 0; }
  virtual int GetExamRecords() { return 0; }
  virtual int DeleteStoreExam() { return 0; }
  virtual int DeleteStoreExams() { return 0; }
  virtual int SendQueryExamDetails() { return 0; }
  virtual int GetExamDetails2() { return 0; }
  virtual int GetExamDetail() { return 0; }
  virtual int ExamStub() { return 0; }
  virtual int GetExamResultItems() { return 0; }
  virtual int GetExamTaskList() { return 0; }
  virtual int GetExamTask() { return 0; }
  virtual int GetExamTemplateAll() { return 0; }
  virtual int GetExamTaskDetails() { return 0; }
  virtual int GetExamTemplate() { return 0; }
  virtual int GetExamTemplateDetails() { return 0; }
  virtual int GetEventList() { return 0; }
  virtual int UploadStatistics() { return 0; }
  virtual int IsExamTemplateKnown() { return 0; }
  // Tour windows only: the control application id into out, and the
  // channel's stream statistic while that id is the tour application's.
  virtual int64_t GetStreamStatistic(HWND window, int* out) = 0;
  virtual int CheckStoreWidget() { return 0; }
  virtual int BatchSignedUrl() { return 0; }
  virtual int SetExamDraft() { return 0; }
  virtual int GetExamDraft() { return 0; }
  virtual int CheckTaskState() { return 0; }
  virtual int GetPollGroupState() { return 0; }
  virtual int CheckPollGroupState() { return 0; }
  // Keeps at most 255 characters of the render-adapter text; the address
  // behind the text's terminating zero, null for null.
  virtual char* SetStartParam(char* text) = 0;
  virtual int ReportActEx() { return 0; }
  virtual void SetLiveWndMap(const PlayWndCellMap& cells) = 0;
  virtual void SetReplayWndMap(const PlayWndCellMap& cells) = 0;
  // The live cells a and b exchange their saved rows (on the worker).
  virtual void ExchangePlayWnd(int a, int b) = 0;
  virtual int GetStoresDetail() { return 0; }
};
