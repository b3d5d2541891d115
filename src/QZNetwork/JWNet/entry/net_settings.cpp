/*
 * Fills a new NetSettings from the service's ini file on each call, keeping no copy here.
 */
#include "net_settings.h"

#include "corekit/ini_file.h"
#include "vexor/base/service_settings_path.h"

namespace qznet {

NetSettings NetSettings::Load() {
  NetSettings settings;
  lIniFile file(vexbase::ServiceSettingsPath());
  // Each field's current value is its own fallback, so defaults are set only in the struct's
  // initialisers.
  settings.entryListKey = file.readString("service", "entry_list_key", settings.entryListKey);
  settings.entryListBaseUrl = file.readString("service", "entry_list_base_url", settings.entryListBaseUrl);
  settings.caFile = file.readString("service", "ca_file", settings.caFile);
  return settings;
}

}  // namespace qznet
