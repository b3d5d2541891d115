/*
 * Stateless lookups over X key symbols and state masks, with no calls between them. A symbol with
 * no virtual key may still give a character, so 0 from one lookup says nothing about the other.
 */
#include "x11_input.h"

#include <X11/keysym.h>

#include "vexor/win32/win_constants.h"

namespace vexwin32x11::detail {

UINT VirtualKeyOf(KeySym s) {
  // Both letter cases fold onto one key: XK_q and XK_Q each give 'Q'.
  if (s >= XK_a && s <= XK_z) return static_cast<UINT>('A' + (s - XK_a));
  if (s >= XK_A && s <= XK_Z) return static_cast<UINT>('A' + (s - XK_A));
  if (s >= XK_0 && s <= XK_9) return static_cast<UINT>('0' + (s - XK_0));
  if (s >= XK_F1 && s <= XK_F12) return static_cast<UINT>(VK_F1 + (s - XK_F1));
  switch (s) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Delete: return VK_DELETE;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return 0x27;
    case XK_Down: return 0x28;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Shift_L:
    case XK_Shift_R: return 0x10;
    case XK_Control_L:
    case XK_Control_R: return 0x11;
    // Keypad digits end here too, since only the XK_0 to XK_9 range is matched above.
    default: return 0;
  }
}

wchar_t UnicodeOf(KeySym symbol) {
  // Symbols 0x01000100 .. 0x0110FFFF stand for the characters U+0100 .. U+10FFFF.
  constexpr KeySym kUnicodeSymbols = 0x01000000;
  // Unsigned bounds come before the subtraction, which would wrap for smaller symbols; 0x01004E2D
  // passes and gives U+4E2D.
  if (symbol < kUnicodeSymbols + 0x100 || symbol > kUnicodeSymbols + 0x10FFFF) return 0;
  return static_cast<wchar_t>(symbol - kUnicodeSymbols);
}

WPARAM KeyStateOf(unsigned int state) {
  WPARAM keys = 0;
  if (state & Button1Mask) keys |= MK_LBUTTON;
  // X numbers the right button 3; button 2, the middle one, sets no flag here.
  if (state & Button3Mask) keys |= MK_RBUTTON;
  if (state & ShiftMask) keys |= MK_SHIFT;
  if (state & ControlMask) keys |= MK_CONTROL;
  return keys;
}

}  // namespace vexwin32x11::detail
