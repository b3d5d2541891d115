#pragma once
// Translation of X input into the window layer's virtual keys and key states.
#include <X11/Xlib.h>

#include "vexor/win32/win_types.h"

namespace vexwin32x11::detail {

// The virtual key of a key symbol; 0 when it has none.
UINT VirtualKeyOf(KeySym symbol);
// The character a key symbol beyond Latin-1 types (a symbol a keyboard
// map or a typing tool binds to a Unicode character: Chinese text); 0 for
// any other symbol.
wchar_t UnicodeOf(KeySym symbol);
// MK_ flags of an X modifier and button state.
WPARAM KeyStateOf(unsigned int state);

}  // namespace vexwin32x11::detail
