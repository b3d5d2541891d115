#pragma once
// The WebKitGTK 4.1 engine of the web view: the pages load in a WebKit web
// view of an offscreen GTK window, driven from a GTK thread of its own (every
// GTK call is made there). A page's request for a new window reaches the
// control instead of opening one. Without a display the engine stays empty
// and says so in the log.
#include <memory>

#include "web_view.h"

std::unique_ptr<IWebEngine> MakeWebKitEngine();
