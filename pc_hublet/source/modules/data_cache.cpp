/*
 * Holds fetched records in memory for one user at a time, in a single shared instance.
 * GetInstance() compares the current user folder with the one the data belongs to and empties the
 * cache when it differs, so callers should fetch the instance anew instead of keeping the pointer.
 * Adders mostly replace a record with the same key or append a new one, and getters copy matches
 * into the caller's storage. Query checks decide whether data should be fetched again and remember
 * that decision, so calling them has side effects. Nothing here locks, and searches in the lists
 * are linear.
 */
#include "modules/data_cache.h"

#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>

#include "folders.h"

namespace {

// Measured between the queryTime values of two queries, not against the clock.
constexpr int32_t kAudioCacheSeconds = 300;
// Shortest gap between two permitted bind queries for one key.
constexpr int32_t kBindQuerySeconds = 60;

// Whole seconds, with the fraction dropped: 61999 ms gives 61.
int32_t NowSeconds() { return static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000); }

// Turns a fixed-size field into a string for comparison. N is deduced from the array, so the bound
// always fits the field; a plain char pointer will not compile here.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, vexbase::FieldLength(field, N));
}

// The first record that `same` matches is overwritten; otherwise the
// record is appended.
template <class Record, class Same>
void Upsert(std::vector<Record>& list, const Record& record, Same same) {
  // An overwritten record keeps its place in the list, so repeated updates don't change the order
  // getters return.
  auto found = std::find_if(list.begin(), list.end(), [&](const Record& held) { return same(held, record); });
  if (found != list.end())
    *found = record;
  else
    list.push_back(record);
}

// The filter type is part of the key: one trade reported under two filter types is kept as two
// records.
template <class Record>
bool SameTrade(const Record& a, const Record& b) {
  return Text(a.tradeId) == Text(b.tradeId) && a.filterType == b.filterType;
}

bool SamePlate(const CheliuRecord& a, const CheliuRecord& b) { return Text(a.plateKey) == Text(b.plateKey); }

}  // namespace

// The instance is created on first use and not destroyed at exit, so it stays valid during
// shutdown. The owner check runs on each call, which keeps one user's data from being served to
// the next.
CDataCache* CDataCache::GetInstance() {
  static CDataCache* instance = new CDataCache;
  const std::string owner = GetUserFolder();
  if (owner != instance->m_owner) {
    instance->Clear();
    instance->m_owner = owner;
  }
  return instance;
}

void CDataCache::Clear() {
  // A null key drops all face details and their items.
  RemoveFaceUser(nullptr);
  m_faceLikes.clear();
  m_faceGuides.clear();
  m_messages.clear();
  m_hotStores.clear();
  m_hotDevices.clear();
  m_hotAreas.clear();
  m_hotCounts.clear();
  m_muliMarks.clear();
  m_cashExcept.clear();
  m_cashHouse.clear();
  m_cashStores.clear();
  m_cashierFilter = 0;
  // Type 0 is the full reset, covering the counters and all the Cheliu lists.
  ResetCheliuCache(0);
  m_binds.clear();
  m_bindQueryTimes.clear();
  m_audios.clear();
  // A zero queryTime makes the next CheckTymbrQuery() ask for a fetch, which must go with emptying
  // m_audios.
  m_lastQuery = TymbrQuery{};
}

// Returns 1 when the caller should fetch and 0 when the cached lists can answer or query is null.
// With a last query for 100 to 200 made at 1000, the same key and kind for 120 to 180 gives 0 at
// 1300 but 1 at 1301.
int CDataCache::CheckTymbrQuery(const TymbrQuery* query) {
  if (!query) return 0;
  const TymbrQuery& last = m_lastQuery;
  const bool covered = Text(query->queryKey) == Text(last.queryKey) && query->kind == last.kind &&
                       query->startTime >= last.startTime && query->endTime <= last.endTime;
  // The cached lists answer only while they are recent; an older answer is
  // fetched again.
  const bool recent = query->queryTime - last.queryTime <= kAudioCacheSeconds;
  if (covered && recent && last.queryTime != 0) return 0;
  // Stored only when a fetch is due, so cache hits don't extend the age. It is stored before the
  // answer arrives, so a repeat in the meantime counts as covered.
  m_lastQuery = *query;
  return 1;
}

void CDataCache::AddTymbrAudio(const TymbrAudio* audio) {
  if (!audio) return;
  // Creates the owner's list on first use. Ids are compared within that list, so two owners may
  // hold the same audioId.
  std::vector<TymbrAudio>& list = m_audios[Text(audio->ownerKey)];
  const std::string id = Text(audio->audioId);
  auto same = std::find_if(list.begin(), list.end(), [&](const TymbrAudio& a) { return Text(a.audioId) == id; });
  if (same != list.end())
    *same = *audio;
  else
    list.push_back(*audio);
}

// Copies the owner's recordings that overlap the range, ordered by start time, and returns their
// number. An unknown or null owner gives 0 and an empty list.
int CDataCache::GetTymbrAudios(const char* owner, int start, int end, std::vector<TymbrAudio>* out) {
  if (!out) return 0;
  out->clear();
  auto found = owner ? m_audios.find(owner) : m_audios.end();
  if (found == m_audios.end()) return 0;
  std::vector<TymbrAudio>& list = found->second;
  // Sorts the cached list itself; recordings with equal start times keep their relative order.
  std::stable_sort(list.begin(), list.end(),
                   [](const TymbrAudio& a, const TymbrAudio& b) { return a.startTime < b.startTime; });
  // Touching ends don't count as overlap. For 100 to 200, a recording from 50 to 100 fails as 100
  // < 100, while one from 90 to 110 passes as 100 < 110.
  for (const TymbrAudio& audio : list)
    if (std::max(start, audio.startTime) < std::min(audio.endTime, end)) out->push_back(audio);
  return static_cast<int>(out->size());
}

void CDataCache::FindTymbrAudio(const char* owner, const char* id, TymbrAudio* out) {
  // The output is reset before the search, so a miss leaves a blank record and not the caller's
  // old content.
  if (!out) return;
  *out = TymbrAudio{};
  auto found = owner ? m_audios.find(owner) : m_audios.end();
  if (found == m_audios.end() || !id) return;
  for (const TymbrAudio& audio : found->second) {
    if (Text(audio.audioId) == id) {
      *out = audio;
      return;
    }
  }
}

// A null or empty owner drops the recordings of all owners.
void CDataCache::RemoveTymbrAudio(const char* owner) {
  if (!owner || !*owner)
    m_audios.clear();
  else
    m_audios.erase(owner);
}

// Limits bind queries per key: one allowed at 1000 blocks others through 1059 and the next passes
// at 1060. Key 0 is exempt and leaves no trace.
bool CDataCache::CanQueryTymbrBind(int key) {
  if (key == 0) return true;
  const int32_t now = NowSeconds();
  auto last = m_bindQueryTimes.find(key);
  if (last != m_bindQueryTimes.end() && now - last->second < kBindQuerySeconds) return false;
  // Recorded when permission is given, so the caller should ask only when about to query.
  m_bindQueryTimes[key] = now;
  auto binds = m_binds.find(key);
  // The old binds go now because AddTymbrBind() appends without looking for duplicates; otherwise
  // each new answer would pile onto the last. Until it arrives, FindTymbrBind() finds nothing for
  // this key.
  if (binds != m_binds.end()) binds->second.clear();
  return true;
}

void CDataCache::AddTymbrBind(const TymbrBind* bind) {
  if (!bind || bind->ownerKey == 0) return;
  m_binds[bind->ownerKey].push_back(*bind);
}

// Value and text must match in the same bind; a null text or owner 0 gives false.
bool CDataCache::FindTymbrBind(int owner, const char* text, int value) {
  if (owner == 0 || !text) return false;
  auto binds = m_binds.find(owner);
  if (binds == m_binds.end()) return false;
  return std::any_of(binds->second.begin(), binds->second.end(),
                     [&](const TymbrBind& b) { return b.bindValue == value && Text(b.bindText) == text; });
}

void CDataCache::AddCashExceptItem(const CashExceptItem* item) {
  if (item) Upsert(m_cashExcept, *item, SameTrade<CashExceptItem>);
}

void CDataCache::AddCashHouseItem(const CashHouseItem* item) {
  if (!item) return;
  // Zero on either side matches anything. With the filter at 2, an item of type 3 is dropped while
  // types 2 and 0 are kept.
  if (m_cashierFilter != 0 && item->filterType != 0 && item->filterType != m_cashierFilter) return;
  Upsert(m_cashHouse, *item, SameTrade<CashHouseItem>);
}

void CDataCache::GetCashHouseList(std::vector<CashHouseItem>* out) const {
  if (out) *out = m_cashHouse;
}

void CDataCache::AddCashStoreItem(const CashStoreItem* item) {
  if (item) Upsert(m_cashStores, *item, [](const CashStoreItem& a, const CashStoreItem& b) { return a.storeId == b.storeId; });
}

void CDataCache::GetCashStoreList(std::vector<CashStoreItem>* out) const {
  if (out) *out = m_cashStores;
}

// Clears one group of lists with the counters that belong to it; types not listed do nothing.
void CDataCache::ResetCheliuCache(int type) {
  auto zero = [this](int from, int to) {
    // Counters are numbered from 1 but stored from index 0, so zero(4, 6) clears indexes 3 to 5.
    for (int i = from; i <= to; ++i) m_cheliuCounters[i - 1] = 0;
  };
  switch (type) {
    case 0:
      zero(1, 6);
      m_cheliuRecords2.clear();
      m_cheliuRecords.clear();
      m_cheliuTags.clear();
      m_cheliuTagDefs.clear();
      m_cheliuDevices.clear();
      m_cheliuParkings.clear();
      break;
    case 2:
      m_cheliuTagDefs.clear();
      break;
    // Tag definitions survive this reset, so ResolveCheliuTag() can still name the tags that come
    // next.
    case 3:
      zero(1, 3);
      m_cheliuRecords.clear();
      m_cheliuTags.clear();
      break;
    case 4:
      zero(4, 6);
      m_cheliuRecords2.clear();
      break;
    default:
      break;
  }
}

void CDataCache::SetCheliuRecord(const CheliuRecord* record) {
  if (record) Upsert(m_cheliuRecords, *record, SamePlate);
}

// Same key rule as SetCheliuRecord() but a separate list, so one plate can be in both.
void CDataCache::SetCheliuRecord2(const CheliuRecord* record) {
  if (record) Upsert(m_cheliuRecords2, *record, SamePlate);
}

// Definitions are keyed by tagId alone; the tags stored by ResolveCheliuTag() also carry a plate.
void CDataCache::UpdateCheliuTag(const CheliuTag* tag) {
  if (tag) Upsert(m_cheliuTagDefs, *tag, [](const CheliuTag& a, const CheliuTag& b) { return a.tagId == b.tagId; });
}

// Fills in the name from the matching definition, in the caller's item too, then stores the tag
// for its plate. Without a definition the item keeps its own name. Definitions should come first,
// since a later one doesn't rename tags already stored.
void CDataCache::ResolveCheliuTag(CheliuTag* item) {
  if (!item) return;
  for (const CheliuTag& definition : m_cheliuTagDefs) {
    if (definition.tagId != item->tagId) continue;
    std::memcpy(item->tagName, definition.tagName, sizeof(item->tagName));
    break;
  }
  Upsert(m_cheliuTags, *item, [](const CheliuTag& a, const CheliuTag& b) {
    return Text(a.plateKey) == Text(b.plateKey) && a.tagId == b.tagId;
  });
}

// Returns -1 for a null argument and 0 otherwise, even when the plate has no tags.
int CDataCache::GetCheliuTags(const char* plateKey, std::vector<CheliuTag>* out) const {
  if (!plateKey || !out) return -1;
  out->clear();
  for (const CheliuTag& tag : m_cheliuTags)
    if (Text(tag.plateKey) == plateKey) out->push_back(tag);
  return 0;
}

void CDataCache::SetCheliuDevice(const CheliuDevice* device) {
  if (device)
    Upsert(m_cheliuDevices, *device,
           [](const CheliuDevice& a, const CheliuDevice& b) { return Text(a.deviceKey) == Text(b.deviceKey); });
}

std::string* CDataCache::BuildCheliuDeviceList(std::string* out) const {
  if (!out) return out;
  std::vector<int32_t> ids;
  // Devices are stored by deviceKey, so several may share a deviceId; ids 7, 3, 7 give "7,3" in
  // order of first appearance.
  for (const CheliuDevice& device : m_cheliuDevices)
    if (std::find(ids.begin(), ids.end(), device.deviceId) == ids.end()) ids.push_back(device.deviceId);
  out->clear();
  for (size_t i = 0; i < ids.size(); ++i) *out += (i ? "," : "") + std::to_string(ids[i]);
  return out;
}

void CDataCache::SetCheliuParking(const CheliuParking* parking) {
  if (parking)
    Upsert(m_cheliuParkings, *parking, [](const CheliuParking& a, const CheliuParking& b) {
      return Text(a.deviceKey) == Text(b.deviceKey) && a.parkingNo == b.parkingNo;
    });
}

int CDataCache::GetCheliuParkings(std::vector<CheliuParking>* out, const char* deviceKey) const {
  if (!out) return 0;
  out->clear();
  // A null deviceKey selects the parkings of all devices.
  for (const CheliuParking& parking : m_cheliuParkings)
    if (!deviceKey || Text(parking.deviceKey) == deviceKey) out->push_back(parking);
  return static_cast<int>(out->size());
}

void CDataCache::SetFaceUserDetail(const FaceUserDetail* detail) {
  if (detail)
    Upsert(m_faceDetails, *detail,
           [](const FaceUserDetail& a, const FaceUserDetail& b) { return Text(a.faceKey) == Text(b.faceKey); });
}

// Returns the position in the list, or -1. Position 0 is a valid hit, and positions may shift once
// RemoveFaceUser() erases a record.
int CDataCache::GetFaceUserDetail(const char* key, FaceUserDetail* out) const {
  if (!key) return -1;
  for (size_t i = 0; i < m_faceDetails.size(); ++i) {
    if (Text(m_faceDetails[i].faceKey) != key) continue;
    if (out) *out = m_faceDetails[i];
    return static_cast<int>(i);
  }
  return -1;
}

void CDataCache::AddFaceUserItem(const FaceUserItem* item) {
  if (item)
    Upsert(m_faceItems, *item, [](const FaceUserItem& a, const FaceUserItem& b) {
      return Text(a.faceKey) == Text(b.faceKey) && a.itemId == b.itemId;
    });
}

int CDataCache::GetFaceUserItems(const char* key, std::vector<FaceUserItem>* out) const {
  if (!key || !out) return -1;
  out->clear();
  for (const FaceUserItem& item : m_faceItems)
    if (Text(item.faceKey) == key) out->push_back(item);
  return 0;
}

void CDataCache::RemoveFaceUser(const char* key) {
  if (!key) {
    m_faceDetails.clear();
    m_faceItems.clear();
    return;
  }
  auto detail = std::find_if(m_faceDetails.begin(), m_faceDetails.end(),
                             [key](const FaceUserDetail& d) { return Text(d.faceKey) == key; });
  // One erase is enough because SetFaceUserDetail() keeps one detail per key, while a user may
  // have many items.
  if (detail != m_faceDetails.end()) m_faceDetails.erase(detail);
  std::erase_if(m_faceItems, [key](const FaceUserItem& item) { return Text(item.faceKey) == key; });
}

void CDataCache::SetFaceLikeUser(const FaceLikeUser* user) {
  if (user)
    Upsert(m_faceLikes, *user,
           [](const FaceLikeUser& a, const FaceLikeUser& b) { return Text(a.likeKey) == Text(b.likeKey); });
}

// Filters by ownerKey, whereas records are stored under likeKey, so one owner can have several.
int CDataCache::GetFaceLikeUsers(std::vector<FaceLikeUser>* out, const char* ownerKey) const {
  if (!ownerKey || !out) return -1;
  out->clear();
  for (const FaceLikeUser& user : m_faceLikes)
    if (Text(user.ownerKey) == ownerKey) out->push_back(user);
  return 0;
}

void CDataCache::SetFaceGuide(const FaceGuide* guide) {
  if (guide)
    Upsert(m_faceGuides, *guide,
           [](const FaceGuide& a, const FaceGuide& b) { return Text(a.guideKey) == Text(b.guideKey); });
}

int CDataCache::GetFaceGuides(std::vector<FaceGuide>* out, int ownerId) const {
  if (!out) return 0;
  out->clear();
  for (const FaceGuide& guide : m_faceGuides)
    if (guide.ownerId == ownerId) out->push_back(guide);
  return static_cast<int>(out->size());
}

// Searches the list passed in, not the cache. An id counts only together with its type, and the
// result is a position or -1.
int CDataCache::FindMsg(const std::vector<MsgItem>& list, int type, int id, MsgItem* out) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].messageType != type || list[i].messageId != id) continue;
    if (out) *out = list[i];
    return static_cast<int>(i);
  }
  return -1;
}

void CDataCache::GetMsgListByType(std::vector<MsgItem>* out, const std::vector<MsgItem>& list, int type) {
  if (!out) return;
  out->clear();
  for (const MsgItem& item : list)
    if (item.messageType == type) out->push_back(item);
}

// Asking also marks the store: the first call for a key returns false and later ones true, so the
// caller should load the devices after a false.
bool CDataCache::IsHotDeviceCached(int storeKey) {
  if (std::find(m_hotStores.begin(), m_hotStores.end(), storeKey) != m_hotStores.end()) return true;
  m_hotStores.push_back(storeKey);
  return false;
}

// Both keys must match; 0 means found and -1 not found, when out is left unchanged.
int CDataCache::FindHotDevice(int keyA, int keyB, HotDevice* out) const {
  for (const HotDevice& device : m_hotDevices) {
    if (device.deviceKeyA != keyA || device.deviceKeyB != keyB) continue;
    if (out) *out = device;
    return 0;
  }
  return -1;
}

void CDataCache::RemoveHotDevices(int storeKey) {
  std::erase_if(m_hotDevices, [storeKey](const HotDevice& d) { return d.storeKey == storeKey; });
}

// Matches are appended to whatever out already holds, and the result is 0 in all cases.
int CDataCache::GetHotAreas(const char* key, std::vector<HotArea>* out) const {
  if (!key || !out) return 0;
  for (const HotArea& area : m_hotAreas)
    if (Text(area.deviceKey) == key) out->push_back(area);
  return 0;
}

void CDataCache::RemoveHotAreas(const char* key) {
  if (key) std::erase_if(m_hotAreas, [key](const HotArea& a) { return Text(a.deviceKey) == key; });
}

// Copies the first count with this key and kind. The result is 0 either way, so preset *out to
// recognise a miss.
int CDataCache::GetHotKeliu(const char* key, int kind, HotPeopleCount* out) const {
  if (!key || !out) return 0;
  for (const HotPeopleCount& count : m_hotCounts) {
    if (Text(count.deviceKey) != key || count.countKind != kind) continue;
    *out = count;
    break;
  }
  return 0;
}

// Returns the position of the mark for this device in this store, or -1.
int CDataCache::FindMuliHotDeviceMark(int deviceId, int storeId) const {
  for (size_t i = 0; i < m_muliMarks.size(); ++i)
    if (m_muliMarks[i].storeId == storeId && m_muliMarks[i].deviceId == deviceId) return static_cast<int>(i);
  return -1;
}

// True means at least one mark was copied; a store without marks gives false and an empty list.
bool CDataCache::GetMuliHotDeviceMarks(std::vector<MuliHotMark>* out, int storeId) const {
  if (!out) return false;
  out->clear();
  for (const MuliHotMark& mark : m_muliMarks)
    if (mark.storeId == storeId) out->push_back(mark);
  return !out->empty();
}
