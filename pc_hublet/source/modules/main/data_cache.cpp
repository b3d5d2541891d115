/*
 * Holds the one cache object and its listening section: recordings by query key, bindings by
 * store, and the times that decide whether the service is asked again. GetInstance empties
 * everything when the user folder no longer matches the stored owner, so take the instance anew
 * for each use instead of keeping the pointer over a sign-in. CheckTymbrQuery or CanQueryTymbrBind
 * comes before a request, the Add methods store its answer, and the Get and Find methods read it
 * back.
 */
#include "modules/main/data_cache.h"

#include <vexor/base/clock.h>

#include <algorithm>
#include <mutex>

#include "hub/folders.h"
#include "modules/main/data_cache_support.h"


namespace {

constexpr int32_t kAudioCacheSeconds = 300;
constexpr int32_t kBindQuerySeconds = 60;

// Whole seconds, so 1999 ms gives 1. The throttles below compare such values and are exact to a
// second only.
int32_t NowSeconds() { return static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000); }

}  // namespace

CDataCache* CDataCache::GetInstance() {
  static CDataCache* instance = new CDataCache;
  // Callers on several threads take the cache first after a sign-in; only
  // one of them may find the owner changed, or a late second emptying
  // drops what the first caller already stored (a throttle time, a list).
  static std::mutex ownerLock;
  const std::string owner = GetUserFolder();
  std::lock_guard<std::mutex> guard(ownerLock);
  if (owner != instance->m_owner) {
    instance->Clear();
    // Clear leaves the owner alone, so it must be noted here; otherwise the next call would find a
    // mismatch again and empty the cache once more.
    instance->m_owner = owner;
  }
  return instance;
}

CDataCache::CDataCache() { Clear(); }

CDataCache::~CDataCache() = default;

void CDataCache::Clear() {
  ClearFaces();
  ClearMessages();
  ClearHeatMaps();
  ClearCash();
  ResetCheliuCache(0);
  m_widgetScenes.clear();
  m_binds.clear();
  m_bindQueryTimes.clear();
  m_audios.clear();
  m_storeReportFlags.clear();
  m_lastQuery = SdkTymbrAudioListParam{};
  // Time 0 means that no query is kept, so the next CheckTymbrQuery asks the service even if its
  // fields equal the zeroed ones.
  m_lastQueryTime = 0;
}

int CDataCache::CheckTymbrQuery(const SdkTymbrAudioListParam* query) {
  if (!query) return 0;
  const SdkTymbrAudioListParam& last = m_lastQuery;
  // Covered means the same key, serial and channel with a time span inside the last one. After a
  // query for 1000 to 2000, one for 1200 to 1800 is covered, one for 900 to 1800 is not.
  const bool covered = vexbase::FieldText(query->achQueryKey) == vexbase::FieldText(last.achQueryKey) &&
                       vexbase::FieldText(query->bind_sn) == vexbase::FieldText(last.bind_sn) &&
                       query->channel_id == last.channel_id && query->start_time >= last.start_time &&
                       query->end_time <= last.end_time;
  // The cached lists answer only while they are recent; an older answer is
  // fetched again.
  const int32_t now = NowSeconds();
  // A query kept at second 1000 is recent up to 1299 and is asked again from 1300 on.
  const bool recent = m_lastQueryTime != 0 && now - m_lastQueryTime < kAudioCacheSeconds;
  if (covered && recent) return 0;
  // Noted before the answer arrives, so the same query repeated within the window gets 0 and is
  // not requested twice.
  m_lastQuery = *query;
  m_lastQueryTime = now;
  return 1;
}

void CDataCache::AddTymbrAudio(const SdkTymbrAudioItem* audio) {
  if (!audio) return;
  // The first recording of a key creates its list.
  std::vector<SdkTymbrAudioItem>& list = m_audios[vexbase::FieldText(audio->achQueryKey)];
  const std::string id = vexbase::FieldText(audio->id);
  auto same = std::find_if(list.begin(), list.end(),
                           [&](const SdkTymbrAudioItem& a) { return vexbase::FieldText(a.id) == id; });
  if (same != list.end())
    *same = *audio;
  else
    list.push_back(*audio);
}

int CDataCache::GetTymbrAudios(const char* queryKey, int start, int end, std::vector<SdkTymbrAudioItem>* out) {
  if (!out) return 0;
  out->clear();
  auto found = queryKey ? m_audios.find(queryKey) : m_audios.end();
  if (found == m_audios.end()) return 0;
  std::vector<SdkTymbrAudioItem>& list = found->second;
  // Sorts the stored list itself, which is why the method is not const. The sort is stable, so
  // recordings with equal starts keep their order.
  std::stable_sort(list.begin(), list.end(),
                   [](const SdkTymbrAudioItem& a, const SdkTymbrAudioItem& b) { return a.start_time < b.start_time; });
  // Two spans overlap when the later start lies before the earlier end. Asked for 100 to 200, a
  // recording of 150 to 300 gives 150 < 200 and is taken; one of 200 to 300 gives 200 < 200 and is
  // left out.
  for (const SdkTymbrAudioItem& audio : list)
    if (std::max(start, audio.start_time) < std::min(audio.end_time, end)) out->push_back(audio);
  return static_cast<int>(out->size());
}

int CDataCache::FindTymbrAudio(const char* queryKey, const char* id, SdkTymbrAudioItem* out) {
  if (out) *out = SdkTymbrAudioItem{};
  auto found = queryKey ? m_audios.find(queryKey) : m_audios.end();
  if (found == m_audios.end() || !id) return 0;
  for (const SdkTymbrAudioItem& audio : found->second) {
    if (vexbase::FieldText(audio.id) == id) {
      // A null out is allowed for a caller that only needs to know whether the recording is there.
      if (out) *out = audio;
      return 1;
    }
  }
  return 0;
}

void CDataCache::RemoveTymbrAudio(const char* queryKey) {
  // A null key counts as an empty one here, unlike in the lookups above, where it finds nothing.
  if (!queryKey || !*queryKey)
    m_audios.clear();
  else
    m_audios.erase(queryKey);
}

bool CDataCache::CanQueryTymbrBind(int key) {
  if (key == 0) return true;
  const int32_t now = NowSeconds();
  auto last = m_bindQueryTimes.find(key);
  // A refusal does not touch the noted time, so the wait runs from the last allowed query: allowed
  // at 100, refused at 159, allowed again at 160.
  if (last != m_bindQueryTimes.end() && now - last->second < kBindQuerySeconds) return false;
  m_bindQueryTimes[key] = now;
  return true;
}

// The query times stay, so dropping a store's bindings does not lift the throttle of
// CanQueryTymbrBind.
void CDataCache::ForgetTymbrBinds(int storeId) { m_binds.erase(storeId); }

void CDataCache::AddTymbrBind(const SdkTymbrBindItem* bind) {
  // Store 0 is not a valid key; FindTymbrBind answers false for it as well.
  if (!bind || bind->store_id == 0) return;
  // Answers of two queries of one store may overlap; a binding is held once.
  std::vector<SdkTymbrBindItem>& list = m_binds[bind->store_id];
  auto same = std::find_if(list.begin(), list.end(), [&](const SdkTymbrBindItem& b) {
    return b.channel_id == bind->channel_id && vexbase::FieldText(b.sn) == vexbase::FieldText(bind->sn) &&
           vexbase::FieldText(b.device_id) == vexbase::FieldText(bind->device_id);
  });
  if (same != list.end())
    *same = *bind;
  else
    list.push_back(*bind);
}

void CDataCache::GetTymbrBinds(int storeId, std::vector<SdkTymbrBindItem>* out) const {
  if (!out) return;
  auto binds = m_binds.find(storeId);
  // An unknown store empties the output, so no rows from an earlier call remain in it.
  if (binds == m_binds.end())
    out->clear();
  else
    *out = binds->second;
}

bool CDataCache::FindTymbrBind(int storeId, const char* sn, int channelId) const {
  if (storeId == 0 || !sn) return false;
  auto binds = m_binds.find(storeId);
  if (binds == m_binds.end()) return false;
  // The device id is part of a binding's identity in AddTymbrBind but is not compared here: a
  // match on serial and channel under whichever device is enough.
  return std::any_of(binds->second.begin(), binds->second.end(), [&](const SdkTymbrBindItem& b) {
    return b.channel_id == channelId && vexbase::FieldText(b.sn) == sn;
  });
}
