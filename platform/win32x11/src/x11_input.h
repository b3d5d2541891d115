#pragma once
// Translation of X input into the window layer's virtual keys and key states.
#include <X11/Xlib.h>

#include "vexor/win32/win_types.h"

namespace vexwin32x11::detail {

// The virtual key of a key symbol; 0 when it has none.
UINT VirtualKeyOf(KeySym symbol);
// MK_ flags of an X modifier and button state.
WPARAM KeyStateOf(unsigned int state);

}  // namespace vexwin32x11::detail
