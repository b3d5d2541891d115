/*
 * Copies, scales or fills 32-bit pixels straight into a window's pixel buffer and then presents
 * it. Every drawing function first takes a HeldPixels, gives up if there is no usable buffer,
 * works from the size that buffer has now, and presents while still holding it. The lock is
 * released when the function returns, whichever way it leaves. StretchToWindow clips the
 * destination to the buffer and uses SourceIndex tables for the axes that need scaling.
 */
#include "WindowPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/windows.h"

namespace VEX_Common_Player {
namespace {

int RectWidth(const RECT& rc) { return rc.right - rc.left; }
int RectHeight(const RECT& rc) { return rc.bottom - rc.top; }

// For each destination coordinate in [first, last) of a span `to`, the
// source coordinate in the span `from`, kept inside [0, limit).
std::vector<int> SourceIndex(int first, int last, LONG toStart, int toLength, LONG fromStart, int fromLength,
                             int limit) {
  std::vector<int> index;
  index.reserve(static_cast<size_t>(std::max(0, last - first)));
  for (int d = first; d < last; ++d) {
    // Pixel centres are mapped, hence the 0.5: shrinking 4 source pixels to 2 takes 1 and 3, and
    // doubling 2 to 4 takes 0, 0, 1, 1.
    const double at = (static_cast<double>(d - toStart) + 0.5) * fromLength / toLength;
    const int s = static_cast<int>(fromStart + static_cast<LONG>(at < 0 ? at - 1 : at));
    // `from` may reach outside the picture; such coordinates repeat its edge pixel. `limit` must
    // be at least 1, which StretchToWindow checks beforehand.
    index.push_back(std::clamp(s, 0, limit - 1));
  }
  return index;
}

// The window's buffer, held against a resize or destruction on the window's
// own thread while this (video) thread draws into it.
class HeldPixels {
 public:
  explicit HeldPixels(HWND window) : window_(window), held_(VexLockWindowPixels(window, &buffer_) != FALSE) {}
  ~HeldPixels() {
    if (held_) VexUnlockWindowPixels(window_);
  }
  // A copy would unlock the same window a second time.
  HeldPixels(const HeldPixels&) = delete;
  HeldPixels& operator=(const HeldPixels&) = delete;
  // A lock can succeed on a window without pixels, so both are tested; the destructor still
  // unlocks in that case.
  bool usable() const { return held_ && buffer_.pixels != nullptr; }
  const VexPixelBuffer& buffer() const { return buffer_; }

 private:
  HWND window_;
  // Must stay declared before held_: members are initialised in this order, and the lock call that
  // sets held_ fills this buffer. The other way round, the braces would wipe what it wrote.
  VexPixelBuffer buffer_{};
  bool held_;
};

}  // namespace

RECT ClientRectOf(HWND window) {
  RECT rc{};
  if (!GetClientRect(window, &rc)) rc = RECT{};
  return rc;
}

bool HasVisibleStyle(HWND window) {
  // Reads the window's own style bit, so a window with a hidden parent still counts as visible.
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE) != 0;
}

bool StretchToWindow(HWND window, const PixelPicture& source, const RECT& from, const RECT& to) {
  HeldPixels held(window);
  if (!held.usable()) return false;
  const VexPixelBuffer& buffer = held.buffer();
  if (!source.pixels || source.width <= 0 || source.height <= 0) return false;
  // Empty or inverted spans are refused here, so SourceIndex never divides by zero.
  if (RectWidth(from) <= 0 || RectHeight(from) <= 0 || RectWidth(to) <= 0 || RectHeight(to) <= 0) return false;
  const int left = std::max<int>(0, to.left), right = std::min<int>(buffer.width, to.right);
  const int top = std::max<int>(0, to.top), bottom = std::min<int>(buffer.height, to.bottom);
  // A destination wholly outside the buffer is a success with nothing to draw or present.
  if (left >= right || top >= bottom) return true;
  // Same spans map each column (row) to itself: whole rows are copied, and
  // a frame drawn at the window's size, as a live cell's is, makes no table.
  const bool sameColumns = RectWidth(from) == RectWidth(to) && from.left == to.left && right <= source.width;
  // The bound on `bottom` matters: without the table nothing clamps the row, so it must already
  // lie inside the picture. Columns are tested the same way.
  const bool sameRows = RectHeight(from) == RectHeight(to) && from.top == to.top && bottom <= source.height;
  const std::vector<int> columns =
      sameColumns ? std::vector<int>{}
                  : SourceIndex(left, right, to.left, RectWidth(to), from.left, RectWidth(from), source.width);
  const std::vector<int> rows =
      sameRows ? std::vector<int>{}
               : SourceIndex(top, bottom, to.top, RectHeight(to), from.top, RectHeight(from), source.height);
  // Strides come in bytes, and a pixel takes 4 of them.
  const size_t stride = static_cast<size_t>(buffer.strideBytes / 4);
  for (int y = top; y < bottom; ++y) {
    // The tables start at the clipped edge, not at to.top: with top at 10, row 10 is entry 0.
    const int sourceRow = sameRows ? y : rows[static_cast<size_t>(y - top)];
    const uint32_t* in =
        source.pixels + static_cast<size_t>(sourceRow) * static_cast<size_t>(source.stridePixels);
    uint32_t* out = buffer.pixels + static_cast<size_t>(y) * stride;
    if (sameColumns) {
      std::memcpy(out + left, in + left, static_cast<size_t>(right - left) * sizeof(uint32_t));
      continue;
    }
    for (int x = left; x < right; ++x) out[x] = in[columns[static_cast<size_t>(x - left)]];
  }
  // Just the clipped rectangle was written, so no more than that is presented.
  const RECT dirty{left, top, right, bottom};
  VexPresentWindowPixels(window, &dirty);
  return true;
}

WindowDraw DrawWindowOfSize(HWND window, int width, int height, const std::function<void(const WindowTarget&)>& draw) {
  HeldPixels held(window);
  if (!held.usable()) return WindowDraw::kNoBuffer;
  const VexPixelBuffer& buffer = held.buffer();
  // Compared under the lock, so the size cannot change between this test and the drawing.
  if (buffer.width != width || buffer.height != height) return WindowDraw::kOtherSize;
  // `draw` runs with the buffer held and must not keep the pointer, which is good only until the
  // unlock.
  draw(WindowTarget{buffer.pixels, static_cast<size_t>(buffer.strideBytes / 4)});
  VexPresentWindowPixels(window, nullptr);
  return WindowDraw::kDrawn;
}

bool FillWindow(HWND window, uint32_t pixel) {
  HeldPixels held(window);
  if (!held.usable()) return false;
  const VexPixelBuffer& buffer = held.buffer();
  const size_t stride = static_cast<size_t>(buffer.strideBytes / 4);
  for (int y = 0; y < buffer.height; ++y) {
    // Filled row by row, as the stride may be wider than the visible row.
    std::fill_n(buffer.pixels + static_cast<size_t>(y) * stride, buffer.width, pixel);
  }
  VexPresentWindowPixels(window, nullptr);
  return true;
}

}  // namespace VEX_Common_Player
