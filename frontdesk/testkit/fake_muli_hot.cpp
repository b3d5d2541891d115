/*
 * Holds the heat-map plans and device marks of stores in memory. The setters change the lists the
 * getters read, so a set value is returned by the next lookup, and they also log each request with
 * its send flag.
 */
#include <apigate/face_list_api.h>
#include <hublet/muli_hot_stores.h>
#include <vexor/base/text.h>

#include <algorithm>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

HUBLET_API int GetMuliHotStoreList(std::vector<int32_t>* out) {
  fakehub::RecordCall("GetMuliHotStoreList");
  if (!out) return -1;
  *out = FakeHublet::Get().main().muliHotStores;
  return 0;
}

int FakeMain::GetMuliHotStoreInfo(int storeId, SdkMuliHotCadInfo* out) {
  fakehub::RecordCall("HubletMain.GetMuliHotStoreInfo");
  for (const SdkMuliHotCadInfo& plan : muliHotPlans) {
    if (plan.store_id != storeId) continue;
    if (out) *out = plan;
    return 0;
  }
  return -1;
}

int FakeMain::GetMuliHotCadData(int storeId, std::vector<SdkHotDeviceMarkInfo>* out) {
  fakehub::RecordCall("HubletMain.GetMuliHotCadData");
  if (!out) return -1;
  out->clear();
  for (const SdkHotDeviceMarkInfo& mark : muliHotMarks) {
    if (mark.store_id == storeId) out->push_back(mark);
  }
  // No marks for the store counts as a failure, with out already cleared.
  return out->empty() ? -1 : 0;
}

int FakeMain::SetMuliHotCad(const SdkMuliHotCadInfo* plan, int send) {
  fakehub::RecordCall("HubletMain.SetMuliHotCad");
  if (!plan) return 0;
  muliHotPlanSets.emplace_back(*plan, send);
  const auto same = [&](const SdkMuliHotCadInfo& held) { return held.store_id == plan->store_id; };
  // Dropping the store's held plans before adding the new one leaves it a single plan; otherwise
  // GetMuliHotStoreInfo, which takes the first match, would return the old one.
  muliHotPlans.erase(std::remove_if(muliHotPlans.begin(), muliHotPlans.end(), same), muliHotPlans.end());
  muliHotPlans.push_back(*plan);
  return 0;
}

int FakeMain::SetMuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table, int send) {
  fakehub::RecordCall("HubletMain.SetMuliHotDeviceMark");
  if (!mark) return 0;
  // The flag tells a missing table from one whose first cell is 0, 0.
  MuliHotMarkSet set{*mark, table != nullptr, {0, 0}, send};
  if (table) {
    set.firstCell[0] = table->entries[0][0].x;
    set.firstCell[1] = table->entries[0][0].y;
  }
  muliHotMarkSets.push_back(set);
  for (SdkHotDeviceMarkInfo& held : muliHotMarks) {
    // Ids count per store: mark 1 of store 5 does not replace mark 1 of store 6.
    if (held.store_id == mark->store_id && held.id == mark->id) {
      held = *mark;
      return 0;
    }
  }
  muliHotMarks.push_back(*mark);
  return 0;
}

int FakeMain::SetHotBk(const char* sn, int id) {
  fakehub::RecordCall("HubletMain.SetHotBk");
  hotBkRequests.emplace_back(sn ? sn : "", id);
  return 0;
}
