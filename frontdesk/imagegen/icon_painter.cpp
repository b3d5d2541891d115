/*
 * Turns unit-square shapes into cairo fills and strokes. A Glyph sets up the scaled coordinates
 * for its lifetime, and each of its drawing calls starts a new path, sets its own colour and
 * width, and paints at once, so no shape leaks into the next. The two cell box functions share the
 * rounded path but work in the context's current coordinates, without the scaling.
 */
#include "icon_painter.h"

#include <algorithm>
#include <cmath>

namespace imagegen {

namespace {

// Adds four corner arcs clockwise from the top right; cairo joins each arc to the last with a
// straight line, which forms the sides. The radius is capped at half the shorter side: a 0.2 by
// 0.5 box asked for 0.14 gets 0.1.
void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
  radius = std::min({radius, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Leaves the path open, so a caller wanting a closed shape must close it. An unpaired last number
// is ignored.
void PointsPath(cairo_t* cr, const std::vector<double>& points) {
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    if (i == 0) {
      cairo_move_to(cr, points[i], points[i + 1]);
    } else {
      cairo_line_to(cr, points[i], points[i + 1]);
    }
  }
}

}  // namespace

// Splits 0xRRGGBB into fractions: 0xFF860D gives 1.0, about 0.525 and about 0.051. Bits above the
// low 24 are ignored.
Colour Rgb(uint32_t rgb, double alpha) {
  return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Translates before scaling, so the offset is in the cell's own units: a 40 by 24 cell has side 24
// and is shifted 8 to the right. Width and height must be positive, since cairo rejects a scale of
// 0.
Glyph::Glyph(cairo_t* cr, const Cell& cell) : cr_(cr) {
  const double side = std::min(cell.w, cell.h);
  cairo_save(cr_);
  cairo_translate(cr_, cell.x + (cell.w - side) / 2, cell.y + (cell.h - side) / 2);
  cairo_scale(cr_, side, side);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

// Undoes the constructor's save, so a Glyph must end before its context is used in picture
// coordinates or destroyed.
Glyph::~Glyph() { cairo_restore(cr_); }

void Glyph::Circle(double cx, double cy, double r, const Colour& fill) {
  cairo_new_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
  SetColour(cr_, fill);
  cairo_fill(cr_);
}

void Glyph::Ring(double cx, double cy, double r, double width, const Colour& stroke) {
  cairo_new_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
  cairo_set_line_width(cr_, width);
  SetColour(cr_, stroke);
  cairo_stroke(cr_);
}

void Glyph::RoundRect(double x, double y, double w, double h, double radius, const Colour& fill) {
  cairo_new_path(cr_);
  RoundedPath(cr_, x, y, w, h, radius);
  SetColour(cr_, fill);
  cairo_fill(cr_);
}

void Glyph::RoundFrame(double x, double y, double w, double h, double radius, double width, const Colour& stroke) {
  cairo_new_path(cr_);
  RoundedPath(cr_, x, y, w, h, radius);
  cairo_set_line_width(cr_, width);
  SetColour(cr_, stroke);
  cairo_stroke(cr_);
}

void Glyph::Line(double x1, double y1, double x2, double y2, double width, const Colour& stroke) {
  Polyline({x1, y1, x2, y2}, width, stroke);
}

void Glyph::Polyline(const std::vector<double>& points, double width, const Colour& stroke) {
  cairo_new_path(cr_);
  PointsPath(cr_, points);
  cairo_set_line_width(cr_, width);
  SetColour(cr_, stroke);
  cairo_stroke(cr_);
}

void Glyph::Polygon(const std::vector<double>& points, const Colour& fill) {
  cairo_new_path(cr_);
  PointsPath(cr_, points);
  cairo_close_path(cr_);
  SetColour(cr_, fill);
  cairo_fill(cr_);
}

void FillCellBox(cairo_t* cr, const Cell& cell, double radius, const Colour& fill) {
  cairo_new_path(cr);
  RoundedPath(cr, cell.x, cell.y, cell.w, cell.h, radius);
  SetColour(cr, fill);
  cairo_fill(cr);
}

void FrameCellBox(cairo_t* cr, const Cell& cell, double radius, double width, const Colour& stroke) {
  cairo_new_path(cr);
  // A stroke lies half on each side of its path, so the path is inset by half the width: with
  // width 2 it runs 1 inside the cell and the outer edge meets the cell's border.
  RoundedPath(cr, cell.x + width / 2, cell.y + width / 2, cell.w - width, cell.h - width, radius);
  cairo_set_line_width(cr, width);
  SetColour(cr, stroke);
  cairo_stroke(cr);
}

}  // namespace imagegen
