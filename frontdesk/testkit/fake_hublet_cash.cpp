// The cash overlay's part of the fake business layer.
#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeMain::GetCashOverlaySetting(SdkCashOverlaySetting* out) {
  fakehub::RecordCall("HubletMain.GetCashOverlaySetting");
  if (out) *out = cashSetting;
  return 0;
}

int FakeQzSdk::SendTradeInfo(HWND window) {
  FakeHublet::Get().Record("HubletQzSdk.SendTradeInfo");
  tradeRequests.push_back(window);
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.SendTradeInfo"));
}

int FakeQzSdk::GetWindowTrades(HWND window, std::vector<TradeInfo>* out) {
  fakehub::RecordCall("HubletQzSdk.GetWindowTrades");
  auto found = windowTrades.find(window);
  if (out) *out = found == windowTrades.end() ? std::vector<TradeInfo>() : found->second;
  return out ? static_cast<int>(out->size()) : 0;
}
