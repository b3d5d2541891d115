/*
 * Declares the one object that takes the client's feature calls and receives the SDK's answers to
 * them. In the message centre a call sends its request and returns; the answer arrives later as an
 * event at a handler taking (data, extra), which updates the data cache and notifies the client,
 * and the client then reads the result through a getter. The session flags decide what an answer
 * sets off: the same end-of-pull event moves the start-up pull to its next category or, once that
 * pull is over, is reported to the client. Reset takes these flags back, so it has to run between
 * two accounts.
 */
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
#include <mutex>
#include <string>

#include "hublet/hublet_main.h"
#include "modules/main/human_alarm_pages.h"
#include "modules/main/main_worker.h"

// A forward declaration is enough here, because the header uses the type just as a pointer. A
// source that reads nCode, nExtra or achReserved needs the full definition.
struct SdkResult;

// The handlers are registered from the constructor as member pointers, so the object must stay at
// its address while events can arrive. The mutexes and the unique_ptr rule out copying it. One
// object serves several sessions in turn: Reset clears what belongs to the account, while the
// worker and the registered handlers stay in place.
class CMain final : public HubletMain {
 public:
  // Passes the static RunJob to the other constructor, so there is one place where the worker is
  // made and the handlers are registered.
  CMain();
  // With the worker's job runner given (the module's own by default).
  explicit CMain(CMainWorker::JobRunner jobRunner);
  // Stops the worker with a bound (its late work is dropped), then resets.
  ~CMain() override;

  // Ends one session and leaves the object ready for the next: queued jobs are dropped but the
  // worker keeps running. The message-pull flag and the push-server counters go back to 0, and the
  // account's cached data, plans, alarms, groups and stores are given up. New state that belongs
  // to an account has to be cleared here too, or it would show up in the next session.
  void Reset() override;
  int GetAllStoreList() override;
  int GetAllGroupList() override;
  int GetStoreInfo(int storeId, SdkStoreInfo* out) override;
  // The tick comes back as an event to OnLoginActiveTimer and needs the driver window to exist.
  int StartLoginActiveTimer() override;
  void GetGroupList(std::vector<GroupInfo>* out) override;
  int GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) override;
  int GetWidgetStoreList(const char* widgetId) override;
  int GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) override;
  int GetWidgetScene(const SdkWidgetSceneParam* param) override;
  int IsControlledStore(int storeId) override;
  void RefreshOrg() override;

  // Returns -1 for null, otherwise the SDK's return value for sending. That value says nothing of
  // the outcome: the stored filter changes later, in OnSetFilterMsgRsp, and stays unchanged when
  // the answer is a failure.
  int SetFilterMsg(const MsgFilterSetting* setting) override;
  // Gives the retention days last stored by OnGetMsgSaveDaysRsp. No request is sent, so before
  // that answer the caller gets whatever the cache holds.
  int GetMsgSetting(int category) override;
  // Returns -1 for null. The answer's handler does nothing, so the client gets no notification
  // from it and this call's return value is all it learns.
  int UpdateMsgState(const SdkMsgInfo* message) override;
  // 0 from construction or Reset until FinishStartupPull runs, then 1 until the next Reset. A
  // later PullMsg doesn't take it back to 0, so it can't be used to wait for a single forced pull.
  int IsMsgPullFinished() override { return m_msgPullFinished; }
  // One bit for each category whose stored cursor isn't 0. The flags are worked out from the
  // cursors at each call and reading them clears nothing.
  int GetNewMsgFlags() override;
  // Asks for one category whatever its push switch says, and returns 0 without waiting. During the
  // start-up pull the end of this category also takes the start-up order on from that category;
  // after it, the end is notified with the category number if the message cache isn't empty.
  int PullMsg(int category) override;
  // Hands out the cache's own vector, not a copy. Each arriving message is appended to it and may
  // move the elements, so keep no iterator or element pointer across events.
  std::vector<SdkMsgInfo>* GetMsgCache() override;
  std::vector<SdkMsgImageInfo>* GetMsgCache2() override;
  // Returns 1 when found and 0 when not. Category and local id together are the key, so a local id
  // alone doesn't name a message.
  int FindMsg(int category, int localId, SdkMsgInfo* out) override;
  // Looks up by category and local id, though a message can have several pictures told apart by
  // their index. Use GetMsgList2ByKey to get them as a list.
  int FindMsg2(int category, int localId, SdkMsgImageInfo* out) override;
  // Returns the size of `out` after the call, or 0 for a null `out`.
  int GetMsgListByType(int category, std::vector<SdkMsgInfo>* out) override;
  int GetMsgList2ByKey(int category, int localId, std::vector<SdkMsgImageInfo>* out) override;
  int DownloadPic(const char* url, const char* localPath) override;

  int GetPlanList() override;
  // The address of the member itself, so it isn't null and lasts as long as the module. The
  // elements can move when the list changes, so pointers to single plans don't last as long.
  std::vector<SdkPlanInfo>* GetPlanListData() override { return &m_plans; }
  void GetMotionListData(int planId, std::vector<SdkMotionInfo>* out) override;
  int GetMotionList2(int planId, int pageIndex, int maxPages, int startCursor) override;
  int GetMotionList(int planId) override;
  void GetRecvUserListData(int planId, std::vector<SdkUserInfo>* out) override;
  int GetRecvUserList(int planId) override;
  void GetPlanDeviceListData(int planId, std::vector<SdkPlanChannelItem>* out) override;
  int GetPlanDeviceList(int planId) override;
  int OpenPlan(int planId) override;
  int ClosePlan(int planId) override;
  int DeletePlan(int planId) override;
  // The two lists are taken by value: the caller's vectors are copied or moved in, and changing
  // them afterwards has no effect on the call.
  int CreatePlan(int storeId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                 std::vector<SdkPlanChannelItem> channels) override;
  int ModifyPlan(int planId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                 std::vector<SdkPlanChannelItem> channels) override;
  int KeliuLiving(int storeId) override;
  int GetKeliuMsg(const std::vector<int>& storeIds) override;

  int GetHumanAlarmCount() override;
  int DealHumanAlarm(const char* alarmIds, const SdkHumanAlarmDeal* deal) override;
  int LookHumanAlarmDeal(int alarmId) override;
  int QueryHumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds) override;
  int GetHumanAlarmPage(int index, HumanAlarmPage* out) override;
  int QueryHumanAlarmSet(const SdkHumanAlarmSetQueryParam* query) override;
  int GetHumanAlarmSetPage(int index, HumanAlarmPage* out) override;
  int GetHumanSetAliases(std::vector<std::string>* out) override;
  int GetHumanSetDevices(std::vector<SdkHumanAlarmSetDevice>* out) override;
  int GetHumanSetUsers(std::vector<SdkUserInfo>* out) override;
  int DeleteHumanAlarmSet(const char* planIds) override;
  int UpdateHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                          const std::vector<SdkUserInfo>* users) override;
  int UpdateHumanAlarmSetState(const char* planIds, int state) override;
  int UpdateHumanAlarmSetTime(const char* planIds, const char* executeTime) override;
  int UpdateHumanAlarmSetUser(const char* planIds, const char* userIds) override;
  int AddHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                       const std::vector<SdkUserInfo>* users) override;
  int GetHumanAlarmInfo(int alarmId) override;
  int GetHumanAlarmStore() override;
  int GetHumanStateStore() override;
  int QueryHumanAlarmOp(const SdkHumanAlarmOpQueryParam* query) override;
  int GetHumanAlarmOpPage(int index, HumanAlarmPage* out) override;
  int GetHumanStoreManagerData(std::vector<SdkHumanStoreManager>* out) override;
  int GetHumanStoreManager(const char* storeIds, int tag) override;
  int GetHumanStoreManagerData2(std::vector<SdkHumanStoreManager>* out) override;
  int GetHumanStoreManager2(const char* storeIds, int tag) override;
  int UpdateHumanStoreManager(const std::vector<SdkHumanStoreManager>* managers, int tag) override;

  int StatisticsCashStores() override;
  int GetCashStatistics(SdkCashStatisticsInfo* out) override;
  int GetCashStoreList(int type, std::vector<int32_t>* out) override;
  int StatisticsCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) override;
  int AnalysisCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) override;
  int GetCashOverlaySetting(SdkCashOverlaySetting* out) override;
  int GetCashExceptList(const SdkLossPreventParam* query, const char* storeIds) override;
  int GetCashHouseList(const SdkLossPreventParam* query, const char* storeIds) override;
  int GetTradeInfo(const SdkTradeInfoParam* query) override;
  int GetCashExceptListData(SdkCashPageInfo* paging, std::vector<SdkCashExceptItem>* out) override;
  int GetCashHouseListData(SdkCashPageInfo* paging, std::vector<SdkCashHouseItem>* out) override;
  int MarkTradeCorrectAll(const char* exceptionIds) override;
  int ViewTradeList(const SdkLossPreventParam* query) override;
  int GetCashSku(const char* tradeId, int tag) override;
  int GetCashSkuData(std::vector<SdkCashSkuItem>* out) override;
  int FindCashUnusual(const char* tradeId) override;
  int OverviewCash(const SdkLossPreventParam* query, const char* storeIds) override;
  int AnalyCashStoreRank(const SdkLossPreventParam* query, const char* storeIds) override;
  int AnalyCashStore(const SdkLossPreventParam* query, const char* storeIds) override;
  int GetCashStoreRankData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) override;
  int GetCashStoreData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) override;
  int GetAbnormalList(std::vector<SdkCashAbnormalItem>* out) override;
  int ScanGetStoreStatistics(const char* storeIds, const char* startDate, const char* endDate) override;
  int ScanGetCommodityDetail(int storeId, const char* commodityId) override;
  int ScanGetStatisticsHourly(const char* storeIds, const char* date) override;
  int ScanGetStatisticsDaily(const char* storeIds, const char* startDate, const char* endDate) override;
  int ScanGetStatisticsExport(const char* storeIds, const char* startDate, const char* endDate) override;
  int ScanCodeDeviceSet(int deviceAutoId, int channelId, int setting) override;
  int ScanCodeDeviceGet(int deviceAutoId, int channelId) override;
  int ScanGetCommodityList(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                           const char* endTime, int sort) override;
  int ScanGetCommodityList2(int mode, int page, int count, int storeId, const char* startTime, const char* endTime,
                            int sort) override;
  int ScanCodeGetDeviceList(int storeId) override;
  int DestroyScanCommodityInfo(int recordId, int tag) override;

  int GetFacePrivacySetting(int which) override;
  int GetFaceList(const SdkFaceListParam* query, const char* storeIds) override;
  FaceListPage* GetFaceListItem(int list) override;
  int HaveFaceUser(const SdkFaceUserParam* request) override;
  int GetFaceStore() override;
  int GetFacePlay(const char* deviceId, int channelId, int deviceAutoId) override;
  int GetFaceUserDetailData(const char* userId, SdkFaceUserDetailInfo* detail, SdkFaceConsumptionInfo* record,
                            std::vector<SdkFaceTagItem>* tags) override;
  int GetFaceUserDetail(const SdkFaceUserParam* query, int force) override;
  void GetFaceUserLikeData(const char* userId, std::vector<SdkFaceUserLikeItem>* out) override;
  int GetFaceUserLike(const SdkFaceUserLikeParam* request) override;
  int MergeFaceUser(const char* firstUser, const char* secondUser) override;
  void GetFaceUserGuideData(int storeId, std::vector<SdkFaceUserGuideInfo>* out) override;
  int GetFaceUserGuide(int storeId) override;
  int SetFaceUserGuide(const SdkFaceUserGuideInfo* guide) override;
  int SetFaceUserVip(const SdkFaceUserVipParam* vip) override;
  void GetFaceUserTagData(std::vector<SdkFaceTagItem>* out) override;
  int GetFaceUserTag() override;
  // Taken by value, as in CreatePlan, so the caller may go on using or changing its own list
  // straight away.
  int SetFaceUserTag(std::vector<SdkFaceTagItem> tags) override;

  int GetHotDevice(int storeId, int useCache) override;
  int GetHotArea(const char* sn) override;
  int GetHotKeliu(const SdkHotKeliuParam* request) override;
  int GetHotPic(const SdkHotPicParam* request) override;
  int GetHotDeviceData(int deviceAutoId, int channelId, SdkHotDeviceItem* out) override;
  void GetHotAreaData(const char* sn, std::vector<SdkHotAreaItem>* out) override;
  void GetHotPicData(const char* sn, SdkHotBkInfo* out) override;
  void GetHotKeliuData(const char* sn, int areaId, SdkHotKeliuItem* out) override;
  int SetHotBk(const char* sn, int id) override;
  int SetMuliHotStoreList(const std::vector<int32_t>& storeIds) override;
  int GetMuliHotStore() override;
  int GetMuliHotStoreInfo(int storeId, SdkMuliHotCadInfo* out) override;
  int GetMuliHotCad(int storeId) override;
  int GetMuliHotCadData(int storeId, std::vector<SdkHotDeviceMarkInfo>* out) override;
  int GetMuliHotDeviceMark(int storeId) override;
  int SetMuliHotCad(const SdkMuliHotCadInfo* plan, int send) override;
  int SetMuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table, int send) override;

  int GetCheliuParkingName(int storeId, const char* plateCameraId) override;
  int SetCheliuParkingName(int parkingId, const char* alias) override;
  int GetCheliuInspectionList(int storeId, const char* deviceId) override;
  int GetCheliuDevlistData(std::vector<SdkCheliuDeviceInfo>* out) override;
  int GetCheliuPacklistData(const char* plateCameraId, std::vector<SdkCheliuParkingInfo>* out) override;
  int GetStoreListEx() override;
  int GetCheliuTagListData(std::vector<SdkCheliuTagInfo>* out) override;
  int DelCheliuTag(int tagId) override;
  int AddCheliuTag(const char* tagName) override;
  int BindCheliuTag(const SdkCheliuRecordInfo* record, const char* tagIds) override;
  int GetCheliuFilter() override;
  int FilterCheliu(int filterTime) override;
  int GetCheliuListData(SdkCheliuListPage* paging, std::vector<SdkCheliuRecordInfo>* out, int second) override;
  int GetCheliuList(const SdkCheliuListParam* query, const char* deviceLaneIds) override;
  void GetCheliuListItem(const char* recordId, std::vector<SdkCheliuTagInfo>* out) override;
  int GetCheliuPlay(const SdkCheliuRecordInfo* record) override;
  int GetProjectAngle(int first, int second) override;
  int ReportLogOperation(int first, int second) override;
  // An untyped pointer, here and in the face-device calls below: the compiler accepts the address
  // of anything, so the caller alone must see to it that the record is of the right kind.
  int GetControlUserStatus(const void* controlUserStatus) override;
  int GetControlUserStatus2(const void* controlUserStatus) override;
  int GetFaceCheckConfig(const void* faceDevice) override;
  int GetFaceIpd(const void* faceDevice) override;
  int SetFaceIpd(const void* faceDevice) override;
  int GetFaceSnappicList(const void* faceDevice) override;
  int GetPupillaryDistance(const void* faceDevice) override;
  int SetUserConfig(int value) override;
  int GetUserConfig() override;
  int FindTymbrAudio(const char* queryKey, const char* audioId, SdkTymbrAudioItem* out) override;
  void GetTymbrBindData(int storeId, std::vector<SdkTymbrBindItem>* out) override;
  int TymbrAudioList(const SdkTymbrAudioListParam* query) override;
  void RemoveTymbrAudio(const char* queryKey) override;
  int TymbrBindList(const char* storeId, int key) override;
  int FindTymbrBind(int storeId, const char* sn, int channelId) override;
  int GetTymbrAudioData(const char* queryKey, uint32_t from, uint32_t to,
                        std::vector<SdkTymbrAudioItem>* out) override;
  int GetStoreReportFlag(int storeId) override;
  int SetStoreReportFlag(int storeId, int on) override;
  int GetDownFileList(std::vector<SdkDownloadUrlRecord>* out) override;
  // The record is passed as non-const, so a caller must be ready for its fields to differ after
  // the call; the same goes for HaveDownFile.
  int UpdateDownFile(SdkDownloadUrlRecord* record, int action) override;
  int HaveDownFile(SdkDownloadUrlRecord* record) override;
  int StoresHaveReport(const std::vector<int32_t>* storeIds) override;
  int RequestStoresDetail(int storeId) override;
  int GetStoreReportDetail(std::vector<SdkStoreReportInfo>* out) override;
  int GetUpdatePopupInfo() override;
  int GetUpdatePopupList(std::vector<SdkUpdatePopupInfo>* out) override;
  int GetStoreTagList2(std::vector<SdkStoreTagInfo>* out) override;
  int GetStoreTagList() override;
  int GetStoreListFromTag(int tagId) override;

  // The worker is made in the constructor and held until the module is destroyed, so the reference
  // is valid for that long and no longer.
  CMainWorker& Worker() { return *m_worker; }
  // The module's job runner: job 21 queues EV_MAIN_STORE_LIST_JOB for the
  // GUI thread (the store-list repeat empties the registry, which belongs
  // to that thread), job 23 asks for the controlled stores; any other job
  // is dropped.
  static void RunJob(int32_t job);
  // This getter and the two below return the flags as they stand, without a lock or a request.
  // Reset puts all three to 0.
  int StoreListFinished() const { return m_bStoreListGetFin; }
  int GroupListFinished() const { return m_bGroupListGetFin; }
  int OrgRefreshing() const { return m_bOrgRefreshing; }

  // The handlers, registered from the module's event table.
  int OnGetStoreListRsp(void* data, void* extra);
  // A handler gets two untyped pointers and has to cast them by the event it is registered for; a
  // wrong row in the event table would compile and then misread the record.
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
  // Uses neither pointer. It returns what the login's LoginActive gives, or 0 when there is no
  // login.
  int OnLoginActiveTimer(void* data, void* extra);
  // Needs a result code of 0 and a non-null `extra`; otherwise the failure is logged and the days
  // stored earlier stay in force.
  int OnGetMsgSaveDaysRsp(void* data, void* extra);
  // Starts the message pull: after storing the filter, or logging that it failed, it takes the
  // first step from category 0. A filter answer for a user no longer signed in is dropped before
  // that.
  int OnGetFilterMsgRsp(void* data, void* extra);
  // Stores the new filter but starts no pull, unlike OnGetFilterMsgRsp, so a category just
  // switched on isn't asked for from here.
  int OnSetFilterMsgRsp(void* data, void* extra);
  // Acts on failures. During the start-up pull it has to take the step that OnGetPullMsgFin takes
  // after a success, or the pull would stand still at the failed category.
  int OnGetPullMsgRsp(void* data, void* extra);
  // `data` is the message record itself, not an SdkResult, so there is no code to check. The
  // record is copied into the cache, and nothing is notified until the category or the whole pull
  // is done.
  int OnGetPullMsgItem(void* data, void* extra);
  // The result's nExtra holds the category and `extra` points to its new 64-bit cursor. A null
  // `extra`, or a category without a slot, leaves the cursors alone, but the pull still moves on.
  int OnGetPullMsgFin(void* data, void* extra);
  // Takes one picture record at a time. The picture is given its file name and place before it
  // enters the second message cache, so what readers find there has been through PlacePicture.
  int OnGetPullMsgItem2(void* data, void* extra);
  int OnGetMsgServerRsp(void* data, void* extra);
  // Answers the request that FinishStartupPull sends. Both pointers are passed on in the
  // notification.
  int OnGetMsgUnreadRsp(void* data, void* extra);
  int OnUpdateMsgStateRsp(void* data, void* extra);
  int OnLoginMsgServerRsp(void* data, void* extra);
  int OnMsgServerConnectionLost(void* data, void* extra);
  int OnServerMsgPushNtf(void* data, void* extra);
  int OnGetPlanListRsp(void* data, void* extra);
  int OnGetPlanListItem(void* data, void* extra);
  int OnGetPlanListFin(void* data, void* extra);
  int OnGetMotionListRsp(void* data, void* extra);
  int OnGetMotionList2Rsp(void* data, void* extra);
  int OnGetMotionListFin(void* data, void* extra);
  int OnGetRecverListRsp(void* data, void* extra);
  int OnGetRecvUserListItem(void* data, void* extra);
  int OnGetRecvUserListFin(void* data, void* extra);
  int OnGetPlanChannelListRsp(void* data, void* extra);
  int OnGetPlanChannelListItem(void* data, void* extra);
  int OnGetPlanChannelList2Rsp(void* data, void* extra);
  int OnOpenPlanRsp(void* data, void* extra);
  int OnClosePlanRsp(void* data, void* extra);
  int OnDeletePlanRsp(void* data, void* extra);
  int OnCreatePlanRsp(void* data, void* extra);
  int OnModifyPlanRsp(void* data, void* extra);
  int OnKeliuLivingRsp(void* data, void* extra);
  int OnGetKeliuMsgRsp(void* data, void* extra);
  int OnGetKeliuMsgItem(void* data, void* extra);
  int OnGetHumanAlarmCountRsp(void* data, void* extra);
  int OnQueryHumanAlarmRsp(void* data, void* extra);
  int OnDealHumanAlarmRsp(void* data, void* extra);
  int OnLookHumanAlarmDealRsp(void* data, void* extra);
  int OnQueryHumanSetRsp(void* data, void* extra);
  int OnDeleteHumanSetRsp(void* data, void* extra);
  int OnUpdateHumanSetRsp(void* data, void* extra);
  int OnUpdateHumanSetStateRsp(void* data, void* extra);
  int OnUpdateHumanSetTimeRsp(void* data, void* extra);
  int OnUpdateHumanSetUserRsp(void* data, void* extra);
  int OnAddHumanSetRsp(void* data, void* extra);
  int OnGetHumanAlarmInfoRsp(void* data, void* extra);
  int OnGetHumanAlarmStoreRsp(void* data, void* extra);
  int OnGetHumanStateStoreRsp(void* data, void* extra);
  int OnQueryHumanOpRsp(void* data, void* extra);
  int OnGetHumanStoreManagerRsp(void* data, void* extra);
  int OnGetHumanStoreManagerRsp2(void* data, void* extra);
  int OnUpdateHumanStoreManageRsp(void* data, void* extra);
  int OnStaticsisCashRsp(void* data, void* extra);
  int OnStaticsisCashStoreRsp(void* data, void* extra);
  int OnAnalysisCashRsp(void* data, void* extra);
  int OnGetCashOverlaySettingRsp(void* data, void* extra);
  int OnCashExceptListRsp(void* data, void* extra);
  int OnGetCashExceptListItem(void* data, void* extra);
  int OnCashHouseListRsp(void* data, void* extra);
  int OnGetCashHouseListItem(void* data, void* extra);
  int OnCashInfoRsp(void* data, void* extra);
  int OnMarkCashCorrectRsp(void* data, void* extra);
  int OnViewCashListRsp(void* data, void* extra);
  int OnGetCashSkuRsp(void* data, void* extra);
  int OnGetCashSkuItem(void* data, void* extra);
  int OnFindCashUnusualRsp(void* data, void* extra);
  int OnOverviewCashRsp(void* data, void* extra);
  int OnAnalyseCashRankStoreRsp(void* data, void* extra);
  int OnAnalyCashStoreRankItem(void* data, void* extra);
  int OnAnalyseCashStoreRsp(void* data, void* extra);
  int OnAnalyCashStoreItem(void* data, void* extra);
  int OnGetAbnormalListRsp(void* data, void* extra);
  int OnGetAbnormalListItem(void* data, void* extra);
  int OnGetFacePrivacyRsp(void* data, void* extra);
  int OnGetFaceListRsp(void* data, void* extra);
  int OnGetFaceUserRsp(void* data, void* extra);
  int OnGetFaceStoreRsp(void* data, void* extra);
  int OnGetFacePlayRsp(void* data, void* extra);
  int OnGetFaceUserDetaiItem(void* data, void* extra);
  int OnGetFaceUserDetaiItem2(void* data, void* extra);
  int OnGetFaceUserDetaiItem3(void* data, void* extra);
  int OnGetFaceUserDetailRsp(void* data, void* extra);
  int OnGetFaceUserLikeItem(void* data, void* extra);
  int OnGetFaceUserLikeRsp(void* data, void* extra);
  int OnMergeFaceUserRsp(void* data, void* extra);
  int OnGetFaceUserGuideItem(void* data, void* extra);
  int OnGetFaceUserGuideRsp(void* data, void* extra);
  int OnSetFaceUserGuideRsp(void* data, void* extra);
  int OnSetFaceUserVipRsp(void* data, void* extra);
  int OnGetFaceUserTagItem(void* data, void* extra);
  int OnGetFaceUserTagRsp(void* data, void* extra);
  int OnSetFaceUserTagRsp(void* data, void* extra);
  int OnGetHotDeviceItem(void* data, void* extra);
  int OnGetHotDeviceRsp(void* data, void* extra);
  int OnGetHotAreaItem(void* data, void* extra);
  int OnGetHotAreaRsp(void* data, void* extra);
  int OnGetHotBkRsp(void* data, void* extra);
  int OnSetHotBkRsp(void* data, void* extra);
  int OnGetHotKeliuItem(void* data, void* extra);
  int OnGetHotKeliuRsp(void* data, void* extra);
  int OnGetHotPicRsp(void* data, void* extra);
  int OnGetMuliHotStoreRsp(void* data, void* extra);
  int OnGetMuliHotCadRsp(void* data, void* extra);
  int OnGetMuliHotDeviceMarkRsp(void* data, void* extra);
  int OnGetMuliHotDeviceMarkItem(void* data, void* extra);
  int OnSetMuliHotCadRsp(void* data, void* extra);
  int OnSetMuliHotCadItem(void* data, void* extra);
  int OnSetMuliHotDeviceMarkRsp(void* data, void* extra);
  int OnGetStoreListExRsp(void* data, void* extra);
  int OnGetCheliuDevlistRsp(void* data, void* extra);
  int OnGetCheliuDevlistItem(void* data, void* extra);
  int OnGetCheliuPacklistRsp(void* data, void* extra);
  int OnGetCheliuPacklistItem(void* data, void* extra);
  int OnGetCheliuTaglistRsp(void* data, void* extra);
  int OnGetCheliuTaglistItem(void* data, void* extra);
  int OnDelCheliuTagItem(void* data, void* extra);
  int OnDelCheliuTagRsp(void* data, void* extra);
  int OnAddCheliuTagRsp(void* data, void* extra);
  int OnBindCheliuTagRsp(void* data, void* extra);
  int OnGetCheliuFilterRsp(void* data, void* extra);
  int OnCheliuFilterRsp(void* data, void* extra);
  int OnGetCheliuListItem(void* data, void* extra);
  int OnGetCheliuListItem3(void* data, void* extra);
  int OnGetCheliuListItem2(void* data, void* extra);
  int OnCheliuListRsp(void* data, void* extra);
  int OnCheliuPlayRsp(void* data, void* extra);
  int OnTymbrAudiolistRsp(void* data, void* extra);
  int OnPlayVideoItem(void* data, void* extra);
  int OnBindListItem(void* data, void* extra);
  int OnTymbrBindListRsp(void* data, void* extra);
  int OnStoresHaveReportItem(void* data, void* extra);
  // A handler that passes the answer on unchanged as notification `Msg`
  // (data, extra).
  template <int Msg>
  int ForwardTo(void* data, void* extra) {
    // Msg is a template argument so that each instance is an ordinary member function with the
    // handler signature. The event table can then register it like any other handler, with no
    // place needed at run time to keep the number.
    Forward(Msg, data, extra);
    return 0;
  }

 private:
  // The retry rule of the three list requests: true when the request is to
  // be sent again (at most three repeats in a row).
  static bool RetryAfter(const SdkResult* result, int* counter);
  void QueueJob(int32_t job);
  void SetGroupListPreFin();
  void BuildStoreNodeList();
  void NarrowGroupsToTokenStore(int storeId);
  void StopWorkerAndForgetJobs();

  // The meaning of `from` depends on the stage. During an unforced start-up pull it is the
  // category just dealt with, 0 for none yet: PullStep(3, false) looks for the first one switched
  // on after 3. With `force`, or once the pull is over, it is the category to ask for: PullStep(3,
  // true) asks for 3 itself.
  void PullStep(int from, bool force);
  // Sends the category's stored cursor along, so the cursor of an earlier pull must be stored
  // before this is called again for the same category.
  void RequestPull(int category);
  // Reached when no category is left, or through a forced step with 0 during the start-up pull. It
  // asks for the unread counts and then turns to the push server, so the push login waits until
  // the start-up pull is over.
  void FinishStartupPull();
  void RequestMsgServer();
  // False when there is no module set, no login module or no signed-in user. The message handlers
  // test it before touching the cache, so an answer that arrives after a logout can't put the old
  // account's messages back into a cache just emptied.
  bool SignedIn() const;
  // Called from Reset, and so from the destructor as well; it must therefore work when there are
  // no plans to forget.
  void ForgetPlans();
  void RemovePlanEntries(int planId);
  void ForgetHumanAlarms();
  // Static, so it can't use the module's lists or flags; all it has to work with is the number and
  // the two pointers.
  static void Forward(int msg, void* data, void* extra);
  void ClearHumanSettings();

  // Declared first and so destroyed last, after the lists and locks below. The destructor stops
  // the worker explicitly before any of them go. The module's own job runner is static and gets no
  // pointer to this object, so a late job has no direct way to these members.
  std::unique_ptr<CMainWorker> m_worker;
  int m_bStoreListGetFin = 0;
  int m_bGroupListGetFin = 0;
  int m_bOrgRefreshing = 0;
  // Decides how an end-of-pull event is read: at 0 it leads to the next start-up category, at 1 to
  // a notification for that one category.
  int m_msgPullFinished = 0;
  // Requests of this session whose answer is still to come.
  bool m_storeListAsked = false;
  bool m_groupListAsked = false;
  bool m_controlledListAsked = false;
  // Like the three flags above it, cleared by Reset, so a request of the previous session no
  // longer counts as outstanding.
  bool m_msgServerAsked = false;
  // Failures in a row of each list request and of the push-server steps.
  int m_storeListRetries = 0;
  int m_groupListRetries = 0;
  int m_controlledListRetries = 0;
  // Reset puts this and the counter below to 0, so a new session starts with its full number of
  // tries.
  int m_msgServerQueries = 0;
  int m_msgServerLogins = 0;

  // The store-keep lists; the lock guards every read, removal and append.
  // It is never held while the client is notified.
  std::mutex m_planLock;
  // A std::mutex can't be taken twice by one thread. If the lock above were still held during a
  // notification, a client that reacted by reading a plan list on the same thread would hang.
  std::vector<SdkPlanInfo> m_plans;
  std::vector<SdkMotionInfo> m_planAlarms;
  // One vector for the receivers of all plans, so taking out those of one plan means matching the
  // plan id and leaving the other entries in place.
  std::vector<SdkUserInfo> m_planReceivers;  // keyed by their first field, the plan id
  std::vector<SdkPlanChannelItem> m_planChannels;
  bool m_motionAnswerLogged = false;
  bool m_motionEndLogged = false;

  // Guard the listening entries and the store-report map of the data
  // cache; each is held only for its cache step, never while asking or
  // notifying.
  std::mutex m_listenLock;
  std::mutex m_reportFlagLock;

  // The pages of the three human-alarm queries, the lists of the settings
  // answer and the two store-manager lists.
  HumanAlarmPages m_alarmPages;
  // A separate object for each query, so filling the pages of one leaves those of the other two as
  // they are.
  HumanAlarmPages m_settingPages;
  HumanAlarmPages m_opLogPages;
  std::vector<std::string> m_planAliases;
  std::vector<SdkHumanAlarmSetDevice> m_planDevices;
  std::vector<SdkUserInfo> m_planUsers;
  std::vector<SdkHumanStoreManager> m_managers;
  // Kept apart from m_managers, so an answer stored in one list doesn't overwrite entries still
  // being read from the other.
  std::vector<SdkHumanStoreManager> m_managers2;
};
