#pragma once
// The environment a program is started with when it must differ from this
// process's in one variable (a mark it carries, a loader setting).
#include <string>
#include <vector>

#include "vexor/base/export.h"

namespace vexbase {

// This process's environment as "NAME=value" entries, with `name` set to
// `value` (an entry of that name it has is left out).
VEXBASE_API std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value);

}  // namespace vexbase
