// The domain service: the list of every service's base address, signed with
// the application key and refused when the caller's clock is off; and the
// config service's entry-server list, which the client fetches from the base
// address the domain list gives the config service.
#include "routes/routes.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <charconv>
#include <cstdlib>

namespace cloudsim {
namespace {

bool ReadSeconds(const std::string& text, int64_t* seconds) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *seconds);
  return !text.empty() && ec == std::errc() && stop == end;
}

Answer DomainList(const Request& request, RouteContext& context) {
  int64_t rt = 0;
  if (!ReadSeconds(request.Value("rt"), &rt)) {
    return Answer::Envelope(codes::kMissingParameter, "rt is missing", "");
  }
  if (std::llabs(rt - context.NowSeconds()) > context.options().clockSkewSeconds) {
    return Answer::Envelope(codes::kClockSkew, "the time of system is not right", "");
  }
  const std::string* account = request.Find("account");
  const std::string& appKey = context.options().appKey;
  const std::string expected = account ? Md5Hex(*account + appKey) : Md5Hex(appKey);
  if (!account && request.Value("qt") != "2") {
    return Answer::Envelope(codes::kMissingParameter, "account or qt=2 is required", "");
  }
  if (request.Value("s") != expected) {
    return Answer::Envelope(codes::kBadSignature, "signature is wrong", "");
  }
  if (account && !context.world().FindAccount(*account)) {
    return Answer::Envelope(codes::kAccountUnknown, "account not exist", "");
  }
  Json::Value list(Json::arrayValue);
  for (const int index : ServiceIndexes()) {
    Json::Value entry(Json::objectValue);
    entry["short_name"] = std::string(ServiceShortName(index));
    const std::string& config = context.options().configServiceBaseUrl;
    entry["domain"] = index == kConfigService && !config.empty() ? config : context.BaseUrl(index);
    list.append(entry);
  }
  return JsonEnvelope(codes::kOk, "success", list);
}

// The same bytes the device chain's list server sends: the list is encoded
// under the run's list key, which the client reads from its settings.
Answer EntryList(const Request&, RouteContext& context) {
  const std::string& file = context.options().entryListFile;
  if (file.empty()) return Answer::Text(404, "no entry-server list: the simulator runs without a device chain");
  return Answer::Text(200, file, "application/octet-stream");
}

}  // namespace

void AddDomainRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kDomainService, "GET", "/domain/get_list", DomainList, TokenRule::None);
  dispatcher.AddRoute(kConfigService, "GET", "/device_status_info.dat", EntryList, TokenRule::None);
}

}  // namespace cloudsim
