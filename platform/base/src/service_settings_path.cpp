/*
 * An override is returned as it stands, so a relative one depends on the working directory, unlike
 * the default.
 */
#include "vexor/base/service_settings_path.h"

#include <cstdlib>

#include "vexor/base/folders.h"

namespace vexbase {

std::string ServiceSettingsPath() {
  const char* overridden = std::getenv("VEXOR_SERVICE_INI");
  if (overridden != nullptr && *overridden != '\0') return overridden;
  return ProgramFolder() + "config/service.ini";
}

}  // namespace vexbase
