#pragma once
// Access to the cairo objects behind the public handles, for the library's
// own files only.
#include "vexor/gfx/region.h"
#include "vexor/gfx/surface.h"
#include <cairo.h>

namespace vexgfx {

struct Surface::Impl {
  cairo_surface_t* surface = nullptr;
};

struct Region::Impl {
  cairo_region_t* region = nullptr;
  bool valid = true;
};

inline cairo_surface_t* NativeSurface(const Surface& s) {
  return s.impl() ? s.impl()->surface : nullptr;
}
inline cairo_region_t* NativeRegion(const Region& r) { return r.impl()->region; }

// Largest side of a surface cairo accepts.
constexpr int32_t kMaxSurfaceSide = 32767;

}  // namespace vexgfx
