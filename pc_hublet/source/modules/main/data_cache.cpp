#include "modules/main/data_cache.h"

#include <vexor/base/clock.h>

#include <algorithm>

#include "hub/folders.h"
#include "modules/main/data_cache_support.h"


namespace {

constexpr int32_t kAudioCacheSeconds = 300;
constexpr int32_t kBindQuerySeconds = 60;

int32_t NowSeconds() { return static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000); }

}  // namespace

CDataCache* CDataCache::GetInstance() {
  static CDataCache* instance = new CDataCache;
  const std::string owner = GetUserFolder();
  if (owner != instance->m_owner) {
    instance->Clear();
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
  m_tymbrFlags.clear();
  m_lastQuery = TymbrQuery{};
}

int CDataCache::CheckTymbrQuery(const TymbrQuery* query) {
  if (!query) return 0;
  const TymbrQuery& last = m_lastQuery;
  const bool covered = vexbase::FieldText(query->queryKey) == vexbase::FieldText(last.queryKey) && query->kind == last.kind &&
                       query->startTime >= last.startTime && query->endTime <= last.endTime;
  // The cached lists answer only while they are recent; an older answer is
  // fetched again.
  const bool recent = query->queryTime - last.queryTime <= kAudioCacheSeconds;
  if (covered && recent && last.queryTime != 0) return 0;
  m_lastQuery = *query;
  return 1;
}

void CDataCache::AddTymbrAudio(const TymbrAudio* audio) {
  if (!audio) return;
  std::vector<TymbrAudio>& list = m_audios[vexbase::FieldText(audio->ownerKey)];
  const std::string id = vexbase::FieldText(audio->audioId);
  auto same = std::find_if(list.begin(), list.end(), [&](const TymbrAudio& a) { return vexbase::FieldText(a.audioId) == id; });
  if (same != list.end())
    *same = *audio;
  else
    list.push_back(*audio);
}

int CDataCache::GetTymbrAudios(const char* owner, int start, int end, std::vector<TymbrAudio>* out) {
  if (!out) return 0;
  out->clear();
  auto found = owner ? m_audios.find(owner) : m_audios.end();
  if (found == m_audios.end()) return 0;
  std::vector<TymbrAudio>& list = found->second;
  std::stable_sort(list.begin(), list.end(),
                   [](const TymbrAudio& a, const TymbrAudio& b) { return a.startTime < b.startTime; });
  for (const TymbrAudio& audio : list)
    if (std::max(start, audio.startTime) < std::min(audio.endTime, end)) out->push_back(audio);
  return static_cast<int>(out->size());
}

void CDataCache::FindTymbrAudio(const char* owner, const char* id, TymbrAudio* out) {
  if (!out) return;
  *out = TymbrAudio{};
  auto found = owner ? m_audios.find(owner) : m_audios.end();
  if (found == m_audios.end() || !id) return;
  for (const TymbrAudio& audio : found->second) {
    if (vexbase::FieldText(audio.audioId) == id) {
      *out = audio;
      return;
    }
  }
}

void CDataCache::RemoveTymbrAudio(const char* owner) {
  if (!owner || !*owner)
    m_audios.clear();
  else
    m_audios.erase(owner);
}

bool CDataCache::CanQueryTymbrBind(int key) {
  if (key == 0) return true;
  const int32_t now = NowSeconds();
  auto last = m_bindQueryTimes.find(key);
  if (last != m_bindQueryTimes.end() && now - last->second < kBindQuerySeconds) return false;
  m_bindQueryTimes[key] = now;
  auto binds = m_binds.find(key);
  if (binds != m_binds.end()) binds->second.clear();
  return true;
}

void CDataCache::AddTymbrBind(const TymbrBind* bind) {
  if (!bind || bind->ownerKey == 0) return;
  m_binds[bind->ownerKey].push_back(*bind);
}

bool CDataCache::FindTymbrBind(int owner, const char* text, int value) {
  if (owner == 0 || !text) return false;
  auto binds = m_binds.find(owner);
  if (binds == m_binds.end()) return false;
  return std::any_of(binds->second.begin(), binds->second.end(),
                     [&](const TymbrBind& b) { return b.bindValue == value && vexbase::FieldText(b.bindText) == text; });
}
