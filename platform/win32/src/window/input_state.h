#pragma once
#include "vexor/win32/win_types.h"

namespace vexwin32 {

void SetCursorPosition(POINT point);
void SetKeyDown(UINT virtualKey, bool down);
// A key message taken from a queue: while it is handled, its key reads as
// it was when the key went (a Shift let go after the arrow it was held
// for, both posted before the arrow is handled, still reads as held).
void FollowKeyMessage(const MSG& msg);

}  // namespace vexwin32
