/*
 * Draws a picture into a control's rectangle, cut into a grid of three by three pieces so that its
 * corners keep their size. DrawImage gets the picture from the cache, works out the source and
 * destination rectangles, splits both with Split and draws the matching pieces. The middle pieces
 * are stretched, or repeated by DrawTiled in the directions that are tiled. The result is false
 * when there is nothing to draw.
 */
#include "vexor/gfx/image_draw.h"
#include <algorithm>
#include <array>

namespace vexgfx {
namespace {

struct Span {
  int32_t from, to;
  int32_t Size() const { return to - from; }
};

// The three spans (near corner, middle, far corner) of a side.
std::array<Span, 3> Split(int32_t from, int32_t to, int32_t nearSize, int32_t farSize) {
  // A side from 0 to 100 with corners of 10 and 20 gives 0 to 10, 10 to 80 and 80 to 100. The
  // middle is empty when the corners fill the side, and inverted when they exceed it, so the
  // caller checks the fit first.
  return {Span{from, from + nearSize}, Span{from + nearSize, to - farSize}, Span{to - farSize, to}};
}

// Repeats the source piece over the destination piece in the tiled
// directions, stretching it in the others.
void DrawTiled(DrawContext& dc, const Surface& image, const Rect& dst, const Rect& src, bool xtiled,
               bool ytiled, uint8_t fade) {
  // The step in a direction that is not tiled is the full destination size, so that loop runs
  // once. Steps have to be positive for the loops to end, and DrawImage ensures this by skipping
  // empty pieces.
  int32_t stepX = xtiled ? src.Width() : dst.Width();
  int32_t stepY = ytiled ? src.Height() : dst.Height();
  for (int32_t y = dst.top; y < dst.bottom; y += stepY) {
    for (int32_t x = dst.left; x < dst.right; x += stepX) {
      // The last tile is cut at the edge: a piece 30 wide over 100 starts at 0, 30, 60 and 90, and
      // the last one is 10 wide.
      int32_t w = std::min(stepX, dst.right - x), h = std::min(stepY, dst.bottom - y);
      // A cut tile shows the matching part of the source, not a squeezed one.
      int32_t srcW = xtiled ? w : src.Width(), srcH = ytiled ? h : src.Height();
      dc.AlphaBlend(Rect::FromSize(x, y, w, h), image, Rect::FromSize(src.left, src.top, srcW, srcH), fade);
    }
  }
}

}  // namespace

bool DrawImage(DrawContext& dc, ImageCache& cache, const Rect& control, const ImageDescriptor& d) {
  auto image = cache.Find(d);
  if (!image || control.IsEmpty()) return false;
  // A source rectangle reaching past the picture is cut to the pixels that exist.
  Rect src = d.source ? d.source->Intersect(image->Bounds()) : image->Bounds();
  Rect dst = control;
  if (d.dest) {
    // dest is relative to the control: left 5 in a control starting at 100 begins at 105.
    dst = Rect{control.left + d.dest->left, control.top + d.dest->top, control.left + d.dest->right,
               control.top + d.dest->bottom};
  }
  if (src.IsEmpty() || dst.IsEmpty() || d.fade == 0) return false;

  Rect corner = d.corner;
  // Corners that do not fit either rectangle are not kept.
  if (corner.left + corner.right > std::min(src.Width(), dst.Width()) ||
      corner.top + corner.bottom > std::min(src.Height(), dst.Height())) {
    // With no corners the outer pieces are empty, so the centre piece takes in the whole picture.
    corner = Rect{};
  }
  dc.Save();
  // Keeps a dest larger than the control from painting outside it. The early returns lie before
  // Save, so Save and Restore stay paired.
  dc.IntersectClip(control);
  auto srcCols = Split(src.left, src.right, corner.left, corner.right);
  auto srcRows = Split(src.top, src.bottom, corner.top, corner.bottom);
  auto dstCols = Split(dst.left, dst.right, corner.left, corner.right);
  auto dstRows = Split(dst.top, dst.bottom, corner.top, corner.bottom);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      bool centre = row == 1 && col == 1;
      if (centre && d.hole) continue;
      // Both grids are indexed alike. Corner pieces have equal sizes in source and destination, so
      // they are copied without scaling.
      Rect from{srcCols[col].from, srcRows[row].from, srcCols[col].to, srcRows[row].to};
      Rect to{dstCols[col].from, dstRows[row].from, dstCols[col].to, dstRows[row].to};
      if (from.IsEmpty() || to.IsEmpty()) continue;
      // Tiling in x affects the middle column, including the top and bottom borders; tiling in y
      // affects the middle row, including the side borders.
      bool tileX = d.xtiled && col == 1, tileY = d.ytiled && row == 1;
      if (tileX || tileY) {
        DrawTiled(dc, *image, to, from, tileX, tileY, d.fade);
      } else {
        dc.AlphaBlend(to, *image, from, d.fade);
      }
    }
  }
  dc.Restore();
  return true;
}

bool DrawImage(DrawContext& dc, ImageCache& cache, const Rect& control, std::string_view descriptorText) {
  auto descriptor = ParseImageDescriptor(descriptorText);
  return descriptor && DrawImage(dc, cache, control, *descriptor);
}

}  // namespace vexgfx
