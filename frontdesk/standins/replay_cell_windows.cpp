#include "standins/replay_cell_windows.h"

#include <apigate/cash_records.h>
#include <vexor/base/text.h>

#include "standins/standin_log.h"

#include <array>
#include <vector>

namespace {
std::vector<std::array<int, 3>>& KeliuAreaChannels() {
  static std::vector<std::array<int, 3>> channels;
  return channels;
}
}  // namespace

void ReplayFloatingWindow::Show(bool on) {
  if (shown == on) return;
  shown = on;
  standins::Record(std::string(name) + (on ? ".Show" : ".Hide"));
}

void ReplayReceiptWindow::ShowTrade(const TradeInfo& trade) {
  tradeNo = vexbase::FieldText(trade.achTradeNo);
  standins::Record("CDlgCashInfo.ShowCashInfo " + tradeNo);
}

void ReplayReceiptWindow::Clear() { tradeNo.clear(); }

void ReplayFlowWindow::ShowFlow(const void* flowRecord) {
  if (flowRecord) ++flows;
}

namespace standins {

bool KeliuHasAreas(int storeId, int deviceAutoId, int channelId) {
  for (const std::array<int, 3>& channel : KeliuAreaChannels()) {
    if (channel == std::array<int, 3>{storeId, deviceAutoId, channelId}) return true;
  }
  return false;
}

void SetKeliuAreaChannel(int storeId, int deviceAutoId, int channelId) {
  KeliuAreaChannels().push_back({storeId, deviceAutoId, channelId});
}

void ClearKeliuAreaChannels() { KeliuAreaChannels().clear(); }

void QueryCountingAreas(int storeId, int deviceAutoId, int channelId) {
  Record("CKeliuLogic.QueryAreas " + std::to_string(storeId) + " " + std::to_string(deviceAutoId) + " " +
         std::to_string(channelId));
}

void QueryCashAreas(int storeId, int deviceAutoId, int channelId) {
  Record("CashInfoCache.QueryAreas " + std::to_string(storeId) + " " + std::to_string(deviceAutoId) + " " +
         std::to_string(channelId));
}

}  // namespace standins
