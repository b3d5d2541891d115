/*
 * Passes window changes to one display backend shared by the whole process. NotifyDisplayChanged
 * copies a window's state under the table lock, then finds its screen position and calls the
 * backend with that lock released.
 */
#include "display.h"

#include <mutex>

#include "pixel_lock.h"
#include "messages/thread_queue.h"

namespace vexwin32 {
namespace {

std::mutex& BackendMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::unique_ptr<IDisplayBackend>& Slot() {
  static auto* slot = new std::unique_ptr<IDisplayBackend>();
  return *slot;
}

}  // namespace

void SetDisplayBackend(std::unique_ptr<IDisplayBackend> backend) {
  std::lock_guard lock(BackendMutex());
  // Null selects the headless backend. The old backend is destroyed here, so references taken
  // earlier from Display() end with it.
  Slot() = backend ? std::move(backend) : MakeHeadlessBackend();
}

IDisplayBackend& Display() {
  std::lock_guard lock(BackendMutex());
  if (!Slot()) Slot() = MakeHeadlessBackend();
  return *Slot();
}

void WakeMessageLoops() { WakeAllQueues(); }

// Reads the window's fields, so the caller holds TableMutex(); `screenRect` is filled in later.
WindowState StateOf(const Window& window) {
  WindowState state;
  state.clientWidth = window.rect.right - window.rect.left;
  state.clientHeight = window.rect.bottom - window.rect.top;
  state.visible = (window.style & WS_VISIBLE) != 0;
  state.inParent = {window.rect.left, window.rect.top};
  state.parent = window.parent;
  state.owner = window.owner;
  state.style = window.style;
  state.exStyle = window.exStyle;
  state.colourKeyed = (window.exStyle & WS_EX_LAYERED) != 0 && (window.layerFlags & LWA_COLORKEY) != 0;
  // A COLORREF keeps red in its lowest byte, the backend gets it highest: 0x00332211 becomes
  // 0x112233.
  const COLORREF key = window.layerKey;
  state.colourKey = (static_cast<uint32_t>(GetRValue(key)) << 16) | (static_cast<uint32_t>(GetGValue(key)) << 8) |
                    GetBValue(key);
  state.title = window.text;
  if (window.cls) state.className = window.cls->name;
  return state;
}

void NotifyDisplayChanged(uint32_t handle) {
  WindowPtr window;
  WindowState state;
  uint64_t change = 0;
  {
    std::lock_guard lock(TableMutex());
    auto found = Windows().find(handle);
    if (found == Windows().end()) return;
    window = found->second;
    state = StateOf(*window);
    // Numbered under the same lock as the copy, so a higher number means a newer state.
    change = ++window->displayChanges;
  }
  // The origin of a child of another process's window is asked of that
  // process: never while the pixels are held.
  const POINT origin = ClientOriginOnScreen(handle);
  state.screenRect = {origin.x, origin.y, origin.x + state.clientWidth, origin.y + state.clientHeight};
  PixelBufferGuard drawing(handle);
  // Threads may arrive here out of order: if change 2 was shown first, change 1 is dropped.
  if (change < window->displayedChange) return;
  window->displayedChange = change;
  Display().WindowChanged(ToHwnd(handle), state);
}

}  // namespace vexwin32
