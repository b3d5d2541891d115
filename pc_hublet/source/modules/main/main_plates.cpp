// Licence plates: the start-up chain (the plate widget's stores, then the
// plate cameras, their car parks and the tags), the tag changes, the
// filter time and the plate records in two lists with their paging and
// the tags of each record. The plate data lives in the data cache.
#include <apigate/apigate.h>
#include <apigate/car_license_api.h>
#include <apigate/store_records.h>
#include <vexor/base/text.h>

#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

CDataCache* PlateCache() { return CDataCache::GetInstance(); }
uintptr_t PlateCode(const void* data) { return static_cast<uintptr_t>(CodeOf(ResultOf(data))); }
// A missing result gives 0, the same value that stands for list 1 in OnCheliuListRsp.
uintptr_t PlateExtra(const void* data) {
  const SdkResult* result = ResultOf(data);
  return result ? static_cast<uintptr_t>(result->nExtra) : 0;
}
// A null answer never counts as success, whatever code CodeOf gives for it; the handlers rely on
// this before they go on to the next request.
bool PlateSucceeded(const void* data) { return data && CodeOf(ResultOf(data)) == 0; }

// ResetCheliuCache kinds: everything, the tag list, list 1 with its record
// tags, list 2.
constexpr int kPlateResetAll = 0;
constexpr int kPlateResetTags = 2;
constexpr int kPlateResetList1 = 3;
constexpr int kPlateResetList2 = 4;
// The paging of list 1 sits in counters 0-2, of list 2 in 3-5.
constexpr int kPlatePagingOfList2 = 3;

// Both ends are allowed, so 0 and kCheliuMaxPaging themselves pass.
bool PlatePagingValue(int32_t value) { return value >= 0 && value <= kCheliuMaxPaging; }

}  // namespace

int CMain::GetCheliuParkingName(int storeId, const char* plateCameraId) {
  return Sdk_Get_Cheliu_ParingName(storeId, plateCameraId);
}

int CMain::SetCheliuParkingName(int parkingId, const char* alias) { return Sdk_Set_Cheliu_ParingName(parkingId, alias); }

int CMain::GetCheliuInspectionList(int storeId, const char* deviceId) {
  return Sdk_Get_Cheliu_Inspection_List(storeId, deviceId);
}

// Returns the number of cameras even when `out` is null, so a caller can ask for the count alone.
int CMain::GetCheliuDevlistData(std::vector<SdkCheliuDeviceInfo>* out) {
  const std::vector<SdkCheliuDeviceInfo>& cameras = PlateCache()->CheliuDevices();
  if (out) *out = cameras;
  return static_cast<int>(cameras.size());
}

int CMain::GetCheliuPacklistData(const char* plateCameraId, std::vector<SdkCheliuParkingInfo>* out) {
  return PlateCache()->GetCheliuParkings(out, plateCameraId);
}

// Everything cached about plates is dropped before the chain starts, so nothing from an earlier
// run mixes with the new answers. Fields of the query that are not set here stay zero.
int CMain::GetStoreListEx() {
  PlateCache()->ResetCheliuCache(kPlateResetAll);
  SdkStoreListExParam query{};
  vexbase::CopyToField("just_id", query.achType, sizeof(query.achType));
  vexbase::CopyToField("1000044", query.achWidgetId, sizeof(query.achWidgetId));
  query.nWithExpiredWidget = 1;
  query.nWithModule = 3;
  return Sdk_Get_Store_List_Ex(&query);
}

// Returns 0 whatever the number of tags, unlike the camera and record getters; the count has to be
// taken from `out`.
int CMain::GetCheliuTagListData(std::vector<SdkCheliuTagInfo>* out) {
  if (out) *out = PlateCache()->CheliuTagDefinitions();
  return 0;
}

// The cached tags stay as they are while the request runs; they are dropped when
// OnDelCheliuTagItem comes in.
int CMain::DelCheliuTag(int tagId) { return Sdk_Del_Cheliu_Tag(tagId); }
int CMain::AddCheliuTag(const char* tagName) { return Sdk_Add_Cheliu_Tag(tagName); }

int CMain::BindCheliuTag(const SdkCheliuRecordInfo* record, const char* tagIds) {
  return Sdk_Bind_Cheliu_Tag(record, tagIds);
}

int CMain::GetCheliuFilter() { return Sdk_Get_Cheliu_Filter(); }
int CMain::FilterCheliu(int filterTime) { return Sdk_Filter_Cheliu(filterTime); }

// Any non-zero `second` selects list 2. With second = 1 the paging comes from counters 3, 4 and 5
// as page, limit and count. The return value is the number of records held in the cache, which
// need not equal the count in the paging.
int CMain::GetCheliuListData(SdkCheliuListPage* paging, std::vector<SdkCheliuRecordInfo>* out, int second) {
  const int32_t* counters = PlateCache()->CheliuCounters() + (second ? kPlatePagingOfList2 : 0);
  if (paging) *paging = {counters[0], counters[1], counters[2]};
  const std::vector<SdkCheliuRecordInfo>& records = PlateCache()->CheliuRecords(second != 0);
  if (out) *out = records;
  return static_cast<int>(records.size());
}

// Empties just the list that is being asked for, so its new records do not join the old ones and
// the other list stays readable. A null query resets nothing but is still handed to the client.
int CMain::GetCheliuList(const SdkCheliuListParam* query, const char* deviceLaneIds) {
  if (query) PlateCache()->ResetCheliuCache(query->list_index ? kPlateResetList2 : kPlateResetList1);
  return Sdk_Get_Cheliu_List(query, deviceLaneIds);
}

void CMain::GetCheliuListItem(const char* recordId, std::vector<SdkCheliuTagInfo>* out) {
  PlateCache()->GetCheliuTags(recordId, out);
}

int CMain::GetCheliuPlay(const SdkCheliuRecordInfo* record) { return Sdk_Get_Cheliu_Play(record); }

int CMain::OnGetStoreListExRsp(void* data, void*) {
  mainmodule::Notify(WM_HUB_STORE_LIST_EX_RSP, AsParam(data), 0);
  return 0;
}

// The cameras in, their stores' car parks are asked for next; only a
// failure is told here.
int CMain::OnGetCheliuDevlistRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetCheliuDevlistRsp] get cheliu dev list failed");
  // The store list is built from the cameras that OnGetCheliuDevlistItem has put in the cache, so
  // they must be in before this answer is handled. The early return keeps success silent here; the
  // client next hears from the car park step.
  if (PlateSucceeded(data)) {
    std::string stores;
    Sdk_Get_Cheliu_Packlist(PlateCache()->BuildCheliuDeviceList(&stores)->c_str());
    return 0;
  }
  mainmodule::Notify(WM_HUB_CHELIU_DEVLIST_RSP, PlateCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetCheliuDevlistItem(void* data, void*) {
  PlateCache()->SetCheliuDevice(static_cast<const SdkCheliuDeviceInfo*>(data));
  return 0;
}

// Success also starts the tag request, the next link of the chain. The old tags are dropped before
// asking, so the arriving ones fill an empty list. Unlike the camera step, the client is told in
// both cases.
int CMain::OnGetCheliuPacklistRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetCheliuPacklistRsp] get cheliu pack list failed");
  if (PlateSucceeded(data)) {
    PlateCache()->ResetCheliuCache(kPlateResetTags);
    Sdk_Get_Cheliu_Taglist();
  }
  mainmodule::Notify(WM_HUB_CHELIU_PACKLIST_RSP, PlateCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetCheliuPacklistItem(void* data, void*) {
  PlateCache()->SetCheliuParking(static_cast<const SdkCheliuParkingInfo*>(data));
  return 0;
}

// Last link of the chain: nothing further is requested, and the client learns the code on success
// and failure alike.
int CMain::OnGetCheliuTaglistRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetCheliuTaglistRsp] get cheliu tag list failed");
  mainmodule::Notify(WM_HUB_CHELIU_TAGLIST_RSP, PlateCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetCheliuTaglistItem(void* data, void*) {
  PlateCache()->UpdateCheliuTag(static_cast<const SdkCheliuTagInfo*>(data));
  return 0;
}

// A tag change is followed by the whole new tag list.
int CMain::OnDelCheliuTagItem(void*, void*) {
  // The deleted item itself is not looked at. Dropping all cached tags is enough, because the list
  // that follows brings back those that remain.
  PlateCache()->ResetCheliuCache(kPlateResetTags);
  return 0;
}

// The second parameter is the number in the result's nExtra, whereas adding and binding pass on
// the `extra` pointer; a receiver must not treat the two alike.
int CMain::OnDelCheliuTagRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnDelCheliuTagRsp] del cheliu tag failed");
  mainmodule::Notify(WM_HUB_DEL_CHELIU_TAG_RSP, PlateCode(data), PlateExtra(data));
  return 0;
}

int CMain::OnAddCheliuTagRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnAddCheliuTagRsp] add cheliu tag failed");
  mainmodule::Notify(WM_HUB_ADD_CHELIU_TAG_RSP, PlateCode(data), AsParam(extra));
  return 0;
}

int CMain::OnBindCheliuTagRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnBindCheliuTagRsp] bind cheliu tag failed");
  mainmodule::Notify(WM_HUB_BIND_CHELIU_TAG_RSP, PlateCode(data), AsParam(extra));
  return 0;
}

// Here too the second parameter is the plain number from the result, while OnCheliuFilterRsp below
// hands over `extra`.
int CMain::OnGetCheliuFilterRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetCheliuFilterRsp] get cheliu filter failed");
  mainmodule::Notify(WM_HUB_CHELIU_FILTER_RSP, PlateCode(data), PlateExtra(data));
  return 0;
}

int CMain::OnCheliuFilterRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnCheliuFilterRsp] filter cheliu failed");
  mainmodule::Notify(WM_HUB_FILTER_CHELIU_RSP, PlateCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetCheliuListItem(void* data, void*) {
  PlateCache()->SetCheliuRecord(static_cast<const SdkCheliuRecordInfo*>(data));
  return 0;
}

// Records of the second list arrive through this handler of their own, so the two lists fill
// independently.
int CMain::OnGetCheliuListItem3(void* data, void*) {
  PlateCache()->SetCheliuRecord2(static_cast<const SdkCheliuRecordInfo*>(data));
  return 0;
}

// Works on a copy, so resolving the tag leaves the client's record unchanged. The null check has
// to come first because the copy reads the record.
int CMain::OnGetCheliuListItem2(void* data, void*) {
  if (!data) return 0;
  SdkCheliuTagInfo tag = *static_cast<const SdkCheliuTagInfo*>(data);
  PlateCache()->ResolveCheliuTag(&tag);
  return 0;
}

// Paging values outside 0..kCheliuMaxPaging are not taken.
int CMain::OnCheliuListRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnCheliuListRsp] get cheliu list failed");
  const auto* paging = static_cast<const SdkCheliuListPage*>(extra);
  // The three values are taken together or not at all: if one is out of range, the previous paging
  // of that list stays.
  if (PlateSucceeded(data) && paging && PlatePagingValue(paging->page) && PlatePagingValue(paging->limit) &&
      PlatePagingValue(paging->count)) {
    // The result's nExtra names the list. With nExtra = 1 and an accepted paging of page 2, limit
    // 20, count 7, counters 3, 4 and 5 become 2, 20 and 7, where GetCheliuListData finds them for
    // a non-zero `second`.
    int32_t* counters = PlateCache()->CheliuCounters() + (PlateExtra(data) != 0 ? kPlatePagingOfList2 : 0);
    counters[0] = paging->page;
    counters[1] = paging->limit;
    counters[2] = paging->count;
  }
  // Sent even when the request failed or the paging was not taken; the second parameter tells the
  // client which list the answer is for.
  mainmodule::Notify(WM_HUB_CHELIU_LIST_RSP, PlateCode(data), PlateExtra(data));
  return 0;
}

// Nothing from this answer is cached, so the client has to take what it needs from the
// notification.
int CMain::OnCheliuPlayRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnCheliuPlayRsp] get cheliu play failed");
  mainmodule::Notify(WM_HUB_CHELIU_PLAY_RSP, PlateCode(data), AsParam(extra));
  return 0;
}
