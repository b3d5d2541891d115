#pragma once
// setup.ini and the payload archives as the build embedded them.
#include "process_logic.h"

InstallerResources EmbeddedResources();
