/*
 * Holds the heat-map part of the cache: device, area, picture and count records for the hot group,
 * and store and mark records for the muli group. Lookups and removals scan plain vectors linearly
 * and match on store id, on device and channel, or on the text of the sn field. The muli records
 * are written here through Upsert, so their keys stay unique, while the hot records are just read
 * and erased here. Return values differ between the getters: some give an index, some 0 or -1, and
 * some 0 whatever was found.
 */
#include <algorithm>

#include "modules/main/data_cache.h"
#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

namespace {

// Taking the array by reference passes its size on to FieldText. The comparison reads sn as a C
// string, so sn must not be null, and the callers test it first.
template <size_t N>
bool HeatSerialIs(const char (&field)[N], const char* sn) {
  return vexbase::FieldText(field) == sn;
}

}  // namespace

// The request marks have to go together with the records. If m_hotRequested survived,
// IsHotDeviceCached would still answer true for stores whose devices were just dropped.
void CDataCache::ClearHeatMaps() {
  m_hotRequested.clear();
  m_hotDevices.clear();
  m_hotAreas.clear();
  m_hotPictures.clear();
  m_hotCounts.clear();
  m_muliRequested.clear();
  m_muliStores.clear();
  m_muliMarks.clear();
}

// This query also changes state: the first call for a store notes it and returns false, and later
// calls return true. For store 7 the answers run false, true, true. True means the store was asked
// about before, not that its devices have arrived.
bool CDataCache::IsHotDeviceCached(int storeId) {
  if (std::find(m_hotRequested.begin(), m_hotRequested.end(), storeId) != m_hotRequested.end()) return true;
  m_hotRequested.push_back(storeId);
  return false;
}

// Turns the index from FindFirst into a status, 0 for a hit and -1 for a miss. On a miss out keeps
// its old content.
int CDataCache::FindHotDevice(int deviceAutoId, int channelId, SdkHotDeviceItem* out) const {
  const int found = FindFirst(m_hotDevices, out, [&](const SdkHotDeviceItem& d) {
    return d.device_auto_id == deviceAutoId && d.nvr_channel_id == channelId;
  });
  return found < 0 ? -1 : 0;
}

// The store stays in m_hotRequested, so IsHotDeviceCached still returns true for it after its
// devices are erased.
void CDataCache::RemoveHotDevices(int storeId) {
  std::erase_if(m_hotDevices, [storeId](const SdkHotDeviceItem& d) { return d.store_id == storeId; });
}

// Matches are appended without emptying out, so a second call with the same vector lists the areas
// twice. The result is 0 even when nothing matches, so the vector's growth is the sign of a hit.
int CDataCache::GetHotAreas(const char* sn, std::vector<SdkHotAreaItem>* out) const {
  if (!sn || !out) return 0;
  for (const SdkHotAreaItem& area : m_hotAreas)
    if (HeatSerialIs(area.sn, sn)) out->push_back(area);
  return 0;
}

void CDataCache::RemoveHotAreas(const char* sn) {
  if (sn) std::erase_if(m_hotAreas, [sn](const SdkHotAreaItem& a) { return HeatSerialIs(a.sn, sn); });
}

// Returns 0 for a hit and a miss alike. A miss leaves out untouched, so a caller that must tell
// them apart has to preset it.
int CDataCache::GetHotPic(const char* sn, SdkHotBkInfo* out) const {
  if (sn && out) FindFirst(m_hotPictures, out, [sn](const SdkHotBkInfo& p) { return HeatSerialIs(p.sn, sn); });
  return 0;
}

void CDataCache::RemoveHotPic(const char* sn) {
  if (sn) std::erase_if(m_hotPictures, [sn](const SdkHotBkInfo& p) { return HeatSerialIs(p.sn, sn); });
}

// An area id counts only together with its sn. As in GetHotPic, a miss shows just by out being
// unchanged.
int CDataCache::GetHotKeliu(const char* sn, int areaId, SdkHotKeliuItem* out) const {
  if (sn && out)
    FindFirst(m_hotCounts, out,
              [&](const SdkHotKeliuItem& c) { return HeatSerialIs(c.sn, sn) && c.area_id == areaId; });
  return 0;
}

void CDataCache::RemoveHotKeliu(const char* sn) {
  if (sn) std::erase_if(m_hotCounts, [sn](const SdkHotKeliuItem& c) { return HeatSerialIs(c.sn, sn); });
}

// There is one record per store_id, and a new one replaces the old one whole rather than merging
// fields.
void CDataCache::UpsertMuliHotStore(const SdkMuliHotCadInfo* store) {
  if (store)
    Upsert(m_muliStores, *store,
           [](const SdkMuliHotCadInfo& a, const SdkMuliHotCadInfo& b) { return a.store_id == b.store_id; });
}

// Gives the position in m_muliStores, not a status as FindHotDevice does: 0 is a hit on the first
// record, and -1 is a miss.
int CDataCache::FindMuliHotStore(int storeId, SdkMuliHotCadInfo* out) const {
  return FindFirst(m_muliStores, out, [storeId](const SdkMuliHotCadInfo& s) { return s.store_id == storeId; });
}

// Mark ids need be unique just within a store, so mark 3 of store 1 and mark 3 of store 2 are kept
// side by side.
void CDataCache::UpsertMuliHotMark(const SdkHotDeviceMarkInfo* mark) {
  if (mark)
    Upsert(m_muliMarks, *mark, [](const SdkHotDeviceMarkInfo& a, const SdkHotDeviceMarkInfo& b) {
      return a.store_id == b.store_id && a.id == b.id;
    });
}

int CDataCache::FindMuliHotDeviceMark(int markId, int storeId) const {
  // The cast is needed because the template deduces Record from this argument too, and a bare
  // nullptr would make that deduction fail.
  return FindFirst(m_muliMarks, static_cast<SdkHotDeviceMarkInfo*>(nullptr),
                   [&](const SdkHotDeviceMarkInfo& m) { return m.store_id == storeId && m.id == markId; });
}

// Unlike GetHotAreas this empties out first. False means either a null out or a store without
// marks.
bool CDataCache::GetMuliHotDeviceMarks(std::vector<SdkHotDeviceMarkInfo>* out, int storeId) const {
  if (!out) return false;
  out->clear();
  for (const SdkHotDeviceMarkInfo& mark : m_muliMarks)
    if (mark.store_id == storeId) out->push_back(mark);
  return !out->empty();
}
