// The usage-tracking endpoint of the log-collection service (served by the
// statistics service's host): a form body "data=<Base64 of a JSON list>"
// with the client's "U-Agent" header. The list must hold objects with a
// numeric "event" and "properties" with a numeric "time"; anything else is
// refused, so a client that sends a wrong shape sees it fail.
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <string_view>

namespace cloudsim {
namespace {

constexpr std::string_view kTrackAgentPrefix = "hd|pc|";

int TrackBase64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 with padding; false on any other character or length.
bool TrackBase64Decode(std::string_view text, std::string* bytes) {
  if (text.size() % 4 != 0) return false;
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int digit = TrackBase64Digit(c);
    if (digit < 0) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return true;
}

bool TrackEventsWellFormed(const Json::Value& list) {
  if (!list.isArray() || list.empty()) return false;
  for (const Json::Value& element : list) {
    if (!element.isObject() || !element["event"].isIntegral() || !element["properties"].isObject() ||
        !element["properties"]["time"].isIntegral()) {
      return false;
    }
  }
  return true;
}

Answer TrackEvents(const Request& request, RouteContext&) {
  if (request.Header("U-Agent").rfind(kTrackAgentPrefix, 0) != 0) {
    return Answer::Envelope(codes::kMissingParameter, "U-Agent is required");
  }
  std::string text;
  Json::Value list;
  if (!TrackBase64Decode(request.Value("data"), &text) || !ParseJson(text, &list) || !TrackEventsWellFormed(list)) {
    return Answer::Envelope(codes::kMissingParameter, "data must be a Base64 event list");
  }
  return Answer::Envelope(codes::kOk, "success");
}

}  // namespace

void AddTrackRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kStatsService, "POST", "/business/track/c3", TrackEvents, TokenRule::None);
}

}  // namespace cloudsim
