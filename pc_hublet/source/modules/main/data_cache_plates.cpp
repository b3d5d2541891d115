#include "modules/main/data_cache.h"

#include <algorithm>
#include <cstring>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

namespace {

bool SamePlate(const CheliuRecord& a, const CheliuRecord& b) { return vexbase::FieldText(a.plateKey) == vexbase::FieldText(b.plateKey); }

}  // namespace

void CDataCache::ResetCheliuCache(int type) {
  auto zero = [this](int from, int to) {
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

void CDataCache::SetCheliuRecord2(const CheliuRecord* record) {
  if (record) Upsert(m_cheliuRecords2, *record, SamePlate);
}

void CDataCache::UpdateCheliuTag(const CheliuTag* tag) {
  if (tag) Upsert(m_cheliuTagDefs, *tag, [](const CheliuTag& a, const CheliuTag& b) { return a.tagId == b.tagId; });
}

void CDataCache::ResolveCheliuTag(CheliuTag* item) {
  if (!item) return;
  for (const CheliuTag& definition : m_cheliuTagDefs) {
    if (definition.tagId != item->tagId) continue;
    std::memcpy(item->tagName, definition.tagName, sizeof(item->tagName));
    break;
  }
  Upsert(m_cheliuTags, *item, [](const CheliuTag& a, const CheliuTag& b) {
    return vexbase::FieldText(a.plateKey) == vexbase::FieldText(b.plateKey) && a.tagId == b.tagId;
  });
}

int CDataCache::GetCheliuTags(const char* plateKey, std::vector<CheliuTag>* out) const {
  if (!plateKey || !out) return -1;
  out->clear();
  for (const CheliuTag& tag : m_cheliuTags)
    if (vexbase::FieldText(tag.plateKey) == plateKey) out->push_back(tag);
  return 0;
}

void CDataCache::SetCheliuDevice(const CheliuDevice* device) {
  if (device)
    Upsert(m_cheliuDevices, *device,
           [](const CheliuDevice& a, const CheliuDevice& b) { return vexbase::FieldText(a.deviceKey) == vexbase::FieldText(b.deviceKey); });
}

std::string* CDataCache::BuildCheliuDeviceList(std::string* out) const {
  if (!out) return out;
  std::vector<int32_t> ids;
  for (const CheliuDevice& device : m_cheliuDevices)
    if (std::find(ids.begin(), ids.end(), device.deviceId) == ids.end()) ids.push_back(device.deviceId);
  out->clear();
  for (size_t i = 0; i < ids.size(); ++i) *out += (i ? "," : "") + std::to_string(ids[i]);
  return out;
}

void CDataCache::SetCheliuParking(const CheliuParking* parking) {
  if (parking)
    Upsert(m_cheliuParkings, *parking, [](const CheliuParking& a, const CheliuParking& b) {
      return vexbase::FieldText(a.deviceKey) == vexbase::FieldText(b.deviceKey) && a.parkingNo == b.parkingNo;
    });
}

int CDataCache::GetCheliuParkings(std::vector<CheliuParking>* out, const char* deviceKey) const {
  if (!out) return 0;
  out->clear();
  for (const CheliuParking& parking : m_cheliuParkings)
    if (!deviceKey || vexbase::FieldText(parking.deviceKey) == deviceKey) out->push_back(parking);
  return static_cast<int>(out->size());
}
