#pragma once
// The business data the main module fetches for the analytics pages: faces,
// the message centre, heat maps, cash-protect lists, licence plates, widget
// scenes, the in-store listening section (bind lists per store with the
// query throttle per key, audio lists per query key and the last audio
// query with its time) and the store-report flags. Records
// are copied in and out by value, except the two face-list objects; only
// their key fields matter here. The cache belongs to one account: when
// another account signs in, everything it held is dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <apigate/car_license_api.h>
#include <apigate/cash_records.h>
#include <apigate/message_records.h>
#include <apigate/tymbr_api.h>
#include <apigate/widget_records.h>

#include "modules/main/data_cache_analytics.h"
#include "modules/main/msg_categories.h"

class CDataCache {
 public:
  // The cache of the signed-in account, emptied first when the account
  // changed since the last use.
  static CDataCache* GetInstance();
  ~CDataCache();
  CDataCache(const CDataCache&) = delete;
  CDataCache& operator=(const CDataCache&) = delete;

  // Faces. The two face-list objects are made on first request (null when
  // they cannot be).
  FaceListPage* GetFaceList(bool second);
  SdkFacePrivacyInfo& FacePrivacy() { return m_facePrivacy; }
  // Details and records upserted by face key; items by face key and item id.
  void SetFaceUserDetail(const SdkFaceUserDetailInfo* detail);
  int GetFaceUserDetail(const char* key, SdkFaceUserDetailInfo* out) const;
  void SetFaceUserRecord(const SdkFaceConsumptionInfo* record);
  int GetFaceUserRecord(const char* key, SdkFaceConsumptionInfo* out) const;
  void AddFaceUserItem(const SdkFaceTagItem* item);
  int GetFaceUserItems(const char* key, std::vector<SdkFaceTagItem>* out) const;
  // With a key: that user's first detail and record and all its items; with
  // null: all of them.
  void RemoveFaceUser(const char* key);
  // Face tags share the item layout; they are upserted by the tag id.
  void UpdateFaceTag(const SdkFaceTagItem* tag);
  std::vector<SdkFaceTagItem>& FaceTags() { return m_faceTags; }
  void SetFaceLikeUser(const SdkFaceUserLikeItem* user);
  int GetFaceLikeUsers(std::vector<SdkFaceUserLikeItem>* out, const char* ownerKey) const;
  std::vector<SdkFaceUserLikeItem>& FaceLikes() { return m_faceLikes; }
  void SetFaceGuide(const SdkFaceUserGuideInfo* guide);
  int GetFaceGuides(std::vector<SdkFaceUserGuideInfo>* out, int ownerId) const;
  std::vector<SdkFaceUserGuideInfo>& FaceGuides() { return m_faceGuides; }

  // Messages, found by category and local id; their pictures by the
  // category and local id of their message. The index of the first match
  // (copied to out), -1 when none.
  static int FindMsg(const std::vector<SdkMsgInfo>& list, int category, int localId, SdkMsgInfo* out);
  static int FindMsg2(const std::vector<SdkMsgImageInfo>& list, int category, int localId, SdkMsgImageInfo* out);
  static void GetMsgListByType(std::vector<SdkMsgInfo>* out, const std::vector<SdkMsgInfo>& list, int category);
  static void GetMsgList2ByKey(std::vector<SdkMsgImageInfo>* out, const std::vector<SdkMsgImageInfo>& list,
                               int category, int localId);
  std::vector<SdkMsgInfo>& Messages() { return m_messages; }
  std::vector<SdkMsgImageInfo>& Messages2() { return m_messages2; }
  // One pair {category, unread} per category slot (MsgCategorySlot), from
  // the last unread-count answer; a category it did not name stays {0, 0}.
  int32_t (*UnreadCounters())[2] { return m_unread; }
  void SetUnreadCounts(const SdkMsgUnreadInfo& counts);
  // The retention days per category slot, 0 until the service named them.
  int32_t* MessageCentreValues() { return m_messageValues; }
  // The cursor of the last pull per category slot, 0 before any.
  int64_t* MessageCursors() { return m_messageCursors; }
  // Empties the message section (a session ended; the next one pulls anew).
  void ForgetMessages() { ClearMessages(); }
  // Empties every section (a logout: nothing of the account stays).
  void ForgetAccount() { Clear(); }

  // Heat maps: cameras by store, areas, background sizes and people counts
  // by camera serial; multi-store floor plans by store and the camera marks
  // by store and mark id.
  // True once the store's heat cameras were asked for; the first call
  // notes the store and answers false, so the caller asks once per store.
  bool IsHotDeviceCached(int storeId);
  void AddHotDevice(const SdkHotDeviceItem* device) { if (device) m_hotDevices.push_back(*device); }
  // 0 and a copy of the camera with that device and channel, else -1.
  int FindHotDevice(int deviceAutoId, int channelId, SdkHotDeviceItem* out) const;
  void RemoveHotDevices(int storeId);
  void AddHotArea(const SdkHotAreaItem* area) { if (area) m_hotAreas.push_back(*area); }
  int GetHotAreas(const char* sn, std::vector<SdkHotAreaItem>* out) const;
  void RemoveHotAreas(const char* sn);
  void AddHotPic(const SdkHotBkInfo* picture) { if (picture) m_hotPictures.push_back(*picture); }
  int GetHotPic(const char* sn, SdkHotBkInfo* out) const;
  void RemoveHotPic(const char* sn);
  void AddHotKeliu(const SdkHotKeliuItem* count) { if (count) m_hotCounts.push_back(*count); }
  int GetHotKeliu(const char* sn, int areaId, SdkHotKeliuItem* out) const;
  void RemoveHotKeliu(const char* sn);

  // Multi heat maps.
  std::vector<int32_t>& MuliHotRequestedStores() { return m_muliRequested; }
  void UpsertMuliHotStore(const SdkMuliHotCadInfo* store);
  // The index of the store's floor plan (copied to out), -1 when none.
  int FindMuliHotStore(int storeId, SdkMuliHotCadInfo* out = nullptr) const;
  void UpsertMuliHotMark(const SdkHotDeviceMarkInfo* mark);
  int FindMuliHotDeviceMark(int markId, int storeId) const;
  bool GetMuliHotDeviceMarks(std::vector<SdkHotDeviceMarkInfo>* out, int storeId) const;

  // Cash protect. Unusual cashiers are upserted by trade id and type;
  // cashiers and trades by trade id and trade type, but dropped while a
  // cashier filter is set and the item carries another non-zero trade type.
  // The store analysis and the ranking are upserted by store id.
  void AddCashExceptItem(const SdkCashExceptItem* item);
  std::vector<SdkCashExceptItem>& CashExceptItems() { return m_cashExcept; }
  void AddCashHouseItem(const SdkCashHouseItem* item);
  void GetCashHouseList(std::vector<SdkCashHouseItem>* out) const;
  std::vector<SdkCashHouseItem>& CashHouseItems() { return m_cashHouse; }
  void AddCashStoreItem(const SdkCashStoreAnalysisItem* item);
  void GetCashStoreList(std::vector<SdkCashStoreAnalysisItem>* out) const;
  std::vector<SdkCashStoreAnalysisItem>& CashStoreItems() { return m_cashStores; }
  void AddCashStoreRankItem(const SdkCashStoreAnalysisItem* item);
  void GetCashStoreRankList(std::vector<SdkCashStoreAnalysisItem>* out) const;
  std::vector<SdkCashStoreAnalysisItem>& CashRankItems() { return m_cashRanking; }
  void AddCashSku(const SdkCashSkuItem* sku) { if (sku) m_cashSkus.push_back(*sku); }
  void GetCashSkuList(std::vector<SdkCashSkuItem>* out) const;
  std::vector<SdkCashSkuItem>& CashSkus() { return m_cashSkus; }
  // Empties the abnormal trade types and allows their request again.
  void ResetAbnormalTypes();
  void SetCashierFilter(int filter) { m_cashierFilter = filter; }
  SdkCashStatisticsInfo& CashSummary() { return m_cashSummary; }
  SdkCashOverlaySetting& CashOverlay() { return m_cashOverlay; }
  // The store-id lists of types 0, 1 and 2 (stores with bound devices,
  // bound stores without trades, stores without binding); null for any
  // other type.
  std::vector<int32_t>* CashStoreIds(int type);
  std::vector<SdkCashAbnormalItem>& AbnormalTypes() { return m_abnormalTypes; }
  // Whether the abnormal types may be requested; a failed answer clears it.
  bool& AbnormalRequestAllowed() { return m_abnormalRequestAllowed; }
  // Whether a request for them is on its way; a page that asks again while
  // it is does not post another (the web-API queue would fill and refuse).
  bool& AbnormalRequestInFlight() { return m_abnormalRequestInFlight; }
  // The cashier and trade lists fill one list and share its paging; the
  // unusual-cashier list keeps its own, so an answer of one that lands
  // after the other's (a quick change of tab) cannot page the other.
  SdkCashPageInfo& CashierPaging() { return m_cashierPaging; }
  SdkCashPageInfo& CashExceptPaging() { return m_cashExceptPaging; }
  int32_t& CashExceptRequestTag() { return m_cashExceptTag; }
  SdkCashPageInfo& StoreAnalysisPaging() { return m_analysisPaging; }
  SdkCashPageInfo& StoreRankingPaging() { return m_rankingPaging; }

  // 0 everything, 2 the tag definitions, 3 the plate records and tags with
  // counters 1-3, 4 the second records with counters 4-6; else nothing.
  void ResetCheliuCache(int type);
  void SetCheliuRecord(const SdkCheliuRecordInfo* record);
  void SetCheliuRecord2(const SdkCheliuRecordInfo* record);
  // The records of list 1, or of list 2 with `second`.
  const std::vector<SdkCheliuRecordInfo>& CheliuRecords(bool second) const {
    return second ? m_cheliuRecords2 : m_cheliuRecords;
  }
  const std::vector<SdkCheliuTagInfo>& CheliuTagDefinitions() const { return m_cheliuTagDefs; }
  void UpdateCheliuTag(const SdkCheliuTagInfo* tag);
  // Names the tag from its definition, then keeps it among the plate tags.
  void ResolveCheliuTag(SdkCheliuTagInfo* item);
  int GetCheliuTags(const char* recordId, std::vector<SdkCheliuTagInfo>* out) const;
  void SetCheliuDevice(const SdkCheliuDeviceInfo* device);
  const std::vector<SdkCheliuDeviceInfo>& CheliuDevices() const { return m_cheliuDevices; }
  // The distinct stores of the plate cameras, "12,15": what the car-park
  // request asks for.
  std::string* BuildCheliuDeviceList(std::string* out) const;
  void SetCheliuParking(const SdkCheliuParkingInfo* parking);
  int GetCheliuParkings(std::vector<SdkCheliuParkingInfo>* out, const char* plateCameraId) const;
  int32_t* CheliuCounters() { return m_cheliuCounters; }
  size_t CheliuRecordCount() const { return m_cheliuRecords.size(); }
  size_t CheliuRecord2Count() const { return m_cheliuRecords2.size(); }

  std::vector<SdkWidgetSceneItem>& WidgetScenes() { return m_widgetScenes; }

  // 1 when the audio list must be requested (the query is new, covers more
  // than the last one, or the last one was answered five minutes ago or
  // more, on the clock), and the query is kept with the time; 0 when the
  // cached lists answer it.
  int CheckTymbrQuery(const SdkTymbrAudioListParam* query);
  // Upserted by id among the recordings of its query key.
  void AddTymbrAudio(const SdkTymbrAudioItem* audio);
  // The key's recordings overlapping [start, end] by more than a point, in
  // start order; their number.
  int GetTymbrAudios(const char* queryKey, int start, int end, std::vector<SdkTymbrAudioItem>* out);
  // 1 with the recording copied (else zeroed) to *out.
  int FindTymbrAudio(const char* queryKey, const char* id, SdkTymbrAudioItem* out);
  // An empty key empties every key's list.
  void RemoveTymbrAudio(const char* queryKey);
  // False while the key was asked less than 60 s ago on the clock; key 0
  // is never recorded.
  bool CanQueryTymbrBind(int key);
  void ForgetTymbrBinds(int storeId);
  // Upserted by (sn, device id, channel) among the store's bindings.
  void AddTymbrBind(const SdkTymbrBindItem* bind);
  void GetTymbrBinds(int storeId, std::vector<SdkTymbrBindItem>* out) const;
  bool FindTymbrBind(int storeId, const char* sn, int channelId) const;
  // Store id -> a store report exists.
  std::map<int32_t, bool>& StoreReportFlags() { return m_storeReportFlags; }

 private:
  CDataCache();
  void Clear();
  void ClearFaces();
  void ClearMessages();
  void ClearHeatMaps();
  void ClearCash();

  SdkFacePrivacyInfo m_facePrivacy{};
  std::unique_ptr<FaceListPage> m_faceLists[2];
  std::vector<SdkFaceUserDetailInfo> m_faceDetails;
  std::vector<SdkFaceConsumptionInfo> m_faceRecords;
  std::vector<SdkFaceTagItem> m_faceItems;
  std::vector<SdkFaceTagItem> m_faceTags;
  std::vector<SdkFaceUserLikeItem> m_faceLikes;
  std::vector<SdkFaceUserGuideInfo> m_faceGuides;
  std::vector<SdkMsgInfo> m_messages;
  std::vector<SdkMsgImageInfo> m_messages2;
  int32_t m_unread[kMsgCategorySlots][2] = {};
  int32_t m_messageValues[kMsgCategorySlots] = {};
  int64_t m_messageCursors[kMsgCategorySlots] = {};
  std::vector<SdkHotDeviceItem> m_hotDevices;
  std::vector<SdkHotAreaItem> m_hotAreas;
  std::vector<SdkHotBkInfo> m_hotPictures;
  std::vector<SdkHotKeliuItem> m_hotCounts;
  std::vector<int32_t> m_hotRequested;
  std::vector<int32_t> m_muliRequested;
  std::vector<SdkMuliHotCadInfo> m_muliStores;
  std::vector<SdkHotDeviceMarkInfo> m_muliMarks;
  SdkCashStatisticsInfo m_cashSummary{};
  SdkCashOverlaySetting m_cashOverlay{};
  std::vector<int32_t> m_cashStoreIds[3];
  SdkCashPageInfo m_cashierPaging{};
  SdkCashPageInfo m_cashExceptPaging{};
  std::vector<SdkCashExceptItem> m_cashExcept;
  int32_t m_cashExceptTag = 0;
  std::vector<SdkCashHouseItem> m_cashHouse;
  int32_t m_cashierFilter = 0;
  SdkCashPageInfo m_analysisPaging{};
  std::vector<SdkCashStoreAnalysisItem> m_cashStores;
  SdkCashPageInfo m_rankingPaging{};
  std::vector<SdkCashStoreAnalysisItem> m_cashRanking;
  std::vector<SdkCashSkuItem> m_cashSkus;
  std::vector<SdkCashAbnormalItem> m_abnormalTypes;
  bool m_abnormalRequestAllowed = true;
  bool m_abnormalRequestInFlight = false;
  int32_t m_cheliuCounters[6] = {};
  std::vector<SdkCheliuDeviceInfo> m_cheliuDevices;
  std::vector<SdkCheliuParkingInfo> m_cheliuParkings;
  std::vector<SdkCheliuTagInfo> m_cheliuTagDefs;
  std::vector<SdkCheliuRecordInfo> m_cheliuRecords;
  std::vector<SdkCheliuRecordInfo> m_cheliuRecords2;
  std::vector<SdkCheliuTagInfo> m_cheliuTags;
  std::vector<SdkWidgetSceneItem> m_widgetScenes;
  std::string m_owner;  // the user folder of the account the data belongs to
  std::map<int32_t, std::vector<SdkTymbrBindItem>> m_binds;  // by store id
  std::map<int32_t, int32_t> m_bindQueryTimes;               // by key
  std::map<std::string, std::vector<SdkTymbrAudioItem>> m_audios;
  std::map<int32_t, bool> m_storeReportFlags;
  SdkTymbrAudioListParam m_lastQuery{};
  int32_t m_lastQueryTime = 0;
};
