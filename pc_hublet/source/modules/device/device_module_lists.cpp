// The device module's POS data, event templates and the synchronous reads
// of the web-API client's alarm lists.
#include <apigate/apigate.h>
#include <apigate/cash_overlay_api.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/device/device_log.h"
#include "modules/device/device_module.h"
#include "modules/device/device_requests.h"
#include "modules/device/device_result_ids.h"
#include "vexor/base/text.h"

namespace {

// Goes into emType of the settings read in RequestPosBind, which makes that read ask for POS
// bindings.
constexpr int kPosBindingReadType = 31;

const SdkResult* AsListResult(void* data) { return static_cast<const SdkResult*>(data); }

// The store id the service puts in the message text of a store's first
// POS answer.
int StoreIdOfMessage(const SdkResult& result) {
  // The number is taken from the start of the text: "1204" gives 1204, while text that does not
  // begin with a number gives 0.
  std::string text = vexbase::FieldText(result.achReserved);
  return std::atoi(text.c_str());
}

}  // namespace

// Ordinary and report templates share one item handler because both fill the same cache; their end
// messages have separate handlers.
void CDevice::RegisterListHandlers() {
  RegisterEvent(kResultEventLevel, &CDevice::OnGetEventLevel);
  RegisterEvent(kResultEventLevelEnd, &CDevice::OnGetEventLevelFin);
  RegisterEvent(kResultEventTempleItem, &CDevice::OnGetEventTempleItem);
  RegisterEvent(kResultEventTempleEnd, &CDevice::OnGetEventTempleFin);
  RegisterEvent(kResultReportEventTempleItem, &CDevice::OnGetEventTempleItem);
  RegisterEvent(kResultReportEventTempleEnd, &CDevice::OnGetReportEventTempleFin);
  RegisterEvent(kResultEventDetail, &CDevice::OnGetEventDetailRsp);
  RegisterEvent(kResultPosBindingsCleared, &CDevice::OnClearStorePosBind);
  RegisterEvent(kResultPosBinding, &CDevice::OnGetPosMachineRsp);
  // Registered with a handler that does nothing, so this answer is accepted without touching the
  // POS lists.
  RegisterEvent(kResultPosSettingIgnored, &CDevice::OnIgnoredPosAnswer);
  RegisterEvent(kResultStoresPosBind, &CDevice::OnGetStoresPosBindRsp);
  RegisterEvent(kResultStoresPosBindItem, &CDevice::OnGetStoresPosBindItem);
  RegisterEvent(kResultStoresPosBindEnd, &CDevice::OnGetStoresPosBindEnd);
}

// --- POS

int CDevice::GetStoresPosBind(const char* storeIds, int value) { return Sdk_Get_Stores_PosBind(storeIds, value); }

int CDevice::GetPosBindList(int storeId, std::vector<PosMachineInfo>* out) {
  if (out == nullptr) return 0;
  *out = m_pos.BindingsOf(storeId);
  // The count is that of the copied bindings, so 0 stands for a store without bindings as well as
  // for a null `out`.
  return static_cast<int>(out->size());
}

// Works in two stages. While no bindings are held for the store, they are read through the
// settings cache; once some are held, the call asks for the store's machines instead. For store
// 1204 the second form sends the id list "1204".
int CDevice::RequestPosBind(int storeId) {
  if (m_pos.HasBindingsOf(storeId)) {
    const std::string ids = std::to_string(storeId);
    return Sdk_Get_Stores_PosBind(ids.c_str(), 0);
  }
  SdkDeviceSettingParam request{};
  request.dwStoreId = storeId;
  request.emType = kPosBindingReadType;
  return SettingsCache().SendRead(request);
}

int CDevice::GetPosMachines(int storeId, std::vector<PosBindInfo>* out, int deviceKey, bool distinct) {
  if (out == nullptr) return 0;
  *out = m_pos.MachinesOf(storeId, deviceKey, distinct);
  return static_cast<int>(out->size());
}

int CDevice::GetPosMachine(int machineId, PosBindInfo* out) {
  const PosBindInfo* machine = m_pos.MachineById(machineId);
  // On a miss `out` is left untouched and the return value is 0 either way, so the caller should
  // preset the record to recognise a missing machine.
  if (machine != nullptr && out != nullptr) *out = *machine;
  return 0;
}

int CDevice::GetPosMachineIds(int storeId, std::vector<std::pair<int, int>>* out, int deviceKey) {
  if (out == nullptr) return 0;
  *out = m_pos.MachineIdPairs(storeId, deviceKey);
  return static_cast<int>(out->size());
}

int CDevice::OnClearStorePosBind(void* data, void*) {
  const SdkResult* result = AsListResult(data);
  // Opens a store's new set of bindings: the old ones go first, and OnGetPosMachineRsp then adds
  // the new ones one by one. A failed answer keeps the old set.
  if (result != nullptr && result->nCode == 0) m_pos.ClearBindingsOf(StoreIdOfMessage(*result));
  return 0;
}

int CDevice::OnGetPosMachineRsp(void* data, void* extra) {
  const SdkResult* result = AsListResult(data);
  if (result == nullptr) return 0;
  try {
    if (result->nCode != 0) {
      // A failed answer is logged and its `extra` is not read, so the bindings held so far remain.
      DEVICE_LOG_ERROR("[OnGetPosMachineRsp] get pos machine failed dwErrID=%d", result->nCode);
    } else if (extra != nullptr) {
      m_pos.AddBinding(*static_cast<const PosMachineInfo*>(extra));
    }
  } catch (const std::exception& error) {
    DEVICE_LOG_ERROR("[OnGetPosMachineRsp] get pos machine exception msg=%s", error.what());
  }
  return 0;
}

int CDevice::OnIgnoredPosAnswer(void*, void*) { return 0; }

// Starts the machine list of one store. Code 0 empties that store's machines, the item handler
// refills them and the end handler notifies. On a failure with a non-zero nExtra the client is
// notified right here, and wParam is the address of that field.
int CDevice::OnGetStoresPosBindRsp(void* data, void*) {
  const SdkResult* result = AsListResult(data);
  if (result == nullptr) return 0;
  if (result->nCode == 0) {
    m_pos.ClearMachinesOf(StoreIdOfMessage(*result));
  } else if (result->nExtra != 0) {
    Notify(WM_HUB_POS_BIND_RSP, reinterpret_cast<uintptr_t>(&result->nExtra), 0);
  }
  return 0;
}

int CDevice::OnGetStoresPosBindItem(void*, void* extra) {
  if (extra != nullptr) m_pos.AddMachine(*static_cast<const PosBindInfo*>(extra));
  return 0;
}

int CDevice::OnGetStoresPosBindEnd(void* data, void*) {
  // `data` is passed on without being read or checked, so it may be null for the receiver.
  Notify(WM_HUB_POS_BIND_RSP, reinterpret_cast<uintptr_t>(data), 0);
  return 0;
}

// --- alarm lists and operation logs held by the web-API client

bool CDevice::GetHumanAlarmTelList(std::map<std::string, int32_t>* out) {
  // Fills the caller's map directly and reports true in every case, so the return value says
  // nothing about whether entries were found.
  if (out != nullptr) Get_HumanAlarmTelList(out);
  return true;
}

bool CDevice::GetHumanAlarmUserList(int key, std::vector<SdkUserInfo>* out) {
  if (out == nullptr) return true;
  // The client hands over the lists of all keys at once; they are fetched into a local map from
  // which the one for `key` is copied.
  std::map<int32_t, std::vector<SdkUserInfo>> lists;
  Get_HumanAlarmUserList(&lists);
  // Cleared before the search, so an unknown key yields an empty list and not the caller's old
  // content.
  out->clear();
  auto found = lists.find(key);
  if (found != lists.end()) *out = found->second;
  return true;
}

std::string CDevice::GetOperateLogContent(int key) {
  std::map<int32_t, std::string> texts;
  Get_OperateLogContent(&texts);
  auto found = texts.find(key);
  // An unknown key gives an empty string, which the caller cannot tell from a log entry whose text
  // is empty.
  return found != texts.end() ? found->second : std::string();
}

// --- event templates

int CDevice::GetEventTemple(int value) {
  // Must come before the request, since the item handler only appends; otherwise the new items
  // would join those of the previous answer. Until the end message arrives, lookups see an empty
  // or partly filled cache.
  m_events.ClearItems();
  return RequestEventTemple(value);
}

int CDevice::GetReportEventTemple(int value) {
  // The cache is shared with the ordinary templates, so asking for report templates drops those,
  // and the other way round.
  m_events.ClearItems();
  return RequestReportEventTemple(value);
}

int CDevice::GetEventDetail(int value) { return RequestEventDetail(value); }

int CDevice::GetEventTempleItems(int templateId, int, std::vector<EventTempleItem>* out) {
  if (out != nullptr) *out = m_events.GetItems(templateId);
  return 0;
}

int CDevice::GetEventTempleItem(int templateId, int id, EventTempleItem* out) {
  // The looked-up value is assigned whether or not the item exists, and the return value of 0 does
  // not tell the two cases apart.
  if (out != nullptr) *out = m_events.GetItem(templateId, id);
  return 0;
}

int CDevice::GetTopEventTempleIds(std::vector<int>* out) {
  const std::vector<int> ids = m_events.TopTemplateIds();
  // The count is returned even for a null `out`, so a caller can ask for the number alone.
  if (out != nullptr) *out = ids;
  return static_cast<int>(ids.size());
}

int CDevice::GetEventLevels(std::vector<EventLevelInfo>* out) {
  const int count = static_cast<int>(m_events.CountLevels());
  // With no levels held, `out` keeps its old content; the returned count and not the vector tells
  // the caller whether there is anything to read.
  if (count > 0 && out != nullptr) *out = m_events.GetAll();
  return count;
}

int CDevice::OnGetEventLevel(void*, void* extra) {
  if (extra != nullptr) m_events.AddLevel(*static_cast<const EventLevelInfo*>(extra));
  return 0;
}

int CDevice::OnGetEventLevelFin(void* data, void*) {
  const SdkResult* result = AsListResult(data);
  if (result == nullptr) return 0;
  // Only success is notified. After a failure the client hears nothing, so it must not wait for
  // this message without a limit.
  if (result->nCode == 0) {
    Notify(WM_HUB_EVENT_LEVEL_FIN, 0, 0);
  } else {
    DEVICE_LOG_ERROR("[OnGetEventLevelFin] get event level failed; msg=%.132s, code=%d", result->achReserved,
                     result->nCode);
  }
  return 0;
}

int CDevice::OnGetEventTempleItem(void*, void* extra) {
  if (extra != nullptr) m_events.AddItem(*static_cast<const EventTempleItem*>(extra));
  return 0;
}

int CDevice::OnGetEventTempleFin(void* data, void*) {
  const SdkResult* result = AsListResult(data);
  if (result == nullptr) return 0;
  if (result->nCode != 0) {
    DEVICE_LOG_ERROR("[OnGetEventTempleFin] get event temple failed; msg=%.132s, code=%d", result->achReserved,
                     result->nCode);
  }
  // Sent on failure as well, with the code in wParam, so the receiver has to check it before
  // reading the templates.
  Notify(WM_HUB_EVENT_TEMPLATE_FIN, static_cast<uintptr_t>(result->nCode), static_cast<uintptr_t>(result->nExtra));
  return 0;
}

int CDevice::OnGetReportEventTempleFin(void* data, void*) {
  const SdkResult* result = AsListResult(data);
  if (result == nullptr) return 0;
  if (result->nCode != 0) {
    DEVICE_LOG_ERROR("[OnGetReportEventTempleFin] get report event temple failed; msg=%.132s, code=%d",
                     result->achReserved, result->nCode);
  }
  // Uses the same message as the ordinary templates; the receiver cannot tell from the message id
  // which of the two requests has ended.
  Notify(WM_HUB_EVENT_TEMPLATE_FIN, static_cast<uintptr_t>(result->nCode), static_cast<uintptr_t>(result->nExtra));
  return 0;
}

int CDevice::OnGetEventDetailRsp(void* data, void*) {
  const SdkResult* result = AsListResult(data);
  if (result == nullptr) return 0;
  if (result->nCode != 0) {
    DEVICE_LOG_ERROR("[OnGetEventDetailRsp] get event detail failed; msg=%.132s, code=%d", result->achReserved,
                     result->nCode);
  }
  // Passes code and nExtra by value, so the receiver does not depend on the lifetime of the
  // answer.
  Notify(WM_HUB_EVENT_DETAIL_RSP, static_cast<uintptr_t>(result->nCode), static_cast<uintptr_t>(result->nExtra));
  return 0;
}
