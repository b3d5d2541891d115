#pragma once
// A GDI-like drawing context on a surface (a window's pixel buffer or an
// offscreen surface). Integer calls follow GDI: a rectangle covers left to
// right - 1, a line leaves out its last pixel, outlines use the pen, fills the
// brush, drawing is aliased unless anti-aliasing is switched on. The picture
// API (the RectF calls, transforms, anti-aliasing) works on the same context.
//
// Clipping is in device pixels and ignores the transform. Blits (BitBlt,
// StretchBlt, AlphaBlend, TransparentBlt) work in device pixels too; only
// DrawSurface follows the transform. A context is used by one thread at a
// time; the surface must outlive it.
#include "vexor/gfx/color.h"
#include "vexor/gfx/export.h"
#include "vexor/gfx/font.h"
#include "vexor/gfx/geometry.h"
#include "vexor/gfx/region.h"
#include "vexor/gfx/surface.h"
#include "vexor/gfx/text_format.h"
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vexgfx {

enum class PenStyle { Solid, Dash, Dot, Null };

struct Pen {
  Argb color = 0xFF000000;
  double width = 1;
  PenStyle style = PenStyle::Solid;
  // A custom dash pattern (on, off, ... in pixels, not in pen widths)
  // replaces the style's.
  std::vector<double> dashes;

  static Pen Solid(Argb c, double w = 1) { return Pen{c, w, PenStyle::Solid, {}}; }
  static Pen Dashed(Argb c, double w, std::vector<double> pattern) {
    return Pen{c, w, PenStyle::Solid, std::move(pattern)};
  }
  static Pen None() { return Pen{0, 1, PenStyle::Null, {}}; }
};

struct Brush {
  Argb color = 0xFFFFFFFF;
  bool hollow = false;  // the hollow (null) brush fills nothing
  static Brush Hollow() { return Brush{0, true}; }
  static Brush Solid(Argb c) { return Brush{c, false}; }
};

// How pen and brush pixels meet what is drawn: Copy writes the colour
// (blended by its alpha), NotXorPen writes NOT(pen XOR screen) so drawing the
// same shape twice restores the screen (rubber bands).
enum class RasterOp { Copy, NotXorPen };

// Pixel operations of BitBlt: Copy replaces (alpha included), Paint ORs the
// source into the destination, And ANDs it, Invert XORs it.
enum class BlitOp { Copy, Paint, And, Invert };

// A text as DrawText or DrawHtmlText laid it out: the box it was given,
// where its ink fell (device pixels; empty when nothing was inked),
// whether the layout shortened it with "…" and how many of its characters
// the font has no glyph for (drawn as boxes).
struct DrawnText {
  std::string_view text;  // as given (HTML-lite markup included)
  Rect box;
  Rect ink;
  bool ellipsized = false;
  bool ellipsizedInTheMiddle = false;  // DT_PATH_ELLIPSIS
  int missingGlyphs = 0;
  // Shortened, or its ink runs out of the box by more than a pixel (the
  // overhang anti-aliasing and slanted glyphs may have).
  VEXGFX_API bool Cut() const;
};
using TextObserver = std::function<void(const DrawnText&)>;

class VEXGFX_API DrawContext {
 public:
  explicit DrawContext(Surface& target);
  ~DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  bool IsValid() const;
  Surface& target();

  // State; Save/Restore keep pen, brush, raster op, anti-aliasing, the
  // transform, the clip and the current position.
  void SetPen(const Pen& pen);
  const Pen& pen() const;
  void SetBrush(const Brush& brush);
  const Brush& brush() const;
  void SetRasterOp(RasterOp op);
  void SetAntialias(bool on);       // shapes and images; off by default
  void SetTextAntialias(bool on);   // on by default
  void Translate(double dx, double dy);
  void Rotate(double degrees);      // clockwise on screen
  void ResetTransform();
  void Save();
  void Restore();

  // Clip: every call narrows the current clip.
  void IntersectClip(const Rect& rect);
  void IntersectClip(const Region& region);
  void IntersectRoundClip(const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
  // The clip in device pixels (the whole surface when none is set).
  Region ClipRegion() const;

  // Fills (the colour given, not the brush) and GDI shapes.
  void FillRect(const Rect& rect, Argb color);
  void FillRegion(const Region& region, Argb color);
  void MoveTo(Point p);
  void LineTo(Point p);
  Point CurrentPosition() const;
  void Polyline(const std::vector<Point>& points);
  void Rectangle(const Rect& rect);
  void RoundRect(const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
  void Ellipse(const Rect& rect);
  void Polygon(const std::vector<Point>& points, FillMode mode = FillMode::Alternate);
  // A line from the current position to the arc's start, then the arc of the
  // circle around `centre`; angles in degrees, counter-clockwise on screen
  // from the positive x axis. The current position ends at the arc's end.
  void AngleArc(Point centre, double radius, double startDegrees, double sweepDegrees);

  // Picture-API shapes in floating point, following the transform.
  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawRectangle(const RectF& rect);
  void FillRectangle(const RectF& rect, Argb color);
  void DrawEllipse(const RectF& box);
  void FillEllipse(const RectF& box, Argb color);
  // Arc of the ellipse in `box`, angles in degrees clockwise on screen.
  void DrawArc(const RectF& box, double startDegrees, double sweepDegrees);
  // Open polyline through the points / closed outline / filled polygon.
  void DrawLines(const std::vector<PointF>& points);
  void DrawPolygon(const std::vector<PointF>& points);
  void FillPolygon(const std::vector<PointF>& points, Argb color,
                   FillMode mode = FillMode::Alternate);

  // Pixels (colours not premultiplied), outside the clip or surface: 0 / nothing.
  Argb GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, Argb color);

  void BitBlt(Point dest, int32_t width, int32_t height, const Surface& source, Point sourcePos,
              BlitOp op = BlitOp::Copy);
  // Copies with scaling (smoothly filtered), replacing the destination.
  void StretchBlt(const Rect& dest, const Surface& source, const Rect& sourceRect);
  // Blends the source over the destination by its own alpha times
  // constantAlpha / 255, with scaling.
  void AlphaBlend(const Rect& dest, const Surface& source, const Rect& sourceRect,
                  uint8_t constantAlpha = 255);
  // Copies with scaling, leaving out source pixels whose colour (alpha
  // ignored) equals `transparentColor`.
  void TransparentBlt(const Rect& dest, const Surface& source, const Rect& sourceRect,
                      Argb transparentColor);
  // Picture API: draws `sourceRect` of the source into `dest` (transform,
  // anti-aliasing and smooth scaling apply), blended with `opacity` 0..1.
  void DrawSurface(const Surface& source, const RectF& dest, const RectF& sourceRect,
                   double opacity = 1.0);
  void DrawSurface(const Surface& source, const RectF& dest);

  // GDI text with DT_ flags into `rect` (UTF-8 text). Returns the height of
  // the text. With DT_CALCRECT nothing is drawn and `rect` becomes the text's
  // extent (right and bottom moved). DT_VCENTER and DT_BOTTOM also place
  // multi-line text. Unless DT_NOPREFIX, "&x" underlines x and "&&" is "&".
  int32_t DrawText(std::string_view text, Rect& rect, uint32_t flags, const Font& font, Argb color);
  // Picture-API text in a box (transform applies; a box width or height of 0
  // means no limit in that direction).
  void DrawString(std::string_view text, const Font& font, const RectF& box,
                  const StringFormat& format, Argb color);
  // Told of every text DrawText and DrawHtmlText draw (not of measuring);
  // none by default.
  void SetTextObserver(TextObserver observer);

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  int32_t DrawTextLocked(std::string_view text, Rect& rect, uint32_t flags, const Font& font, Argb color,
                         std::optional<DrawnText>* drawn);
  std::unique_ptr<Impl> impl_;
};

// Extent of text laid out as DrawText would (DT_CALCRECT) without a surface.
VEXGFX_API Rect MeasureText(std::string_view text, const Rect& rect, uint32_t flags, const Font& font);
// Extent of text on one line, '&' as it stands, as DrawText draws it with
// DT_SINGLELINE | DT_NOPREFIX however wide its box: from 0, 0 to the width
// and height in whole pixels, rounded up.
VEXGFX_API Rect MeasureTextLine(std::string_view text, const Font& font);
// Where a caret stands before each character of a one-line text and after
// its last (one value per character, counted in code points, and one more),
// in whole pixels from the text's start, as DrawText draws the line: the
// line is laid out once, however long it is.
VEXGFX_API std::vector<int32_t> MeasureCaretStops(std::string_view text, const Font& font);
// Size of text laid out as DrawString would, at the box's origin.
VEXGFX_API RectF MeasureString(std::string_view text, const Font& font, const RectF& box,
                               const StringFormat& format);

}  // namespace vexgfx
