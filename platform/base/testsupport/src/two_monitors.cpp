/*
 * Splits an X screen into two side-by-side RandR monitors and keeps the connection open until the
 * object goes.
 */
#include "vexor/testsupport/two_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace vextest {

TwoMonitors::TwoMonitors(const std::string& display, int width, int height) : width_(width) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return;
  const Window root = DefaultRootWindow(x);
  XRRScreenResources* resources = XRRGetScreenResources(x, root);
  // Without an output for the left monitor nothing is set and connection_ is not assigned.
  const bool usable = resources && resources->noutput > 0;
  for (int i = 0; usable && i < 2; ++i) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(x, i == 0 ? 1 : 0);
    monitor->name = XInternAtom(x, i == 0 ? "LEFT" : "RIGHT", False);
    monitor->primary = i == 0;
    // A width of 1280 puts the monitors at 0 and 640.
    monitor->x = i * (width / 2);
    monitor->y = 0;
    monitor->width = width / 2;
    monitor->height = height;
    monitor->mwidth = 340;
    monitor->mheight = 210;
    if (i == 0) monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(x, root, monitor);
    XRRFreeMonitors(monitor);
  }
  if (resources) XRRFreeScreenResources(resources);
  // Waits until the server has handled the requests, so the monitors stand when the constructor
  // returns.
  XSync(x, False);
  if (usable) {
    connection_ = x;
  } else {
    XCloseDisplay(x);
  }
}

TwoMonitors::~TwoMonitors() {
  if (connection_) XCloseDisplay(connection_);
}

}  // namespace vextest
