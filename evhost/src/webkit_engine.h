#pragma once
// The WebKitGTK 4.1 engine of the web view: the pages load in a WebKit web
// view of a GTK window, driven from a GTK thread of its own (every GTK call
// is made there). The GTK window's X window is re-parented into the X
// window of the control's window (XReparentWindow), so the page shows inside
// the client's window and takes the pointer, the keys and the size there
// directly from the X server; until it is placed it stays unmapped. A
// page's request for a new window reaches the control instead of opening
// one. Without a display the engine stays empty and says so in the log.
#include <functional>
#include <memory>

#include "web_view.h"

// `nativeWindowOf`: the X window showing a window of this process (0: none).
std::unique_ptr<IWebEngine> MakeWebKitEngine(std::function<unsigned long(HWND)> nativeWindowOf);
