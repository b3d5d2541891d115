#pragma once
// The business data the main module fetches for the analytics pages: the
// cash-protect lists, the licence-plate data and the in-store listening
// section (bind lists per owner with their query throttle, audio lists per
// owner and the last audio query). Records are copied in and out by value;
// only their key fields matter here. The cache belongs to one account: when
// another account signs in, everything it held is dropped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modules/data_cache_analytics.h"

struct TymbrBind {
  char bindText[64];
  int32_t bindValue;
  int32_t ownerKey;
};

struct TymbrAudio {
  char audioId[64];
  char ownerKey[64];
  int32_t startTime;  // seconds
  int32_t endTime;
};

struct TymbrQuery {
  char queryKey[64];
  int32_t kind;
  int32_t startTime;
  int32_t endTime;
  int32_t queryTime;  // seconds
};

struct CashExceptItem {
  char tradeId[64];
  int32_t filterType;
};

struct CashHouseItem {
  char tradeId[64];
  int32_t filterType;
};

struct CashStoreItem {
  int32_t storeId;
};

struct CheliuRecord {
  char plateKey[64];
};

struct CheliuTag {
  char plateKey[64];
  int32_t tagId;
  char tagName[64];
};

struct CheliuDevice {
  int32_t deviceId;
  char deviceKey[64];
};

struct CheliuParking {
  char deviceKey[64];
  int32_t parkingNo;
};

class CDataCache {
 public:
  // The cache of the signed-in account, emptied first when the account
  // changed since the last use.
  static CDataCache* GetInstance();

  // Faces: details upserted by face key; items by face key and item id.
  void SetFaceUserDetail(const FaceUserDetail* detail);
  int GetFaceUserDetail(const char* key, FaceUserDetail* out) const;
  void AddFaceUserItem(const FaceUserItem* item);
  int GetFaceUserItems(const char* key, std::vector<FaceUserItem>* out) const;
  // With a key: that user's detail and items; with null: all of them.
  void RemoveFaceUser(const char* key);
  void SetFaceLikeUser(const FaceLikeUser* user);
  int GetFaceLikeUsers(std::vector<FaceLikeUser>* out, const char* ownerKey) const;
  void SetFaceGuide(const FaceGuide* guide);
  int GetFaceGuides(std::vector<FaceGuide>* out, int ownerId) const;

  // Messages, found by type and id.
  static int FindMsg(const std::vector<MsgItem>& list, int type, int id, MsgItem* out);
  static void GetMsgListByType(std::vector<MsgItem>* out, const std::vector<MsgItem>& list, int type);
  std::vector<MsgItem>& Messages() { return m_messages; }

  // Heat maps: false the first time a store is asked for (it is then
  // recorded), true afterwards.
  bool IsHotDeviceCached(int storeKey);
  void AddHotDevice(const HotDevice* device) { if (device) m_hotDevices.push_back(*device); }
  int FindHotDevice(int keyA, int keyB, HotDevice* out) const;
  void RemoveHotDevices(int storeKey);
  void AddHotArea(const HotArea* area) { if (area) m_hotAreas.push_back(*area); }
  int GetHotAreas(const char* key, std::vector<HotArea>* out) const;
  void RemoveHotAreas(const char* key);
  void AddHotKeliu(const HotPeopleCount* count) { if (count) m_hotCounts.push_back(*count); }
  int GetHotKeliu(const char* key, int kind, HotPeopleCount* out) const;
  void AddMuliHotMark(const MuliHotMark* mark) { if (mark) m_muliMarks.push_back(*mark); }
  int FindMuliHotDeviceMark(int deviceId, int storeId) const;
  bool GetMuliHotDeviceMarks(std::vector<MuliHotMark>* out, int storeId) const;

  // Dropped while a cashier filter is set and the item carries another
  // non-zero filter; else upserted by trade id and filter.
  void AddCashExceptItem(const CashExceptItem* item);
  void AddCashHouseItem(const CashHouseItem* item);
  void GetCashHouseList(std::vector<CashHouseItem>* out) const;
  void AddCashStoreItem(const CashStoreItem* item);
  void GetCashStoreList(std::vector<CashStoreItem>* out) const;
  void SetCashierFilter(int filter) { m_cashierFilter = filter; }

  // 0 everything, 2 the tag definitions, 3 the plate records and tags with
  // counters 1-3, 4 the second records with counters 4-6; else nothing.
  void ResetCheliuCache(int type);
  void SetCheliuRecord(const CheliuRecord* record);
  void SetCheliuRecord2(const CheliuRecord* record);
  void UpdateCheliuTag(const CheliuTag* tag);
  // Names the tag from its definition, then keeps it among the plate tags.
  void ResolveCheliuTag(CheliuTag* item);
  int GetCheliuTags(const char* plateKey, std::vector<CheliuTag>* out) const;
  void SetCheliuDevice(const CheliuDevice* device);
  // The distinct device ids of the plate cameras, "12,15".
  std::string* BuildCheliuDeviceList(std::string* out) const;
  void SetCheliuParking(const CheliuParking* parking);
  int GetCheliuParkings(std::vector<CheliuParking>* out, const char* deviceKey) const;
  int32_t* CheliuCounters() { return m_cheliuCounters; }
  size_t CheliuRecordCount() const { return m_cheliuRecords.size(); }
  size_t CheliuRecord2Count() const { return m_cheliuRecords2.size(); }

  // 1 when the audio list must be requested (the query is new, covers more
  // than the last one, or the last answer is older than five minutes), and
  // the query is kept; 0 when the cached lists answer it.
  int CheckTymbrQuery(const TymbrQuery* query);
  void AddTymbrAudio(const TymbrAudio* audio);
  // The owner's audios overlapping [start, end] by more than a point, in
  // start order; their number.
  int GetTymbrAudios(const char* owner, int start, int end, std::vector<TymbrAudio>* out);
  void FindTymbrAudio(const char* owner, const char* id, TymbrAudio* out);
  // An empty text empties every owner's list.
  void RemoveTymbrAudio(const char* owner);
  // False while the owner's binds were queried less than 60 s ago; else the
  // owner's list is emptied for the new answer.
  bool CanQueryTymbrBind(int key);
  void AddTymbrBind(const TymbrBind* bind);
  bool FindTymbrBind(int owner, const char* text, int value);

 private:
  CDataCache() = default;
  void Clear();

  std::vector<FaceUserDetail> m_faceDetails;
  std::vector<FaceUserItem> m_faceItems;
  std::vector<FaceLikeUser> m_faceLikes;
  std::vector<FaceGuide> m_faceGuides;
  std::vector<MsgItem> m_messages;
  std::vector<int32_t> m_hotStores;
  std::vector<HotDevice> m_hotDevices;
  std::vector<HotArea> m_hotAreas;
  std::vector<HotPeopleCount> m_hotCounts;
  std::vector<MuliHotMark> m_muliMarks;
  std::vector<CashExceptItem> m_cashExcept;
  std::vector<CashHouseItem> m_cashHouse;
  std::vector<CashStoreItem> m_cashStores;
  int32_t m_cashierFilter = 0;
  int32_t m_cheliuCounters[6] = {};
  std::vector<CheliuDevice> m_cheliuDevices;
  std::vector<CheliuParking> m_cheliuParkings;
  std::vector<CheliuTag> m_cheliuTagDefs;
  std::vector<CheliuRecord> m_cheliuRecords;
  std::vector<CheliuRecord> m_cheliuRecords2;
  std::vector<CheliuTag> m_cheliuTags;
  std::string m_owner;  // the user folder of the account the data belongs to
  std::map<int32_t, std::vector<TymbrBind>> m_binds;
  std::map<int32_t, int32_t> m_bindQueryTimes;
  std::map<std::string, std::vector<TymbrAudio>> m_audios;
  TymbrQuery m_lastQuery{};
};
