#pragma once
// Dragging a top-level window's sizing border, as the system's own frame
// does: a left press where the window's hit test answers a border code
// starts the drag (WM_ENTERSIZEMOVE), each pointer move resizes the window
// from that border, and the release ends it (WM_EXITSIZEMOVE). The window's
// procedure sees none of the press, moves and release of a drag. Runs on
// the window's own thread, from DispatchMessageW.
#include "vexor/win32/win_types.h"

namespace vexwin32 {

// True when the message belonged to a sizing drag and must not be delivered.
bool TakeSizingInput(const MSG& msg);

}  // namespace vexwin32
