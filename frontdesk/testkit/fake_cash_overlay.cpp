// The cash-overlay page's part of the fake business layer.
#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

#include <string>

int FakeMain::GetCashStatistics(SdkCashStatisticsInfo* out) {
  FakeHublet::Get().Record("HubletMain.GetCashStatistics");
  if (out) *out = cashCounts;
  return 0;
}

int FakeMain::GetCashStoreList(int type, std::vector<int32_t>* out) {
  FakeHublet::Get().Record("HubletMain.GetCashStoreList " + std::to_string(type));
  const auto found = cashStoreLists.find(type);
  if (out && found != cashStoreLists.end()) *out = found->second;
  // The count is taken from `out`, so a null one gives 0 even for a type that has a list.
  return out ? static_cast<int>(out->size()) : 0;
}

int FakeMain::AnalysisCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) {
  // The store ids come last, so a list of any length ends the line, as in "2 1000 7 11,12" for
  // kind 2, start 1000 and 7 days.
  FakeHublet::Get().Record("HubletMain.AnalysisCashOverlay " + std::to_string(kind) + " " + std::to_string(startTime) +
                           " " + std::to_string(dayCount) + " " + (storeIds ? storeIds : "(null)"));
  return 0;
}

int FakeQzSdk::GetTradeList(const SdkTradeListParam* query, const char* storeIds) {
  FakeHublet::Get().Record("HubletQzSdk.GetTradeList");
  if (query) tradeQueries.push_back(*query);
  // Pushed even when `query` is null, so the two lists share indexes only while each call passes a
  // query.
  tradeQueryStores.push_back(storeIds ? storeIds : "(null)");
  return 0;
}

// Fills `out` with the store's bindings: device key 0 takes them all, another key keeps those with
// that device id. A null `out` is logged and returns 0.
int FakeDevice::GetPosMachines(int storeId, std::vector<PosBindInfo>* out, int deviceKey, bool) {
  FakeHublet::Get().Record("HubletDevice.GetPosMachines " + std::to_string(storeId) + " " + std::to_string(deviceKey));
  if (!out) return 0;
  out->clear();
  for (const PosBindInfo& binding : posMachines[storeId])
    if (deviceKey == 0 || binding.nPosDeviceId == deviceKey) out->push_back(binding);
  return static_cast<int>(out->size());
}

int FakeQzSdk::SendPosTradePlayLimit(const char* sn, HWND window, int timestamp, int limit) {
  fakehub::RecordCall("HubletQzSdk.SendPosTradePlayLimit");
  // Keeps the arguments as passed for later comparison, with a null serial stored as empty text.
  replayCalls.push_back(ReplayCall{"SendPosTradePlayLimit", sn ? sn : "", window, timestamp, limit});
  return 0;
}

int FakeQzSdk::ClearTrades(HWND window) {
  fakehub::RecordCall("HubletQzSdk.ClearTrades");
  // Drops the trades held for this window and leaves other windows' trades in place.
  windowTrades.erase(window);
  return 0;
}
