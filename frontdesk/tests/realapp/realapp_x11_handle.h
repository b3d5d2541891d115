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

// The client destroys its windows when it likes: a query of one that went
// between the harness's listing of the windows and its reading of them
// fails with BadWindow, which the query's own result reports. Xlib's
// default handler would end the test process instead; other errors still
// go to it. Set once, before the harness's first connection.
inline int (*gXErrorsBefore)(Display*, XErrorEvent*) = nullptr;

inline int ToleratingGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return gXErrorsBefore ? gXErrorsBefore(display, error) : 0;
}

inline void TolerateGoneWindows() {
  static const bool set = [] {
    gXErrorsBefore = XSetErrorHandler(ToleratingGoneWindows);
    return true;
  }();
  static_cast<void>(set);
}

}  // namespace realapp
