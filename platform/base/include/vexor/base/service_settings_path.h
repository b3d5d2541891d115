#pragma once
// Where the settings the service shares with the client are kept: the file
// named by $VEXOR_SERVICE_INI when it is set and not empty, else
// config/service.ini in the program folder. Every library that reads those
// settings asks here, so the rule cannot drift between them.
#include <string>

#include "vexor/base/export.h"

namespace vexbase {

// Read afresh on every call, so a changed environment counts at once.
VEXBASE_API std::string ServiceSettingsPath();

}  // namespace vexbase
