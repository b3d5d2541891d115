#pragma once
// The pixels of a window, shared with the drawing layer: 32 bits per pixel,
// one uint32_t per pixel holding 0xAARRGGBB with premultiplied alpha, rows
// top-down, stride = width * 4 bytes. The buffer has the window's client
// size; it is replaced when the window is resized and freed when it is
// destroyed, so a pointer from VexGetWindowPixels is good until the next
// resize or destruction of that window. A resize may come from any thread
// (another process's SetWindowPos is carried out on the thread serving it):
// the window's own thread draws between BeginPaint and EndPaint, another
// thread (a video thread) between VexLockWindowPixels and
// VexUnlockWindowPixels; meanwhile a resize or destruction of the window
// waits before it replaces or frees the buffer.
#include "vexor/win32/win_types.h"

struct VexPixelBuffer {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
  int32_t strideBytes;
};

// Fills `out` with the window's buffer; FALSE (and ERROR_INVALID_WINDOW_HANDLE)
// for a handle that is not a window of this process.
VEXWIN32_API BOOL VexGetWindowPixels(HWND hwnd, VexPixelBuffer* out);
// Tells the back end that `dirty` (null: all) of the buffer has new pixels.
VEXWIN32_API BOOL VexPresentWindowPixels(HWND hwnd, const RECT* dirty);
// As VexGetWindowPixels, and holds the buffer for the calling thread until
// VexUnlockWindowPixels; FALSE (holding nothing) for a handle that is not a
// window of this process, also one destroyed while the call waited. Holds
// nest on one thread; keep them short, the window's own thread may wait.
VEXWIN32_API BOOL VexLockWindowPixels(HWND hwnd, VexPixelBuffer* out);
// Ends one successful VexLockWindowPixels of the calling thread.
VEXWIN32_API void VexUnlockWindowPixels(HWND hwnd);
