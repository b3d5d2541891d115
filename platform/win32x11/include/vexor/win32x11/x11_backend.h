#pragma once
// The on-screen display back end of the window layer on an X server: one X
// window per top-level or pop-up window, X child windows for child windows,
// window pixel buffers presented with XPutImage (through shared memory when
// the server offers it), mouse and keyboard input turned into window
// messages, monitors from RandR. Each X window carries its window handle in
// the property _VEXOR_HWND, so a window of another process can be found and
// a window reparented under it (the event host's case).
//
// Programs link this library and install the back end before their first
// window; the libraries below the programs never link a display library.
#include <memory>
#include <string>

#include "vexor/win32/display_backend.h"

#define VEXWIN32X11_API __attribute__((visibility("default")))

namespace vexwin32x11 {

// Connects to the display (empty: $DISPLAY); null when it cannot.
VEXWIN32X11_API std::unique_ptr<vexwin32::IDisplayBackend> MakeX11Backend(const std::string& display = {});
// Connects and installs the back end; false (headless stays) when it cannot.
VEXWIN32X11_API bool InstallX11Backend(const std::string& display = {});
// The X window showing a window of this process (0 when none).
VEXWIN32X11_API unsigned long XWindowOf(HWND hwnd);

}  // namespace vexwin32x11
