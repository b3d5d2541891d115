#pragma once
// The main module: the feature-request hub. It loads the signed-in user's
// stores and groups into the store registry and says when the organisation
// is complete (2672), pulls the message centre category by category, logs
// in to the push-message server and turns pushed messages into cached
// messages with their texts and pictures, and keeps the session alive with
// a 60-second timer on the driver window.
//
// Everything runs on the GUI thread except the worker, which repeats the
// store-list requests; it shares only its job queue and reports through
// queued events. An answer that arrives when no request of its kind is
// outstanding in the current session (a logout came between) is dropped.
#include <memory>
#include <string>

#include "hublet/hublet_main.h"
#include "modules/main/main_worker.h"

struct SdkResult;

class CMain final : public HubletMain {
 public:
  CMain();
  // With the worker's job runner given (the module's own by default).
  explicit CMain(CMainWorker::JobRunner jobRunner);
  // Stops the worker with a bound (its late work is dropped), then resets.
  ~CMain() override;

  void Reset() override;
  int GetAllStoreList() override;
  int GetAllGroupList() override;
  int GetStoreInfo(int storeId, SdkStoreInfo* out) override;
  int StartLoginActiveTimer() override;
  void GetGroupList(std::vector<GroupInfo>* out) override;
  int GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) override;
  int GetWidgetStoreList(const char* widgetId) override;
  int GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) override;
  int GetWidgetScene(const SdkWidgetSceneParam* param) override;
  int IsControlledStore(int storeId) override;
  void RefreshOrg() override;

  int SetFilterMsg(const MsgFilterSetting* setting) override;
  int GetMsgSetting(int category) override;
  int UpdateMsgState(const SdkMsgInfo* message) override;
  int IsMsgPullFinished() override { return m_msgPullFinished; }
  int GetNewMsgFlags() override;
  int PullMsg(int category) override;
  std::vector<SdkMsgInfo>* GetMsgCache() override;
  std::vector<SdkMsgImageInfo>* GetMsgCache2() override;
  int FindMsg(int category, int localId, SdkMsgInfo* out) override;
  int FindMsg2(int category, int localId, SdkMsgImageInfo* out) override;
  int GetMsgListByType(int category, std::vector<SdkMsgInfo>* out) override;
  int GetMsgList2ByKey(int category, int localId, std::vector<SdkMsgImageInfo>* out) override;
  int DownloadPic(const char* url, const char* localPath) override;

  CMainWorker& Worker() { return *m_worker; }
  // The module's job runner: job 21 queues EV_MAIN_STORE_LIST_JOB for the
  // GUI thread (the store-list repeat empties the registry, which belongs
  // to that thread), job 23 asks for the controlled stores; any other job
  // is dropped.
  static void RunJob(int32_t job);
  int StoreListFinished() const { return m_bStoreListGetFin; }
  int GroupListFinished() const { return m_bGroupListGetFin; }
  int OrgRefreshing() const { return m_bOrgRefreshing; }

  // The handlers, registered from the module's event table.
  int OnGetStoreListRsp(void* data, void* extra);
  int OnGetStoreListFin(void* data, void* extra);
  int OnGetControlledStoreListRsp(void* data, void* extra);
  int OnGetControlledStoreListFin(void* data, void* extra);
  int OnGetWidgetStoreListRsp(void* data, void* extra);
  int OnGetWidgetScenceItem(void* data, void* extra);
  int OnGetWidgetSceneRsp(void* data, void* extra);
  int OnGetAllGroupRsp(void* data, void* extra);
  int OnGetGroupListItem(void* data, void* extra);
  int OnGetAllGroupFin(void* data, void* extra);
  int OnGetFastGroupRsp(void* data, void* extra);
  int OnGetFastGroupFin(void* data, void* extra);
  int OnGetStoreTagListItem(void* data, void* extra);
  int OnStoreListJob(void* data, void* extra);
  int OnLoginActiveTimer(void* data, void* extra);
  int OnGetMsgSaveDaysRsp(void* data, void* extra);
  int OnGetFilterMsgRsp(void* data, void* extra);
  int OnSetFilterMsgRsp(void* data, void* extra);
  int OnGetPullMsgRsp(void* data, void* extra);
  int OnGetPullMsgItem(void* data, void* extra);
  int OnGetPullMsgFin(void* data, void* extra);
  int OnGetPullMsgItem2(void* data, void* extra);
  int OnGetMsgServerRsp(void* data, void* extra);
  int OnGetMsgUnreadRsp(void* data, void* extra);
  int OnUpdateMsgStateRsp(void* data, void* extra);
  int OnLoginMsgServerRsp(void* data, void* extra);
  int OnServerMsgPushNtf(void* data, void* extra);

 private:
  // The retry rule of the three list requests: true when the request is to
  // be sent again (at most three repeats in a row).
  static bool RetryAfter(const SdkResult* result, int* counter);
  void QueueJob(int32_t job);
  void SetGroupListPreFin();
  void BuildStoreNodeList();
  void NarrowGroupsToTokenStore(int storeId);
  void StopWorkerAndForgetJobs();

  void PullStep(int from, bool force);
  void RequestPull(int category);
  void FinishStartupPull();
  void RequestMsgServer();
  bool SignedIn() const;

  std::unique_ptr<CMainWorker> m_worker;
  int m_bStoreListGetFin = 0;
  int m_bGroupListGetFin = 0;
  int m_bOrgRefreshing = 0;
  int m_msgPullFinished = 0;
  // Requests of this session whose answer is still to come.
  bool m_storeListAsked = false;
  bool m_groupListAsked = false;
  bool m_controlledListAsked = false;
  bool m_msgServerAsked = false;
  // Failures in a row of each list request and of the push-server steps.
  int m_storeListRetries = 0;
  int m_groupListRetries = 0;
  int m_controlledListRetries = 0;
  int m_msgServerQueries = 0;
  int m_msgServerLogins = 0;
};
