/*
 * Builds a fresh ServiceSettings from the ini file on each call and keeps nothing between calls.
 */
#include "core/service_settings.h"

#include <algorithm>

#include "core/corekit_use.h"
#include "vexor/base/service_settings_path.h"

ServiceSettings LoadServiceSettings() {
  lIniFile file(vexbase::ServiceSettingsPath());
  ServiceSettings settings;
  settings.caFile = file.readString("service", "ca_file", "");
  settings.domainService = file.readString("service", "domain_service", "");
  settings.appKey = file.readString("service", "app_key", kDefaultAppKey);
  settings.cloudAppNumber = file.readString("cloud_storage", "app_number", kDefaultCloudAppNumber);
  settings.cloudSignKey = file.readString("cloud_storage", "sign_key", kDefaultCloudSignKey);
  settings.storageApiHost = file.readString("upyun", "api_host", "");
  settings.planServiceBaseUrl = file.readString("service", "plan_service_base_url", "");
  // Needs domainService already read, since that is the fallback.
  settings.gb28181BaseUrl = file.readString("service", "gb28181_base_url", settings.domainService);
  // A negative limit becomes 0, so -5 also leaves the transport's own limit in force.
  settings.requestLimitMs = std::max(0, file.readInteger("service", "request_limit_ms", 0));
  // Runs after the fallback, so a copied domain address is trimmed too: "host//" becomes "host".
  // domainService itself keeps its slashes.
  for (std::string* base : {&settings.planServiceBaseUrl, &settings.gb28181BaseUrl}) {
    while (!base->empty() && base->back() == '/') base->pop_back();
  }
  return settings;
}
