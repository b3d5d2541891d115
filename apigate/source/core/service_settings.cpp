#include "core/service_settings.h"

#include <cstdlib>

#include "core/corekit_use.h"
#include "vexor/base/folders.h"

std::string ServiceSettingsPath() {
  const char* overridden = std::getenv("VEXOR_SERVICE_INI");
  if (overridden != nullptr && *overridden != '\0') return overridden;
  return vexbase::ProgramFolder() + "config/service.ini";
}

ServiceSettings LoadServiceSettings() {
  lIniFile file(ServiceSettingsPath());
  ServiceSettings settings;
  settings.caFile = file.readString("service", "ca_file", "");
  settings.domainService = file.readString("service", "domain_service", "");
  settings.appKey = file.readString("service", "app_key", kDefaultAppKey);
  settings.cloudAppNumber = file.readString("cloud_storage", "app_number", kDefaultCloudAppNumber);
  settings.cloudSignKey = file.readString("cloud_storage", "sign_key", kDefaultCloudSignKey);
  settings.storageApiHost = file.readString("upyun", "api_host", "");
  return settings;
}
