#pragma once
#include "thread_queue.h"
#include "window/window_table.h"

namespace vexwin32 {

// The next message for the calling thread after running the messages sent
// to it: posted ones in order, then the quit request, then WM_PAINT, then
// due timers. Without `wait` it returns false when none is there.
bool NextMessage(MSG* out, HWND filter, UINT low, UINT high, bool remove, bool wait);
bool PostToQueue(ThreadQueue& queue, const MSG& msg);
bool SendLocalOrRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, LRESULT* result);
// System messages whose parameters point into the sender's memory.
bool CarriesPointer(UINT msg);

}  // namespace vexwin32
