/*
 * Holds a drawing context's state and applies it to a cairo context on the target surface. Pen,
 * brush and raster op are only stored, while transform, antialiasing and clip also go to cairo.
 * The clip is kept twice, in cairo and as a region in device pixels, so that code touching pixels
 * directly obeys it too. Save and Restore move both sides together.
 */
#include "context_impl.h"
#include <cmath>

namespace vexgfx {

// Keeps a pointer to the surface, which must outlive the context. An invalid surface leaves cr
// null, and the drawing methods then do nothing.
DrawContext::DrawContext(Surface& target) : impl_(std::make_unique<Impl>()) {
  impl_->target = &target;
  if (cairo_surface_t* s = NativeSurface(target)) {
    impl_->cr = cairo_create(s);
    impl_->ApplyAntialias();
  }
}

DrawContext::~DrawContext() {
  if (impl_->cr) {
    cairo_destroy(impl_->cr);
    // Flushing after the last drawing lets the surface's pixels be read directly.
    if (cairo_surface_t* s = NativeSurface(*impl_->target)) cairo_surface_flush(s);
  }
}

bool DrawContext::IsValid() const { return impl_->cr != nullptr; }
Surface& DrawContext::target() { return *impl_->target; }

void DrawContext::SetPen(const Pen& pen) { impl_->state.pen = pen; }
const Pen& DrawContext::pen() const { return impl_->state.pen; }
void DrawContext::SetBrush(const Brush& brush) { impl_->state.brush = brush; }
const Brush& DrawContext::brush() const { return impl_->state.brush; }
void DrawContext::SetRasterOp(RasterOp op) { impl_->state.rop = op; }

void DrawContext::SetAntialias(bool on) {
  impl_->state.antialias = on;
  impl_->ApplyAntialias();
}

void DrawContext::SetTextAntialias(bool on) { impl_->state.textAntialias = on; }

void DrawContext::Translate(double dx, double dy) {
  if (impl_->cr) cairo_translate(impl_->cr, dx, dy);
}

void DrawContext::Rotate(double degrees) {
  // cairo takes radians, so 90 degrees becomes pi / 2; with y pointing down, positive angles turn
  // clockwise.
  if (impl_->cr) cairo_rotate(impl_->cr, degrees * M_PI / 180.0);
}

void DrawContext::ResetTransform() {
  if (impl_->cr) cairo_identity_matrix(impl_->cr);
}

void DrawContext::Save() {
  if (!impl_->cr) return;
  cairo_save(impl_->cr);
  impl_->saved.push_back(impl_->state);
}

void DrawContext::Restore() {
  // The saved list grows and shrinks in step with cairo's own stack, so an unmatched call stops
  // here instead of putting cairo into an error state.
  if (!impl_->cr || impl_->saved.empty()) return;
  cairo_restore(impl_->cr);
  impl_->state = std::move(impl_->saved.back());
  impl_->saved.pop_back();
}

void DrawContext::IntersectClip(const Rect& rect) { IntersectClip(Region(rect)); }

void DrawContext::IntersectClip(const Region& region) {
  if (!impl_->cr) return;
  // The region is taken in device pixels whatever the transform, and clips only shrink until
  // Restore.
  Region narrowed = impl_->state.clip ? impl_->state.clip->Intersect(region) : region;
  cairo_t* cr = impl_->cr;
  // In cairo the path is not part of the saved state, so it survives the restore below while the
  // identity transform does not.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  // Only the new region is handed over, because cairo_clip intersects it with the clip already in
  // force. An empty region adds no rectangles and so clips everything away.
  for (const Rect& r : region.Rectangles()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_restore(cr);
  // The path is in device space already; clipping to it keeps the transform.
  cairo_clip(cr);
  impl_->state.clip = std::move(narrowed);
}

void DrawContext::IntersectRoundClip(const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
  IntersectClip(Region::FromRoundRect(rect, ellipseWidth, ellipseHeight));
}

Region DrawContext::ClipRegion() const {
  Region whole(impl_->target->Bounds());
  return impl_->state.clip ? impl_->state.clip->Intersect(whole) : whole;
}

std::vector<Rect> DrawContext::Impl::ClipRects() const {
  Rect bounds = target->Bounds();
  // No clip means the whole surface, whereas an empty clip region yields no rectangles at all.
  if (!state.clip) return {bounds};
  std::vector<Rect> rects;
  for (const Rect& r : state.clip->Rectangles()) {
    Rect inside = r.Intersect(bounds);
    if (!inside.IsEmpty()) rects.push_back(inside);
  }
  return rects;
}

void DrawContext::Impl::ApplyAntialias() {
  if (cr) cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
}

void DrawContext::Impl::SetSourceColor(Argb color) {
  cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                        AlphaOf(color) / 255.0);
}

// Coordinates are device pixels, untouched by the transform; a pixel outside the clip reads as 0
// even when it lies on the surface.
Argb DrawContext::GetPixel(int32_t x, int32_t y) const {
  if (!impl_->cr || !impl_->InClip(Point{x, y})) return 0;
  return impl_->target->GetPixel(x, y);
}

void DrawContext::SetPixel(int32_t x, int32_t y, Argb color) {
  if (!impl_->cr || !impl_->InClip(Point{x, y})) return;
  impl_->target->SetPixel(x, y, color);
}

}  // namespace vexgfx
