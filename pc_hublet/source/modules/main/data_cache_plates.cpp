/*
 * Stores vehicle records, their tags, the tag definitions, the devices and the parkings, and hands
 * them out as filtered copies. The setters go through Upsert with a key per record kind, so a
 * record delivered twice replaces its earlier copy. Tag definitions should come in through
 * UpdateCheliuTag before ResolveCheliuTag runs, because names are copied at that moment and not
 * looked up again on reading. ResetCheliuCache drops selected groups, depending on its type
 * argument.
 */
#include "modules/main/data_cache.h"

#include <algorithm>
#include <cstring>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

namespace {

// Sameness rests on the text of id alone, so a record whose other fields have changed still
// replaces the one held.
bool SamePlate(const SdkCheliuRecordInfo& a, const SdkCheliuRecordInfo& b) {
  return vexbase::FieldText(a.id) == vexbase::FieldText(b.id);
}

}  // namespace

// Type 0 empties everything handled here, and it is the one case that drops devices and parkings.
// Types 2, 3 and 4 clear one group each; any other value, 1 included, changes nothing.
void CDataCache::ResetCheliuCache(int type) {
  // Bounds are 1-based and inclusive: zero(4, 6) clears the array elements 3, 4 and 5.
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
    // The tags are keyed by record id, so they go with the records of the first list. The
    // definitions stay, and the next records' tags can still get their names from them.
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

void CDataCache::SetCheliuRecord(const SdkCheliuRecordInfo* record) {
  if (record) Upsert(m_cheliuRecords, *record, SamePlate);
}

void CDataCache::SetCheliuRecord2(const SdkCheliuRecordInfo* record) {
  if (record) Upsert(m_cheliuRecords2, *record, SamePlate);
}

void CDataCache::UpdateCheliuTag(const SdkCheliuTagInfo* tag) {
  if (tag) Upsert(m_cheliuTagDefs, *tag, [](const SdkCheliuTagInfo& a, const SdkCheliuTagInfo& b) { return a.tag_id == b.tag_id; });
}

// Fills in the name on the caller's item as well as storing the item. Without a matching
// definition the name it came with is kept, and a definition that arrives later does not change
// tags already stored.
void CDataCache::ResolveCheliuTag(SdkCheliuTagInfo* item) {
  if (!item) return;
  for (const SdkCheliuTagInfo& definition : m_cheliuTagDefs) {
    if (definition.tag_id != item->tag_id) continue;
    // Source and destination are the same field of the same struct type, so copying its full size
    // also brings the terminator along.
    std::memcpy(item->tag_name, definition.tag_name, sizeof(item->tag_name));
    break;
  }
  // The key is record id plus tag id: one record can carry several tags, but each of them once.
  Upsert(m_cheliuTags, *item, [](const SdkCheliuTagInfo& a, const SdkCheliuTagInfo& b) {
    return vexbase::FieldText(a.id) == vexbase::FieldText(b.id) && a.tag_id == b.tag_id;
  });
}

// A record without tags still gives 0 and an empty out; -1 stands for a null argument.
int CDataCache::GetCheliuTags(const char* recordId, std::vector<SdkCheliuTagInfo>* out) const {
  if (!recordId || !out) return -1;
  out->clear();
  for (const SdkCheliuTagInfo& tag : m_cheliuTags)
    if (vexbase::FieldText(tag.id) == recordId) out->push_back(tag);
  return 0;
}

void CDataCache::SetCheliuDevice(const SdkCheliuDeviceInfo* device) {
  if (device)
    Upsert(m_cheliuDevices, *device,
           [](const SdkCheliuDeviceInfo& a, const SdkCheliuDeviceInfo& b) {
             return vexbase::FieldText(a.cardevice_id) == vexbase::FieldText(b.cardevice_id);
           });
}

// Lists store ids, not device ids, without repeats and in the order they are first met. Devices
// with store_id 5, 5 and 9 give "5,9". No devices give an empty text, and the return value is the
// out pointer itself.
std::string* CDataCache::BuildCheliuDeviceList(std::string* out) const {
  if (!out) return out;
  std::vector<int32_t> ids;
  for (const SdkCheliuDeviceInfo& device : m_cheliuDevices)
    if (std::find(ids.begin(), ids.end(), device.store_id) == ids.end()) ids.push_back(device.store_id);
  out->clear();
  for (size_t i = 0; i < ids.size(); ++i) *out += (i ? "," : "") + std::to_string(ids[i]);
  return out;
}

// One cardevice_id can hold several parkings, told apart by sort.
void CDataCache::SetCheliuParking(const SdkCheliuParkingInfo* parking) {
  if (parking)
    Upsert(m_cheliuParkings, *parking, [](const SdkCheliuParkingInfo& a, const SdkCheliuParkingInfo& b) {
      return vexbase::FieldText(a.cardevice_id) == vexbase::FieldText(b.cardevice_id) && a.sort == b.sort;
    });
}

// A null plateCameraId switches the filter off and returns the parkings of all devices. The result
// is the number copied, and 0 for a null out.
int CDataCache::GetCheliuParkings(std::vector<SdkCheliuParkingInfo>* out, const char* plateCameraId) const {
  if (!out) return 0;
  out->clear();
  for (const SdkCheliuParkingInfo& parking : m_cheliuParkings)
    if (!plateCameraId || vexbase::FieldText(parking.cardevice_id) == plateCameraId) out->push_back(parking);
  return static_cast<int>(out->size());
}
