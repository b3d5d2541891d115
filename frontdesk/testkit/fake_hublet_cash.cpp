// The cash overlay's part of the fake business layer.
#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

#include <string>

int FakeMain::GetCashOverlaySetting(SdkCashOverlaySetting* out) {
  fakehub::RecordCall("HubletMain.GetCashOverlaySetting");
  if (out) *out = cashSetting;
  return 0;
}

// All the arguments go into the recorded text with the store ids last, so kind 1, start 0, 7 days
// and "12" end it with "1 0 7 12"; a null list reads "(null)".
int FakeMain::StatisticsCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) {
  FakeHublet::Get().Record("HubletMain.StatisticsCashOverlay " + std::to_string(kind) + " " + std::to_string(startTime) +
                           " " + std::to_string(dayCount) + " " + (storeIds ? storeIds : "(null)"));
  return 0;
}

int FakeQzSdk::SendTradeInfo(HWND window) {
  FakeHublet::Get().Record("HubletQzSdk.SendTradeInfo");
  tradeRequests.push_back(window);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.SendTradeInfo"));
}

// An unknown window empties the caller's list. The count is taken from that list, so a null out
// returns 0 even when trades are held.
int FakeQzSdk::GetWindowTrades(HWND window, std::vector<TradeInfo>* out) {
  fakehub::RecordCall("HubletQzSdk.GetWindowTrades");
  auto found = windowTrades.find(window);
  if (out) *out = found == windowTrades.end() ? std::vector<TradeInfo>() : found->second;
  return out ? static_cast<int>(out->size()) : 0;
}
