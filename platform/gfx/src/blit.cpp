/*
 * Copies pixels from one surface onto a drawing context's target by two routes. BitBlt combines
 * raw pixel words itself, clipped by the context's clip rectangles. The scaled operations build a
 * cairo pattern and let cairo sample, clip and composite. StretchBlt, AlphaBlend and
 * TransparentBlt share one device-space painter that ignores the transform, while DrawSurface
 * paints under the current transform. Unusable sizes or surfaces make each operation return
 * without drawing.
 */
#include "context_impl.h"

namespace vexgfx {
namespace {

// Works on whole premultiplied words, so alpha bits take part in the operation like colour bits.
uint32_t CombinePixels(uint32_t dst, uint32_t src, BlitOp op) {
  switch (op) {
    case BlitOp::Copy: return src;
    case BlitOp::Paint: return dst | src;
    case BlitOp::And: return dst & src;
    // A plain XOR of two opaque pixels would give alpha 0, so the destination's alpha bits are put
    // back. 0xFF112233 with 0xFFFFFFFF becomes 0x00EEDDCC and then 0xFFEEDDCC.
    case BlitOp::Invert: return (dst ^ src) | (dst & 0xFF000000u);
  }
  return src;
}

// A pattern drawing `sourceRect` of the source scaled onto `dest`.
cairo_pattern_t* ScaledPattern(cairo_surface_t* source, const RectF& dest, const RectF& sourceRect,
                               cairo_filter_t filter) {
  // A cairo pattern matrix maps drawing coordinates to source coordinates, so this is the inverse
  // of the scaling seen on screen, and the call made last acts first. With dest x 10, width 20 and
  // source x 0, width 10, a point at x 30 goes to 20, then 10, the source's right edge. Both dest
  // sizes must be non-zero because they are divisors.
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, sourceRect.x, sourceRect.y);
  cairo_matrix_scale(&m, sourceRect.width / dest.width, sourceRect.height / dest.height);
  cairo_matrix_translate(&m, -dest.x, -dest.y);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, filter);
  // Samples beyond the surface repeat its edge pixels; without this a smoothing filter would mix
  // transparency into the borders.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

RectF ToRectF(const Rect& r) { return RectF{double(r.left), double(r.top), double(r.Width()), double(r.Height())}; }

// The emptiness tests keep zero out of the divisions in ScaledPattern, and the overlap test
// guarantees that PaintScaled has at least one source pixel to sample.
bool Usable(const Rect& dest, const Surface& source, const Rect& sourceRect) {
  return !dest.IsEmpty() && !sourceRect.IsEmpty() && source.IsValid() &&
         !sourceRect.Intersect(source.Bounds()).IsEmpty();
}

// Draws `sourceRect` of `source` into the device rectangle `dest` with the
// operator, ignoring the transform.
void PaintScaled(DrawContext::Impl& ctx, const Rect& dest, cairo_surface_t* source,
                 const Rect& sourceRect, cairo_operator_t op, cairo_filter_t filter, double alpha) {
  cairo_t* cr = ctx.cr;
  // The save and restore pair confines the identity transform, the clip, the source and the
  // operator to this call. The clip already set on the context still applies, since cairo only
  // ever narrows it.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
  cairo_clip(cr);
  // Sample only inside the source rectangle: a filter must not pull in the
  // pixels around it.
  Rect inside = sourceRect.Intersect(Rect{0, 0, cairo_image_surface_get_width(source),
                                          cairo_image_surface_get_height(source)});
  cairo_surface_t* part = cairo_surface_create_for_rectangle(
      source, inside.left, inside.top, inside.Width(), inside.Height());
  // The source rectangle is re-expressed relative to the cut-out part at its full size, so the
  // scale stays the same when it hangs over the edge. A left of -2 with the part starting at 0
  // stays -2, and those two columns are filled by the padding.
  RectF partRect{double(sourceRect.left - inside.left), double(sourceRect.top - inside.top),
                 double(sourceRect.Width()), double(sourceRect.Height())};
  cairo_pattern_t* pattern = ScaledPattern(part, ToRectF(dest), partRect, filter);
  // The pattern holds its own reference to the part, so ours can be dropped before painting.
  cairo_surface_destroy(part);
  cairo_set_source(cr, pattern);
  cairo_set_operator(cr, op);
  if (alpha >= 1.0) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

// At equal size each destination pixel matches one source pixel, so nearest sampling copies
// exactly; only real scaling needs smoothing.
cairo_filter_t FilterFor(const Rect& dest, const Rect& sourceRect) {
  bool sameSize = dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height();
  return sameSize ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
}

}  // namespace

// The transform plays no part here: both positions are taken as pixel coordinates.
void DrawContext::BitBlt(Point dest, int32_t width, int32_t height, const Surface& source,
                         Point sourcePos, BlitOp op) {
  if (!impl_->cr || !source.IsValid() || width <= 0 || height <= 0) return;
  Rect area = Rect::FromSize(dest.x, dest.y, width, height);
  // Only the part whose source pixels exist is touched.
  Rect sourceArea = Rect::FromSize(sourcePos.x, sourcePos.y, width, height).Intersect(source.Bounds());
  if (sourceArea.IsEmpty()) return;
  // The offset from source to destination stays fixed while the area shrinks. Copying 8 columns
  // from source x -3 to x 10 leaves source columns 0 to 5, and with dx 13 the destination becomes
  // 13 to 18.
  int32_t dx = dest.x - sourcePos.x, dy = dest.y - sourcePos.y;
  area = area.Intersect(Rect{sourceArea.left + dx, sourceArea.top + dy, sourceArea.right + dx,
                             sourceArea.bottom + dy});
  // Copying within one surface reads a snapshot, so overlapping areas work.
  std::optional<Surface> snapshot;
  if (NativeSurface(source) == NativeSurface(*impl_->target)) snapshot = source.Clone();
  const Surface& from = snapshot ? *snapshot : source;
  // The clip rectangles are already limited to the target, and the area to existing source pixels,
  // so neither row pointer is null and no column falls outside.
  for (const Rect& clip : impl_->ClipRects()) {
    Rect part = clip.Intersect(area);
    for (int32_t y = part.top; y < part.bottom; ++y) {
      uint32_t* row = impl_->target->Row(y);
      const uint32_t* srcRow = from.Row(y - dy);
      for (int32_t x = part.left; x < part.right; ++x) row[x] = CombinePixels(row[x], srcRow[x - dx], op);
    }
  }
}

// The SOURCE operator replaces destination pixels, alpha included, instead of blending over them.
void DrawContext::StretchBlt(const Rect& dest, const Surface& source, const Rect& sourceRect) {
  if (!impl_->cr || !Usable(dest, source, sourceRect)) return;
  PaintScaled(*impl_, dest, NativeSurface(source), sourceRect, CAIRO_OPERATOR_SOURCE,
              FilterFor(dest, sourceRect), 1.0);
}

// The constant alpha multiplies the alpha each source pixel already has: 255 leaves it unchanged,
// 128 scales it to about half, and 0 returns early because nothing would show.
void DrawContext::AlphaBlend(const Rect& dest, const Surface& source, const Rect& sourceRect,
                             uint8_t constantAlpha) {
  if (!impl_->cr || !Usable(dest, source, sourceRect) || constantAlpha == 0) return;
  PaintScaled(*impl_, dest, NativeSurface(source), sourceRect, CAIRO_OPERATOR_OVER,
              FilterFor(dest, sourceRect), constantAlpha / 255.0);
}

void DrawContext::TransparentBlt(const Rect& dest, const Surface& source, const Rect& sourceRect,
                                 Argb transparentColor) {
  if (!impl_->cr || !Usable(dest, source, sourceRect)) return;
  Rect part = sourceRect.Intersect(source.Bounds());
  // The key is applied to a temporary copy of just the visible part, which leaves the source
  // untouched.
  Surface keyed(part.Width(), part.Height());
  for (int32_t y = 0; y < part.Height(); ++y) {
    const uint32_t* from = source.Row(part.top + y);
    uint32_t* to = keyed.Row(y);
    for (int32_t x = 0; x < part.Width(); ++x) {
      uint32_t pixel = from[part.left + x];
      // The comparison uses straight colour without alpha, so a translucent pixel of the key
      // colour is dropped too.
      bool isKey = (Unpremultiply(pixel) & 0x00FFFFFFu) == (transparentColor & 0x00FFFFFFu);
      to[x] = isKey ? 0 : pixel;
    }
  }
  Rect keyedRect{sourceRect.left - part.left, sourceRect.top - part.top,
                 sourceRect.right - part.left, sourceRect.bottom - part.top};
  // Nearest sampling keeps keyed pixels from bleeding into their neighbours.
  PaintScaled(*impl_, dest, NativeSurface(keyed), keyedRect, CAIRO_OPERATOR_OVER,
              CAIRO_FILTER_NEAREST, 1.0);
}

// The destination is in user space, so translation and rotation apply to both the clip and the
// picture. The pattern covers the whole source surface, so smoothing at the edge of the source
// rectangle may take in pixels just outside it.
void DrawContext::DrawSurface(const Surface& source, const RectF& dest, const RectF& sourceRect,
                              double opacity) {
  if (!impl_->cr || !source.IsValid() || dest.width <= 0 || dest.height <= 0 ||
      sourceRect.width <= 0 || sourceRect.height <= 0 || opacity <= 0) {
    return;
  }
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(cr);
  cairo_pattern_t* pattern = ScaledPattern(NativeSurface(source), dest, sourceRect, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  if (opacity >= 1.0) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

void DrawContext::DrawSurface(const Surface& source, const RectF& dest) {
  DrawSurface(source, dest, RectF{0, 0, double(source.Width()), double(source.Height())});
}

}  // namespace vexgfx
