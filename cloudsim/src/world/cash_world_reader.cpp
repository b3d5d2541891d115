/*
 * Reads the "cash" object of a world file into tills, camera bindings, trades and abnormal types,
 * and then ties trades to video. ReadCashWorld resets the output and appends each list through a
 * small reader per entry. RecordCashTradesOnCameras is a later, separate step: it needs the
 * trades, the bindings and the world's devices all in place, and adds recorded periods to the
 * devices.
 */
#include "world/cash_world_reader.h"

#include "server/json_readers.h"
#include "server/json_util.h"
#include "world/recent_day.h"

#include "cloudsim/world.h"

namespace cloudsim {
namespace cashread {

using namespace worldread;

PosDevice ReadDevice(const Json::Value& v, const std::string& where) {
  return PosDevice{Number(v, "device_auto_id", where), Number(v, "store_id", where), Text(v, "device_id", where),
                   Text(v, "alias", where), Text(v, "oem_auto_id", where), Text(v, "first_access_time", where),
                   Text(v, "last_update_time", where)};
}

PosBinding ReadBinding(const Json::Value& v, const std::string& where) {
  return PosBinding{Number(v, "id", where),
                    Number(v, "store_id", where),
                    Number(v, "pos_device_id", where),
                    Number(v, "camera_device_id", where),
                    Small(v, "channel_id", where),
                    Number(v, "user_id", where),
                    Text(v, "create_time", where)};
}

PosTrade ReadTrade(const Json::Value& v, const std::string& where) {
  PosTrade trade;
  trade.tradeId = Text(v, "trade_id", where);
  trade.storeId = Number(v, "store_id", where);
  trade.posDeviceId = Number(v, "device_auto_id", where);
  trade.tradeNo = Text(v, "trade_no", where);
  // The member may be dated by "days_back", so from here on the resolved text is used and not the
  // one in the file.
  trade.tradeTime = DatedText(v, "trade_time", where);
  trade.recordedSeconds = Small(v, "recorded_seconds", where, 0);
  if (trade.recordedSeconds < 0) throw WorldError(where + ".recorded_seconds must not be negative");
  // Ten characters is the length of the date "YYYY-MM-DD". The test is on length alone, so a bare
  // date passes it.
  if (trade.tradeId.empty() || trade.tradeTime.size() < 10) {
    throw WorldError(where + " needs a trade_id and a trade_time \"YYYY-MM-DD HH:MM:SS\"");
  }
  const Json::Value& lossCase = Member(v, "loss", Json::objectValue, where);
  // The loss case is kept as its own JSON text; without one, caseJson stays as PosTrade made it.
  if (!lossCase.isNull()) trade.caseJson = CompactJson(lossCase);
  // Starts from a copy of the whole entry, so members this reader does not know are passed on as
  // they are. "loss" and "days_back" are taken out since they only steer the simulator.
  Json::Value object = v;
  object.removeMember("loss");
  object.removeMember("days_back");
  object["trade_time"] = trade.tradeTime;
  // The service sends its numbers as texts.
  object["store_id"] = std::to_string(trade.storeId);
  object["device_auto_id"] = std::to_string(trade.posDeviceId);
  trade.objectJson = CompactJson(object);
  return trade;
}

AbnormalType ReadAbnormalType(const Json::Value& v, const std::string& where) {
  return AbnormalType{Small(v, "abnormal_type", where), Text(v, "type_name", where)};
}

}  // namespace cashread

void ReadCashWorld(const Json::Value& cash, CashWorld* out) {
  using namespace worldread;
  *out = CashWorld{};
  if (cash.isNull()) return;
  const std::string where = "cash";
  AppendEachOf(cash, "devices", where, &cashread::ReadDevice, &out->devices);
  AppendEachOf(cash, "bindings", where, &cashread::ReadBinding, &out->bindings);
  AppendEachOf(cash, "trades", where, &cashread::ReadTrade, &out->trades);
  AppendEachOf(cash, "abnormal_types", where, &cashread::ReadAbnormalType, &out->abnormalTypes);
  const Json::Value& overlay = Member(cash, "overlay", Json::objectValue, where);
  if (!overlay.isNull()) out->overlayJson = CompactJson(overlay);
  out->cursorPageRows = Small(cash, "cursor_page_rows", where, 2);
  // A page of no rows would never move a cursor forward. An absent member falls back to 2.
  if (out->cursorPageRows < 1) throw WorldError(where + ".cursor_page_rows must be at least 1");
}

// Each trade is matched to bindings by store and till together, and each match adds a period
// around the trade: at second 1000 with 30 recorded seconds it runs from 970 to 1030. Periods are
// appended without a check for duplicates, so a second call would add them all again.
void RecordCashTradesOnCameras(World* world) {
  for (const PosTrade& trade : world->cash.trades) {
    if (trade.recordedSeconds <= 0) continue;
    int64_t t = 0;
    // A trade time that cannot be read as a local time gets no recording, and the other trades go
    // on.
    if (!worldread::LocalTextSeconds(trade.tradeTime, &t)) continue;
    for (const PosBinding& binding : world->cash.bindings) {
      // The loop does not stop at the first match, so a till bound to two cameras is recorded on
      // both.
      if (binding.storeId != trade.storeId || binding.posDeviceId != trade.posDeviceId) continue;
      for (Device& device : world->devices)
        if (device.autoId == binding.cameraDeviceId)
          device.records.push_back({t - trade.recordedSeconds, t + trade.recordedSeconds});
    }
  }
}

}  // namespace cloudsim
