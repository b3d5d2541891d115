#pragma once
// FakeHublet: hublet's exports and module interfaces for the client's page
// tests. Calls are recorded and answered by script; notifications are
// delivered as hublet delivers them: sent to the window of the lowest key,
// except 2901, 2906 and 2909, which are posted. A record passed with a
// notification lives only while it is being sent: afterwards its bytes are
// overwritten and freed, so a window that keeps the pointer reads garbage.
#include <apigate/account_records.h>
#include <apigate/inspection_records.h>
#include <apigate/device_group_records.h>
#include <apigate/device_setting_records.h>
#include <apigate/event_records.h>
#include <apigate/gb28181_session.h>
#include <apigate/human_alarm_records.h>
#include <apigate/store_keep_api.h>
#include <apigate/widget_records.h>
#include <hublet/audio_list_item.h>
#include <hublet/face_list_page.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <hublet/poll_play_item.h>
#include <hublet/preset_cache.h>
#include <hublet/preset_records.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "playback/downloads/download_record_init.h"
#include "testkit/fake_module_bases.h"

class FakeMain : public FakeHubletMainBase {
 public:
  // Recorded as "HubletMain.ScanCodeDeviceSet <device> <channel> <on>"
  // (fake_device_settings.cpp).
  int ScanCodeDeviceSet(int deviceAutoId, int channelId, int setting) override;
  // The URL download store (fake_downloads.cpp): its tasks, and every
  // update as "<key> <action>".
  int GetDownFileList(std::vector<SdkDownloadUrlRecord>* out) override;
  int UpdateDownFile(SdkDownloadUrlRecord* record, int action) override;
  int HaveDownFile(SdkDownloadUrlRecord* record) override;
  std::vector<SdkDownloadUrlRecord> downFiles;
  std::vector<std::string> downFileUpdates;
  // The listening-clip queries the playback page asks (also by name).
  int TymbrAudioList(const SdkTymbrAudioListParam* query) override;
  std::vector<SdkTymbrAudioListParam> tymbrQueries;
  // The cached messages by (category, local id) FindMsg answers from.
  int FindMsg(int category, int localId, SdkMsgInfo* out) override;
  std::map<std::pair<int, int>, SdkMsgInfo> cachedMessages;
  int DealHumanAlarm(const char* alarmIds, const SdkHumanAlarmDeal* deal) override;
  int RequestStoresDetail(int storeId) override;
  int DownloadPic(const char* url, const char* localPath) override;
  // The store registry's records by id (none: 0, the record stays zero).
  int GetStoreInfo(int storeId, SdkStoreInfo* out) override;
  std::map<int, SdkStoreInfo> stores;
  // The cached widget scenes handed out, and the parking names written as
  // "<parking id> <name>" (fake_device_settings.cpp).
  int GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) override;
  int SetCheliuParkingName(int parkingId, const char* alias) override;
  std::vector<SdkWidgetSceneItem> widgetScenes;
  std::vector<std::string> parkingNamesSet;

  // "<ids> <deal way> <alarm id>" of each human-alarm deal.
  std::vector<std::string> humanAlarmDeals;
  std::vector<std::string> humanAlarmDealTexts;  // each deal's contents
  std::vector<int> storeDetailRequests;
  // "<address> <path>" of each picture download.
  std::vector<std::string> pictureDownloads;
  // The lists the pickers read.
  int GetCheliuDevlistData(std::vector<SdkCheliuDeviceInfo>* out) override;
  int GetCheliuPacklistData(const char* plateCameraId, std::vector<SdkCheliuParkingInfo>* out) override;
  int GetStoreTagList2(std::vector<SdkStoreTagInfo>* out) override;
  int GetHumanStoreManagerData2(std::vector<SdkHumanStoreManager>* out) override;
  int UpdateHumanStoreManager(const std::vector<SdkHumanStoreManager>* managers, int tag) override;

  std::vector<SdkCheliuDeviceInfo> plateCameras;
  std::vector<SdkCheliuParkingInfo> parkings;
  std::vector<SdkStoreTagInfo> storeTags;
  std::vector<SdkHumanStoreManager> managers2;
  std::vector<SdkHumanStoreManager> updatedManagers;
  // Human alarms (fake_human_alarms.cpp): the one answer page of each list
  // (index 0; its pRecords are set on reading), the plan camera names, and
  // the queries and plan changes as asked ("State <ids> <state>", "Time
  // <ids> <json>", "User <ids> <user ids>", "Delete <ids>").
  int QueryHumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds) override;
  int GetHumanAlarmPage(int index, HumanAlarmPage* out) override;
  int QueryHumanAlarmSet(const SdkHumanAlarmSetQueryParam* query) override;
  int GetHumanAlarmSetPage(int index, HumanAlarmPage* out) override;
  int GetHumanSetAliases(std::vector<std::string>* out) override;
  int QueryHumanAlarmOp(const SdkHumanAlarmOpQueryParam* query) override;
  int GetHumanAlarmOpPage(int index, HumanAlarmPage* out) override;
  int UpdateHumanAlarmSetState(const char* planIds, int state) override;
  int UpdateHumanAlarmSetTime(const char* planIds, const char* executeTime) override;
  int UpdateHumanAlarmSetUser(const char* planIds, const char* userIds) override;
  int DeleteHumanAlarmSet(const char* planIds) override;
  int AddHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                       const std::vector<SdkUserInfo>* users) override;
  int UpdateHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                          const std::vector<SdkUserInfo>* users) override;
  // The cameras and receivers of the plan list's answer, which a plan's
  // device_first..device_last and user_first..user_last count into (from 1).
  int GetHumanSetDevices(std::vector<SdkHumanAlarmSetDevice>* out) override;
  int GetHumanSetUsers(std::vector<SdkUserInfo>* out) override;
  std::vector<SdkHumanAlarmSetDevice> humanSetDevices;
  std::vector<SdkUserInfo> humanSetUsers;
  HumanAlarmPage humanAlarmPaging{};
  std::vector<SdkHumanAlarmInfo> humanAlarms;
  HumanAlarmPage humanPlanPaging{};
  std::vector<SdkHumanAlarmSet> humanPlans;
  std::vector<std::string> humanAliases;
  HumanAlarmPage humanOpPaging{};
  std::vector<SdkHumanAlarmOp> humanOps;
  std::vector<SdkHumanAlarmQueryParam> humanAlarmQueries;
  std::vector<std::string> humanAlarmStoreTexts;
  std::vector<SdkHumanAlarmSetQueryParam> humanPlanQueries;
  std::vector<SdkHumanAlarmOpQueryParam> humanOpQueries;
  std::vector<std::string> humanPlanChanges;
  std::vector<SdkHumanAlarmSet> addedHumanPlans;
  std::vector<std::vector<SdkHumanAlarmSetDevice>> addedHumanCameras;
  // The receivers' ids each added or updated plan was sent with.
  std::vector<std::vector<int32_t>> addedHumanReceivers;
  std::vector<SdkHumanAlarmSet> updatedHumanPlans;
  std::vector<std::vector<int32_t>> updatedHumanReceivers;
  // The heat areas and heat-picture sizes of the devices, by serial.
  void GetHotAreaData(const char* sn, std::vector<SdkHotAreaItem>* out) override;
  void GetHotPicData(const char* sn, SdkHotBkInfo* out) override;
  std::vector<SdkHotAreaItem> hotAreas;
  std::vector<SdkHotBkInfo> hotPictures;
  // Answered from `groups` on any thread (the device list's loader asks
  // from its own), without a recorded call.
  void GetGroupList(std::vector<GroupInfo>* out) override;
  int TymbrBindList(const char* storeId, int key) override;

  std::mutex listLock;
  std::vector<GroupInfo> groups;
  int groupListCalls = 0;
  std::vector<std::pair<std::string, int>> tymbrBinds;
  // The cached listening clips by query key, answered in start order
  // without a recorded call (timelines ask on every paint).
  int GetTymbrAudioData(const char* queryKey, uint32_t from, uint32_t to,
                        std::vector<SdkTymbrAudioItem>* out) override;
  std::map<std::string, std::vector<SdkTymbrAudioItem>> tymbrAudios;
  // The heat-flow queries of the playback page (fake_replay_tools.cpp).
  int GetHotKeliu(const SdkHotKeliuParam* request) override;
  std::vector<SdkHotKeliuParam> hotKeliuQueries;
  // The flow figures of heat areas, by serial and area id.
  void GetHotKeliuData(const char* sn, int areaId, SdkHotKeliuItem* out) override;
  std::vector<SdkHotKeliuItem> hotFlows;
  // The multi heat-map page's cache (fake_muli_hot.cpp): held store ids,
  // floor plans and camera marks, which the two setters update as hublet's
  // cache does; each set is also kept with its flags. The held store ids
  // are what GetMuliHotStoreList reads.
  int GetMuliHotStoreInfo(int storeId, SdkMuliHotCadInfo* out) override;
  int GetMuliHotCadData(int storeId, std::vector<SdkHotDeviceMarkInfo>* out) override;
  int SetMuliHotCad(const SdkMuliHotCadInfo* plan, int send) override;
  int SetMuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table, int send) override;
  int SetHotBk(const char* sn, int id) override;
  struct MuliHotMarkSet {
    SdkHotDeviceMarkInfo mark;
    bool withTable;
    int32_t firstCell[2];  // the table's first (x, y) pair when given
    int send;
  };
  std::vector<int32_t> muliHotStores;
  std::vector<SdkMuliHotCadInfo> muliHotPlans;
  std::vector<SdkHotDeviceMarkInfo> muliHotMarks;
  std::vector<std::pair<SdkMuliHotCadInfo, int>> muliHotPlanSets;
  std::vector<MuliHotMarkSet> muliHotMarkSets;
  std::vector<std::pair<std::string, int>> hotBkRequests;

  // The scan-code page's requests, recorded with their arguments separated
  // by blanks (fake_hublet_scan.cpp).
  int ScanGetStoreStatistics(const char* storeIds, const char* startDate, const char* endDate) override;
  int ScanGetCommodityDetail(int storeId, const char* commodityId) override;
  int ScanGetStatisticsHourly(const char* storeIds, const char* date) override;
  int ScanGetStatisticsDaily(const char* storeIds, const char* startDate, const char* endDate) override;
  int ScanGetStatisticsExport(const char* storeIds, const char* startDate, const char* endDate) override;
  int ScanGetCommodityList(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                           const char* endTime, int sort) override;
  int ScanGetCommodityList2(int mode, int page, int count, int storeId, const char* startTime, const char* endTime,
                            int sort) override;
  int ScanCodeGetDeviceList(int storeId) override;
  int DestroyScanCommodityInfo(int recordId, int tag) override;

  // The cash overlay's receipt settings the service gave (fake_hublet_cash.cpp).
  int GetCashOverlaySetting(SdkCashOverlaySetting* out) override;
  SdkCashOverlaySetting cashSetting{};
  // Recorded as "HubletMain.StatisticsCashOverlay <kind> <start> <days> <ids>".
  int StatisticsCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) override;
  // The per-store cashier-exception records that GetCashStoreData copies.
  int GetCashStoreData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) override;
  std::vector<SdkCashStoreAnalysisItem> cashStores;
  // The cash-overlay page (fake_cash_overlay.cpp): the store counts and
  // lists by number; the analysis asked is recorded as
  // "HubletMain.AnalysisCashOverlay <kind> <start> <days> <ids>".
  int GetCashStatistics(SdkCashStatisticsInfo* out) override;
  int GetCashStoreList(int type, std::vector<int32_t>* out) override;
  int AnalysisCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) override;
  SdkCashStatisticsInfo cashCounts{};
  std::map<int, std::vector<int32_t>> cashStoreLists;
  // Loss prevention (fake_hublet_cash_protect.cpp): the service's kind
  // list, and the verdict texts MarkTradeCorrectAll was given.
  int GetAbnormalList(std::vector<SdkCashAbnormalItem>* out) override;
  std::vector<SdkCashAbnormalItem> abnormalKinds;
  int MarkTradeCorrectAll(const char* exceptionIds) override;
  std::vector<std::string> markedVerdicts;
  // The page's widget stores ("<application id>" asked, groups and stores
  // answered), the exception queries sent and the cached entries.
  int GetWidgetStoreList(const char* widgetId) override;
  std::vector<std::string> widgetStoreRequests;
  int GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) override;
  std::vector<int> widgetGroupIds;
  std::vector<int> widgetStoreIds;
  int GetCashExceptList(const SdkLossPreventParam* query, const char* storeIds) override;
  std::vector<std::pair<SdkLossPreventParam, std::string>> exceptQueries;
  int GetCashExceptListData(SdkCashPageInfo* paging, std::vector<SdkCashExceptItem>* out) override;
  SdkCashPageInfo exceptPaging{};
  std::vector<SdkCashExceptItem> exceptEntries;
  // The cashier list: the queries sent and the cached rows.
  int GetCashHouseList(const SdkLossPreventParam* query, const char* storeIds) override;
  std::vector<std::pair<SdkLossPreventParam, std::string>> houseQueries;
  int GetCashHouseListData(SdkCashPageInfo* paging, std::vector<SdkCashHouseItem>* out) override;
  SdkCashPageInfo housePaging{};
  std::vector<SdkCashHouseItem> houseEntries;
  // The analysis tab: its queries ("overview", "rank", "stores") and the
  // store ranking answered.
  int OverviewCash(const SdkLossPreventParam* query, const char* storeIds) override;
  int AnalyCashStoreRank(const SdkLossPreventParam* query, const char* storeIds) override;
  int AnalyCashStore(const SdkLossPreventParam* query, const char* storeIds) override;
  std::vector<std::pair<std::string, SdkLossPreventParam>> analysisQueries;
  int GetCashStoreRankData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) override;
  SdkCashPageInfo rankPaging{};
  std::vector<SdkCashStoreAnalysisItem> rankStores;
  // The receipt requests of the trade actions.
  int GetTradeInfo(const SdkTradeInfoParam* query) override;
  std::vector<SdkTradeInfoParam> tradeInfoQueries;
  // The trade list dialog's queries, its SKU requests ("<trade id> <tag>")
  // and SKUs answered, and the unusual-trade checks of the playback dialog.
  int ViewTradeList(const SdkLossPreventParam* query) override;
  std::vector<SdkLossPreventParam> viewTradeQueries;
  int GetCashSku(const char* tradeId, int tag) override;
  std::vector<std::string> skuRequests;
  int GetCashSkuData(std::vector<SdkCashSkuItem>* out) override;
  std::vector<SdkCashSkuItem> cashSkus;
  int FindCashUnusual(const char* tradeId) override;
  std::vector<std::string> unusualChecks;

  // Store duty and customer flow: the plan lists answered from these
  // fields by plan id; the paged picture requests as "<plan> <page>
  // <pages> <cursor>", the flow requests' store ids, the plans saved
  // (id: the store for a create, the plan for a change).
  struct PlanSave {
    int id;
    std::string start;
    std::string end;
    std::vector<int> userIds;
    std::vector<SdkPlanChannelItem> channels;
  };
  std::vector<SdkPlanInfo>* GetPlanListData() override;
  void GetMotionListData(int planId, std::vector<SdkMotionInfo>* out) override;
  void GetPlanDeviceListData(int planId, std::vector<SdkPlanChannelItem>* out) override;
  void GetRecvUserListData(int planId, std::vector<SdkUserInfo>* out) override;
  int GetMotionList2(int planId, int pageIndex, int maxPages, int startCursor) override;
  int GetKeliuMsg(const std::vector<int>& storeIds) override;
  int CreatePlan(int storeId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                 std::vector<SdkPlanChannelItem> channels) override;
  int ModifyPlan(int planId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                 std::vector<SdkPlanChannelItem> channels) override;
  std::vector<SdkPlanInfo> plans;
  std::map<int, std::vector<SdkMotionInfo>> planPictures;
  std::map<int, std::vector<SdkPlanChannelItem>> planChannels;
  std::map<int, std::vector<SdkUserInfo>> planReceivers;
  std::vector<std::string> motionRequests;
  std::vector<std::vector<int>> flowRequests;
  std::vector<PlanSave> createdPlans;
  std::vector<PlanSave> modifiedPlans;
  // The message centre (fake_msg_center.cpp): the two caches, the has-more
  // bits and kept days; pulls ("HubletMain.PullMsg <category>") and read
  // states ("HubletMain.UpdateMsgState <local id>") recorded.
  std::vector<SdkMsgInfo>* GetMsgCache() override { return &msgCache; }
  std::vector<SdkMsgImageInfo>* GetMsgCache2() override { return &msgImages; }
  int GetNewMsgFlags() override { return newMsgFlags; }
  int GetMsgSetting(int category) override;
  int PullMsg(int category) override;
  int UpdateMsgState(const SdkMsgInfo* message) override;
  std::vector<SdkMsgInfo> msgCache;
  std::vector<SdkMsgImageInfo> msgImages;
  int newMsgFlags = 0;
  std::map<int, int> msgDays;
  // Face lists (fake_face_list.cpp): the two cached answers (0 the main
  // list, 1 one person's), the queries with their store texts as asked
  // (null as "<null>"), the face user checks and the play-device asks as
  // "<serial> <channel> <device id>".
  int GetFaceList(const SdkFaceListParam* query, const char* storeIds) override;
  FaceListPage* GetFaceListItem(int list) override { return &faceLists[list != 0 ? 1 : 0]; }
  int HaveFaceUser(const SdkFaceUserParam* request) override;
  int GetFacePlay(const char* deviceId, int channelId, int deviceAutoId) override;
  FaceListPage faceLists[2];
  std::vector<SdkFaceListParam> faceQueries;
  std::vector<std::string> faceStoreTexts;
  std::vector<SdkFaceUserParam> faceUserChecks;
  std::vector<std::string> facePlayAsks;
  // The face shop (fake_face_shop.cpp): customers by user id, snapshots by
  // (category, local id), look-alikes, guides and company tags as the
  // caches answer them; the requests are kept with their records.
  struct FaceShopCustomer {
    SdkFaceUserDetailInfo detail{};
    SdkFaceConsumptionInfo consumption{};
    std::vector<SdkFaceTagItem> tags;
  };
  int FindMsg2(int category, int localId, SdkMsgImageInfo* out) override;
  int GetFacePrivacySetting(int which) override;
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
  int SetFaceUserTag(std::vector<SdkFaceTagItem> tags) override;
  std::map<std::string, FaceShopCustomer> faceCustomers;
  std::map<std::pair<int, int>, SdkMsgImageInfo> cachedSnapshots;
  std::map<int, int> facePrivacy;
  std::vector<SdkFaceUserLikeItem> faceLikes;
  std::vector<SdkFaceUserGuideInfo> faceGuides;
  std::vector<SdkFaceTagItem> companyFaceTags;
  std::vector<std::pair<SdkFaceUserParam, int>> faceDetailRequests;
  std::vector<SdkFaceUserLikeParam> faceLikeRequests;
  std::vector<std::pair<std::string, std::string>> faceMerges;
  std::vector<SdkFaceUserGuideInfo> guideBindings;
  std::vector<SdkFaceUserVipParam> vipRequests;
  std::vector<std::vector<SdkFaceTagItem>> faceTagRequests;
  // The plate lists (fake_car_license.cpp): the answer of each list (0 the
  // page's, 1 the arrivals') and the queries as asked.
  int GetCheliuListData(SdkCheliuListPage* paging, std::vector<SdkCheliuRecordInfo>* out, int second) override;
  int GetCheliuList(const SdkCheliuListParam* query, const char* deviceLaneIds) override;
  SdkCheliuListPage plateListPaging[2] = {};
  std::vector<SdkCheliuRecordInfo> plateListRecords[2];
  std::vector<SdkCheliuListParam> plateListQueries;
  // The company's plate tags and the bindings of records (their `id` is the
  // record's).
  int GetCheliuTagListData(std::vector<SdkCheliuTagInfo>* out) override;
  void GetCheliuListItem(const char* recordId, std::vector<SdkCheliuTagInfo>* out) override;
  std::vector<SdkCheliuTagInfo> plateTags;
  std::vector<SdkCheliuTagInfo> plateBindings;
};

class FakeLogin : public FakeHubletLoginBase {
 public:
  void SetKefuMode(int mode) override;
  int GetKefuMode() override;
  int LoginKefu(const KefuLoginParam* param) override;
  const char* GetLoginParam() override;
  const char* GetLoginResult() override;
  SdkUserInfo* GetUserInfo() override;
  void GetUserInfoList(std::vector<SdkLoginParam>* out) override;
  int DelUserInfo(const char* account) override;
  int CheckUpgrade(int isAuto) override;
  // The scripted "HubletLogin.HasRight" answer, 0 for a right listed in
  // `missingRights`.
  int HasRight(int right) override;
  std::vector<int> missingRights;

  int kefuMode = 0;
  KefuLoginParam lastKefu{};
  SdkLoginParam lastLogin{};
  SdkLoginInfo loginResult{};
  SdkUserInfo userInfo{};
  std::vector<SdkLoginParam> remembered;
  std::vector<int> upgradeChecks;

  // The account's users: the extended list, the role records of the last
  // user list and their users by role id; the user-list requests (a, b).
  std::vector<SdkUserInfo>* GetUserListExData() override { return &extendedUsers; }
  std::vector<RoleUserEntry>* GetUserListData() override { return &roles; }
  int GetUserListByRole(int a, int b, std::vector<SdkUserInfo>* out) override;
  int GetUserList(int a, int b) override;
  std::vector<SdkUserInfo> extendedUsers;
  std::vector<RoleUserEntry> roles;
  std::map<int, std::vector<SdkUserInfo>> roleUsers;
  std::vector<std::pair<int, int>> userListRequests;
  // The previous run's play windows; emptied by ClearPlayerRecords.
  void GetPlayerRecords(std::vector<Player_Record>* out) override;
  int ClearPlayerRecords() override;
  std::vector<Player_Record> playerRecords;

  // The store events handed over: the source record, the event and its id
  // lists (the inline ids or the array); a store's recent creators.
  struct UploadedEvent {
    SdkHumanAlarmDeal source{};
    SdkEventInfo event{};
    std::vector<int32_t> users;
    std::vector<int32_t> concerns;
  };
  int UploadUpyun(const SdkHumanAlarmDeal* source, const SdkEventInfo* event) override;
  bool GetRecentCreateData(int storeId, std::vector<SdkRecentCreateItem>* out) override;
  std::vector<UploadedEvent> uploadedEvents;
  std::map<int, std::vector<SdkRecentCreateItem>> recentCreators;
};

class FakeConfig : public FakeHubletCfgBase {
 public:
  // The tour type kept between calls.
  int GetPollType() override { return pollType; }
  void SetPollType(int type) override;
  int pollType = 0;
  // The nine cash check options, kept in memory with the defaults of a new
  // user configuration (every column but the original ticket shown).
  int GetCashCheckOption(int type) override;
  void SetCashCheckOption(int type, int value) override;
  int cashCheck[9] = {1, 1, 1, 1, 1, 1, 1, 1, 0};
  std::string GetKeepPicPath() override { return UserSub("KeepPic/"); }
  std::string GetHumanPicPath() override { return UserSub("HumanPic/"); }
  std::string GetPlayPicPath() override { return UserSub("PlayPic/"); }
  std::string GetBlackPicPath() override { return UserSub("BlackPic/"); }
  std::string GetExamSavePath() override { return UserSub("Examsave/"); }
  std::string GetFacePicPath() override { return UserSub("FacePic/"); }
  std::string GetDetachmentPicPath() override { return UserSub("DetachmentPic/"); }
  std::string GetCarLicensePicPath() override { return UserSub("CarLicensePic/"); }
  std::string GetCashPicPath() override { return UserSub("CashPic/"); }
  std::string GetSnapshotPath() override { return UserSub("snapshot/"); }
  // The user folder's "recordsave/" unless a test sets another.
  std::string GetRecordSavePath() override { return recordSavePath.empty() ? UserSub("recordsave/") : recordSavePath; }
  std::string recordSavePath;
  // The message filter handed out once a test sets one (else the caller's
  // record stays as it was: nothing received).
  int GetMsgFilter(MsgFilterSetting* out) override;
  std::optional<MsgFilterSetting> msgFilter;

 private:
  std::string UserSub(const char* folder);
};

class FakeDevice : public FakeHubletDeviceBase {
 public:
  // What the pickers ask of the device module.
  int GetStoresPosBind(const char* storeIds, int value) override;
  int GetPosMachineIds(int storeId, std::vector<std::pair<int, int>>* out, int deviceKey) override;
  bool GetHumanAlarmTelList(std::map<std::string, int32_t>* out) override;
  bool GetHumanAlarmUserList(int key, std::vector<SdkUserInfo>* out) override;

  std::vector<std::string> posBindRequests;
  std::map<int, std::vector<std::pair<int, int>>> posBindings;
  // The binding records of each store (fake_cash_overlay.cpp), those of
  // the asked POS device (0: all).
  int GetPosMachines(int storeId, std::vector<PosBindInfo>* out, int deviceKey, bool distinct) override;
  std::map<int, std::vector<PosBindInfo>> posMachines;
  std::map<std::string, int32_t> alarmTelephones;
  std::map<int, std::vector<SdkUserInfo>> alarmUsers;
  // Each call hands out the next batch with its "more" flag (none left: an
  // empty list), on any thread, without a recorded call.
  int GetChannelList(std::vector<SdkChannelInfo>* out, bool* more, bool fromWeb) override;
  int GetDeviceInfoBySn(const char* key, SdkChannelInfo* out) override;
  int IsDeviceOnlineBySn(const std::string& key) override;

  struct ChannelBatch {
    std::vector<SdkChannelInfo> channels;
    bool more = false;
  };
  std::mutex listLock;
  std::deque<ChannelBatch> channelBatches;
  int channelListCalls = 0;
  // The channel of `channels` with that serial; null for none.
  const SdkChannelInfo* FindBySn(const std::string& key);
  std::vector<PollGroupInfo>* GetPollGroupList() override;
  // Recorded as "HubletDevice.SetDeviceRateType <serial> <type>".
  int SetDeviceRateType(const char* key, int type) override;
  // Kept by serial; recorded as "HubletDevice.SetDevicePtzSpeed <serial> <level>".
  int GetDevicePtzSpeed(const char* key) override;
  int SetDevicePtzSpeed(const char* key, int level) override;
  std::map<std::string, int> ptzSpeeds;
  // The values a kept settings view hands back, by setting type (the
  // view's channel is filled in; a type not held gives 0).
  int GetSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out) override;
  std::map<int, SdkDeviceSettingParam> settingAnswers;
  // The store's POS devices by store id (none: an empty list).
  int GetPosBindList(int storeId, std::vector<PosMachineInfo>* out) override;
  std::map<int, std::vector<PosMachineInfo>> posDevices;

  // The channels the device module knows, by serial (set by tests, and
  // every channel a batch hands out; online when their channel status is
  // not 0; a serial not held gets the scripted result), and the service's
  // tour groups.
  std::map<std::string, SdkChannelInfo> channels;
  std::vector<PollGroupInfo> pollGroups;

  // The tour groups the device module keeps and the tour requests made.
  int AddPollGroup(PollGroupInfo* group) override;
  int ModifyPollGroup(const PollGroupInfo* group) override;
  int OrderPollGroup(const char* order) override;
  int ReorderPollGroups(const std::vector<int>* order) override;
  int SharePollGroup(const char* groupIds, const char* userIds) override;
  std::vector<PollGroupInfo> sentPollGroups;
  std::vector<std::string> pollOrders;
  std::vector<std::pair<std::string, std::string>> pollShares;
  int SetPollConfig(const SdkPollConfigInfo* config) override;
  std::vector<SdkPollConfigInfo> pollConfigs;

  // The service's custom channel groups as the module holds them, and the
  // add, modify and delete requests made (delete by name).
  std::vector<SdkCustomChannelInfo>* GetCustomChannelList() override;
  int AddCustomChannel(const SdkCustomChannelInfo* list) override;
  int ModifyCustomChannel(const SdkCustomChannelInfo* list) override;
  int DeleteCustomChannel(const char* name) override;
  std::vector<SdkCustomChannelInfo> customChannels;
  std::vector<SdkCustomChannelInfo> addedCustomChannels;
  std::vector<SdkCustomChannelInfo> modifiedCustomChannels;
  std::vector<std::string> deletedCustomChannels;
  // The channel of `channels` with those ids (0 and the scripted result
  // for none).
  int GetDeviceInfo(int storeId, int deviceAutoId, int channelId, SdkChannelInfo* out) override;

  // The event template items the device module holds (set by tests); read
  // as hublet does: the last one with the template and own id, else zero.
  int GetEventTempleItem(int templateId, int id, EventTempleItem* out) override;
  std::vector<EventTempleItem> templateItems;
  // The items of one template among them, in order (fake_inspection_records.cpp).
  int GetEventTempleItems(int templateId, int unused, std::vector<EventTempleItem>* out) override;
  // The ids of the templates among them (parent 0, own id the template's), once each.
  int GetTopEventTempleIds(std::vector<int>* out) override;

  // The event levels and template nodes the device module keeps.
  int GetEventLevels(std::vector<EventLevelInfo>* out) override;
  std::vector<EventLevelInfo> eventLevels;

  // The device settings asked for and written (every write as handed over,
  // all 1364 bytes), and the screenshots asked for, in order
  // (fake_device_settings.cpp; also recorded by name).
  int GetDeviceSetting(DeviceSettingView view, bool refresh) override;
  int SetDeviceSetting(const SdkDeviceSettingParam* record) override;
  int ScreenshotDevice(const void* request) override;
  std::vector<DeviceSettingView> settingReads;
  std::vector<SdkDeviceSettingParam> settingWrites;
  std::vector<SdkScreenshotDeviceParam> screenshots;
};
class FakeQzSdk : public FakeHubletQzSdkBase {
 public:
  // The client-side picture flips by "<serial> <axis>" (none: not flipped);
  // a change is recorded as "HubletQzSdk.SetVideoImageFlip <serial> <axis>
  // <flag>" (fake_device_settings.cpp).
  int SetVideoImageFlip(const std::string& serial, int axis, bool flip) override;
  int GetVideoImageFlip(const std::string& serial, int axis) override;
  std::map<std::string, int> imageFlips;
  int GetHwndPlayState(HWND window, PlayWndInfo* out) override;
  // The records of playStates, each naming its window.
  std::vector<PlayWndInfo>* GetPlayWndList(std::vector<PlayWndInfo>* out) override;
  void GetPlayRequests(std::vector<PlayRequest>* out, HWND window) override;
  int SendQueryExamDetails(int examId, int kind) override;
  int GetExamDetail(SdkStoreExamDetail* out, int examId) override;
  void ReportActEx(bool minimised) override;
  // Recorded with the text ("HubletQzSdk.SetStartParam \\\\.\\DISPLAY3").
  char* SetStartParam(char* text) override;
  // The recorded spans the player module holds per device (set by tests).
  bool GetRecordSegments(std::string key, RecordSegmentInfo* out) override;
  std::map<std::string, RecordSegmentInfo> recordSegments;

  // A channel's window state by device id (none: the channel plays in no
  // window); a tour group's state by name.
  int GetChannelPlayState(int storeId, int deviceAutoId, int channelId, PlayWndInfo* out) override;
  int GetGroupPlayState(const char* groupName, PlayWndInfo* out) override;
  std::map<int, int> channelStates;
  std::map<std::string, int> groupStates;
  // The player operations whose arguments the tests read are recorded
  // with them ("HubletQzSdk.SetWindowScale 4.0").
  int SetWindowScale(HWND window, int x, int y, float scale) override;
  int StopAlartPlayer(HWND window) override;
  int StopRecordMp4(void* flag) override;
  int StopPoll(int kind, HWND window) override;
  int StopAllPoll() override;
  int StartGroupPoll(HWND window, const std::vector<PollPlayItem>* items) override;
  int StartRotatePoll(RotatePollState* state) override;
  int StartPollInGroup(RotatePollState* state) override;
  int GetPausePlay(HWND window) override;
  HWND GetRecordMp4Wnd() override { return recordingWindow; }
  int GetAuthoritySwitch(int which) override;
  // Recording, talk-back and zoom of the live page's actions, recorded
  // with their arguments ("HubletQzSdk.StopRecord 1"); the talk-back
  // capability answers "HubletQzSdk.QueryDeviceFunction".
  int StartRecordMp4(HWND window, const char* path) override;
  int StartRecord(HWND window) override;
  int StopRecord(bool send) override;
  int QueryDeviceFunction(const SdkQueryDeviceFunctionParam* query) override;
  int SetWindowRatio(HWND window, int mode) override;
  // The playback cell's listen button ("HubletQzSdk.SetMixMuteSpeaker 1").
  int SetMixMuteSpeaker(HWND window, bool mute) override;
  // The windows told they own the speaker, with the state, in order.
  int NotifySpeakerState(HWND window, int state) override;
  std::vector<std::pair<HWND, int>> speakerStates;

  // The report events handed over, as records.
  int CreateReportEvent(const SdkReportEventInfo* event) override;
  std::vector<SdkReportEventInfo> reportEvents;
  // The inspection record dialogs (fake_inspection_records.cpp): store
  // events handed over, template details asked (template, window) and the
  // signed-address requests (paths) with the list the next take hands out.
  int CreateStoreEvent(const SdkStoreEventInfo* event) override;
  int GetExamTemplateDetails(int first, int second, int third, int fourth) override;
  int BatchSignedUrl(std::vector<std::string>* urls, uint8_t request, int value) override;
  // The inspection template cache of the online check (fake_exam_templates.cpp):
  // headers by task id, group and item records by template id; the
  // task-details requests (task, store).
  bool GetExamTemplate(int taskId, ExamTemplateInfo* out) override;
  void GetExamTemplateItems(int templateId, std::vector<SdkExamItem>* out) override;
  void GetExamTemplateItems2(int templateId, std::vector<SdkExamItem>* out) override;
  int GetExamTemplateType(int taskId) override;
  int GetExamTemplateValue(int templateId) override;
  int GetExamTaskDetails(int taskId, int second, int third) override;
  std::map<int, ExamTemplateInfo> taskTemplates;
  std::map<int, std::vector<SdkExamItem>> templateGroupRecords;
  std::map<int, std::vector<SdkExamItem>> templateItemRecords;
  std::vector<std::pair<int, int>> taskDetailRequests;
  // The online check's sends (fake_online_check_sends.cpp): what
  // CreateStoreExam received (answering "HubletQzSdk.CreateStoreExam"'s
  // script), the audits (inspection, result) and the deleted drafts.
  struct SentCheck {
    SdkStoreExamInfo record;
    SdkStoreExamDetail detail;
    ExamTemplateInfo header;
  };
  int CreateStoreExam(const SdkStoreExamInfo* exam, const SdkStoreExamDetail* detail,
                      ExamTemplateInfo examTemplate) override;
  int AduitStoreExam(int examId, int status) override;
  bool DeleteStoreExams(int id) override;
  std::vector<SentCheck> sentChecks;
  std::vector<std::pair<int, int>> audits;
  std::vector<int> deletedExams;
  std::vector<SdkStoreEventInfo> storeEvents;
  std::vector<std::pair<int, int>> templateDetailRequests;
  // The details of the templates listed here are answered as the business
  // layer answers them: posted to the notify window once the asking call
  // has returned, the asking window (the request's fourth value) in the
  // result. Templates not listed get no answer.
  std::map<int, SdkExamTemplateDetail> templateDetails;
  std::deque<std::pair<SdkResult, SdkExamTemplateDetail>> templateDetailAnswers;
  std::vector<std::vector<std::string>> signedUrlRequests;
  std::vector<std::string> signedUrls;
  // The related-event requests of the online check (fake_related_events.cpp),
  // with their arguments.
  struct EventListRequest {
    std::string type;
    int count = 0;
    int page = 0;
    std::string start;
    std::string end;
    int itemId = 0;
    int storeId = 0;
  };
  int GetEventList(const char* type, int count, int page, const char* startTime, const char* endTime, int propertyId,
                   int storeId) override;
  std::vector<EventListRequest> eventListRequests;

  HWND recordingWindow = nullptr;
  std::vector<PollPlayItem> lastGroupPoll;
  RotatePollState lastRotate{};

  // Camera control and presets: the moves are recorded with their command
  // ("HubletQzSdk.PlayerControl 7"), the preset changes with their
  // arguments; the preset cache is read from these, by (device, channel).
  int PlayerControl(HWND window, int command) override;
  const DevDotList* FindDevDot(int deviceAutoId, int channelIndex) override;
  bool GetDevDot(int deviceAutoId, int channelIndex, DevDotList* out) override;
  const DevDotWatcher* FindDevDotTurn(int deviceAutoId, int channelIndex) override;
  const PresetCache* GetDevDotCache() override;
  int TurnDevDot(int storeId, int deviceAutoId, int channelIndex, int index) override;
  int SetDevDot(int deviceAutoId, int channelIndex, const char* name, int index) override;
  int DelDevDot(int deviceAutoId, int channelIndex, int index) override;
  int SetDevDotWatcher(int deviceAutoId, int channelIndex, int indexOrId, int time, int enable) override;
  std::map<std::pair<int, int>, DevDotList> dotLists;
  std::map<std::pair<int, int>, DevDotWatcher> dotWatchers;
  // The service's preset names; the cache counts as absent while empty.
  std::unique_ptr<PresetCache> dotNames;

  // The play record and requests of each window (a window without one
  // plays nothing).
  std::map<HWND, PlayWndInfo> playStates;
  std::map<HWND, std::vector<PlayRequest>> playRequests;
  // The cached inspection details by id; the detail queries (id, kind) and
  // the activity reports (minimised) made.
  std::map<int, SdkStoreExamDetail> examDetails;
  std::vector<std::pair<int, int>> examQueries;
  // The inspection list requests, each as "query <kind> <status> <page>
  // <size> u=<users> s=<stores> a=<auditors> st=<status> t=<templates>
  // <start>..<end>" or "tasks <page> <size> <user> <overdue>", and the
  // records the lists are given by query kind.
  int SendQueryExamData(int queryType, int examStatus, const char* storeName, const char* startTime,
                        const char* endTime, int page, int pageSize, const char* userId, const char* storeIds,
                        const char* auditorId, const char* auditStatus, const char* templateIds) override;
  int GetExamTaskList(int page, int count, int userId, int exceedStatus) override;
  int GetExamRecords(std::vector<SdkStoreExamInfo>* out, int queryType) override;
  std::vector<std::string> examListRequests;
  std::map<int, std::vector<SdkStoreExamInfo>> examRecords;
  std::vector<bool> activityReports;

  // The live plays stopped for a reason other than the user, to be
  // resumed (the player module's resume list).
  void GetResumeWndList(std::vector<PlayWndInfo>* out) override;
  void AddResumeWnd(const PlayWndInfo* record) override;
  void RemoveResumeWnd(const HWND* window) override;
  std::vector<PlayWndInfo> resumeList;
  // Recorded with the pause flag ("HubletQzSdk.SetPausePlay 1").
  int SetPausePlay(HWND window, bool pause, int mode) override;
  // The store-duty alarms the player module keeps by status, with their
  // totals; queries, ticks, status changes and play-list additions are
  // recorded with their arguments ("HubletQzSdk.SendStatusAlarmNights 1 0").
  int SendQueryAlarmNights(int type, int status, const char* store, const char* created, const char* treated,
                           int page, int limit) override;
  int SendStatusAlarmNights(int status, int id) override;
  int SetSelectAlarmNights(int id, int selected) override;
  int GetAlartData(std::vector<SdkAlarmInfoItem>* out, int status) override;
  int GetAlartDataCount(int status) override;
  int AddAlartPlayerData(int status, const char* id) override;
  std::map<int, std::vector<SdkAlarmInfoItem>> dutyAlarms;
  std::map<int, int> dutyAlarmTotals;
  // The plays saved before the idle box stopped them; every play start
  // with its serial, window and mode (recorded as
  // "HubletQzSdk.StartPlayWindow").
  void GetSavedPlayWndList(std::vector<PlayWndInfo>* out) override { *out = savedPlays; }
  int StartPlayWindow(const char* deviceSn, HWND window, int mode, int timeLow, int timeHigh) override;
  struct StartedPlay {
    std::string serial;
    HWND window = nullptr;
    int mode = 0;
    int64_t time = 0;
  };
  std::vector<PlayWndInfo> savedPlays;
  std::vector<StartedPlay> startedPlays;

  // The screenshots asked for (their paths) and the activity reports
  // ("<kind> <value>").
  int GetScreenShot(HWND window, const char* path, bool plain) override;
  int ReportAct(HWND window, int kind, int value) override;
  std::vector<std::string> screenShots;
  std::vector<std::string> activities;

  // The alarm play list: its count is scripted
  // ("HubletQzSdk.GetAlarmPlayCount"); clears are recorded, and each start
  // with the window it was given.
  int GetAlarmPlayCount() override;
  int ClearAlarmPlayList() override;
  int StartAlartPlayer(HWND window) override;
  std::vector<HWND> alarmStarts;

  // Point-of-sale trades (fake_hublet_cash.cpp): each window's cached
  // trades, and the windows whose trades were asked (recorded as
  // "HubletQzSdk.SendTradeInfo"; the answer is scripted).
  int SendTradeInfo(HWND window) override;
  int GetWindowTrades(HWND window, std::vector<TradeInfo>* out) override;
  std::map<HWND, std::vector<TradeInfo>> windowTrades;
  // Each trade-list query as given (recorded as "HubletQzSdk.GetTradeList"),
  // with its store ids text ("(null)" for none).
  int GetTradeList(const SdkTradeListParam* query, const char* storeIds) override;
  std::vector<SdkTradeListParam> tradeQueries;
  std::vector<std::string> tradeQueryStores;
  // The cash playback dialog's limited plays (in replayCalls as
  // "SendPosTradePlayLimit": serial, window, start, length).
  int SendPosTradePlayLimit(const char* sn, HWND window, int timestamp, int limit) override;
  int ClearTrades(HWND window) override;  // recorded by name
  std::vector<HWND> tradeRequests;
  // The playback page's record queries, tokens, seeks and speed changes,
  // in order, with their arguments (also recorded by name).
  struct ReplayCall {
    std::string op;
    std::string key;
    HWND window = nullptr;
    int64_t first = 0;
    int64_t second = 0;
  };
  int GetCloudStorageContent(const std::string& key, int window, int t, int span) override;
  int QueryLocalHistory(const std::string& key, int start, int end) override;
  int SeekAndPlayInSource(const std::string& key, HWND window, int64_t time, int source, int duration) override;
  int GetDeviceToken(const char* deviceSn, void* wParam, bool useCache, void* lParam) override;
  int PlaybackControl(HWND window, int speed, bool fullRate) override;
  int StopPlayerWindow(HWND window, int timeout) override;
  int SetMuteSpeaker(HWND window, bool mute) override;
  int ClearRecordSegments(std::string key) override;
  // Listening sound started or queued on a window, with its clip.
  int StartAudioWindow(const char* key, HWND window, int64_t time, int mode, const SdkAudioListItem* clip) override;
  int AppendAudioPlay(HWND window, const SdkAudioListItem* clip) override;
  std::vector<std::pair<HWND, SdkTymbrAudioItem>> audioPlays;
  std::vector<ReplayCall> replayCalls;
  // The calls of one operation.
  std::vector<ReplayCall> ReplayCallsOf(const std::string& op) const;

  // The scan-code playback dialog's play starts, in order, also recorded
  // as "HubletQzSdk.StartPlayBack_ScanCode <store> <device> <channel>
  // <time>" (fake_scan_playback.cpp).
  int StartPlayBack_ScanCode(int storeId, int deviceAutoId, int channelId, HWND window, int64_t time) override;
  struct ScanPlayStart {
    int storeId = 0;
    int deviceAutoId = 0;
    int channelId = 0;
    HWND window = nullptr;
    int64_t time = 0;
  };
  std::vector<ScanPlayStart> scanPlayStarts;
  // The playback page's sound, point-of-sale search and store checks
  // (fake_replay_tools.cpp): mute flags and volumes by window (volume
  // changes recorded as "HubletQzSdk.SetSpeakerVol <value>"), the order
  // numbers searched, the player module's trades by number, and the trade
  // plays and widget checks as given.
  int GetMuteSpeaker(HWND window) override;
  int GetSpeakerVol(HWND window) override;
  int SetSpeakerVol(HWND window, int volume, int mode) override;
  int SendQueryTradeList(std::string tradeNo) override;
  int GetTradeInfo(const char* tradeNo, TradeInfo* out) override;
  int SendPosTradePlay(int storeId, int deviceId, int channelId, HWND window, int time, const char* tradeNo) override;
  int CheckStoreWidget(const SdkStoreWidgetParam* param) override;
  struct TradePlay {
    int storeId = 0;
    int deviceId = 0;
    int channelId = 0;
    HWND window = nullptr;
    int time = 0;
    std::string tradeNo;
  };
  std::map<HWND, int> muteFlags;
  std::map<HWND, int> volumes;
  std::vector<std::string> tradeSearches;
  std::map<std::string, TradeInfo> cachedTrades;
  std::vector<TradePlay> tradePlays;
  std::vector<SdkStoreWidgetParam> widgetChecks;
  // The cloud clips asked of the player module, as given.
  int GetCloudSignedUrl(GB28181Session* clip) override;
  std::vector<GB28181Session> cloudClips;
  // The device alarm sound of the human-alarm detail, recorded by name
  // (fake_human_detail.cpp).
  int StartSpeakFile(HWND window) override;
  int StopSpeakFile() override;
};
class FakeStream : public FakeHubletAVStreamBase {
 public:
  // Keeps the 384 bytes of each record query it is given.
  int QueryRecordList(RecordQueryParam* query) override;
  std::vector<std::vector<unsigned char>> queries;

  // Record downloads (fake_downloads.cpp): the tasks the module lists, as
  // the client's views; the segment list of the last query; every task
  // handed over; calls recorded with their key ("HubletAVStream.
  // StartDownloadRecord <key> <compose>", Pause, Remove, Dustbin,
  // Reduction). A task is found by its group key for kind 1, else by its
  // record id; its state by the record id.
  int GetDownloadFileList(std::vector<DownloadRecord>* out) override;
  int GetDownloadRecord(const char* id, DownloadRecord* out) override;
  std::vector<RecordSegment>* GetRecordSegmentList() override;
  int GetRecordDownloadState(const char* recordId) override;
  int StartDownloadRecord(const char* recordId, bool compose) override;
  int PauseDownloadRecord(const char* recordId) override;
  int RemoveDownloadRecord(const char* recordId) override;
  int DustbinDownloadRecord(const char* recordId) override;
  int ReductionDownloadRecord(const char* recordId) override;
  int AddDownloadRecord(std::vector<DownloadRecord>* tasks, int resumeMode) override;
  std::vector<RecordTaskView> downloadTasks;
  std::vector<RecordSegmentView> segments;
  std::vector<RecordTaskView> addedTasks;
  std::shared_ptr<std::vector<RecordSegment>> segmentList;
};

class FakeHublet {
 public:
  static FakeHublet& Get();
  // Forgets calls, scripts, windows and module state; the calling thread
  // becomes the GUI thread.
  void Reset();

  void Script(const std::string& operation, long long value) { scripts_[operation] = value; }
  long long Scripted(const std::string& operation) const;
  void Record(const std::string& call);
  const std::vector<std::string>& Calls() const { return calls_; }
  int CallCount(const std::string& call) const;
  bool Called(const std::string& call) const { return CallCount(call) > 0; }
  int OffThreadCalls() const { return offThreadCalls_; }
  // Runs `action` inside every later call of that name, after it was
  // recorded: a test blocks there, or acts while the call is in progress.
  void DuringCall(const std::string& call, std::function<void()> action) { during_[call] = std::move(action); }

  // Delivers a notification with plain values.
  LRESULT Emit(UINT id, WPARAM wParam = 0, LPARAM lParam = 0);
  // Delivers a notification whose parameters point at copies of the given
  // records, alive only during the send (a posted id gets no records).
  LRESULT EmitRecords(UINT id, const void* wRecord, size_t wBytes, const void* lRecord, size_t lBytes);
  template <class W, class L>
  LRESULT EmitRecords(UINT id, const W& wRecord, const L& lRecord) {
    return EmitRecords(id, &wRecord, sizeof(W), &lRecord, sizeof(L));
  }
  template <class W>
  LRESULT EmitResult(UINT id, const W& wRecord, LPARAM lParam = 0) {
    return EmitRecords(id, &wRecord, sizeof(W), reinterpret_cast<const void*>(lParam), 0);
  }

  void SetNotifyWindow(int key, HWND window);
  HWND NotifyWindow() const;
  HWND NotifyWindow(int key) const;
  const SdkLoginParam* LastExportLogin() const { return exportLogins_.empty() ? nullptr : &exportLogins_.back(); }
  int ExportLoginCount() const { return static_cast<int>(exportLogins_.size()); }
  void RecordExportLogin(const SdkLoginParam& param);

  FakeMain& main() { return *main_; }
  FakeLogin& login() { return *login_; }
  FakeConfig& config() { return *config_; }
  FakeDevice& device() { return *device_; }
  FakeQzSdk& qzsdk() { return *qzsdk_; }
  FakeStream& stream() { return *stream_; }

 private:
  FakeHublet();
  std::unique_ptr<FakeMain> main_;
  std::unique_ptr<FakeLogin> login_;
  std::unique_ptr<FakeConfig> config_;
  std::unique_ptr<FakeDevice> device_;
  std::unique_ptr<FakeQzSdk> qzsdk_;
  std::unique_ptr<FakeStream> stream_;
  std::map<std::string, long long> scripts_;
  std::vector<std::string> calls_;
  std::map<std::string, std::function<void()>> during_;
  std::map<int, HWND> windows_;
  std::vector<SdkLoginParam> exportLogins_;
  std::thread::id guiThread_;
  int offThreadCalls_ = 0;
};
