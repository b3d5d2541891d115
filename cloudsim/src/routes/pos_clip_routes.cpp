// The cloud clip of a point-of-sale trade or an event: "/pos/download/get"
// names the recorded clip of the camera on the recorded-segment server
// ("pos_<device_auto_id>.ts" below Options::recordedSegmentsUrl; "trade_id"
// is empty for an event)
// with its size and the seconds it holds before and after the trade; no
// clip ("data" empty) when the simulator names no such server.
#include <json/json.h>

#include <cctype>

#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

// The clip holds 2 s before the trade and 2 s after it: the test clips of
// the recorded-segment server are 4 s long.
constexpr int kClipSecondsBefore = 2;
constexpr int kClipSecondsAfter = 2;
constexpr int kClipBytes = 300000;

bool IsClipNamePart(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

Answer PosCloudClip(const Request& request, RouteContext& context) {
  const std::string trade = request.Value("trade_id");
  const std::string device = request.Value("device_auto_id");
  if ((!trade.empty() && !IsClipNamePart(trade)) || !IsClipNamePart(device)) {
    return Answer::Envelope(codes::kMissingParameter, "device_auto_id");
  }
  int64_t deviceId = 0;
  for (const char c : device) deviceId = std::isdigit(static_cast<unsigned char>(c)) ? deviceId * 10 + (c - '0') : -1;
  if (deviceId <= 0 || context.world().FindDevice(deviceId) == nullptr) {
    return Answer::Envelope(codes::kDeviceUnknown, "device not found");
  }
  Json::Value data(Json::arrayValue);
  const std::string& folder = context.options().recordedSegmentsUrl;
  if (!folder.empty()) {
    Json::Value info(Json::objectValue);
    info["filesize"] = std::to_string(kClipBytes);
    info["prev_timestamp"] = kClipSecondsBefore;
    info["next_timestamp"] = kClipSecondsAfter;
    Json::Value clip(Json::objectValue);
    clip["url"] = folder + "/pos_" + device + ".ts";
    clip["info"] = CompactJson(info);
    data.append(clip);
  }
  return Answer::Envelope(codes::kOk, "success", CompactJson(data));
}

}  // namespace

void AddPosClipRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kStandardService, "GET", "/pos/download/get", PosCloudClip, TokenRule::Required);
}

}  // namespace cloudsim
