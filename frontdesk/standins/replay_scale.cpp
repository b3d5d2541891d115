/*
 * Keeps a playback cell's timeline and receipt values so they can be read back, and logs redraws,
 * visibility changes and shown receipts. Segment answers come from fields the page sets or, on
 * request, from the player's record spans at the play time.
 */
#include "standins/replay_scale.h"

#include <apigate/cash_records.h>
#include <hublet/hublet.h>
#include <hublet/record_segment_info.h>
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

void CReplayScaleUI::SetDeviceSn(const std::string& serial) {
  // The old serial must move before it is overwritten; setting the same serial twice makes both
  // equal.
  prevDeviceSn_ = deviceSn_;
  deviceSn_ = serial;
}

int CReplayScaleUI::Availability(int source) const {
  // Sources 2, 3 and 4 sit at indexes 0, 1 and 2; another source, such as 1 for all, gives
  // kUnknown.
  return source >= 2 && source <= 4 ? availability_[source - 2] : kUnknown;
}

void CReplayScaleUI::SetAvailability(int source, int value) {
  // Other sources are ignored, which keeps the index inside the array.
  if (source >= 2 && source <= 4) availability_[source - 2] = value;
}

void CReplayScaleUI::GetSegmentInfo(bool* cloud, bool* device, bool* third) const {
  // The page's values stand unless the flag is set, a player exists and GetRecordSegments returns
  // true.
  bool now[3] = {segments[0], segments[1], segments[2]};
  RecordSegmentInfo info;
  HubletQzSdk* player = GetQzSdkPtr();
  if (segmentsFromPlayer && player && player->GetRecordSegments(deviceSn_, &info)) {
    auto covers = [this](const std::vector<RecordSpan>& spans) {
      for (const RecordSpan& span : spans) {
        // The end is exclusive: with a span from 100 to 200, time 100 is inside and 200 is not.
        if (playTime >= span.start && playTime < span.end) return true;
      }
      return false;
    };
    now[0] = covers(info.cloudSpans);
    now[1] = covers(info.deviceSpans);
    // The player's answer is read for cloud and device alone, so the third source is false here
    // whatever `segments[2]` holds.
    now[2] = false;
  }
  if (cloud) *cloud = now[0];
  if (device) *device = now[1];
  if (third) *third = now[2];
}

void CReplayScaleUI::Redraw() {
  ++redraws;
  // With no availability set and audio state 0 the line is "CReplayScaleUI.Redraw -1 -1 -1 0".
  standins::Record("CReplayScaleUI.Redraw " + std::to_string(availability_[0]) + " " +
                   std::to_string(availability_[1]) + " " + std::to_string(availability_[2]) + " " +
                   std::to_string(audioState));
}

void ReplayFloatingWindow::Show(bool on) {
  if (shown == on) return;
  shown = on;
  standins::Record(std::string(name) + (on ? ".Show" : ".Hide"));
}

void ReplayReceiptWindow::ShowTrade(const TradeInfo& trade) {
  tradeNo = vexbase::FieldText(trade.achTradeNo);
  standins::Record("CDlgCashInfo.ShowCashInfo " + tradeNo);
}

// Empties the number without hiding the window or logging.
void ReplayReceiptWindow::Clear() { tradeNo.clear(); }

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

void QueryCashAreas(int storeId, int deviceAutoId, int channelId) {
  Record("CashInfoCache.QueryAreas " + std::to_string(storeId) + " " + std::to_string(deviceAutoId) + " " +
         std::to_string(channelId));
}

}  // namespace standins
