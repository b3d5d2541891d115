#pragma once
// The display back end under the window layer. The window table is the
// truth about windows; a back end mirrors it (pixel buffers, native windows)
// and supplies monitors and input. The headless back end (headless.h) is the
// default; an on-screen back end is installed with SetDisplayBackend before
// the first window is created.
//
// Contract: the notification calls come on any thread, after the window
// table has changed and without any lock of the window layer held; they must
// not call back into the window layer synchronously except for queries.
// A window's states come in the order of its changes, also when several
// threads change it at once: one read before a later one was told is not
// told after it.
// EventDescriptor and DispatchNativeEvents are used by threads waiting for
// messages: DispatchNativeEvents turns the native events into posted or sent
// window messages without blocking, and is called before every wait (a
// connection may hold events already read, which leave the descriptor
// quiet) and again whenever the descriptor becomes readable.
#include <memory>
#include <string>
#include <vector>

#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/win_types.h"

#define VEXWIN32_CXX_API __attribute__((visibility("default")))

namespace vexwin32 {

struct MonitorDesc {
  RECT area{};
  RECT work{};
  std::wstring deviceName;  // e.g. L"\\\\.\\DISPLAY1"
  bool primary = false;
};

struct WindowState {
  RECT screenRect{};
  // A child window's place in its parent's client area, as the window
  // table has it: the parent may have moved there while the display has not
  // caught up with it yet (a maximise, a restore).
  POINT inParent{};
  int clientWidth = 0;
  int clientHeight = 0;
  bool visible = false;  // the window's own flag
  uint32_t parent = 0;
  uint32_t owner = 0;  // the window it stays above (a dialog's owner); 0: none
  DWORD style = 0;
  DWORD exStyle = 0;
  // A layered window with a colour key: its pixels of 0xRRGGBB colourKey
  // are not shown.
  bool colourKeyed = false;
  uint32_t colourKey = 0;
  std::wstring title;      // the window's text
  std::wstring className;  // its window class
};

class VEXWIN32_CXX_API IDisplayBackend {
 public:
  virtual ~IDisplayBackend() = default;
  virtual const char* Name() const = 0;
  virtual void WindowCreated(HWND hwnd, const WindowState& state) = 0;
  virtual void WindowChanged(HWND hwnd, const WindowState& state) = 0;
  virtual void WindowDestroyed(HWND hwnd) = 0;
  virtual bool Pixels(HWND hwnd, VexPixelBuffer* out) = 0;
  virtual void Present(HWND hwnd, const RECT* dirty) = 0;
  virtual std::vector<MonitorDesc> Monitors() = 0;
  virtual int EventDescriptor() = 0;
  virtual void DispatchNativeEvents() = 0;
  // A top-level window is to be raised above the display's other windows
  // (BringWindowToTop); a back end without a stacking order ignores it.
  virtual void WindowRaised(HWND) {}
  // The window has taken the keyboard: given the focus (SetFocus, also
  // again), or a top-level window shown normally or maximised. Its keys are
  // to reach it wherever the pointer is.
  virtual void WindowFocused(HWND) {}
};

// Installs the back end for the process (before the first window); null
// restores the headless one.
VEXWIN32_CXX_API void SetDisplayBackend(std::unique_ptr<IDisplayBackend> backend);
VEXWIN32_CXX_API IDisplayBackend& Display();
// Wakes every thread that waits for messages, so that each takes in native
// events again. A back end calls it when native events reached it outside
// DispatchNativeEvents (read along with a reply on some thread), which
// leaves the descriptor quiet for the threads already waiting on it.
VEXWIN32_CXX_API void WakeMessageLoops();

}  // namespace vexwin32
