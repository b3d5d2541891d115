#pragma once
// The main module (the feature-request hub) as the client sees it. Its
// operations start web-API requests or answer from the module's caches;
// the answers come back as notifications to the relay window. Called on the
// GUI thread; a list it hands out is the module's own, valid until the next
// change on that thread.
//
// The order of the operations is the module's slot order (the client is
// built against it): new families append after the last one.
#include <apigate/message_records.h>
#include <apigate/sdk_records.h>
#include <apigate/car_license_api.h>
#include <apigate/download_records.h>
#include <apigate/tymbr_api.h>
#include <apigate/cash_records.h>
#include <apigate/human_alarm_api.h>
#include <apigate/keliu_api.h>
#include <apigate/store_keep_api.h>
#include <apigate/store_records.h>
#include <apigate/widget_records.h>

#include <string>
#include <vector>

#include "hublet/disp_event.h"
#include "hublet/face_list_page.h"
#include "hublet/human_alarm_page.h"

class HUBLET_API HubletMain : public CDispEvent {
 public:
  ~HubletMain() override = default;
  // Clears the module's per-login state and the organisation store.
  virtual void Reset() = 0;

  // Stores, groups and the organisation refresh.
  virtual int GetAllStoreList() = 0;
  virtual int GetAllGroupList() = 0;
  // 1 and a copy of the store, or 0 with `out` untouched.
  virtual int GetStoreInfo(int storeId, SdkStoreInfo* out) = 0;
  // Starts (again) the 60-second keep-alive timer on the driver window; 0.
  virtual int StartLoginActiveTimer() = 0;
  // Appends the company root, then every group in display order.
  virtual void GetGroupList(std::vector<GroupInfo>* out) = 0;
  // The held stores by id: plain stores' ids into a, those flagged as
  // stores (bIsStore 1) into b; the number of stores.
  virtual int GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) = 0;
  virtual int GetWidgetStoreList(const char* widgetId) = 0;
  virtual int GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) = 0;
  virtual int GetWidgetScene(const SdkWidgetSceneParam* param) = 0;
  virtual int IsControlledStore(int storeId) = 0;
  virtual void RefreshOrg() = 0;

  // The message centre and the push-message server.
  virtual int SetFilterMsg(const MsgFilterSetting* setting) = 0;
  // Days the service keeps a category's messages; 0 before the answer.
  virtual int GetMsgSetting(int category) = 0;
  virtual int UpdateMsgState(const SdkMsgInfo* message) = 0;
  virtual int IsMsgPullFinished() = 0;
  // Bit per category with a non-zero cursor: bit 0 category 1, bit 1
  // category 2, bit 2 category 8, bits 3-7 categories 3-7, bit 8 category
  // 12, bit 9 category 13.
  virtual int GetNewMsgFlags() = 0;
  virtual int PullMsg(int category) = 0;
  virtual std::vector<SdkMsgInfo>* GetMsgCache() = 0;
  virtual std::vector<SdkMsgImageInfo>* GetMsgCache2() = 0;
  // By (category, local id); 1 when found.
  virtual int FindMsg(int category, int localId, SdkMsgInfo* out) = 0;
  virtual int FindMsg2(int category, int localId, SdkMsgImageInfo* out) = 0;
  virtual int GetMsgListByType(int category, std::vector<SdkMsgInfo>* out) = 0;
  virtual int GetMsgList2ByKey(int category, int localId, std::vector<SdkMsgImageInfo>* out) = 0;
  // Saves the picture at `url` as `localPath`; 1 done, 0 failed.
  virtual int DownloadPic(const char* url, const char* localPath) = 0;

  // Store-keep plans (only those of controlled stores), their alarms,
  // receivers and cameras, and the customer-flow requests. The lists are
  // read after their end notification.
  virtual int GetPlanList() = 0;
  virtual std::vector<SdkPlanInfo>* GetPlanListData() = 0;
  virtual void GetMotionListData(int planId, std::vector<SdkMotionInfo>* out) = 0;
  virtual int GetMotionList2(int planId, int pageIndex, int maxPages, int startCursor) = 0;
  virtual int GetMotionList(int planId) = 0;
  virtual void GetRecvUserListData(int planId, std::vector<SdkUserInfo>* out) = 0;
  virtual int GetRecvUserList(int planId) = 0;
  virtual void GetPlanDeviceListData(int planId, std::vector<SdkPlanChannelItem>* out) = 0;
  virtual int GetPlanDeviceList(int planId) = 0;
  virtual int OpenPlan(int planId) = 0;
  virtual int ClosePlan(int planId) = 0;
  virtual int DeletePlan(int planId) = 0;
  // A new plan of a store, or new times of a plan, with its receivers and
  // cameras; times of day are "hh:mm:ss".
  virtual int CreatePlan(int storeId, const char* startTime, const char* endTime,
                         std::vector<SdkUserInfo> receivers, std::vector<SdkPlanChannelItem> channels) = 0;
  virtual int ModifyPlan(int planId, const char* startTime, const char* endTime,
                         std::vector<SdkUserInfo> receivers, std::vector<SdkPlanChannelItem> channels) = 0;
  virtual int KeliuLiving(int storeId) = 0;
  virtual int GetKeliuMsg(const std::vector<int>& storeIds) = 0;

  // Human alarms: the alarm list, the guard-plan settings and the operation
  // log are kept as pages (the notification names the new page's index, -1
  // when none was added); the store managers as two lists.
  virtual int GetHumanAlarmCount() = 0;
  virtual int DealHumanAlarm(const char* alarmIds, const SdkHumanAlarmDeal* deal) = 0;
  virtual int LookHumanAlarmDeal(int alarmId) = 0;
  virtual int QueryHumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds) = 0;
  // Copies page `index` to out when it exists; out is untouched otherwise.
  virtual int GetHumanAlarmPage(int index, HumanAlarmPage* out) = 0;
  virtual int QueryHumanAlarmSet(const SdkHumanAlarmSetQueryParam* query) = 0;
  virtual int GetHumanAlarmSetPage(int index, HumanAlarmPage* out) = 0;
  virtual int GetHumanSetAliases(std::vector<std::string>* out) = 0;
  virtual int GetHumanSetDevices(std::vector<SdkHumanAlarmSetDevice>* out) = 0;
  virtual int GetHumanSetUsers(std::vector<SdkUserInfo>* out) = 0;
  virtual int DeleteHumanAlarmSet(const char* planIds) = 0;
  virtual int UpdateHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                                  const std::vector<SdkUserInfo>* users) = 0;
  virtual int UpdateHumanAlarmSetState(const char* planIds, int state) = 0;
  virtual int UpdateHumanAlarmSetTime(const char* planIds, const char* executeTime) = 0;
  virtual int UpdateHumanAlarmSetUser(const char* planIds, const char* userIds) = 0;
  virtual int AddHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                               const std::vector<SdkUserInfo>* users) = 0;
  virtual int GetHumanAlarmInfo(int alarmId) = 0;
  virtual int GetHumanAlarmStore() = 0;
  virtual int GetHumanStateStore() = 0;
  virtual int QueryHumanAlarmOp(const SdkHumanAlarmOpQueryParam* query) = 0;
  virtual int GetHumanAlarmOpPage(int index, HumanAlarmPage* out) = 0;
  virtual int GetHumanStoreManagerData(std::vector<SdkHumanStoreManager>* out) = 0;
  virtual int GetHumanStoreManager(const char* storeIds, int tag) = 0;
  virtual int GetHumanStoreManagerData2(std::vector<SdkHumanStoreManager>* out) = 0;
  virtual int GetHumanStoreManager2(const char* storeIds, int tag) = 0;
  virtual int UpdateHumanStoreManager(const std::vector<SdkHumanStoreManager>* managers, int tag) = 0;

  // Cash overlay, cashier loss prevention and scan-code analytics. The
  // paged lists are read with their paging after their notification; store
  // ids are decimal ids joined by ",".
  virtual int StatisticsCashStores() = 0;
  virtual int GetCashStatistics(SdkCashStatisticsInfo* out) = 0;
  // Type 0 stores with bound devices, 1 bound stores without trades, 2
  // stores without binding; another type leaves out untouched.
  virtual int GetCashStoreList(int type, std::vector<int32_t>* out) = 0;
  virtual int StatisticsCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) = 0;
  virtual int AnalysisCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) = 0;
  virtual int GetCashOverlaySetting(SdkCashOverlaySetting* out) = 0;
  virtual int GetCashExceptList(const SdkLossPreventParam* query, const char* storeIds) = 0;
  virtual int GetCashHouseList(const SdkLossPreventParam* query, const char* storeIds) = 0;
  virtual int GetTradeInfo(const SdkTradeInfoParam* query) = 0;
  // The paging and the entries; the number of entries.
  virtual int GetCashExceptListData(SdkCashPageInfo* paging, std::vector<SdkCashExceptItem>* out) = 0;
  virtual int GetCashHouseListData(SdkCashPageInfo* paging, std::vector<SdkCashHouseItem>* out) = 0;
  virtual int MarkTradeCorrectAll(const char* exceptionIds) = 0;
  virtual int ViewTradeList(const SdkLossPreventParam* query) = 0;
  virtual int GetCashSku(const char* tradeId, int tag) = 0;
  virtual int GetCashSkuData(std::vector<SdkCashSkuItem>* out) = 0;
  virtual int FindCashUnusual(const char* tradeId) = 0;
  virtual int OverviewCash(const SdkLossPreventParam* query, const char* storeIds) = 0;
  virtual int AnalyCashStoreRank(const SdkLossPreventParam* query, const char* storeIds) = 0;
  virtual int AnalyCashStore(const SdkLossPreventParam* query, const char* storeIds) = 0;
  virtual int GetCashStoreRankData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) = 0;
  virtual int GetCashStoreData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) = 0;
  // The abnormal trade types; asks for them while none are held (the count
  // of that call is 0).
  virtual int GetAbnormalList(std::vector<SdkCashAbnormalItem>* out) = 0;
  virtual int ScanGetStoreStatistics(const char* storeIds, const char* startDate, const char* endDate) = 0;
  virtual int ScanGetCommodityDetail(int storeId, const char* commodityId) = 0;
  virtual int ScanGetStatisticsHourly(const char* storeIds, const char* date) = 0;
  virtual int ScanGetStatisticsDaily(const char* storeIds, const char* startDate, const char* endDate) = 0;
  virtual int ScanGetStatisticsExport(const char* storeIds, const char* startDate, const char* endDate) = 0;
  virtual int ScanCodeDeviceSet(int deviceAutoId, int channelId, int setting) = 0;
  virtual int ScanCodeDeviceGet(int deviceAutoId, int channelId) = 0;
  virtual int ScanGetCommodityList(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                                   const char* endTime, int sort) = 0;
  virtual int ScanGetCommodityList2(int mode, int page, int count, int storeId, const char* startTime,
                                    const char* endTime, int sort) = 0;
  virtual int ScanCodeGetDeviceList(int storeId) = 0;
  virtual int DestroyScanCommodityInfo(int recordId, int tag) = 0;

  // Faces: arrival lists, member details, look-alikes, shopping guides and
  // tags. The privacy values 1-3 (0 for any other number).
  virtual int GetFacePrivacySetting(int which) = 0;
  virtual int GetFaceList(const SdkFaceListParam* query, const char* storeIds) = 0;
  // List 0 (all arrivals) or 1 (one user's); null when it cannot be had.
  virtual FaceListPage* GetFaceListItem(int list) = 0;
  virtual int HaveFaceUser(const SdkFaceUserParam* request) = 0;
  virtual int GetFaceStore() = 0;
  virtual int GetFacePlay(const char* deviceId, int channelId, int deviceAutoId) = 0;
  virtual int GetFaceUserDetailData(const char* userId, SdkFaceUserDetailInfo* detail, SdkFaceConsumptionInfo* record,
                                    std::vector<SdkFaceTagItem>* tags) = 0;
  // Without `force`, a user whose details are held is answered from inside
  // this call (2734 with wParam 0 and the query as lParam) and 0 returned.
  virtual int GetFaceUserDetail(const SdkFaceUserParam* query, int force) = 0;
  virtual void GetFaceUserLikeData(const char* userId, std::vector<SdkFaceUserLikeItem>* out) = 0;
  virtual int GetFaceUserLike(const SdkFaceUserLikeParam* request) = 0;
  virtual int MergeFaceUser(const char* firstUser, const char* secondUser) = 0;
  virtual void GetFaceUserGuideData(int storeId, std::vector<SdkFaceUserGuideInfo>* out) = 0;
  virtual int GetFaceUserGuide(int storeId) = 0;
  virtual int SetFaceUserGuide(const SdkFaceUserGuideInfo* guide) = 0;
  virtual int SetFaceUserVip(const SdkFaceUserVipParam* vip) = 0;
  virtual void GetFaceUserTagData(std::vector<SdkFaceTagItem>* out) = 0;
  virtual int GetFaceUserTag() = 0;
  virtual int SetFaceUserTag(std::vector<SdkFaceTagItem> tags) = 0;

  // Heat maps: a store's heat cameras (with `useCache` and cameras held,
  // answered from inside the call), a camera's areas with its background
  // picture, people counts and heat pictures; multi-store heat maps with
  // their floor plans and camera marks. Cameras are named by serial.
  virtual int GetHotDevice(int storeId, int useCache) = 0;
  virtual int GetHotArea(const char* sn) = 0;
  virtual int GetHotKeliu(const SdkHotKeliuParam* request) = 0;
  virtual int GetHotPic(const SdkHotPicParam* request) = 0;
  virtual int GetHotDeviceData(int deviceAutoId, int channelId, SdkHotDeviceItem* out) = 0;
  virtual void GetHotAreaData(const char* sn, std::vector<SdkHotAreaItem>* out) = 0;
  virtual void GetHotPicData(const char* sn, SdkHotBkInfo* out) = 0;
  virtual void GetHotKeliuData(const char* sn, int areaId, SdkHotKeliuItem* out) = 0;
  virtual int SetHotBk(const char* sn, int id) = 0;
  virtual int SetMuliHotStoreList(const std::vector<int32_t>& storeIds) = 0;
  // With stores held, answered from inside the call.
  virtual int GetMuliHotStore() = 0;
  virtual int GetMuliHotStoreInfo(int storeId, SdkMuliHotCadInfo* out) = 0;
  virtual int GetMuliHotCad(int storeId) = 0;
  virtual int GetMuliHotCadData(int storeId, std::vector<SdkHotDeviceMarkInfo>* out) = 0;
  virtual int GetMuliHotDeviceMark(int storeId) = 0;
  virtual int SetMuliHotCad(const SdkMuliHotCadInfo* plan, int send) = 0;
  virtual int SetMuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table, int send) = 0;

  // Licence plates: plate cameras, car parks, tags, the filter time and the
  // plate records in two lists (list 1, or list 2 for a query whose
  // list_index is set) with their paging.
  virtual int GetCheliuParkingName(int storeId, const char* plateCameraId) = 0;
  virtual int SetCheliuParkingName(int parkingId, const char* alias) = 0;
  virtual int GetCheliuInspectionList(int storeId, const char* deviceId) = 0;
  virtual int GetCheliuDevlistData(std::vector<SdkCheliuDeviceInfo>* out) = 0;
  virtual int GetCheliuPacklistData(const char* plateCameraId, std::vector<SdkCheliuParkingInfo>* out) = 0;
  // Empties the plate data and asks for the stores of the plate widget.
  virtual int GetStoreListEx() = 0;
  virtual int GetCheliuTagListData(std::vector<SdkCheliuTagInfo>* out) = 0;
  virtual int DelCheliuTag(int tagId) = 0;
  virtual int AddCheliuTag(const char* tagName) = 0;
  virtual int BindCheliuTag(const SdkCheliuRecordInfo* record, const char* tagIds) = 0;
  virtual int GetCheliuFilter() = 0;
  virtual int FilterCheliu(int filterTime) = 0;
  virtual int GetCheliuListData(SdkCheliuListPage* paging, std::vector<SdkCheliuRecordInfo>* out, int second) = 0;
  virtual int GetCheliuList(const SdkCheliuListParam* query, const char* deviceLaneIds) = 0;
  // The tags of one plate record.
  virtual void GetCheliuListItem(const char* recordId, std::vector<SdkCheliuTagInfo>* out) = 0;
  virtual int GetCheliuPlay(const SdkCheliuRecordInfo* record) = 0;

  // Requests passed on to the web-API client: the project angle, the
  // operation log, the control users' status, the face-camera settings (a
  // face-camera record each) and the user configuration.
  virtual int GetProjectAngle(int first, int second) = 0;
  virtual int ReportLogOperation(int first, int second) = 0;
  virtual int GetControlUserStatus(const void* controlUserStatus) = 0;
  virtual int GetControlUserStatus2(const void* controlUserStatus) = 0;
  virtual int GetFaceCheckConfig(const void* faceDevice) = 0;
  virtual int GetFaceIpd(const void* faceDevice) = 0;
  virtual int SetFaceIpd(const void* faceDevice) = 0;
  virtual int GetFaceSnappicList(const void* faceDevice) = 0;
  virtual int GetPupillaryDistance(const void* faceDevice) = 0;
  virtual int SetUserConfig(int value) = 0;
  virtual int GetUserConfig() = 0;

  // In-store listening: the audio recordings of a query key and the
  // bindings of a store's cameras to audio devices. An audio query equal
  // to one answered less than five minutes ago is answered from the cache
  // inside the call; a bind query of a key above 2 is asked at most once a
  // minute.
  // 1 with the recording copied to *out when held, else 0.
  virtual int FindTymbrAudio(const char* queryKey, const char* audioId, SdkTymbrAudioItem* out) = 0;
  virtual void GetTymbrBindData(int storeId, std::vector<SdkTymbrBindItem>* out) = 0;
  virtual int TymbrAudioList(const SdkTymbrAudioListParam* query) = 0;
  // An empty key drops every recording.
  virtual void RemoveTymbrAudio(const char* queryKey) = 0;
  virtual int TymbrBindList(const char* storeId, int key) = 0;
  virtual int FindTymbrBind(int storeId, const char* sn, int channelId) = 0;

  // The stores with a store report, as the last check answered and the
  // client marked them.
  virtual int GetStoreReportFlag(int storeId) = 0;
  virtual int SetStoreReportFlag(int storeId, int on) = 0;

  // Downloadable files, store reports and update pop-ups, passed on.
  virtual int GetDownFileList(std::vector<SdkDownloadUrlRecord>* out) = 0;
  virtual int UpdateDownFile(SdkDownloadUrlRecord* record, int action) = 0;
  virtual int HaveDownFile(SdkDownloadUrlRecord* record) = 0;
  virtual int StoresHaveReport(const std::vector<int32_t>* storeIds) = 0;
  virtual int RequestStoresDetail(int storeId) = 0;
  virtual int GetStoreReportDetail(std::vector<SdkStoreReportInfo>* out) = 0;
  virtual int GetUpdatePopupInfo() = 0;
  virtual int GetUpdatePopupList(std::vector<SdkUpdatePopupInfo>* out) = 0;

  // Store tags: the copy the web-API client holds, a fresh tag list, and
  // the stores of one tag (answered as a fresh tag list).
  virtual int GetStoreTagList2(std::vector<SdkStoreTagInfo>* out) = 0;
  virtual int GetStoreTagList() = 0;
  virtual int GetStoreListFromTag(int tagId) = 0;

  // The cached listening clips of a query key (a device serial) that
  // overlap [from, to) by more than a point, in start order; the count.
  virtual int GetTymbrAudioData(const char* queryKey, uint32_t from, uint32_t to,
                                std::vector<SdkTymbrAudioItem>* out) = 0;
};
