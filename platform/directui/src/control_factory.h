#pragma once
// The toolkit's own control classes by the names layouts use.
#include "vexor/directui/ui_defs.h"

namespace DirectUICore::detail {

// Null for a name that is not a toolkit class (compared without case).
CControlUI* CreateToolkitControl(const UIString& className);

}  // namespace DirectUICore::detail
