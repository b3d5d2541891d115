/*
 * Composes web addresses without a scheme from the service settings file, which each call opens
 * anew; PortalPageAddress builds on the host that PortalHost has checked.
 */
#include "base/portal_links.h"

#include <corekit/ini_file.h>
#include <corekit/url_code.h>
#include <vexor/base/service_settings_path.h>

#include <cctype>

namespace {

bool IsPortalHostText(const std::string& host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    // A '/', '?' or '@' fails here, so a setting with a path or a user name is refused whole, not
    // cut down.
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
  }
  return true;
}

}  // namespace

std::string PortalHost() {
  lIniFile ini(vexbase::ServiceSettingsPath());
  std::string host = ini.readString("client", "portal_host", "");
  // Only a prefix is removed: "//portal:8443/" loses its slashes here and the last one below,
  // leaving "portal:8443".
  for (const char* scheme : {"https://", "http://", "//"}) {
    if (host.rfind(scheme, 0) == 0) host.erase(0, std::char_traits<char>::length(scheme));
  }
  while (!host.empty() && host.back() == '/') host.pop_back();
  return IsPortalHostText(host) ? host : std::string();
}

std::string PortalPageAddress(const std::string& path, const std::string& token, const std::string& account) {
  const std::string host = PortalHost();
  if (host.empty()) return std::string();
  // Encoding keeps an '&' or '=' inside the token or account from starting a new field.
  return host + path + "token=" + lUrlCode::UrlEncode(token) + "&username=" + lUrlCode::UrlEncode(account);
}

std::string MakerSiteAddress() {
  lIniFile ini(vexbase::ServiceSettingsPath());
  return ini.readString("client", "home_page", "www.vexor.example/");
}
