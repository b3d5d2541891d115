#pragma once
// Inside of DrawContext, shared by its implementation files.
#include "native.h"
#include "vexor/gfx/draw_context.h"
#include <pango/pangocairo.h>
#include <optional>

namespace vexgfx {

struct DrawContext::Impl {
  Surface* target = nullptr;
  cairo_t* cr = nullptr;

  struct State {
    Pen pen;
    Brush brush;
    RasterOp rop = RasterOp::Copy;
    bool antialias = false;
    bool textAntialias = true;
    Point current;
    std::optional<Region> clip;  // device pixels; none = whole surface
  };
  State state;
  std::vector<State> saved;
  TextObserver textObserver;

  // Rectangles of the clip in device pixels, limited to the surface.
  std::vector<Rect> ClipRects() const;
  bool InClip(Point p) const {
    return target->Bounds().Contains(p) && (!state.clip || state.clip->Contains(p));
  }
  void ApplyAntialias();
  void SetSourceColor(Argb color);
  // Pen settings (width, dashes, caps) on the cairo context; false for the
  // null pen.
  bool ApplyPen();
  // Strokes / fills the current cairo path with the pen or a colour under the
  // raster op, then clears the path.
  void StrokePath();
  void FillPath(Argb color, FillMode mode);
  // Raster-op drawing: renders the current path as a mask and combines the
  // covered pixels with `color`.
  void MaskedRasterOp(Argb color, bool stroke);
  // How the laid-out text fell in its box, when an observer wants to know
  // (under the text lock), and telling the observer (outside it).
  std::optional<DrawnText> DrawnTextOf(std::string_view text, const Rect& box, PangoLayout* layout, double originX,
                                       double originY) const;
  void TellObserver(const std::optional<DrawnText>& drawn) const;
};

// Offset that puts a line of the given width on whole pixels.
inline double PixelOffset(double penWidth) {
  return (static_cast<int64_t>(penWidth + 0.5) % 2 == 1) ? 0.5 : 0.0;
}

}  // namespace vexgfx
