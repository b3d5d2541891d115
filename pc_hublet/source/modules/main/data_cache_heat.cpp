#include "modules/main/data_cache.h"

#include <algorithm>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

void CDataCache::ClearHeatMaps() {
  m_hotStores.clear();
  m_hotDevices.clear();
  m_hotAreas.clear();
  m_hotPictures.clear();
  m_hotCounts.clear();
  m_muliRequested.clear();
  m_muliStores.clear();
  m_muliMarks.clear();
}

bool CDataCache::IsHotDeviceCached(int storeKey) {
  if (std::find(m_hotStores.begin(), m_hotStores.end(), storeKey) != m_hotStores.end()) return true;
  m_hotStores.push_back(storeKey);
  return false;
}

int CDataCache::FindHotDevice(int keyA, int keyB, HotDevice* out) const {
  const int found =
      FindFirst(m_hotDevices, out, [&](const HotDevice& d) { return d.deviceKeyA == keyA && d.deviceKeyB == keyB; });
  return found < 0 ? -1 : 0;
}

void CDataCache::RemoveHotDevices(int storeKey) {
  std::erase_if(m_hotDevices, [storeKey](const HotDevice& d) { return d.storeKey == storeKey; });
}

int CDataCache::GetHotAreas(const char* key, std::vector<HotArea>* out) const {
  if (!key || !out) return 0;
  for (const HotArea& area : m_hotAreas)
    if (vexbase::FieldText(area.deviceKey) == key) out->push_back(area);
  return 0;
}

void CDataCache::RemoveHotAreas(const char* key) {
  if (key) std::erase_if(m_hotAreas, [key](const HotArea& a) { return vexbase::FieldText(a.deviceKey) == key; });
}

int CDataCache::GetHotPic(const char* key, HotPicture* out) const {
  if (key && out) FindFirst(m_hotPictures, out, [key](const HotPicture& p) { return vexbase::FieldText(p.deviceKey) == key; });
  return 0;
}

void CDataCache::RemoveHotPic(const char* key) {
  if (key) std::erase_if(m_hotPictures, [key](const HotPicture& p) { return vexbase::FieldText(p.deviceKey) == key; });
}

int CDataCache::GetHotKeliu(const char* key, int kind, HotPeopleCount* out) const {
  if (key && out)
    FindFirst(m_hotCounts, out,
              [&](const HotPeopleCount& c) { return vexbase::FieldText(c.deviceKey) == key && c.countKind == kind; });
  return 0;
}

void CDataCache::RemoveHotKeliu(const char* key) {
  if (key) std::erase_if(m_hotCounts, [key](const HotPeopleCount& c) { return vexbase::FieldText(c.deviceKey) == key; });
}

int CDataCache::FindMuliHotStore(int storeId) const {
  return FindFirst(m_muliStores, static_cast<MuliHotStore*>(nullptr),
                   [storeId](const MuliHotStore& s) { return s.storeId == storeId; });
}

int CDataCache::FindMuliHotDeviceMark(int deviceId, int storeId) const {
  return FindFirst(m_muliMarks, static_cast<MuliHotMark*>(nullptr),
                   [&](const MuliHotMark& m) { return m.storeId == storeId && m.deviceId == deviceId; });
}

bool CDataCache::GetMuliHotDeviceMarks(std::vector<MuliHotMark>* out, int storeId) const {
  if (!out) return false;
  out->clear();
  for (const MuliHotMark& mark : m_muliMarks)
    if (mark.storeId == storeId) out->push_back(mark);
  return !out->empty();
}
