#pragma once
// The language the system's locale names, for the programs' texts when
// neither the user nor the machine's administrator chose one: the first set
// of LC_ALL, LC_MESSAGES and LANG; "zh..." is Chinese, any other language
// English, and no locale at all ("C", "POSIX", unset) Chinese, the
// product's own language.
#include "vexor/base/export.h"

namespace vexbase {

VEXBASE_API bool SystemLocaleIsEnglish();

}  // namespace vexbase
