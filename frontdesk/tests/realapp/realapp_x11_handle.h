#pragma once
// The client's window handle that an X window carries in its _VEXOR_HWND
// property (0: none). For the harness's X sources only: it needs Xlib.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace realapp {

inline uint32_t VexorHandleOf(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  uint32_t value = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data && format == 32 && items == 1) {
    value = static_cast<uint32_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return value;
}

}  // namespace realapp
