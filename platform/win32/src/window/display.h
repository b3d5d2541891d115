#pragma once
#include "vexor/win32/display_backend.h"
#include "window_table.h"

namespace vexwin32 {

// The back end's view of a window (call under TableMutex).
WindowState StateOf(const Window& window);
// Tells the back end about a window's current state.
void NotifyDisplayChanged(uint32_t handle);
std::unique_ptr<IDisplayBackend> MakeHeadlessBackend();

}  // namespace vexwin32
