#include "hub/payload_copy.h"

#include <cstdlib>
#include <cstring>

#include <apigate/sdk_records.h>
#include <corekit/log_file.h>

#include "hublet/native_sdk.h"
#include "hublet/wm_hub_ids.h"

namespace {

constexpr int kMainChannel = 0;

void ReleaseBytes(void* payload) { std::free(payload); }

PayloadCopy CopyBytes(const void* record, int size) {
  void* copy = std::malloc(static_cast<size_t>(size));
  if (!copy) return {};
  std::memcpy(copy, record, static_cast<size_t>(size));
  return {copy, &ReleaseBytes};
}

template <class Record>
void ReleaseRecord(void* payload) {
  delete static_cast<Record*>(payload);
}

// Copy construction is member by member for every record type below.
template <class Record>
PayloadCopy CopyRecord(const void* record, int) {
  return {new Record(*static_cast<const Record*>(record)), &ReleaseRecord<Record>};
}

// The cloud-storage list and play answers hand back the request's query
// (texts inside), except the successful play answer, whose extra record is
// the address in a plain 1024-byte field.
constexpr int kCloudStorageAddressBytes = 1024;
PayloadCopy CopyCloudStorageAnswer(const void* record, int size) {
  if (size == kCloudStorageAddressBytes) return CopyBytes(record, size);
  return CopyRecord<SdkCloudStorageParam>(record, size);
}

typedef PayloadCopy (*Copier)(const void* record, int size);

struct ExtraRule {
  int id;
  Copier copier;  // null: the record holds objects but its type is not available here yet
};

// Extra records that are not plain: they are never copied by bytes.
constexpr ExtraRule kExtraRules[] = {
    {2287, nullptr}, {2291, nullptr}, {2295, nullptr}, {2296, nullptr}, {2297, nullptr}, {2298, nullptr},
    {2304, nullptr}, {2308, nullptr}, {2310, nullptr}, {2311, nullptr}, {2314, nullptr}, {2315, nullptr},
    {2328, &CopyRecord<SdkDevDotInfo>},  // preset list entry and the closing entry
    {2329, &CopyRecord<SdkDevDotInfo>},
    {2330, &CopyRecord<SdkDevDotInfo>},  // set, delete and default-watch answers echo the request
    {2331, &CopyRecord<SdkDevDotInfo>},
    {2333, &CopyRecord<SdkDevDotInfo>},
    {2368, nullptr},
    {2388, &CopyCloudStorageAnswer},
    {2390, &CopyCloudStorageAnswer},
    {2391, &CopyCloudStorageAnswer},
    {2475, nullptr}, {2476, nullptr}, {2477, nullptr}, {2478, nullptr}, {2479, nullptr}, {2480, nullptr},
    {2481, nullptr}, {2482, nullptr}, {2483, nullptr}, {2484, nullptr}, {2521, nullptr}, {2522, nullptr},
    {2523, nullptr}, {2524, nullptr}, {2551, nullptr},
};

const ExtraRule* FindExtraRule(int id) {
  for (const ExtraRule& rule : kExtraRules) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

// The player module's events carry the channel key as their data record.
bool CarriesDeviceChannel(int id) {
  return (id >= EV_PLAYER_FIRST && id <= EV_PLAYER_LAST) || id == EV_PLAYER_2944;
}

}  // namespace

PayloadCopy CopyDataRecord(int id, const void* data, int dataSize) {
  if (dataSize == 0 || !data) return {};
  if (CarriesDeviceChannel(id)) return CopyRecord<DeviceChannel>(data, dataSize);
  if (dataSize < 0) return {};
  return CopyBytes(data, dataSize);
}

PayloadCopy CopyExtraRecord(int id, const void* extra, int extraSize) {
  if (extraSize == 0 || !extra) return {};
  if (const ExtraRule* rule = FindExtraRule(id)) {
    if (rule->copier) return rule->copier(extra, extraSize);
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kMainChannel,
                                          "[OnHubNotify] no copier for the extra record of %d; dropped", id);
    return {};
  }
  if (extraSize < 0) return {};
  return CopyBytes(extra, extraSize);
}

void ReleasePayload(PayloadCopy& copy) {
  if (copy.payload && copy.release) copy.release(copy.payload);
  copy = {};
}
