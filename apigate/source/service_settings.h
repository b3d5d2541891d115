#pragma once
// Settings the service shares with the client: config/service.ini in the
// program folder, or the file named by $VEXOR_SERVICE_INI.
#include <string>

// The application key the domain list is signed with when the file names
// none.
inline constexpr char kDefaultAppKey[] = "5f1d3c8a9b2e4d7f6a0c1e3b5d7f9a2c";

struct ServiceSettings {
  std::string caFile;  // extra trust anchors for TLS; empty: the system's
  // Base address of the domain service ("https://host[:port]"); no host is
  // built in, so without the setting the domain list cannot be fetched.
  std::string domainService;
  std::string appKey = kDefaultAppKey;
};

// The settings file's path as the rules above give it.
std::string ServiceSettingsPath();
// Reads the file now; a missing file gives the defaults.
ServiceSettings LoadServiceSettings();
