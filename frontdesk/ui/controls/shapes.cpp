/*
 * Draws outline and mosaic marks through a vexgfx context and makes scaled copies of them. Mapping
 * sends the corners through the same rounding, so shapes that share an edge still share it
 * afterwards. The outline only sets context state and draws, while the mosaic reads pixels back,
 * so what is already drawn under it decides its colours.
 */
#include "ui/controls/shapes.h"

#include <vexor/gfx/draw_context.h>

#include <algorithm>
#include <cmath>

// The origin is taken off before scaling, and halves round away from zero: x 31 with origin 10 and
// scale 1.5 gives 31.5, so 32.
int32_t ShapeMapping::X(int32_t x) const { return static_cast<int32_t>(std::lround((x - originX) * scaleX)); }
int32_t ShapeMapping::Y(int32_t y) const { return static_cast<int32_t>(std::lround((y - originY) * scaleY)); }

void CShape::SetRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
}

void CRectangle::Draw(vexgfx::DrawContext& dc) {
  if (!dc.IsValid() || !visible) return;
  const vexgfx::Brush previous = dc.brush();
  // The hollow brush keeps the picture inside the outline; the caller's brush is put back
  // afterwards.
  dc.SetBrush(vexgfx::Brush::Hollow());
  dc.Rectangle(vexgfx::Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)});
  dc.SetBrush(previous);
}

std::unique_ptr<CShape> CRectangle::Mapped(const ShapeMapping& mapping) const {
  auto copy = std::make_unique<CRectangle>(mapping.X(left), mapping.Y(top), mapping.X(right), mapping.Y(bottom));
  copy->visible = visible;
  return copy;
}

std::unique_ptr<CShape> CMosaic::Mapped(const ShapeMapping& mapping) const {
  auto copy = std::make_unique<CMosaic>();
  copy->SetRect(mapping.X(left), mapping.Y(top), mapping.X(right), mapping.Y(bottom));
  // At least 1, because Draw steps by the cell size and would not advance with 0. Scales 2 and 3
  // turn a cell of 10 into 25.
  copy->cell = std::max<int32_t>(1, static_cast<int32_t>(std::lround(cell * mapping.Scale())));
  copy->visible = visible;
  copy->added = added;
  return copy;
}

void CMosaic::FillCell(vexgfx::DrawContext& dc, int32_t cellX, int32_t cellY, int32_t endX, int32_t endY) {
  const int32_t cellEndX = std::min(cellX + cell, endX);
  const int32_t cellEndY = std::min(cellY + cell, endY);
  uint32_t red = 0, green = 0, blue = 0, samples = 0;
  // Sampling ends before the cell is written, so the average comes from untouched pixels; a full
  // cell of 10 gives 25 samples.
  for (int32_t y = cellY; y < cellEndY; y += 2) {
    for (int32_t x = cellX; x < cellEndX; x += 2) {
      const vexgfx::Argb pixel = dc.GetPixel(x, y);
      red += vexgfx::RedOf(pixel);
      green += vexgfx::GreenOf(pixel);
      blue += vexgfx::BlueOf(pixel);
      ++samples;
    }
  }
  if (samples == 0) return;
  const vexgfx::Argb average = vexgfx::MakeArgb(0xFF, static_cast<uint8_t>(red / samples),
                                                static_cast<uint8_t>(green / samples),
                                                static_cast<uint8_t>(blue / samples));
  for (int32_t y = cellY; y < cellEndY; ++y) {
    for (int32_t x = cellX; x < cellEndX; ++x) dc.SetPixel(x, y, average);
  }
}

void CMosaic::Draw(vexgfx::DrawContext& dc) {
  if (!dc.IsValid() || !visible) return;
  const int32_t startX = std::min(left, right), endX = std::max(left, right);
  const int32_t startY = std::min(top, bottom), endY = std::max(top, bottom);
  for (int32_t y = startY; y < endY; y += cell) {
    for (int32_t x = startX; x < endX; x += cell) FillCell(dc, x, y, endX, endY);
  }
}
