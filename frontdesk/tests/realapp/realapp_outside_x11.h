#pragma once
// What another X client (a window manager, a task bar, xdotool) sees of and
// does to the real client's top-level windows: their titles, class hints and
// geometry as the X server holds them, and resizes and moves requested from
// outside the client.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace realapp {

struct OutsideView {
  unsigned long xid = 0;  // the X window
  std::string title;      // WM_NAME
  std::string netTitle;   // _NET_WM_NAME (UTF-8)
  std::string instance;   // WM_CLASS, its two parts
  std::string cls;
  Rect rect;  // on the screen, as the server places it
};

// An X connection of its own, as another program's.
class OutsideClient {
 public:
  OutsideClient();
  ~OutsideClient();
  OutsideClient(const OutsideClient&) = delete;
  OutsideClient& operator=(const OutsideClient&) = delete;
  bool Open(const std::string& display, std::string* error);

  // The top-level X window that shows the client window with this handle
  // (the value the probe reports as `window`).
  std::optional<OutsideView> View(uint32_t handle);
  // The mapped X children of that top-level X window (a video cell's
  // window ...), each where the server shows it on the screen.
  std::vector<OutsideView> ShownChildren(uint32_t handle);
  // A shown top-level window titled `title` (_NET_WM_NAME or WM_NAME), of
  // any program on the display.
  std::optional<OutsideView> Shown(const std::string& title);
  // XResizeWindow / XMoveResizeWindow from this connection.
  bool Resize(unsigned long xid, int width, int height);
  bool MoveResize(unsigned long xid, int x, int y, int width, int height);
  // A plain window of this connection over `area` (screen pixels), shown on
  // top and filled with kCoverColour, as another program's window covering
  // the client; its X window (0 when it could not be made). It goes with
  // the connection.
  static constexpr uint32_t kCoverColour = 0x3366AA;
  unsigned long Cover(const Rect& area);
  // XRaiseWindow from this connection, as a window manager raises a window
  // the user clicked.
  bool Raise(unsigned long xid);
  // The window named in the X window's WM_TRANSIENT_FOR (0: none).
  unsigned long TransientFor(unsigned long xid);

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

}  // namespace realapp
