#pragma once
// The [Authority] switches the player module uses from now on instead of
// the program folder's system.ini: for a process that shares its program
// folder with others (a client test program) and must not write into it.
// Nothing before the modules exist.
#include "hublet/export.h"
#include "hublet/user_config.h"

HUBLET_API void SetPlayerSystemSettings(const CIniSettings& settings);
