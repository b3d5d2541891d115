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
#include <apigate/inspection_records.h>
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
struct DevDotList;
struct DevDotWatcher;
class PresetCache;
struct SdkExamItem;
struct SdkExamNameItem;
struct SdkStoreExamInfo;
struct SdkStoreExamDetail;
struct SdkStoreEventInfo;
struct SdkReportEventInfo;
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
  // The trade query; `storeIds` ("12,40", or null for none) limits a
  // query by stores to those stores.
  virtual int GetTradeList(const SdkTradeListParam*, const char* /*storeIds*/) { return 0; }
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

  // Presets (96-105): answered from the preset cache when it knows the
  // channel, else asked of the service; an index is a position in the
  // channel's cached list.
  virtual int GetDevDotList(const char* deviceSn, HWND window, int deviceAutoId, int channelIndex, int timeLow,
                            int timeHigh) = 0;
  virtual int SnapShotUpload(int deviceAutoId, int channelIndex, int index) = 0;
  virtual int SetDevDot(int deviceAutoId, int channelIndex, const char* name, int index) = 0;
  virtual int DelDevDot(int deviceAutoId, int channelIndex, int index) = 0;
  virtual int TurnDevDotById(int storeId, int deviceAutoId, int channelIndex) = 0;
  virtual int TurnDevDot(int storeId, int deviceAutoId, int channelIndex, int index) = 0;
  virtual int SetDevDotWatcher(int deviceAutoId, int channelIndex, int indexOrId, int time, int enable) = 0;
  virtual int GetDevDotWatcher(const char* deviceSn, HWND window, int deviceAutoId, int channelIndex, int timeLow,
                               int timeHigh) = 0;
  virtual int GetDevDotNameList() = 0;
  virtual int AddDevDotName(const char* name) = 0;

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
  // The preset cache's lists: pointers into the cache, valid on the GUI
  // thread until the next preset answer.
  virtual const DevDotList* FindDevDot(int deviceAutoId, int channelIndex) = 0;
  virtual bool GetDevDot(int deviceAutoId, int channelIndex, DevDotList* out) = 0;
  virtual const DevDotWatcher* FindDevDotTurn(int deviceAutoId, int channelIndex) = 0;
  virtual bool ClearDevDotTurn(int deviceAutoId, int channelIndex, int presetId) = 0;
  // Null until the preset names came.
  virtual const PresetCache* GetDevDotCache() = 0;
  // Store inspections (129-169): reads of the inspection cache, which the
  // answers fill, and the requests that the answers come back to.
  virtual int IsExamChanged() = 0;
  virtual bool GetExamTemplates(std::vector<ExamTemplateInfo>* out) = 0;
  virtual const ExamTemplateInfo* FindExamTemplate(int templateId) = 0;
  virtual void GetExamTemplateItems(int templateId, std::vector<SdkExamItem>* out) = 0;
  virtual void GetExamTemplateItems2(int templateId, std::vector<SdkExamItem>* out) = 0;
  virtual int GetExamTemplateValue(int templateId) = 0;
  // 2 (and WM_HUB_EXAM_CREATE_FAILED) when no template is known.
  virtual int CreateStoreExam(const SdkStoreExamInfo* exam, const SdkStoreExamDetail* detail,
                              ExamTemplateInfo examTemplate) = 0;
  virtual int CreateStoreEvent(const SdkStoreEventInfo* event) = 0;
  virtual int CreateReportEvent(const SdkReportEventInfo* event) = 0;
  virtual int AduitStoreExam(int examId, int status) = 0;
  virtual int GetExamTemplateType(int taskId) = 0;
  virtual int GetExamTemplateFlag(int taskId) = 0;
  virtual int SendQueryExamData(int queryType, int examStatus, const char* storeName, const char* startTime,
                                const char* endTime, int page, int pageSize, const char* userId,
                                const char* storeIds, const char* auditorId, const char* auditStatus,
                                const char* templateIds) = 0;
  virtual int GetExamPageData(int queryType, int examStatus, const char* startTime, const char* endTime, int page,
                              int pageSize, const char* userId, const char* storeIds, const char* auditorId,
                              const char* auditStatus) = 0;
  virtual int GetExamCreatorList(const char* text, int value) = 0;
  virtual int GetAdminList(int value) = 0;
  virtual int GetExamAduitorList(const char* text, int value) = 0;
  virtual const SdkStoreExamInfo* FindExamRecord(int examId) = 0;
  virtual int GetExamRecords(std::vector<SdkStoreExamInfo>* out, int queryType) = 0;
  virtual bool DeleteStoreExam(int examId) = 0;
  virtual bool DeleteStoreExams(int id) = 0;
  virtual int SendQueryExamDetails(int examId, int second) = 0;
  virtual int GetExamDetails2(int first, int second) = 0;
  virtual int GetExamDetail(SdkStoreExamDetail* out, int examId) = 0;
  virtual int ExamStub() = 0;
  virtual bool GetExamResultItems(std::vector<SdkExamNameItem>* out) = 0;
  virtual int GetExamTaskList(int page, int count, int userId, int exceedStatus) = 0;
  virtual bool GetExamTask(int first, int second) = 0;
  virtual bool GetExamTemplateAll(int value) = 0;
  virtual int GetExamTaskDetails(int taskId, int second, int third) = 0;
  virtual bool GetExamTemplate(int taskId, ExamTemplateInfo* out) = 0;
  virtual int GetExamTemplateDetails(int first, int second, int third, int fourth) = 0;
  // Store events, statistics, widgets and signed URLs (161-177).
  virtual int GetEventList(const char* type, int count, int page, const char* startTime, const char* endTime,
                           int propertyId, int storeId) = 0;
  virtual int UploadStatistics(const std::string& url, const std::string& body, const std::string& header) = 0;
  virtual bool IsExamTemplateKnown(const SdkStoreExamInfo* exam) = 0;
  // Tour windows only: the control application id into out, and the
  // channel's stream statistic while that id is the tour application's.
  // The statistic is read, not asked for: the bytes the channel's stream
  // session has received so far; no request is sent.
  virtual int64_t GetStreamStatistic(HWND window, int* out) = 0;
  virtual int CheckStoreWidget(const SdkStoreWidgetParam* param) = 0;
  // Asks the service to sign the URLs (request set), or moves the list the
  // last answer signed into `urls`; 0.
  virtual int BatchSignedUrl(std::vector<std::string>* urls, uint8_t request, int value) = 0;
  virtual void SetExamDraft(const SdkStoreExamInfo* exam) = 0;
  virtual const SdkStoreExamInfo* GetExamDraft(int examId) = 0;
  virtual int CheckTaskState(int value) = 0;
  virtual int GetPollGroupState(int value) = 0;
  virtual int CheckPollGroupState(int groupId) = 0;
  // Keeps at most 255 characters of the render-adapter text; the address
  // behind the text's terminating zero, null for null.
  virtual char* SetStartParam(char* text) = 0;
  virtual void ReportActEx(bool minimised) = 0;
  virtual void SetLiveWndMap(const PlayWndCellMap& cells) = 0;
  virtual void SetReplayWndMap(const PlayWndCellMap& cells) = 0;
  // The live cells a and b exchange their saved rows (on the worker).
  virtual void ExchangePlayWnd(int a, int b) = 0;
  // Asks the service for the description of store `value` (Sdk_Get_Stores_Detail);
  // it arrives later as WM_HUB_STORES_DETAIL_RSP.
  virtual uint8_t GetStoresDetail(int value) = 0;
};
