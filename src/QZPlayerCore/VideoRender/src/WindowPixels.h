#pragma once
// Drawing into a window of the window layer: its client size, its visible
// style, and the one place every renderer writes the window's pixel buffer.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "vexor/win32/win_types.h"

namespace VEX_Common_Player {

// A picture of 32-bit pixels (0xAARRGGBB, opaque), rows `stridePixels` apart.
struct PixelPicture {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stridePixels = 0;
};

// The window's client rectangle; an empty one for a handle that is no window.
RECT ClientRectOf(HWND window);
bool HasVisibleStyle(HWND window);

// Scales `source` (the part `from` of it) into the part `to` of the window's
// pixel buffer, nearest pixel, and presents what changed. Whatever the
// rectangles, nothing is read outside the picture nor written outside the
// buffer, which may be smaller than the client rectangle a renderer read.
// False when the window has no buffer.
bool StretchToWindow(HWND window, const PixelPicture& source, const RECT& from, const RECT& to);

// A window's pixel buffer, rows `stridePixels` apart.
struct WindowTarget {
  uint32_t* pixels = nullptr;
  size_t stridePixels = 0;
};

enum class WindowDraw { kDrawn, kOtherSize, kNoBuffer };

// Holds the window's pixel buffer and, when it is width x height, has
// `draw` fill all of it and presents it (kDrawn); a buffer of another size
// (the window resized) is left as it is (kOtherSize).
WindowDraw DrawWindowOfSize(HWND window, int width, int height, const std::function<void(const WindowTarget&)>& draw);

// Fills the whole buffer with one pixel value and presents it.
bool FillWindow(HWND window, uint32_t pixel);

}  // namespace VEX_Common_Player
