/*
 * Serves speaker, trade, widget and customer-flow calls from held values and keeps the requests
 * made. Volume is the one value written back: SetSpeakerVol stores it per window for GetSpeakerVol
 * to read.
 */
#include <apigate/cash_records.h>
#include <apigate/face_list_api.h>
#include <apigate/store_records.h>
#include <vexor/base/text.h>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeQzSdk::GetMuteSpeaker(HWND window) {
  const auto found = muteFlags.find(window);
  return found == muteFlags.end() ? 0 : found->second;
}

int FakeQzSdk::GetSpeakerVol(HWND window) {
  const auto found = volumes.find(window);
  return found == volumes.end() ? 0 : found->second;
}

int FakeQzSdk::SetSpeakerVol(HWND window, int volume, int) {
  fakehub::RecordCall("HubletQzSdk.SetSpeakerVol " + std::to_string(volume));
  volumes[window] = volume;
  return 0;
}

int FakeQzSdk::SendQueryTradeList(std::string tradeNo) {
  fakehub::RecordCall("HubletQzSdk.SendQueryTradeList");
  tradeSearches.push_back(tradeNo);
  return 0;
}

// An unknown trade number resets out to an empty record and still returns 1, so the caller must
// look at the record itself to see a miss.
int FakeQzSdk::GetTradeInfo(const char* tradeNo, TradeInfo* out) {
  const auto found = cachedTrades.find(tradeNo ? tradeNo : "");
  if (out) *out = found == cachedTrades.end() ? TradeInfo{} : found->second;
  return 1;
}

int FakeQzSdk::SendPosTradePlay(int storeId, int deviceId, int channelId, HWND window, int time, const char* tradeNo) {
  fakehub::RecordCall("HubletQzSdk.SendPosTradePlay");
  tradePlays.push_back(TradePlay{storeId, deviceId, channelId, window, time, tradeNo ? tradeNo : ""});
  return 1;
}

int FakeQzSdk::CheckStoreWidget(const SdkStoreWidgetParam* param) {
  fakehub::RecordCall("HubletQzSdk.CheckStoreWidget");
  if (param) widgetChecks.push_back(*param);
  return 0;
}

int FakeMain::GetHotKeliu(const SdkHotKeliuParam* request) {
  fakehub::RecordCall("HubletMain.GetHotKeliu");
  if (request) hotKeliuQueries.push_back(*request);
  return 0;
}

void FakeMain::GetHotKeliuData(const char* sn, int areaId, SdkHotKeliuItem* out) {
  fakehub::RecordCall("HubletMain.GetHotKeliuData");
  if (!out) return;
  for (const SdkHotKeliuItem& flow : hotFlows) {
    // The field size bounds the read of sn. The loop does not stop at a match, so the last of
    // several wins; with none, out keeps what it held.
    if (sn && vexbase::FieldText(flow.sn, sizeof(flow.sn)) == sn && flow.area_id == areaId) *out = flow;
  }
}
