#pragma once
// Drawing primitives for the client's resource pictures. Every glyph is
// drawn into a cell given as a rectangle, in coordinates scaled to the
// cell's shorter side (0..1 across it, centred), so one glyph serves every
// size a layout asks for.
#include <cairo.h>

#include <cstdint>
#include <vector>

namespace imagegen {

struct Cell {
  double x = 0, y = 0, w = 0, h = 0;
};

// The look of a state cell: the toolkit draws these states of a control.
enum class CellState { Normal, Hot, Pushed, Disabled };

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};
Colour Rgb(uint32_t rgb, double alpha = 1.0);

namespace palette {
inline constexpr uint32_t kAccent = 0xFF860D;   // the client's orange
inline constexpr uint32_t kBlue = 0x2D6CDF;
inline constexpr uint32_t kText = 0x525252;
inline constexpr uint32_t kGrey = 0x919191;
inline constexpr uint32_t kLine = 0xB8C4D6;
inline constexpr uint32_t kPale = 0xE6EAF0;
inline constexpr uint32_t kGreen = 0x2EB872;
inline constexpr uint32_t kRed = 0xE64340;
inline constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace palette

// A painter over one cell: unit coordinates map into the square of the
// cell's shorter side, centred.
class Glyph {
 public:
  Glyph(cairo_t* cr, const Cell& cell);
  ~Glyph();
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  void Circle(double cx, double cy, double r, const Colour& fill);
  void Ring(double cx, double cy, double r, double width, const Colour& stroke);
  void RoundRect(double x, double y, double w, double h, double radius, const Colour& fill);
  void RoundFrame(double x, double y, double w, double h, double radius, double width, const Colour& stroke);
  void Line(double x1, double y1, double x2, double y2, double width, const Colour& stroke);
  void Polyline(const std::vector<double>& points, double width, const Colour& stroke);
  void Polygon(const std::vector<double>& points, const Colour& fill);

 private:
  cairo_t* cr_;
};

// Fills a whole cell (the picture's own coordinates) with a rounded box.
void FillCellBox(cairo_t* cr, const Cell& cell, double radius, const Colour& fill);
void FrameCellBox(cairo_t* cr, const Cell& cell, double radius, double width, const Colour& stroke);

}  // namespace imagegen
