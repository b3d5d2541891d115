/*
 * Draws small symbols as strokes and filled shapes through the Glyph painter, with points given as
 * x, y pairs in a unit square where y grows downwards. Each function places its shapes directly.
 * Later shapes cover earlier ones, so call order matters wherever a second colour lies on top. The
 * glyphs that take a direction are defined pointing right and turned by a shared helper before
 * drawing. Nothing is kept between calls.
 */
#include "glyphs.h"

#include <cmath>

namespace imagegen {

namespace {

// Base line width as a fraction of the painter's square, so it scales with the picture: in a
// 32-pixel square 0.11 gives about 3.5 pixels. Glyphs with finer detail multiply it down.
constexpr double kStroke = 0.11;

// Moves each point to be relative to the centre (0.5, 0.5), turns it and moves it back. For Down,
// a tip at (0.66, 0.5) becomes (0.16, 0), then (0, 0.16), and ends at (0.5, 0.66), which is below
// the centre because y grows downwards.
std::vector<double> Turned(std::vector<double> points, Direction d) {
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const double x = points[i] - 0.5, y = points[i + 1] - 0.5;
    double nx = x, ny = y;
    switch (d) {
      case Direction::Right: break;
      // Left is a mirror image, not a half turn. The two look the same for the chevron and the
      // triangle, because both are symmetric about y = 0.5; a shape without that symmetry would
      // come out flipped.
      case Direction::Left: nx = -x; ny = y; break;
      case Direction::Down: nx = -y; ny = x; break;
      case Direction::Up: nx = y; ny = -x; break;
    }
    points[i] = nx + 0.5;
    points[i + 1] = ny + 0.5;
  }
  return points;
}

}  // namespace

void PlusGlyph(Glyph& g, const Colour& c) {
  g.Line(0.5, 0.2, 0.5, 0.8, kStroke, c);
  g.Line(0.2, 0.5, 0.8, 0.5, kStroke, c);
}

void CrossGlyph(Glyph& g, const Colour& c) {
  g.Line(0.28, 0.28, 0.72, 0.72, kStroke, c);
  g.Line(0.72, 0.28, 0.28, 0.72, kStroke, c);
}

void TickGlyph(Glyph& g, const Colour& c) { g.Polyline({0.22, 0.52, 0.42, 0.72, 0.78, 0.3}, 0.14, c); }

void ChevronGlyph(Glyph& g, Direction d, const Colour& c) {
  g.Polyline(Turned({0.38, 0.22, 0.66, 0.5, 0.38, 0.78}, d), kStroke * 1.2, c);
}

void TriangleGlyph(Glyph& g, Direction d, const Colour& c) {
  g.Polygon(Turned({0.3, 0.18, 0.78, 0.5, 0.3, 0.82}, d), c);
}

void PlayGlyph(Glyph& g, const Colour& c) { g.Polygon({0.36, 0.24, 0.76, 0.5, 0.36, 0.76}, c); }

void PauseGlyph(Glyph& g, const Colour& c) {
  g.RoundRect(0.3, 0.25, 0.13, 0.5, 0.03, c);
  g.RoundRect(0.57, 0.25, 0.13, 0.5, 0.03, c);
}

// The handle starts about 0.21 from the ring's centre, inside the ring's stroke (0.2 plus or minus
// 0.055), so the two join without a gap.
void SearchGlyph(Glyph& g, const Colour& c) {
  g.Ring(0.44, 0.44, 0.2, kStroke, c);
  g.Line(0.59, 0.59, 0.78, 0.78, kStroke * 1.2, c);
}

void TrashGlyph(Glyph& g, const Colour& c) {
  g.Line(0.22, 0.3, 0.78, 0.3, kStroke * 0.8, c);
  g.Line(0.42, 0.2, 0.58, 0.2, kStroke * 0.8, c);
  g.RoundFrame(0.3, 0.3, 0.4, 0.5, 0.05, kStroke * 0.8, c);
  g.Line(0.43, 0.42, 0.43, 0.68, kStroke * 0.6, c);
  g.Line(0.57, 0.42, 0.57, 0.68, kStroke * 0.6, c);
}

void PencilGlyph(Glyph& g, const Colour& c) {
  g.Polygon({0.62, 0.2, 0.8, 0.38, 0.4, 0.78, 0.2, 0.8, 0.22, 0.6}, c);
  g.Line(0.2, 0.86, 0.8, 0.86, kStroke * 0.5, c);
}

void PhoneGlyph(Glyph& g, const Colour& c) {
  g.RoundFrame(0.32, 0.14, 0.36, 0.72, 0.07, kStroke * 0.8, c);
  g.Circle(0.5, 0.74, 0.04, c);
}

// The body is shared by both states; to its right go two sound waves when on, or a small cross
// when off.
void SpeakerGlyph(Glyph& g, bool on, const Colour& c) {
  g.Polygon({0.18, 0.4, 0.32, 0.4, 0.5, 0.24, 0.5, 0.76, 0.32, 0.6, 0.18, 0.6}, c);
  if (on) {
    g.Polyline({0.62, 0.38, 0.68, 0.5, 0.62, 0.62}, kStroke * 0.7, c);
    g.Polyline({0.72, 0.28, 0.82, 0.5, 0.72, 0.72}, kStroke * 0.7, c);
  } else {
    g.Line(0.62, 0.4, 0.82, 0.6, kStroke * 0.7, c);
    g.Line(0.82, 0.4, 0.62, 0.6, kStroke * 0.7, c);
  }
}

// The corner radius 0.1 is half the body's width of 0.2, which makes the body a capsule. The muted
// state adds a slash in the same colour, so it shows only where it leaves the body and stand.
void MicGlyph(Glyph& g, bool on, const Colour& c) {
  g.RoundRect(0.4, 0.16, 0.2, 0.42, 0.1, c);
  g.Polyline({0.3, 0.46, 0.32, 0.58, 0.5, 0.68, 0.68, 0.58, 0.7, 0.46}, kStroke * 0.6, c);
  g.Line(0.5, 0.68, 0.5, 0.82, kStroke * 0.6, c);
  if (!on) g.Line(0.22, 0.2, 0.78, 0.8, kStroke * 0.7, c);
}

void InfoGlyph(Glyph& g, const Colour& c) {
  g.Ring(0.5, 0.5, 0.38, kStroke * 0.7, c);
  g.Circle(0.5, 0.32, 0.06, c);
  g.Line(0.5, 0.46, 0.5, 0.7, kStroke, c);
}

void WarningGlyph(Glyph& g, const Colour& c) {
  g.Polygon({0.5, 0.14, 0.88, 0.82, 0.12, 0.82}, c);
  // The exclamation mark is white whatever colour is passed, and must follow the triangle or the
  // fill would cover it.
  const Colour white = Rgb(palette::kWhite);
  g.Line(0.5, 0.38, 0.5, 0.6, kStroke, white);
  g.Circle(0.5, 0.71, 0.05, white);
}

void GridGlyph(Glyph& g, int rows, int columns, const Colour& c) {
  const double left = 0.18, top = 0.18, size = 0.64, gap = 0.04;
  // The gaps come off the 0.64 span before it is divided: 3 columns give (0.64 - 0.08) / 3, about
  // 0.187 each. Both counts must be at least 1 and stay below 17, where 16 gaps of 0.04 use up the
  // whole span.
  const double w = (size - gap * (columns - 1)) / columns, h = (size - gap * (rows - 1)) / rows;
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < columns; ++col) g.RoundRect(left + col * (w + gap), top + r * (h + gap), w, h, 0.02, c);
  }
}

void PictureGlyph(Glyph& g, const Colour& c) {
  g.RoundFrame(0.14, 0.22, 0.72, 0.56, 0.05, kStroke * 0.6, c);
  g.Polygon({0.2, 0.72, 0.42, 0.46, 0.58, 0.62, 0.66, 0.54, 0.8, 0.72}, c);
  g.Circle(0.66, 0.36, 0.06, c);
}

void CameraGlyph(Glyph& g, const Colour& c) {
  g.RoundRect(0.14, 0.32, 0.52, 0.38, 0.06, c);
  g.Polygon({0.66, 0.44, 0.86, 0.32, 0.86, 0.7, 0.66, 0.58}, c);
}

void PersonGlyph(Glyph& g, const Colour& c) {
  g.Circle(0.5, 0.34, 0.16, c);
  g.RoundRect(0.22, 0.56, 0.56, 0.3, 0.14, c);
}

void EyeGlyph(Glyph& g, bool open, const Colour& c) {
  // Polyline leaves its path open, so the first point (0.12, 0.5) is repeated at the end to close
  // the outline.
  g.Polyline({0.12, 0.5, 0.3, 0.3, 0.5, 0.24, 0.7, 0.3, 0.88, 0.5, 0.7, 0.7, 0.5, 0.76, 0.3, 0.7, 0.12, 0.5}, kStroke * 0.7, c);
  g.Circle(0.5, 0.5, 0.12, c);
  if (!open) g.Line(0.2, 0.2, 0.8, 0.8, kStroke * 0.8, c);
}

void FlagGlyph(Glyph& g, const Colour& c) {
  g.Line(0.28, 0.16, 0.28, 0.86, kStroke * 0.8, c);
  g.Polygon({0.28, 0.18, 0.78, 0.3, 0.28, 0.5}, c);
}

void BellGlyph(Glyph& g, const Colour& c) {
  g.Polygon({0.5, 0.16, 0.68, 0.28, 0.72, 0.62, 0.82, 0.72, 0.18, 0.72, 0.28, 0.62, 0.32, 0.28}, c);
  g.Circle(0.5, 0.8, 0.07, c);
}

void ChipGlyph(Glyph& g, const Colour& c) {
  g.RoundFrame(0.26, 0.26, 0.48, 0.48, 0.06, kStroke * 0.7, c);
  g.RoundRect(0.4, 0.4, 0.2, 0.2, 0.03, c);
  // Each position gives one pin on all four sides, which keeps the pins aligned across the chip.
  for (double p : {0.38, 0.5, 0.62}) {
    g.Line(p, 0.12, p, 0.24, kStroke * 0.5, c);
    g.Line(p, 0.76, p, 0.88, kStroke * 0.5, c);
    g.Line(0.12, p, 0.24, p, kStroke * 0.5, c);
    g.Line(0.76, p, 0.88, p, kStroke * 0.5, c);
  }
}

void ReportGlyph(Glyph& g, const Colour& c) {
  g.RoundFrame(0.2, 0.14, 0.6, 0.72, 0.05, kStroke * 0.7, c);
  g.Line(0.34, 0.66, 0.34, 0.52, kStroke * 0.8, c);
  g.Line(0.5, 0.66, 0.5, 0.36, kStroke * 0.8, c);
  g.Line(0.66, 0.66, 0.66, 0.46, kStroke * 0.8, c);
}

void FolderGlyph(Glyph& g, bool open, const Colour& c) {
  g.Polygon({0.12, 0.26, 0.4, 0.26, 0.48, 0.34, 0.88, 0.34, 0.88, 0.78, 0.12, 0.78}, c);
  // The open front is half-transparent white, so it lightens the body drawn before it and leaves
  // the folder's colour showing through.
  if (open) g.Polygon({0.2, 0.46, 0.96, 0.46, 0.86, 0.78, 0.12, 0.78}, Rgb(palette::kWhite, 0.5));
}

void BluetoothGlyph(Glyph& g, const Colour& c) {
  // One unbroken stroke: the two long diagonals cross the upright at its middle, so the order of
  // the points is what forms the sign.
  g.Polyline({0.3, 0.32, 0.68, 0.66, 0.5, 0.84, 0.5, 0.16, 0.68, 0.34, 0.3, 0.68}, kStroke * 0.7, c);
}

void DownloadGlyph(Glyph& g, const Colour& c) {
  g.Line(0.5, 0.16, 0.5, 0.6, kStroke, c);
  g.Polyline({0.3, 0.42, 0.5, 0.62, 0.7, 0.42}, kStroke, c);
  g.Line(0.22, 0.8, 0.78, 0.8, kStroke, c);
}

// Both arrows are drawn in either state so the size stays the same; the active one takes the given
// colour, up for ascending and down for descending, and the other the pale line colour.
void SortGlyph(Glyph& g, bool descending, const Colour& c) {
  const Colour dim = Rgb(palette::kLine);
  g.Polygon({0.5, 0.14, 0.72, 0.42, 0.28, 0.42}, descending ? dim : c);
  g.Polygon({0.28, 0.58, 0.72, 0.58, 0.5, 0.86}, descending ? c : dim);
}

void ClipboardGlyph(Glyph& g, const Colour& c) {
  g.RoundFrame(0.24, 0.18, 0.52, 0.68, 0.05, kStroke * 0.7, c);
  g.RoundRect(0.38, 0.12, 0.24, 0.12, 0.03, c);
  g.Polyline({0.34, 0.52, 0.46, 0.64, 0.66, 0.4}, kStroke * 0.8, c);
}

void WaveGlyph(Glyph& g, const Colour& c) {
  const double heights[] = {0.2, 0.44, 0.3, 0.56, 0.24};
  for (int i = 0; i < 5; ++i) {
    const double x = 0.2 + i * 0.15, h = heights[i];
    g.Line(x, 0.5 - h / 2, x, 0.5 + h / 2, kStroke * 0.8, c);
  }
}

void EnvelopeGlyph(Glyph& g, const Colour& c) {
  g.RoundFrame(0.14, 0.26, 0.72, 0.48, 0.04, kStroke * 0.7, c);
  g.Polyline({0.16, 0.3, 0.5, 0.56, 0.84, 0.3}, kStroke * 0.7, c);
}

void RestoreGlyph(Glyph& g, const Colour& c) {
  g.Polyline({0.38, 0.3, 0.38, 0.22, 0.78, 0.22, 0.78, 0.6, 0.7, 0.6}, kStroke * 0.6, c);
  g.RoundFrame(0.22, 0.38, 0.4, 0.38, 0.02, kStroke * 0.6, c);
}

void ReloadGlyph(Glyph& g, const Colour& c) {
  // Three quarters of a ring from the top, clockwise, then its arrowhead.
  std::vector<double> arc;
  for (int i = 0; i <= 18; ++i) {
    // The 18 steps are 15 degrees each, from -90 to 180 degrees, so the arc runs from (0.5, 0.22)
    // to (0.22, 0.5). Increasing angles go clockwise because y grows downwards.
    const double angle = -M_PI / 2 + i * (1.5 * M_PI / 18);
    arc.push_back(0.5 + 0.28 * std::cos(angle));
    arc.push_back(0.5 + 0.28 * std::sin(angle));
  }
  g.Polyline(arc, kStroke * 0.9, c);
  // The head sits on the arc's starting point, its base centred on the stroke at y = 0.22 and its
  // tip to the left, so the arrow points anticlockwise into the open quarter.
  g.Polygon({0.5, 0.08, 0.5, 0.36, 0.32, 0.22}, c);
}

void SpinnerGlyph(Glyph& g, int frame, const Colour& c) {
  for (int i = 0; i < 8; ++i) {
    const double angle = i * M_PI / 4 - M_PI / 2;
    // Age counts how many dots back from the current one this dot lies; adding 8 keeps it from
    // going negative for frames of 0 or more. In frame 2, dot 2 has age 0 and alpha 1.0, dot 1 has
    // age 1 and 0.89, and dot 3 has age 7 and 0.23. The alpha replaces the one in the given
    // colour.
    const int age = (frame - i + 8) % 8;
    Colour dot = c;
    dot.a = 1.0 - age * 0.11;
    g.Circle(0.5 + 0.32 * std::cos(angle), 0.5 + 0.32 * std::sin(angle), 0.08, dot);
  }
}

void LogoGlyph(Glyph& g) {
  g.RoundRect(0.08, 0.08, 0.84, 0.84, 0.2, Rgb(palette::kAccent));
  g.Polyline({0.28, 0.3, 0.5, 0.72, 0.72, 0.3}, 0.13, Rgb(palette::kWhite));
}

}  // namespace imagegen
