/*
 * Picks the service ini file and reads three settings from its "service" section, passing the
 * current member value as the fallback for each.
 */
#include "JWNet/net_settings.h"

#include <cstdlib>

#include "corekit/ini_file.h"
#include "vexor/base/folders.h"

namespace qznet {

std::string NetSettings::Path() {
  const char* overridden = std::getenv("VEXOR_SERVICE_INI");
  // An empty variable counts as unset, so the file under the program folder is used.
  if (overridden != nullptr && *overridden != '\0') return overridden;
  return vexbase::ProgramFolder() + "config/service.ini";
}

NetSettings NetSettings::Load() {
  NetSettings settings;
  lIniFile file(Path());
  settings.entryListKey = file.readString("service", "entry_list_key", settings.entryListKey);
  settings.entryListBaseUrl = file.readString("service", "entry_list_base_url", settings.entryListBaseUrl);
  settings.caFile = file.readString("service", "ca_file", settings.caFile);
  return settings;
}

}  // namespace qznet
