#pragma once
// How many video pictures were decoded for each window and how many were
// handed to it, as the players that draw into windows count them, so that a
// test probe or a benchmark can see the frame rate a program really
// delivers. One table for the process (every library of a process shares
// this one). A window's counts only grow, across the players that draw into
// it; a reader takes the difference of two readings.
#include "vexor/win32/win_types.h"

struct VexPictureCount {
  uint32_t window;  // the handle value
  uint64_t decoded;
  uint64_t presented;
  int32_t width;  // of the last picture decoded for it
  int32_t height;
};

// A picture of width x height decoded to be shown in the window (a null
// window is not counted).
VEXWIN32_API void VexCountDecodedPicture(HWND hwnd, int32_t width, int32_t height);
// A picture handed to the window.
VEXWIN32_API void VexCountPresentedPicture(HWND hwnd);
// Copies the counts of up to `capacity` windows, in the order they were
// first counted, into `out`; returns how many windows have counts (more
// than were copied when `capacity` was short).
VEXWIN32_API int32_t VexGetPictureCounts(VexPictureCount* out, int32_t capacity);

// The bytes the players' one-minute replay buffers hold, all windows
// together: the share of a live client's memory that a minute of each
// stream takes, which a benchmark tells apart from the rest. `delta` is
// what a buffer took (positive) or gave back (negative).
VEXWIN32_API void VexCountReplayBytes(int64_t delta);
VEXWIN32_API int64_t VexReplayBytes();
