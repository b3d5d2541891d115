#pragma once
// A pixel surface: 32 bits a pixel, one uint32 holding premultiplied
// 0xAARRGGBB, rows top-down. It either owns its pixels (an offscreen
// surface) or is bound to a buffer someone else owns (a window's pixel
// buffer); a bound buffer must outlive the surface and every drawing
// context on it.
#include "vexor/gfx/color.h"
#include "vexor/gfx/export.h"
#include "vexor/gfx/geometry.h"
#include <cstdint>
#include <memory>

namespace vexgfx {

class VEXGFX_API Surface {
 public:
  // An offscreen surface of the given size, cleared to transparent black.
  // A size that is not positive or too large gives an invalid surface.
  Surface(int32_t width, int32_t height);
  // Binds to an existing buffer; `strideBytes` must be at least width * 4
  // and a multiple of 4. Invalid arguments give an invalid surface.
  static Surface Bind(uint32_t* pixels, int32_t width, int32_t height, int32_t strideBytes);

  Surface(Surface&&) noexcept;
  Surface& operator=(Surface&&) noexcept;
  ~Surface();

  bool IsValid() const;
  int32_t Width() const;
  int32_t Height() const;
  int32_t StrideBytes() const;
  Rect Bounds() const { return Rect{0, 0, Width(), Height()}; }

  // Raw premultiplied pixels of a row; null outside the surface.
  uint32_t* Row(int32_t y);
  const uint32_t* Row(int32_t y) const;

  // Colour of a pixel (not premultiplied); 0 outside the surface.
  Argb GetPixel(int32_t x, int32_t y) const;
  // Writes a pixel, replacing what was there; outside the surface nothing.
  void SetPixel(int32_t x, int32_t y, Argb color);
  // Replaces every pixel with one colour.
  void Clear(Argb color);
  // A deep copy that owns its pixels.
  Surface Clone() const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  Surface();
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexgfx
