/*
 * Builds the addresses of the portal's pages. PortalAddress takes the first setting that is not
 * empty, completes and trims it, and gives nothing if IsAllowedPortalAddress refuses the result.
 * PortalPageAddress puts a page's route behind that address and fills in the token and the
 * account. Settings are looked up on each call; no result is kept here.
 */
#include "portal_pages.h"

#include <corekit/ini_file.h>
#include <corekit/url_code.h>
#include <vexor/base/folders.h>
#include <vexor/base/service_settings_path.h>

#include <arpa/inet.h>

#include <array>

namespace {

// Each route has the token's and the account's place, in that order.
constexpr std::array<const char*, 9> kPortalRoutes = {
    "/#/EventCenter/Event?token=%T&username=%A&platform=pc",
    "/#/Cheliu/Statistics?platform=pc&token=%T&username=%A&mhead=0",
    "/#/Keliu/index?platform=pc&token=%T&username=%A",
    "/#/Vip/VipReport?token=%T&username=%A&platform=pc",
    "/#/ClearGaze/index?token=%T&username=%A&platform=pc",
    "/#/SmartLossPrevent/LossPreventionSet?token=%T&username=%A&platform=pc&mhead=0",
    "/#/SmartLossPrevent/IntelligentAnalysis?token=%T&username=%A&platform=pc&mhead=0",
    "/#/Figure/AlarmLinkage?token=%T&username=%A&platform=pc&mhead=0",
    "/#/Customer/StoreRecord?token=%T&username=%A&platform=pc&mhead=0",
};

std::string PortalReplace(std::string text, const std::string& mark, const std::string& value) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

bool PortalStartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

// A dotted address of 127.0.0.0/8, written as four numbers.
bool PortalIsLoopbackIpv4(const std::string& name) {
  in_addr address{};
  return inet_pton(AF_INET, name.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool IsAllowedPortalAddress(const std::string& address) {
  if (PortalStartsWith(address, "https://")) return address.size() > 8;
  if (!PortalStartsWith(address, "http://")) return false;
  const std::string rest = address.substr(7);
  const std::string host = rest.substr(0, rest.find_first_of("/?#"));
  const std::string name = host.substr(0, host.find(':'));
  return name == "localhost" || PortalIsLoopbackIpv4(name);
}

// The host's own settings first; the service settings file the client
// was started with (the environment reaches the host) next.
std::string PortalSetting(const char* key, const char* serviceSection, const char* serviceKey) {
  lIniFile own(vexbase::DataFolder() + "evhost.ini");
  const std::string value = own.readString("Portal", key, "");
  // An empty value counts as absent and passes the lookup on; the result is empty when neither
  // file has one.
  if (!value.empty()) return value;
  lIniFile service(vexbase::ServiceSettingsPath());
  return service.readString(serviceSection, serviceKey, "");
}

std::string PortalCaFile() { return PortalSetting("CaFile", "service", "ca_file"); }

std::optional<std::string> PortalAddress() {
  std::string address = PortalSetting("Address", "client", "portal_address");
  if (address.empty()) address = kDefaultPortalAddress;
  if (PortalStartsWith(address, "//")) address = "https:" + address;
  while (!address.empty() && address.back() == '/') address.pop_back();
  // A setting that is refused does not fall back to the default address; the caller gets nothing
  // to open.
  if (!IsAllowedPortalAddress(address)) return std::nullopt;
  return address;
}

const char* PortalLanguageTag(bool english) { return english ? "en-US" : "zh-CN"; }

std::optional<std::string> PortalPageAddress(const std::string& portal, int page, const std::string& token,
                                             const std::string& account) {
  // Page 1 is entry 0 of the table and page 9 entry 8; 0 and 10 are refused before the index is
  // formed.
  if (page < 1 || page > static_cast<int>(kPortalRoutes.size())) return std::nullopt;
  std::string route = kPortalRoutes[static_cast<size_t>(page - 1)];
  route = PortalReplace(route, "%T", lUrlCode::UrlEncode(token));
  route = PortalReplace(route, "%A", lUrlCode::UrlEncode(account));
  return portal + route;
}
