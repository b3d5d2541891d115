#pragma once
#include "vexor/win32/win_types.h"

namespace vexwin32 {

void SetCursorPosition(POINT point);
void SetKeyDown(UINT virtualKey, bool down);

}  // namespace vexwin32
