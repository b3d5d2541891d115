#pragma once
// Settings the service shares with the client: config/service.ini in the
// program folder, or the file named by $VEXOR_SERVICE_INI.
#include <string>

struct ServiceSettings {
  std::string caFile;  // extra trust anchors for TLS; empty: the system's
};

// The settings file's path as the rules above give it.
std::string ServiceSettingsPath();
// Reads the file now; a missing file gives the defaults.
ServiceSettings LoadServiceSettings();
