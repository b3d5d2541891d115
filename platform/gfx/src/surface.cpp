/*
 * Owns a cairo image surface of 32-bit premultiplied pixels, either allocated here or wrapped
 * around the caller's memory by Bind. When cairo or the size check refuses, the Surface stays
 * invalid: its sizes are 0, its rows are null and the pixel methods do nothing. Pixel access goes
 * through Row, which first makes cairo finish pending drawing. GetPixel, SetPixel and Clear speak
 * straight colours and convert, while rows hold the premultiplied form.
 */
#include "native.h"

namespace vexgfx {
namespace {

bool SizeIsUsable(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

}  // namespace

Surface::Surface() : impl_(std::make_unique<Impl>()) {}

// Delegating first creates impl_, so an early return leaves an invalid Surface that can still be
// queried.
Surface::Surface(int32_t width, int32_t height) : Surface() {
  if (!SizeIsUsable(width, height)) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo returns an error object rather than null, and it is released like any
    // other.
    cairo_surface_destroy(s);
    return;
  }
  impl_->surface = s;
}

// The pixels are not copied, so the caller must keep them alive as long as the Surface uses them.
// The size check comes before the stride check, so width * 4 is at most 131068 and cannot
// overflow.
Surface Surface::Bind(uint32_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
  Surface result;
  if (!pixels || !SizeIsUsable(width, height) || strideBytes < width * 4 || strideBytes % 4 != 0) {
    return result;
  }
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, strideBytes);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return result;
  }
  result.impl_->surface = s;
  return result;
}

Surface::Surface(Surface&&) noexcept = default;
Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    if (impl_ && impl_->surface) cairo_surface_destroy(impl_->surface);
    // Leaves other with a null impl_, which is why IsValid and the destructor test the pointer
    // first.
    impl_ = std::move(other.impl_);
  }
  return *this;
}

Surface::~Surface() {
  if (impl_ && impl_->surface) cairo_surface_destroy(impl_->surface);
}

bool Surface::IsValid() const { return impl_ && impl_->surface; }
int32_t Surface::Width() const {
  return IsValid() ? cairo_image_surface_get_width(impl_->surface) : 0;
}
int32_t Surface::Height() const {
  return IsValid() ? cairo_image_surface_get_height(impl_->surface) : 0;
}
int32_t Surface::StrideBytes() const {
  return IsValid() ? cairo_image_surface_get_stride(impl_->surface) : 0;
}

uint32_t* Surface::Row(int32_t y) {
  if (!IsValid() || y < 0 || y >= Height()) return nullptr;
  cairo_surface_flush(impl_->surface);
  unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  // Whoever asks for a row may write to it: cairo must not trust its caches.
  cairo_surface_mark_dirty(impl_->surface);
  return reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(StrideBytes()));
}

const uint32_t* Surface::Row(int32_t y) const {
  if (!IsValid() || y < 0 || y >= Height()) return nullptr;
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(StrideBytes()));
}

Argb Surface::GetPixel(int32_t x, int32_t y) const {
  // Row checks y but knows nothing of x, so x is checked here.
  if (x < 0 || x >= Width()) return 0;
  const uint32_t* row = Row(y);
  return row ? Unpremultiply(row[x]) : 0;
}

void Surface::SetPixel(int32_t x, int32_t y, Argb color) {
  if (x < 0 || x >= Width()) return;
  if (uint32_t* row = Row(y)) row[x] = Premultiply(color);
}

void Surface::Clear(Argb color) {
  uint32_t pixel = Premultiply(color);
  for (int32_t y = 0; y < Height(); ++y) {
    uint32_t* row = Row(y);
    for (int32_t x = 0; x < Width(); ++x) row[x] = pixel;
  }
}

Surface Surface::Clone() const {
  Surface copy(Width(), Height());
  // Copied row by row because a bound surface may have a wider stride than the new one. An invalid
  // source measures 0 by 0 and so gives an invalid copy.
  for (int32_t y = 0; y < copy.Height(); ++y) {
    const uint32_t* from = Row(y);
    uint32_t* to = copy.Row(y);
    for (int32_t x = 0; x < copy.Width(); ++x) to[x] = from[x];
  }
  return copy;
}

}  // namespace vexgfx
