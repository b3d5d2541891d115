// Heat maps: the heat cameras of a store, a camera's areas (whose answer
// asks for the background picture, told once by 2743), people counts and
// heat pictures, and the multi-store heat maps with their floor plans and
// camera marks. Two requests answer from the cache inside the call when it
// holds their data; nothing is held across that notification.
#include <apigate/face_list_api.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <string>

#include "hublet/muli_hot_stores.h"
#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

CDataCache* HeatCache() { return CDataCache::GetInstance(); }
uintptr_t HeatCode(const void* data) { return static_cast<uintptr_t>(CodeOf(ResultOf(data))); }
// The null test stands apart from the code so that an answer without a result never counts as a
// success, whatever CodeOf gives for it.
bool HeatSucceeded(const void* data) { return data && CodeOf(ResultOf(data)) == 0; }

}  // namespace

int CMain::GetHotDevice(int storeId, int useCache) {
  CDataCache* cache = HeatCache();
  if (useCache && cache->IsHotDeviceCached(storeId)) {
    // lParam is 0 here, where OnGetHotDeviceRsp passes the answer's extra pointer under the same
    // message, so the client must be ready for both.
    mainmodule::Notify(WM_HUB_HOT_DEVICE_RSP, 0, 0);
    return 0;
  }
  // OnGetHotDeviceItem adds the cameras one by one, so the store's old ones go first; otherwise
  // cameras gone from the server would stay in the cache.
  cache->RemoveHotDevices(storeId);
  Sdk_Get_HotDevice(storeId);
  return 0;
}

int CMain::GetHotArea(const char* sn) {
  HeatCache()->RemoveHotAreas(sn);
  return Sdk_Get_HotArea(sn);
}

int CMain::GetHotKeliu(const SdkHotKeliuParam* request) {
  // A null request names no camera, so the cache is left alone and the web-API client gets the
  // null. The temporary text lives until the end of the statement, which keeps c_str() valid for
  // the removal.
  if (request) HeatCache()->RemoveHotKeliu(vexbase::FieldText(request->sn).c_str());
  return Sdk_Get_Hot_Keliu(request);
}

// The picture dropped here is of the kind OnGetHotBkRsp stores. OnGetHotPicRsp passes its own
// answer on without caching it, so the client has to take that one from the notification.
int CMain::GetHotPic(const SdkHotPicParam* request) {
  if (request) HeatCache()->RemoveHotPic(vexbase::FieldText(request->sn).c_str());
  return Sdk_Get_HotPic(request);
}

int CMain::GetHotDeviceData(int deviceAutoId, int channelId, SdkHotDeviceItem* out) {
  return HeatCache()->FindHotDevice(deviceAutoId, channelId, out);
}

void CMain::GetHotAreaData(const char* sn, std::vector<SdkHotAreaItem>* out) { HeatCache()->GetHotAreas(sn, out); }
void CMain::GetHotPicData(const char* sn, SdkHotBkInfo* out) { HeatCache()->GetHotPic(sn, out); }

void CMain::GetHotKeliuData(const char* sn, int areaId, SdkHotKeliuItem* out) {
  HeatCache()->GetHotKeliu(sn, areaId, out);
}

int CMain::SetHotBk(const char* sn, int id) { return Sdk_Set_HotBk(sn, id); }

int CMain::SetMuliHotStoreList(const std::vector<int32_t>& storeIds) {
  HeatCache()->MuliHotRequestedStores() = storeIds;
  return 0;
}

int GetMuliHotStoreList(std::vector<int32_t>* out) {
  if (!out) return -1;
  *out = HeatCache()->MuliHotRequestedStores();
  return 0;
}

// A list that is not empty counts as held, whether it came from SetMuliHotStoreList or from an
// earlier answer, and is told at once. To make this call ask the server again, set an empty list
// first.
int CMain::GetMuliHotStore() {
  if (HeatCache()->MuliHotRequestedStores().empty())
    Sdk_Get_MuliHotStore();
  else
    mainmodule::Notify(WM_HUB_MULI_HOT_STORE_RSP, 0, 0);
  return 0;
}

int CMain::GetMuliHotStoreInfo(int storeId, SdkMuliHotCadInfo* out) {
  return HeatCache()->FindMuliHotStore(storeId, out) >= 0 ? 0 : -1;
}

int CMain::GetMuliHotCad(int storeId) { return Sdk_GetMuliHotCad(storeId); }

int CMain::GetMuliHotCadData(int storeId, std::vector<SdkHotDeviceMarkInfo>* out) {
  return HeatCache()->GetMuliHotDeviceMarks(out, storeId) ? 0 : -1;
}

int CMain::GetMuliHotDeviceMark(int storeId) { return Sdk_Get_MuliHotDeviceMark(storeId); }

int CMain::SetMuliHotCad(const SdkMuliHotCadInfo* plan, int send) {
  // The plan is put in the cache before the server has agreed to it, and send 0 keeps the change
  // local. A null plan still reaches the upsert, which has to bear it, but is not sent.
  HeatCache()->UpsertMuliHotStore(plan);
  if (send && plan) Sdk_Set_MuliHotCad(plan);
  return 0;
}

int CMain::SetMuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table, int send) {
  // Only the mark is kept locally; the table goes to the server with it and is not used when send
  // is 0.
  HeatCache()->UpsertMuliHotMark(mark);
  if (send && mark) Sdk_Set_MuliHotDeviceMark(mark, table);
  return 0;
}

int CMain::OnGetHotDeviceItem(void* data, void*) {
  HeatCache()->AddHotDevice(static_cast<const SdkHotDeviceItem*>(data));
  return 0;
}

int CMain::OnGetHotDeviceRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHotDeviceRsp] get face play info failed");
  mainmodule::Notify(WM_HUB_HOT_DEVICE_RSP, HeatCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetHotAreaItem(void* data, void*) {
  HeatCache()->AddHotArea(static_cast<const SdkHotAreaItem*>(data));
  return 0;
}

// A successful answer names the camera (its serial as text): its
// background picture is asked for next, and the client is told with that
// answer. Without the serial the chain cannot go on, so the client is
// told now.
int CMain::OnGetHotAreaRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHotAreaRsp] get face play info failed");
  if (HeatSucceeded(data) && extra) {
    const char* sn = static_cast<const char*>(extra);
    // The old picture goes before the new one is asked for, so a failed picture answer leaves none
    // rather than an outdated one.
    HeatCache()->RemoveHotPic(sn);
    Sdk_Get_HotBk(sn);
    return 0;
  }
  mainmodule::Notify(WM_HUB_HOT_AREA_RSP, HeatCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetHotBkRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHotBkRsp] get face play info failed");
  const auto* picture = static_cast<const SdkHotBkInfo*>(extra);
  if (HeatSucceeded(data) && picture && picture->sn[0] != '\0') HeatCache()->AddHotPic(picture);
  // Closes the chain begun in OnGetHotAreaRsp, hence the area message. The code is the picture's,
  // so a failed picture is told as a failure even though the areas came well. lParam is the
  // picture record here, but the area answer's extra pointer when the chain stopped early.
  mainmodule::Notify(WM_HUB_HOT_AREA_RSP, HeatCode(data), AsParam(extra));
  return 0;
}

int CMain::OnSetHotBkRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnSetHotBkRsp] get face play info failed");
  mainmodule::Notify(WM_HUB_SET_HOT_BK_RSP, HeatCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetHotKeliuItem(void* data, void*) {
  HeatCache()->AddHotKeliu(static_cast<const SdkHotKeliuItem*>(data));
  return 0;
}

int CMain::OnGetHotKeliuRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHotKeliuRsp] get face play info failed");
  mainmodule::Notify(WM_HUB_HOT_KELIU_RSP, HeatCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetHotPicRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHotKeliuRsp] get face play info failed");
  mainmodule::Notify(WM_HUB_HOT_PIC_RSP, HeatCode(data), AsParam(extra));
  return 0;
}

// The copy table hands the store ids over as a list of the ids that came.
int CMain::OnGetMuliHotStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetMuliHotStoreRsp] get mulihot store failed");
  if (HeatSucceeded(data) && extra) {
    std::vector<int32_t>& held = HeatCache()->MuliHotRequestedStores();
    // Ids already held are skipped and the rest go to the end: held 3, 5 and an answer of 5, 8
    // give 3, 5, 8. Held ids missing from the answer are not removed.
    for (int32_t id : *static_cast<const std::vector<int32_t>*>(extra))
      if (std::find(held.begin(), held.end(), id) == held.end()) held.push_back(id);
  }
  mainmodule::Notify(WM_HUB_MULI_HOT_STORE_RSP, HeatCode(data), 0);
  return 0;
}

int CMain::OnGetMuliHotCadRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnGetMuliHotCadRsp] get mulihot cad failed");
  // A failed answer leaves the held floor plan alone. lParam below is 0, so the client fetches the
  // plan with GetMuliHotStoreInfo.
  if (HeatSucceeded(data)) HeatCache()->UpsertMuliHotStore(static_cast<const SdkMuliHotCadInfo*>(extra));
  mainmodule::Notify(WM_HUB_MULI_HOT_CAD_RSP, HeatCode(data), 0);
  return 0;
}

// Stores nothing itself: the marks go in one at a time through OnGetMuliHotDeviceMarkItem, and the
// client reads them with GetMuliHotCadData.
int CMain::OnGetMuliHotDeviceMarkRsp(void* data, void*) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnGetMuliHotDeviceMarkRsp] get mulihot mark failed");
  mainmodule::Notify(WM_HUB_MULI_HOT_DEVICE_MARK_RSP, HeatCode(data), 0);
  return 0;
}

int CMain::OnGetMuliHotDeviceMarkItem(void* data, void*) {
  HeatCache()->UpsertMuliHotMark(static_cast<const SdkHotDeviceMarkInfo*>(data));
  return 0;
}

int CMain::OnSetMuliHotCadRsp(void* data, void*) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnSetMuliHotCadRsp] set mulihot cad failed");
  mainmodule::Notify(WM_HUB_SET_MULI_HOT_CAD_RSP, HeatCode(data), 0);
  return 0;
}

// Writes the plan that came back through the same upsert as SetMuliHotCad; the client is told
// separately by OnSetMuliHotCadRsp.
int CMain::OnSetMuliHotCadItem(void* data, void*) {
  HeatCache()->UpsertMuliHotStore(static_cast<const SdkMuliHotCadInfo*>(data));
  return 0;
}

int CMain::OnSetMuliHotDeviceMarkRsp(void* data, void*) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnSetMuliHotDeviceMarkRsp] set mulihot mark failed");
  mainmodule::Notify(WM_HUB_SET_MULI_HOT_DEVICE_MARK_RSP, HeatCode(data), 0);
  return 0;
}
