#pragma once
// The player module: play windows, tours and talk-back over the native
// media SDK facade. Its operations and event handlers run on the GUI
// thread; the facade's callbacks (on the facade's threads) only queue
// events; the worker thread writes the player-record rows; the activity
// reporter's worker asks for playing times through ActPlayerInfo().
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "activity/act_report_peers.h"
#include "hub/native_event_handler.h"
#include "hublet/hublet_qzsdk.h"
#include "hublet/exam_records.h"
#include "hublet/preset_records.h"
#include "hublet/user_config.h"
#include "modules/qzsdk/features/alarm_sound_output.h"
#include "modules/qzsdk/registry/play_wnd_registry.h"
#include "modules/qzsdk/registry/pos_windows.h"
#include "modules/qzsdk/play/player_task.h"
#include "modules/qzsdk/play/token_retries.h"
#include "modules/qzsdk/qzsdk_peers.h"
#include "modules/qzsdk/registry/tour_play_lists.h"

struct ActivityEntry;
struct SdkResult;
class QzSdkThreads;
class ITourPeers;
struct PollGroupInfo;
struct SdkPollChannel;

// Worker commands (the alarm sounds 1-5 come with the alarm family).
inline constexpr int kWorkerSaveRecords = 100;
inline constexpr int kWorkerDeleteRecords = 101;
inline constexpr int kWorkerExchangeCells = 102;

// A window whose reference clock is switched on again once it is due.
struct RefClockEntry {
  uint32_t window = 0;
  int32_t queuedAt = 0;  // seconds since 1970
};

class CQzSdk final : public HubletQzSdk, private ITourPlayHost {
 public:
  static constexpr int32_t kTourControlAppId = 1000079;
  // A store-limit check queued this long ago is dropped unsent.
  static constexpr int32_t kStoreLimitExpirySeconds = 30;
  // A camera move leaves the clock off for more than this.
  static constexpr int32_t kRefClockDelaySeconds = 4;
  static constexpr UINT kRefClockTickMs = 1000;
  // A lost stream is played again this many times in a row at most.
  static constexpr int32_t kMaxReplays = 4;

  CQzSdk();
  ~CQzSdk() override;

  // Frame.
  void Reset() override;
  int Init() override;
  const char* GetNativeVersion() override;
  void SetReportInfo(const ReportInfo* info) override;
  int UnInit() override;
  void SetLoginUser(const char* user) override;
  int GetDeviceTokenInfo(int deviceAutoId, int channelId, DeviceTokenInfo* out) override;
  int GetDeviceToken(const char* deviceSn, void* wParam, bool useCache, void* lParam) override;
  int GetPlayWndCount() override;
  int GetHwndPlayState(HWND window, PlayWndInfo* out) override;
  int GetGroupPlayState(const char* groupName, PlayWndInfo* out) override;
  bool IsRotatePollPaused() override;
  void GetLiveDeviceIds(std::vector<int32_t>* out) override;
  void SavePlayWndList() override;
  void GetSavedPlayWndList(std::vector<PlayWndInfo>* out) override;
  void AddResumeWnd(const PlayWndInfo* record) override;
  void GetResumeWndList(std::vector<PlayWndInfo>* out) override;
  void RemoveResumeWnd(const HWND* window) override;
  std::vector<PlayWndInfo>* GetPlayWndList(std::vector<PlayWndInfo>* out) override;
  int GetChannelPlayState(int storeId, int deviceAutoId, int channelId, PlayWndInfo* out) override;
  int HasPlayWndInState(int state) override;
  void GetPlayRequests(std::vector<PlayRequest>* out, HWND window) override;

  // Play requests: the channel's play token is asked for; its answer
  // (OnGetDeviceTokenRsp) starts the window.
  int StartPlayWindow(const char* deviceSn, HWND window, int mode, int timeLow, int timeHigh) override;
  int SeekAndPlayInSource(const std::string& deviceSn, HWND window, int64_t time, int recordSource,
                          int duration) override;
  int SeekAndPlay(const std::string& deviceSn, HWND window, int timeLow, int timeHigh) override;
  int SeekAndPlayInWindow(HWND window, int timeLow, int timeHigh) override;

  // Device capabilities, from the registry's cache.
  int GetDeviceFunctionUser(int type, int deviceAutoId, int requester) override;
  int CheckDeviceFunction(int function, HWND window) override;
  // -1 when a recorder's channel is asked at the service, else whether the
  // cached capabilities of the channel's device list function 6.
  int QueryDeviceFunction(const SdkQueryDeviceFunctionParam* request) override;
  // Asks for the capabilities of the request's device and of its playback
  // device that the player has not asked for yet.
  void RequestDeviceFunctions(const PlayRequest& request);

  // Cloud records around a time into the segment cache; 0 without a
  // request when the window would start beyond now.
  int GetCloudStorageContent(const std::string& deviceSn, int userValue, int time, int span) override;
  // The speed of a playback window: a command to the device inside its
  // stream, or a new GB28181 session; -1 when the window plays no record.
  int PlaybackControl(HWND window, int nSpeed, bool fullframe) override;
  // A point-of-sale clip without an address is fetched (its device's
  // segments cleared first), one with an address is signed.
  int GetCloudSignedUrl(GB28181Session* clip) override;

  // In-store listening clips beside a window's video, pause and resume
  // (qzsdk_module_audio_clips.cpp).
  int StartAudioWindow(const char* deviceSn, HWND window, int64_t videoTime, int recordSource,
                       const SdkAudioListItem* clip) override;
  int AppendAudioPlay(HWND window, const SdkAudioListItem* clip) override;
  int SetPausePlay(HWND window, bool pause, int timerOnly) override;
  int GetPausePlay(HWND window) override;

  // A window's sound and picture (qzsdk_module_window_settings.cpp): one
  // window is audible at a time.
  int SetWindowScale(HWND window, int px, int py, float scale) override;
  int SetWindowRatio(HWND window, int emScale) override;
  int ResetWindowScale(int, int, int) override { return 0; }
  int SetSpeakerVol(HWND window, int nValue, int notifyValue) override;
  int SetMuteSpeaker(HWND window, bool bMute) override;
  int GetSpeakerVol(HWND window) override;
  int GetMuteSpeaker(HWND window) override;
  int SetMixMuteSpeaker(HWND window, bool bMute) override;
  int NotifySpeakerState(HWND window, int flag) override;
  int RefreshPlayWnd(HWND window) override;
  int SetVideoImageFlip(const std::string& deviceSn, int channelId, bool flip) override;
  int GetVideoImageFlip(const std::string& deviceSn, int channelId) override;

  // One-minute replay of a live window (qzsdk_module_minute_play.cpp).
  int SetPlayMinTop(const char* deviceSn, HWND window, int percent) override;
  int SetPlayMinSpeed(const char* deviceSn, HWND window, int faster) override;
  int SetPlayMinStop(const char* deviceSn, HWND window) override;
  int SetPlayMinStart(const char* deviceSn, HWND window) override;
  int SetPlayMinPause(const char* deviceSn, HWND window) override;
  // The stop of a window ends its one-minute replay.
  void InitOneMinutePlay(const PlayWndInfo& record);

  // Device-side record lists into the segment cache.
  int QueryLocalHistory(const std::string& deviceSn, int startTime, int endTime) override;
  bool GetRecordSegments(std::string deviceSn, RecordSegmentInfo* out) override;
  int ClearRecordSegments(std::string deviceSn) override;

  // Stops and switches.
  int StopPlayerWindowBySn(const std::string& deviceSn) override;
  int StopPlayerWindowById(int storeId, int deviceAutoId, int channelId) override;
  int StopPlayerWindow(HWND window, int bTimeout) override;
  int StopPlayerWindow2(HWND window, int bTimeOut) override;
  int ReStartPlay(HWND window, int ignored) override;
  int StopAllPlayer(int mode) override;

  int SetControlAppId(int id) override;
  int SetPollMode(int mode) override;
  int GetPollMode() override { return pollMode_; }

  // Native callbacks, on the facade's threads: they only log and queue
  // the play events.
  int OnNetPlayInfo(const DeviceChannel* key, const void* data, int32_t length) override;
  int OnPlayerNotify(const DeviceChannel* key, int32_t code, const char* text) override;
  int OnPlaystateChange(const DeviceChannel* key, int32_t code, const char* text) override;
  int OnNativeIdle(int, int, int, int, int, int) override { return 0; }
  int OnNvrHistoryList(const DeviceChannel* key, int32_t flags,
                       const std::vector<std::pair<int32_t, int32_t>>* ranges) override;

  int64_t GetStreamStatistic(HWND window, int* out) override;
  char* SetStartParam(char* text) override;
  void SetLiveWndMap(const PlayWndCellMap& cells) override;
  void SetReplayWndMap(const PlayWndCellMap& cells) override;
  void ExchangePlayWnd(int a, int b) override;

  // Camera presets (qzsdk_module_presets.cpp).
  int GetDevDotList(const char* deviceSn, HWND window, int deviceAutoId, int channelIndex, int timeLow,
                    int timeHigh) override;
  int SnapShotUpload(int deviceAutoId, int channelIndex, int index) override;
  int SetDevDot(int deviceAutoId, int channelIndex, const char* name, int index) override;
  int DelDevDot(int deviceAutoId, int channelIndex, int index) override;
  int TurnDevDotById(int storeId, int deviceAutoId, int channelIndex) override;
  int TurnDevDot(int storeId, int deviceAutoId, int channelIndex, int index) override;
  int SetDevDotWatcher(int deviceAutoId, int channelIndex, int indexOrId, int time, int enable) override;
  int GetDevDotWatcher(const char* deviceSn, HWND window, int deviceAutoId, int channelIndex, int timeLow,
                       int timeHigh) override;
  int GetDevDotNameList() override;
  int AddDevDotName(const char* name) override;
  const DevDotList* FindDevDot(int deviceAutoId, int channelIndex) override;
  bool GetDevDot(int deviceAutoId, int channelIndex, DevDotList* out) override;
  const DevDotWatcher* FindDevDotTurn(int deviceAutoId, int channelIndex) override;
  bool ClearDevDotTurn(int deviceAutoId, int channelIndex, int presetId) override;
  const PresetCache* GetDevDotCache() override;

  // Snapshots, local MP4 recording and talk-back of a play window
  // (qzsdk_module_snapshots.cpp, qzsdk_module_local_record.cpp,
  // qzsdk_module_talk.cpp), and camera control (qzsdk_module_ptz.cpp).
  // A target file outside the user's folders keeps only its last
  // component, made safe, in the snapshot or record folder.
  int GetScreenShot(HWND window, const char* fullFileName, bool watermark) override;
  int ReportAct(HWND window, int ignored, int phase) override;
  int StartRecord(HWND window) override;
  int StopRecord(bool bSend) override;
  // Safe on any thread: the talk-back threads send through it.
  int Speak(HWND window, const void* data, int length) override;
  int StartSpeakFile(HWND window) override;
  int StopSpeakFile() override;
  int StartRecordMp4(HWND window, const char* fullFileName) override;
  int StopRecordMp4(void* p) override;
  HWND GetRecordMp4Wnd() override;
  int PlayerControl(HWND window, int emType) override;
  static constexpr int kPtzRight = 12;

  // Store inspections (qzsdk_module_inspection.cpp).
  int IsExamChanged() override;
  bool GetExamTemplates(std::vector<ExamTemplateInfo>* out) override;
  const ExamTemplateInfo* FindExamTemplate(int templateId) override;
  void GetExamTemplateItems(int templateId, std::vector<SdkExamItem>* out) override;
  void GetExamTemplateItems2(int templateId, std::vector<SdkExamItem>* out) override;
  int GetExamTemplateValue(int templateId) override;
  int CreateStoreExam(const SdkStoreExamInfo* exam, const SdkStoreExamDetail* detail,
                      ExamTemplateInfo examTemplate) override;
  int AduitStoreExam(int examId, int status) override;
  int GetExamTemplateType(int taskId) override;
  int GetExamTemplateFlag(int taskId) override;
  int SendQueryExamData(int queryType, int examStatus, const char* storeName, const char* startTime,
                        const char* endTime, int page, int pageSize, const char* userId, const char* storeIds,
                        const char* auditorId, const char* auditStatus, const char* templateIds) override;
  int GetExamPageData(int queryType, int examStatus, const char* startTime, const char* endTime, int page,
                      int pageSize, const char* userId, const char* storeIds, const char* auditorId,
                      const char* auditStatus) override;
  int GetExamCreatorList(const char* text, int value) override;
  int GetAdminList(int value) override;
  int GetExamAduitorList(const char* text, int value) override;
  const SdkStoreExamInfo* FindExamRecord(int examId) override;
  int GetExamRecords(std::vector<SdkStoreExamInfo>* out, int queryType) override;
  bool DeleteStoreExam(int examId) override;
  bool DeleteStoreExams(int id) override;
  int SendQueryExamDetails(int examId, int second) override;
  int GetExamDetails2(int first, int second) override;
  int GetExamDetail(SdkStoreExamDetail* out, int examId) override;
  int ExamStub() override { return 1; }
  bool GetExamResultItems(std::vector<SdkExamNameItem>* out) override;
  int GetExamTaskList(int page, int count, int userId, int exceedStatus) override;
  bool GetExamTask(int first, int second) override;
  bool GetExamTemplateAll(int value) override;
  int GetExamTaskDetails(int taskId, int second, int third) override;
  bool GetExamTemplate(int taskId, ExamTemplateInfo* out) override;
  int GetExamTemplateDetails(int first, int second, int third, int fourth) override;
  bool IsExamTemplateKnown(const SdkStoreExamInfo* exam) override;
  void SetExamDraft(const SdkStoreExamInfo* exam) override;
  const SdkStoreExamInfo* GetExamDraft(int examId) override;
  int CheckTaskState(int value) override;

  // Store events, statistics, widgets, signed URLs (qzsdk_module_events.cpp).
  int CreateStoreEvent(const SdkStoreEventInfo* event) override;
  int CreateReportEvent(const SdkReportEventInfo* event) override;
  int GetEventList(const char* type, int count, int page, const char* startTime, const char* endTime, int propertyId,
                   int storeId) override;
  int UploadStatistics(const std::string& url, const std::string& body, const std::string& header) override;
  int CheckStoreWidget(const SdkStoreWidgetParam* param) override;
  int BatchSignedUrl(std::vector<std::string>* urls, uint8_t request, int value) override;
  int GetPollGroupState(int value) override;
  int CheckPollGroupState(int groupId) override;
  void ReportActEx(bool minimised) override;
  uint8_t GetStoresDetail(int value) override;
  // The worker command of a pushed message's sound, 0 for none.
  static int PushSoundCommand(int32_t subType);

  // The caches of the presets and inspections belong to one account.
  void BindCachesToAccount(const std::string& account);

  // The module's own slots.
  virtual int StopOtherWndPlayers(HWND window, bool notify);
  virtual HWND FindPlayWndByChannel(int storeId, int deviceAutoId, int channelId);
  virtual HWND FindPlayWndBySn(const std::string& deviceSn);
  virtual int StopPlayerWindow3(HWND window, int bTimeout);

  // Final reports and stop of every window, without worker commands.
  void ExistAppReport();
  // Starts a token-answered request in its window: the device stream when
  // `url` is empty, else that media URL. 0 started or handed on, 1 no
  // facade or no window, 2 no stream serial or token, 3 a tour holds the
  // window or the device, 4 the native start failed.
  int StartPlay(PlayRequest request, std::string url);
  // Swaps the stream of the device's playback window (GB28181 speed
  // change); codes as StartPlay, 3 also when the device is not in playback.
  int ReplacePlay(PlayRequest request, std::string url);
  // Fills a tour window with its step's stream: 0 started, handed on or
  // failed with an error code; 1 the step is not the window's any more or
  // the start failed.
  int StartPollPlay(PlayRequest* request, int errorCode, std::string url);
  // An occupied window gives way to the new request's stream.
  void SwitchPlayer(HWND window, int bTimeout, PlayRequest request, std::string url);
  // Stops the record's native player; the facade's result, false on the
  // player-command path or without a facade.
  bool StopNativePlayer(const PlayWndInfo& record, int reason);

  // Worker.
  void StartWorker();
  void PostWorkerCommand(int command);
  void PostWorkerRecord(int command, const PlayWndInfo& record);
  int TakeWorkerCommand();
  void StopWorker();
  // Commands the worker has run so far (tests wait on it).
  uint64_t WorkerTurns();

  // Store playback-limit checks, sent one at a time.
  bool QueueStoreLimitCheck(int storeId, HWND window);
  int NextStoreLimitCheck(StoreLimitCheck* inout);
  size_t PendingStoreLimitChecks() const { return storeLimitChecks_.size() + (storeLimitInFlight_ ? 1 : 0); }

  // Reference clock after a camera move.
  int QueueRefClockWindow(HWND window);
  HWND TakeRefClockWindow();

  // Activity-report builders.
  void ReportPlayStart(const PlayWndInfo& record);
  void ReportPlayEnd(const PlayWndInfo& record);
  void ReportSnapshot(const PlayWndInfo& record);
  void ReportRecordStart(const PlayWndInfo& record);
  void ReportRecordEnd(const PlayWndInfo& record);
  // Seconds played, -1 when the window has no record; isLive 0 for a
  // playback window. Safe on any thread.
  int GetPlayingTime(HWND window, int* isLive);
  // What the activity reporter asks about a viewed window.
  IActPlayerInfo& ActPlayerInfo() { return actPlayerInfo_; }

  // Replaces the module's own command thread and talk-back capture (not
  // owned); null restores them.
  void SetPeers(IQzSdkPeers* peers);
  // The module's own command thread and talk-back capture.
  QzSdkThreads& Threads() { return *threads_; }
  IQZNativeSDK* Native() const { return native_; }
  CPlayWndRegistry& Registry() { return *registry_; }
  CTourPlayLists& TourLists() { return tourLists_; }
  const char* AdapterText() const { return adapter_; }

  // The window's record; a zeroed one when the window plays nothing.
  PlayWndInfo PlayRecordOf(uint32_t window) const;
  // Tells the client through hublet's manager.
  static void Tell(UINT message, WPARAM wParam, LPARAM lParam);

  // Point-of-sale trades, scan-code playback and store-duty alarms.
  int GetTradeList(const SdkTradeListParam* query, const char* storeIds) override;
  int SendTradeInfo(HWND window) override;
  // The point-of-sale window table: where each playback window's trade
  // requests have read up to. A playback start registers its window with
  // cursor 0; a time of 0 registers nothing.
  bool GetPosWindow(uint32_t window, PosWindowEntry* out) const;
  void SetPosWindow(int64_t playTime, uint32_t window, int32_t cursor, int32_t storeId);
  int SendQueryTradeList(std::string tradeNum) override;
  int GetTradeInfo(const char* tradeNo, TradeInfo* out) override;
  int GetTradeInfoByKey(HWND window, TradeInfo* out) override;
  int GetUnboundTrades(std::vector<TradeInfo>* out) override;
  int SendPosTradePlay(int storeId, int deviceAutoId, int channelId, HWND window, int timestamp,
                       const char* tradeNo) override;
  int GetWindowTrades(HWND window, std::vector<TradeInfo>* out) override;
  int SendPosTradePlayLimit(const char* sn, HWND window, int timestamp, int limit) override;
  int ClearTrades(HWND window) override;
  int StartPlayBack_ScanCode(int storeId, int deviceAutoId, int channelId, HWND window, int64_t timestamp) override;
  int SendQueryAlarmNights(int alarmType, int status, const char* storeName, const char* alarmTime,
                           const char* treatedTime, int page, int limit) override;
  int SendStatusAlarmNights(int alarmStatus, int alarmId) override;
  int SetSelectAlarmNights(int alarmId, int selectState) override;
  int GetAuthoritySwitch(int kind) override;
  int GetAlartData(std::vector<SdkAlarmInfoItem>* out, int status) override;
  int GetAlartDataCount(int status) override;
  int GetAlarmPlayCount() override;
  int AddAlartPlayerData(int status, const char* alarmId) override;
  int ClearAlarmPlayList() override;
  int StartAlartPlayer(HWND window) override;
  int StopAlartPlayer(HWND window) override;
  void StartAlarmTimer();
  void StopAlarmTimer();
  // Queues the notification sound of a pushed message of that type (21
  // human alarm, 23 blacklist, 18 face shop, 8 detachment); other types ring
  // nothing.
  void PostMessageSound(int pushedType);
  // The [Authority] switches; read from the program's system.ini until a
  // record is given here.
  void SetSystemSettings(const CIniSettings& settings);
  // Replaces the sound output (not owned); null restores the platform's.
  void SetSoundOutput(IAlarmSoundOutput* output);

 private:
  class PlayerInfoForReports final : public IActPlayerInfo {
   public:
    explicit PlayerInfoForReports(CQzSdk& module) : module_(module) {}
    int GetPlayingTime(int32_t window, int* isLive) override;
    int GetStreamStatistic(int32_t window, int* function) override;

   private:
    CQzSdk& module_;
  };

  // How a stop variant differs from the others.
  struct StopVariant {
    const char* tag;
    bool stopTourPlayers;
    int nativeReason;
    bool removePending;
    bool lockPlayback;
  };
  int StopWindow(HWND window, int bTimeout, const StopVariant& variant);
  bool IsParked(const PlayWndInfo& record) const;
  void ForgetParkedWindow(uint32_t window);

  // How ReplacePlay differs from StartPlay.
  struct StartVariant {
    const char* tag;
    bool replace;
  };
  int StartWindow(const PlayRequest& request, const std::string& url, const StartVariant& variant);
  int StartWindowRecord(const PlayRequest& request, const std::string& url, const StartVariant& variant);
  // How far a device stream's native start came.
  enum class DeviceStart { kNotMade, kMadeNotPlaying, kPlaying };
  DeviceStart StartDeviceStream(const PlayRequest& request, const DeviceChannel& key, const StartVariant& variant);
  void PostPlayerCommand(int command, const DeviceChannel& key, const PlayerTask& task);
  PlayOption RenderOption(const char* tag) const;
  // The shared road of the play requests; `mode` as the token request's.
  struct PlayAsk {
    const char* tag;
    int mode;
    bool inSource;  // a seek in a record source (slot 32)
  };
  int AskPlayToken(PlayRequest request, const PlayAsk& ask);
  // The request the window's record says it plays.
  std::optional<PlayRequest> CurrentRequestOf(const PlayWndInfo& record) const;
  void FreeWindowsFor(const PlayRequest& request, int32_t state, const PlayWndInfo& record, bool inSource);
  int OnGetDeviceTokenRsp(void* result, void* request);
  int OnGetDeviceFunctionRsp(void* result, void* record);
  int OnQueryDeviceFunctionRsp(void* result, void* param);
  void AnswerToken(const SdkResult& result, PlayRequest request);
  bool IsAnswerDropped(const PlayRequest& request) const;
  void RefuseFailedLive(const SdkResult& result, uint32_t window);
  // A token the service did not give a window that waits for it (live, or
  // a playback asked for again) is asked for again later, while the window
  // says it waits.
  void RetryTokenLater(const PlayRequest& request);
  // A playback whose media source gave up (the service went away under
  // it) is asked for again from where it had got to; while the service
  // gives no token the window waits for it as a live window does.
  void PlayAgainWhereItStopped(const PlayWndInfo& record);
  // One more start of the channel's lost stream, at most kMaxReplays in a
  // row (a picture ends the row); false when they are used up.
  bool TakeReplayTurn(const DeviceChannel& key);
  int OnTokenRetryTimer(void* data, void* extra);
  void PlayAnsweredPlayback(const SdkResult& result, PlayRequest request, const SdkChannelInfo& channel);
  void AskCloudRecording(PlayRequest request, const SdkChannelInfo& channel);
  // Kills the tour timer of a record in a tour state.
  static void KillTourTimer(const PlayWndInfo& record);
  // The shared end of StopAllPlayer and ExistAppReport: reports, native
  // stop, requests dropped, 2910; the records of the visited windows.
  void StopEveryRecord(bool keepPlayback, bool postDeletes);
  void Notify(uint32_t message, const PlayWndInfo& record, LPARAM lParam);

  void WorkerProc();
  void RunWorkerCommand(int command);
  void SavePlayerRecords();
  void DeletePlayerRecords();
  void ExchangeQueuedWnds();
  // (tag, cell) of the window's page; tag 0 when no page shows it. Called
  // with the worker lock held.
  std::pair<int, int> CellOfLocked(uint32_t window) const;

  // Handlers of the preset, inspection and store-event answers.
  void RegisterRequestHandlers();
  void RegisterPresetHandlers();
  bool IsPresetAskBlocked(const char* deviceSn, HWND window, int timeLow, int timeHigh);
  void PauseRefClockForTurn(int storeId, int deviceAutoId, int channelIndex);
  int OnDevDotItem(void* data, void* extra);
  int OnDevDotListEnd(void* data, void* extra);
  int OnSetDevDotRsp(void* data, void* extra);
  int OnDelDevDotRsp(void* data, void* extra);
  int OnTurnDevDotRsp(void* data, void* extra);
  int OnSetDevDotWatcherRsp(void* data, void* extra);
  int OnGetDevDotWatcherRsp(void* data, void* extra);
  int OnDevDotNamesRsp(void* data, void* extra);
  int OnSnapShotUploadRsp(void* data, void* extra);
  // Talk-back reports and camera-control answers.
  void RegisterCaptureEvents();
  int OnStartRecordInd(void* data, void* extra);
  int OnTalkEncodeResult(void* data, void* extra);
  int OnTalkSendResult(void* data, void* extra);
  int OnPlayerControlRsp(void* data, void* extra);
  int OnUserDeviceAuthRsp(void* data, void* extra);
  // False, with 2804 to the client, when the user may not move cameras.
  static bool HasPtzRight(const char* tag);
  // Ends the recording of the recording window; false when the facade
  // did not end it.
  bool EndMp4Recording(const PlayWndInfo& record);
  uint32_t speakFileWindow_ = 0;
  void RegisterExamHandlers();
  int OnExamTemplateItem(void* data, void* extra);
  int OnExamTemplatesEnd(void* data, void* extra);
  int OnGetExamTemplateRsp(void* data, void* extra);
  int OnExamTaskTemplateItem(void* data, void* extra);
  int OnExamTaskTemplateItem2(void* data, void* extra);
  int OnExamTaskDetailLine(void* data, void* extra);
  int OnGetExamTaskDetailsRsp(void* data, void* extra);
  int OnExamTaskDetailsEnd(void* data, void* extra);
  int ForwardCreatedExam(void* data, void* extra);
  int OnExamCountRsp(void* data, void* extra);
  int OnDeleteStoreExamRsp(void* data, void* extra);
  int OnGetStoreExamPageRsp(void* data, void* extra);
  int OnGetStoreExamDetailsRsp(void* data, void* extra);
  int OnGetExamTaskListRsp(void* data, void* extra);
  int OnGetExamTaskRsp(void* data, void* extra);
  int OnExamResultItem(void* data, void* extra);
  int OnExamTaskAnswer(void* data, void* extra);
  int OnExamTaskItem(void* data, void* extra);
  int OnAddStoreExamRsp(void* data, void* extra);
  int OnAddAutoSaveDraft(void* data, void* extra);
  void RegisterEventHandlers();
  int OnServerMsgPushNtf(void* data, void* extra);
  int OnBusConfigDetailRsp(void* data, void* extra);
  // The signed addresses are ready: the window that asked gets the answer
  // (its handle value as lParam).
  int OnBatchSignedUrlRsp(void* data, void* extra);
  // An answer the player passes on as it came: (R, D) to the client.
  template <UINT Message>
  int ForwardTo(void* data, void* extra) {
    ForwardAnswer(Message, data, extra);
    return 0;
  }
  // Logs a failed result, then tells the client.
  static void ForwardAnswer(UINT message, void* data, void* extra);
  static void TellClient(UINT message, const void* wParam, const void* lParam);
  int OnRefClockTimer(void* data, void* extra);
  int OnRecentPlayTimer(void* data, void* extra);
  int NativePlayingMs(const PlayWndInfo& record);
  ActivityEntry EntryOf(int32_t kind, const PlayWndInfo& record, int32_t position, bool withModule);

  void StopTourPlayer(const PlayWndInfo& record) override;
  void NotifyTourRecord(uint32_t message, const PlayWndInfo& record) override;
  PlayWndInfo CurrentTourRecord(uint32_t window) override { return PlayRecordOf(window); }

  // Play events (2916-2926, 2940, 2941) on the GUI thread.
  void RegisterPlayEvents();
  std::optional<PlayWndInfo> RecordOfKey(const void* data) const;
  std::optional<PlayWndInfo> RecordOfPlayerEvent(const void* data, const char* tag) const;
  int OnLoadPlayerLoading(void* data, void* extra);
  int OnPlayerReady(void* data, void* extra);
  int OnPlayLimitCheck(void* data, void* extra);
  int OnLoadNetworkDataFailed(void* data, void* extra);
  int OnMinPlayProgress(void* data, void* extra);
  int OnPlaybackOccupied(void* data, void* extra);
  int OnExceedMaxStreemNum(void* data, void* extra);
  int OnDeviceReplay(void* data, void* extra);
  // The stream of a live window lost its server and connects again, or is
  // logged in again: the window is told it waits, or that it waits no more.
  int OnPlayerReconnecting(void* data, void* extra);
  int OnPlayerReconnected(void* data, void* extra);
  int OnPlaybackControl(void* data, void* extra);
  int OnPlayerLoading2(void* data, void* extra);
  int OnHlsNoframe(void* data, void* extra);
  int OnFfplayerPlaySuccess(void* data, void* extra);
  int OnFfplayerPlayError(void* data, void* extra);
  void ReapplyVideoFlip(const std::string& deviceSn);
  // Cloud-storage answers (2388-2391).
  void RegisterCloudEvents();
  int OnGetCloudStorageListRsp(void* result, void* param);
  int OnGetCloudStorageItem(void* data, void* extra);
  int OnGetCloudStorageListFin(void* result, void* param);
  int OnGetCloudStorageRsp(void* result, void* data);
  // Point-of-sale cloud clips and their signed addresses (2392, 2393).
  void RegisterCloudClipEvents();
  int OnGetPosCloudDownloadRsp(void* result, void* data);
  int OnGetSignedUrlRsp(void* result, void* data);
  // The store playback-limit answer (2270) and the stops it makes.
  void RegisterStoreLimitEvents();
  int OnCheckStoreLimitRsp(void* result, void* data);
  void StopForStoreLimit(HWND window);
  // The window's sound: muted at volume 0, through its audio link in
  // audio mode 2, else the video's own sound at that volume.
  void ApplyAudio(PlayWndInfo& record, int volume);
  // Silences another audible window before this one gets the sound.
  void SilenceOtherAudible(uint32_t window);
  // The one-minute replay's window record; nullopt (logged) when the window
  // or the device's replay is missing.
  std::optional<PlayWndInfo> MinutePlayRecord(const char* deviceSn, HWND window, const char* failure) const;
  // GB28181 play and speed answers (2395, 2400) and the player's position,
  // forced stop and missing pictures (2927-2929).
  void RegisterGb28181Events();
  int OnGB28181VideoPlayRsp(void* result, void* data);
  int OnGB28181SpeedRsp(void* result, void* data);
  int OnPlayerProgress(void* data, void* extra);
  int OnPlayerStopNtf(void* data, void* extra);
  int OnPlayerNoFrameNtf(void* data, void* extra);
  void TellGbFailure(int32_t code, uint32_t window, bool channelLimitStops);
  bool IsGbAnswerStale(const GB28181Session& session, const char* tag) const;
  PlayRequest RequestOfGbSession(const GB28181Session& session) const;
  // The signed-in user's id; 0 before a sign-in.
  static int32_t SignedInUserId();
  // Record-list answers (2944, 2396, 2397, 2399).
  void RegisterRecordEvents();
  int OnNvrHistoryListEvent(void* data, void* extra);
  int OnGB28181QueryRecordRsp(void* data, void* extra);
  int OnGB28181QueryRecordItem(void* data, void* extra);
  int OnGB28181LossRateRsp(void* data, void* extra);

  std::unique_ptr<QzSdkThreads> threads_;
  IQzSdkPeers* peers_ = nullptr;
  IQZNativeSDK* native_ = nullptr;
  INativeSDKEventHandler nativeHandler_;
  uint32_t mp4Window_ = 0;
  char adapter_[256] = {};
  QZReportInfo reportInfo_;
  bool hasReportInfo_ = false;
  std::unique_ptr<CPlayWndRegistry> registry_;
  CTourPlayLists tourLists_;
  TokenRetries tokenRetries_;
  PlayerInfoForReports actPlayerInfo_{*this};

  std::mutex workerLock_;  // commands, the three record lists, the page maps
  std::condition_variable workerWake_;
  std::thread worker_;
  bool workerRunning_ = false;
  uint64_t workerTurns_ = 0;
  std::deque<int> workerCommands_;
  std::vector<PlayWndInfo> recordsToAdd_;
  std::vector<PlayWndInfo> recordsToRemove_;
  std::vector<std::pair<int, int>> cellSwaps_;
  PlayWndCellMap liveCells_;
  PlayWndCellMap replayCells_;

  // The query type whose page is asked for; its records go when it comes.
  std::optional<int32_t> pendingExamQuery_;
  // Trades and store-duty alarms.
  void RegisterTradeEvents();
  void RegisterDutyAlarmEvents();
  int OnGetTradeListRsp(void* data, void* extra);
  int OnGetTradeListItem(void* data, void* extra);
  int OnGetTradeListFin(void* data, void* extra);
  int OnGetAlarmInfoRsp(void* data, void* extra);
  int OnGetAlarmInfoItem(void* data, void* extra);
  int OnGetAlarmInfoEnd(void* data, void* extra);
  int OnGetAlarmTreatedRsp(void* data, void* extra);
  int OnAlarmNightTimer(void* data, void* extra);
  void AddAlarmPlayList(const SdkAlarmInfoItem& alarm);
  // Runs a sound command (1-5) on the worker; true when command 1 is to
  // ring again.
  bool RunSoundCommand(int command);
  void RequeueAlarmSound();
  bool StartAlarmSound();
  bool StartMessageSound(int command);
  bool PlaySoundFile(const std::string& path);
  CIniSettings SystemSwitches();
  // The user's alarm and message entries as the GUI thread saw them when it
  // queued a sound; the worker reads only this copy.
  void TakeSoundSettings();
  PosWindowTable posWindows_;
  struct AlarmQuery {
    int32_t type = 0;
    int32_t page = 0;
    int32_t limit = 0;
  } lastAlarmQuery_;
  std::mutex soundLock_;  // the settings copy, the output, the reported files
  UserConfig soundSettings_;
  std::unique_ptr<IAlarmSoundOutput> ownSoundOutput_;
  IAlarmSoundOutput* soundOutput_ = nullptr;
  std::optional<CIniSettings> systemSettings_;

  std::deque<StoreLimitCheck> storeLimitChecks_;
  // The check sent and not answered yet, and when it went (seconds).
  std::optional<StoreLimitCheck> storeLimitInFlight_;
  int32_t storeLimitSentAt_ = 0;
  std::vector<RefClockEntry> refClockQueue_;
  int32_t controlAppId_ = kTourControlAppId;
  int32_t pollMode_ = 0;

  // Tours: the rotate and in-group tours over the layout's windows, group
  // tours of one window each with a step timer of their own, and their
  // controls (qzsdk_module_tours.cpp, qzsdk_module_tour_control.cpp).
 public:
  static constexpr int kFirstGroupTourTimerId = 2993;
  int StartPlayWindows(const PollPlayMap* entries) override;
  int StartGroupPoll(HWND window, const std::vector<PollPlayItem>* items) override;
  int StartRotatePoll(RotatePollState* state) override;
  int StartPollInGroup(RotatePollState* state) override;
  int PausePoll(int pollType, bool pause, HWND window) override;
  int StopPoll(int pollType, HWND window) override;
  int NextPoll(int pollType, HWND window) override;
  int StopAllPoll() override;
  // The group-tour step; ids below 2992 are not the module's.
  void OnTimer(int timerId, int value) override;
  // Group-tour step timers are registered as they are taken, so the driver
  // window hands them to this module; they run OnTimer.
  int OnEvent(int eventId, void* data, void* extra) override;
  int AddTourWindowRecord(PlayWndInfo record);
  void StopTourWindowPlayers(PlayWndInfo record);
  void ParkPlayer(HWND window, PlayWndInfo record);
  bool PruneParkedPlayers(HWND window);
  // Stops the tour players of every window that show another channel than
  // the window's record; `notify` sends 2902 for each window that lost one.
  void CleanupTourPlayers(bool notify);
  // Replaces the module-set peers of the tours (not owned); null restores.
  void SetTourPeers(ITourPeers* peers) { tourPeers_ = peers; }

 private:
  struct LayoutTour;
  struct TourTake;
  ITourPeers& TourPeers();
  void RegisterTourTimers();
  int UpdateRemotePoll(void* data, void* extra);
  int UpdatePollInGroup(void* data, void* extra);
  int OnTourCleanupTimer(void* data, void* extra);
  int OnGroupTourTimerEvent(void* data, void* extra);
  bool IsTourChannelOnline(const SdkPollChannel& channel, SdkChannelInfo* out);
  int32_t FirstOnlineChannel(const PollGroupInfo& group, int32_t from);
  size_t FindLayoutGroup(RotatePollState& st, const std::vector<PollGroupInfo>& groups, const LayoutTour& tour);
  int RunLayoutStep(RotatePollState& st, const LayoutTour& tour);
  int VisitLayoutWindows(RotatePollState& st, const PollGroupInfo& cur, int32_t keep, const LayoutTour& tour);
  void DropLayoutWindows(const RotatePollState& st, const LayoutTour& tour);
  void EmptyLayoutWindow(HWND window, const LayoutTour& tour);
  void TakeTourWindow(const TourTake& take);
  void HandOverTourRecord(PlayWndInfo record);
  void LeaveTour(const PlayWndInfo& record);
  void StepGroupTour(int timerId);
  // The stop of every window also stops what its tours left running.
  void StopEveryTourPlayer();
  // A module that goes leaves no tour timer to reach the next one.
  void KillTourTimers();
  ITourPeers* tourPeers_ = nullptr;
};

// A window handle as the records keep it, and back.
uint32_t WindowKey(HWND window);
HWND WindowHandle(uint32_t window);
// The native key of a record: its stream serial, the channel index's low
// byte and its upload rate (a GB28181 link for a GB28181 camera).
DeviceChannel NativeKeyOf(const PlayWndInfo& record);
