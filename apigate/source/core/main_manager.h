#pragma once
// The process-wide manager of the request pipeline: the pending requests,
// the pool that runs them, the login token, the service domain table, the
// registered notify callback and the result caches.
//
// Lock order: the manager lock before RequestLock; the notify callback is
// never called while either is held.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "apigate/human_alarm_records.h"
#include "apigate/inspection_records.h"
#include "apigate/sdk_records.h"
#include "apigate/sdk_result.h"
#include "core/corekit_use.h"
#include "core/sdk_request.h"
#include "downloads/download_list.h"

class CThreadPoolExecutor;

class CMainManager {
 public:
  // The manager, created on first use; null when it cannot be created.
  static CMainManager* GetInstance();
  // Destroys the manager when one exists (Sdk_Free).
  static void DestroyInstance();

  virtual ~CMainManager();
  CMainManager(const CMainManager&) = delete;
  CMainManager& operator=(const CMainManager&) = delete;

  // --- request queue
  int NextSequence();
  // Queues a copy of the message and hands its task to the pool; returns 1.
  // With `replacePending`, an older pending message of the same command is
  // dropped first (never for the exempt commands).
  int PostRequest(const SdkRequest* message, bool replacePending);
  // Builds and posts a message; returns 0 (the post methods' result).
  int Post(int group, int command, void* param1, void* param2, bool replacePending);
  int TakePendingRequest(int sequence, SdkRequest* out);
  size_t PendingCount();
  CThreadPoolExecutor* Pool() { return pool_; }

  // --- results
  void SetNotifyCallback(NotifyCallback callback) { callback_.store(callback); }
  NotifyCallback GetNotifyCallback() const { return callback_.load(); }
  // Hands a result to the host's callback (see webRunable::Notify).
  int NotifyHost(int msgId, void* data, void* extra, int dataSize, int extraSize);

  // --- session
  std::string GetToken();
  void SetToken(const std::string& token);
  void SetLoggedIn(bool loggedIn) { loggedIn_.store(loggedIn ? 1 : 0); }
  bool IsLoggedIn() const { return loggedIn_.load() != 0; }
  int AddDomain(int serviceIndex, std::string url);
  std::string GetDomain(int serviceIndex);
  void ResetSession();
  void SetWidgetFlag(int32_t value) { widgetFlag_.store(value); }
  int32_t GetWidgetFlag() const { return widgetFlag_.load(); }
  void SetUserId(int32_t value) { userId_.store(value); }
  int32_t GetUserId() const { return userId_.load(); }
  void SetBusinessId(int32_t value) { businessId_.store(value); }
  int32_t GetBusinessId() const { return businessId_.load(); }
  void SetIsUpSource(int32_t value) { isUpSource_.store(value); }
  int32_t GetIsUpSource() const { return isUpSource_.load(); }
  // Also loads the download list from the folder's store.
  void SetUserDirPath(const std::string& folder);
  std::string GetUserDirPath();

  // --- the download list (its own lock; notices go out after it is released)
  DownloadList& Downloads() { return downloads_; }

  // --- result caches (each under the manager lock)
  int SetStoreList(std::vector<SdkStoreInfo> stores);
  int TakeStoreList(std::vector<SdkStoreInfo>* out);
  int AppendChannelList(const std::vector<SdkChannelInfo>* channels);
  int TakeChannelList(std::vector<SdkChannelInfo>* out);
  int SetSignedUrlList(const std::vector<std::string>* urls);
  int TakeSignedUrlList(std::vector<std::string>* out);
  int SetCashStores(const std::vector<int32_t>* first, const std::vector<int32_t>* second,
                    const std::vector<int32_t>* third);
  int GetCashStores(std::vector<int32_t>* first, std::vector<int32_t>* second, std::vector<int32_t>* third);
  void SetReportStoreIds(const std::vector<int32_t>& ids);
  void GetReportStoreIds(std::vector<int32_t>* out);
  void AppendActReports(const std::vector<SdkActReportItem>& reports);
  void TakeActReports(std::vector<SdkActReportItem>* out);
  int AddAlarmSetDevice(const SdkAlarmSetDevice& device, bool clearFirst);
  int GetAlarmSetDevices(std::vector<SdkAlarmSetDevice>* out, bool clear);
  int AddAlarmSetUser(const SdkUserInfo& user, bool clearFirst);
  int GetAlarmSetUsers(std::vector<SdkUserInfo>* out, bool clear);
  int AddAlarmSetAlias(std::string alias, bool clearFirst);
  int GetAlarmSetAliases(std::vector<std::string>* out, bool clear);
  int SetHumanAlarmTelList(const std::map<std::string, int32_t>* channels);
  int GetHumanAlarmTelList(std::map<std::string, int32_t>* out);
  int SetHumanAlarmUserList(const std::map<int32_t, std::vector<SdkUserInfo>>* users);
  int GetHumanAlarmUserList(std::map<int32_t, std::vector<SdkUserInfo>>* out);
  int SetOperateLogContent(const std::map<int32_t, std::string>* contents);
  int GetOperateLogContent(std::map<int32_t, std::string>* out);
  // The store managers the human-alarm batch edit sends.
  void SetHumanStoreManagers(std::vector<SdkHumanStoreManager> managers);
  std::vector<SdkHumanStoreManager> GetHumanStoreManagers();
  void SetPulledMsgCount(int32_t count);
  int32_t GetPulledMsgCount();
  // Raises the running count by `count` in one step and returns the count
  // before, so concurrent pulls never share a local id.
  int32_t ReservePulledMsgIds(int32_t count);
  int SetDevDotNameList(const std::vector<SdkDevDotNameInfo>* names);
  int TakeDevDotNameList(std::vector<SdkDevDotNameInfo>* out);
  void SetStoreTagList(const std::vector<SdkStoreTagInfo>* tags);
  bool GetStoreTagList(std::vector<SdkStoreTagInfo>* out);
  void SetStoreReportDetail(const std::vector<SdkStoreReportInfo>* reports);
  bool GetStoreReportDetail(std::vector<SdkStoreReportInfo>* out);
  void SetUpdatePopupList(const std::vector<SdkUpdatePopupInfo>* popups);
  bool GetUpdatePopupList(std::vector<SdkUpdatePopupInfo>* out);
  // The inspection detail the complete form read last.
  int SetStoreExamDetail(const SdkStoreExamDetail* detail);
  int GetStoreExamDetail(SdkStoreExamDetail* out);
  int SetExamDataList(std::vector<SdkStoreExamInfo> exams);
  int TakeExamDataList(std::vector<SdkStoreExamInfo>* out);

  // --- lists staged by exports for their handlers (under StagingLock)
  void StagePlanLists(bool modify, const std::vector<SdkUserInfo>& receivers,
                      const std::vector<SdkPlanChannelItem>& channels);
  std::vector<SdkUserInfo> GetCreatePlanReceivers();
  std::vector<SdkPlanChannelItem> GetCreatePlanChannels();
  std::vector<SdkUserInfo> GetModifyPlanReceivers();
  std::vector<SdkPlanChannelItem> GetModifyPlanChannels();

 private:
  CMainManager();
  void AnswerRefusedRequest(int sequence, int failureResultId, int32_t extra);
  void PostDownloadRequest(const SdkDownloadUrlRecord& task);
  void NotifyDownload(int msgId, const SdkDownloadUrlRecord& task);

  CThreadPoolExecutor* pool_ = nullptr;
  std::atomic<NotifyCallback> callback_{nullptr};
  std::atomic<int32_t> sequence_{0};
  std::atomic<int32_t> loggedIn_{0};
  std::atomic<int32_t> userId_{0};
  std::atomic<int32_t> businessId_{0};
  std::atomic<int32_t> isUpSource_{0};
  std::atomic<int32_t> widgetFlag_{0};
  DownloadList downloads_{[this](const SdkDownloadUrlRecord& task) { PostDownloadRequest(task); },
                          [this](int msgId, const SdkDownloadUrlRecord& task) { NotifyDownload(msgId, task); }};

  lMutex lock_;  // guards everything below
  std::string token_;
  std::map<int, std::string> domainTable_;
  std::string userDirPath_;
  int32_t pulledMsgCount_ = 0;
  std::vector<SdkStoreInfo> storeList_;
  std::vector<SdkChannelInfo> channelList_;
  std::vector<std::string> signedUrls_;
  std::vector<int32_t> cashStores_[3];
  std::vector<int32_t> reportStoreIds_;
  std::vector<SdkActReportItem> actReports_;
  std::vector<SdkAlarmSetDevice> alarmSetDevices_;
  std::vector<SdkUserInfo> alarmSetUsers_;
  std::vector<std::string> alarmSetAliases_;
  std::map<std::string, int32_t> humanAlarmTelList_;
  std::map<int32_t, std::vector<SdkUserInfo>> humanAlarmUserList_;
  std::map<int32_t, std::string> operateLogContent_;
  std::vector<SdkHumanStoreManager> humanStoreManagers_;
  std::vector<SdkDevDotNameInfo> devDotNames_;
  std::vector<SdkStoreTagInfo> storeTags_;
  std::vector<SdkStoreReportInfo> storeReports_;
  std::vector<SdkUpdatePopupInfo> updatePopups_;
  std::vector<SdkStoreExamInfo> examDataList_;
  SdkStoreExamDetail examDetail_{};

  // Guarded by StagingLock, not by the manager lock.
  std::vector<SdkUserInfo> createPlanReceivers_;
  std::vector<SdkPlanChannelItem> createPlanChannels_;
  std::vector<SdkUserInfo> modifyPlanReceivers_;
  std::vector<SdkPlanChannelItem> modifyPlanChannels_;
};
