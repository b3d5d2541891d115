#include "hub/payload_copy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <apigate/car_license_api.h>
#include <apigate/device_records.h>
#include <apigate/event_records.h>
#include <apigate/face_list_api.h>
#include <apigate/human_alarm_records.h>
#include <apigate/inspection_records.h>
#include <apigate/result_ids.h>
#include <apigate/scan_code_api.h>
#include <apigate/sdk_records.h>
#include <apigate/store_keep_api.h>

#include "QZNativeSDK.h"
#include "hublet/wm_hub_ids.h"

namespace {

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

// A paged answer (a header, then as many records as the header's count
// names) is copied with as many records as its size holds: a count that
// names more than came with it is cut down to what came, a negative one to
// none, so a reader never walks past the copy.
template <class Header, class Record, int32_t Header::*Count>
PayloadCopy CopyPagedBlock(const void* block, int size) {
  if (size < static_cast<int>(sizeof(Header))) return {};
  PayloadCopy copy = CopyBytes(block, size);
  auto* header = static_cast<Header*>(copy.payload);
  if (!header) return copy;
  const int32_t held = static_cast<int32_t>((static_cast<size_t>(size) - sizeof(Header)) / sizeof(Record));
  header->*Count = std::clamp(header->*Count, 0, held);
  return copy;
}

template <class Record>
PayloadCopy CopyHumanPage(const void* block, int size) {
  return CopyPagedBlock<SdkPageHeader, Record, &SdkPageHeader::count>(block, size);
}

// The store-manager answers: a 32-bit count, then that many managers.
struct HumanManagerCount {
  int32_t count;
};
PayloadCopy CopyHumanManagers(const void* block, int size) {
  return CopyPagedBlock<HumanManagerCount, SdkHumanStoreManager, &HumanManagerCount::count>(block, size);
}

// The multi-store heat-map stores: a block of 32-bit ids, handed on as the
// list of the ids that came, so its reader needs no count of its own.
PayloadCopy CopyStoreIdBlock(const void* block, int size) {
  const auto* first = static_cast<const int32_t*>(block);
  const size_t count = size > 0 ? static_cast<size_t>(size) / sizeof(int32_t) : 0;
  return {new std::vector<int32_t>(first, first + count), &ReleaseRecord<std::vector<int32_t>>};
}

// The PTZ answer names the camera's holder; a transport failure hands back
// only the 32-bit operation. Either way the reader gets a whole record,
// zeroed where nothing came, with the operation in its place.
PayloadCopy CopyPlayerControlAnswer(const void* block, int size) {
  auto* holder = new SdkPlayerControlInfo{};
  if (size >= static_cast<int>(sizeof(SdkPlayerControlInfo))) {
    std::memcpy(holder, block, sizeof(SdkPlayerControlInfo));
  } else if (size >= static_cast<int>(sizeof(int32_t))) {
    std::memcpy(&holder->nControl, block, sizeof(int32_t));
  }
  return {holder, &ReleaseRecord<SdkPlayerControlInfo>};
}

typedef PayloadCopy (*Copier)(const void* record, int size);

struct ExtraRule {
  int id;
  Copier copier;
};

// Extra records that are not plain: they are never copied by bytes, or
// only with their counts bounded by the bytes that came.
constexpr ExtraRule kExtraRules[] = {
    {SDKMSG_GET_EXAM_TEMPLATE_ALL, &CopyRecord<SdkExamPageInfo>},  // the task and template lists
    {SDKMSG_GET_EXAM_RELATED_EVENT, &CopyRecord<SdkEventListInfo>},  // the events of an inspection
    {SDKMSG_CREATE_STORE_EVENT2, &CopyRecord<SdkStoreEventInfo>},     // the created store event
    {SDKMSG_GET_EXAM_CREATOR_LIST, &CopyRecord<SdkExamUserListInfo>},  // the people lists by group
    {SDKMSG_GET_ADMIN_LIST, &CopyRecord<SdkExamUserListInfo>},
    {SDKMSG_GET_EXAM_ADUITOR_LIST, &CopyRecord<SdkExamUserListInfo>},
    {SDKMSG_GET_EXAM_TEMPLATE_DETAILS, &CopyRecord<SdkExamTemplateDetail>},
    {SDKMSG_GET_STORE_EXAM_PAGE2, &CopyRecord<SdkStoreExamPage>},
    // The whole detail, its audit permission as the parser found it.
    {SDKMSG_GET_EXAM_DETAILS_2, &CopyRecord<SdkStoreExamDetail>},
    {SDKMSG_GET_EXAM_TASK_LIST, &CopyRecord<SdkExamTaskPage>},
    {SDKMSG_GET_EXAM_TASK2, &CopyRecord<SdkExamPageInfo>},
    {SDKMSG_GET_EXAM_TASK3, &CopyRecord<SdkExamPageInfo>},
    {SDKMSG_GET_DEV_DOT_LIST, &CopyRecord<SdkDevDotInfo>},  // preset list entry and the closing entry
    {SDKMSG_GET_DEV_DOT_LIST2, &CopyRecord<SdkDevDotInfo>},
    {SDKMSG_SET_DEV_DOT, &CopyRecord<SdkDevDotInfo>},  // set, delete and default-watch answers echo the request
    {SDKMSG_DEL_DEV_DOT, &CopyRecord<SdkDevDotInfo>},
    {SDKMSG_SET_DEV_DOT_WATCHER, &CopyRecord<SdkDevDotInfo>},
    {SDKMSG_GET_MOTION_LIST2, &CopyRecord<SdkMotionPage>},  // a page of a plan's alarms (its list)
    {SDKMSG_GET_CLOUD_STORAGE_CONTENT, &CopyCloudStorageAnswer},
    {SDKMSG_GET_CLOUD_STORAGE_CONTENT2, &CopyCloudStorageAnswer},
    {SDKMSG_GET_CLOUD_STORAGE, &CopyCloudStorageAnswer},
    {SDKMSG_SCAN_GET_COMMODITY_DETAIL, &CopyRecord<ScanCodeRecord>},
    {SDKMSG_SCAN_GET_COMMODITY_DETAIL2, &CopyRecord<ScanCodeRecord>},
    {SDKMSG_SCAN_GET_STATISTICS_HOURLY, &CopyRecord<SdkScanHourlyInfo>},
    {SDKMSG_SCAN_GET_STORE_STATISTICS, &CopyRecord<std::vector<SdkScanStoreItem>>},
    {SDKMSG_SCAN_GET_STATISTICS_DAILY, &CopyRecord<SdkScanDailyInfo>},
    {SDKMSG_SCAN_GET_STATISTICS_EXPORT, &CopyRecord<std::string>},
    {SDKMSG_SCAN_CODE_GET_DEVICE_LIST, &CopyRecord<std::vector<OptionItem>>},
    {SDKMSG_SCAN_GET_COMMMODITY_LIST, &CopyRecord<SdkScanCommodityListInfo>},
    {SDKMSG_SCAN_GET_COMMMODITY_LIST2, &CopyRecord<SdkScanCommodityListInfo>},
    {SDKMSG_SCAN_CODE_DEVICE_GET, &CopyRecord<OptionItem>},
    {SDKMSG_SET_CHELIU_PARING_NAME, &CopyRecord<SdkCheliuParkingNameInfo>},  // rename answers echo the entry
    {SDKMSG_GET_CHELIU_PARING_NAME, &CopyRecord<SdkCheliuParkingNameList>},
    {SDKMSG_SET_CHELIU_PARING_NAME2, &CopyRecord<SdkCheliuParkingNameInfo>},
    {SDKMSG_GET_CHELIU_INSPECTION_LIST, &CopyRecord<SdkCheliuParkingNameList>},
    {SDKMSG_GET_FACE_SNAPPIC_LIST, &CopyRecord<std::vector<SdkFaceDeviceInfo>>},  // the snapshots
    {SDKMSG_QUERY_HUMAN_ALARM, &CopyHumanPage<SdkHumanAlarmInfo>},
    {SDKMSG_QUERY_HUMAN_ALARM_SET, &CopyHumanPage<SdkHumanAlarmSet>},
    {SDKMSG_QUERY_HUMAN_ALARM_OP, &CopyHumanPage<SdkHumanAlarmOp>},
    {SDKMSG_GET_HUMAN_STORE_MANAGER, &CopyHumanManagers},
    {SDKMSG_GET_HUMAN_STORE_MANAGER2, &CopyHumanManagers},
    {SDKMSG_GET_MULI_HOT_STORE, &CopyStoreIdBlock},
    {SDKMSG_GET_FACE_LIST, &CopyPagedBlock<SdkFaceListInfo, SdkFaceListItem, &SdkFaceListInfo::item_count>},
    {SDKMSG_PLAYER_CONTROL, &CopyPlayerControlAnswer},
};

const ExtraRule* FindExtraRule(int id) {
  for (const ExtraRule& rule : kExtraRules) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

// The player module's events carry the channel key as their data record.
bool CarriesDeviceChannel(int id) {
  return (id >= EV_PLAYER_FIRST && id <= EV_PLAYER_LAST) || id == EV_PLAYER_2944 || id == EV_PLAYER_2790 ||
         id == EV_PLAYER_2791;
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
  if (const ExtraRule* rule = FindExtraRule(id)) return rule->copier(extra, extraSize);
  if (extraSize < 0) return {};
  return CopyBytes(extra, extraSize);
}

void ReleasePayload(PayloadCopy& copy) {
  if (copy.payload && copy.release) copy.release(copy.payload);
  copy = {};
}
