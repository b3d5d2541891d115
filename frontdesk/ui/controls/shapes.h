#pragma once
// Marking shapes of the picture-marking editor: each knows its bounding
// rectangle (device pixels of the marked picture) and draws itself; an
// invisible shape draws nothing.
#include <cstdint>
#include <memory>

namespace vexgfx {
class DrawContext;
}

// How marks made over a picture shown stretched in an area land on the
// picture itself: a point moves by -origin and is scaled per axis.
struct ShapeMapping {
  int32_t originX = 0;
  int32_t originY = 0;
  double scaleX = 1;
  double scaleY = 1;
  int32_t X(int32_t x) const;
  int32_t Y(int32_t y) const;
  // The mean of both scales, for sizes that have no direction (pens, fonts).
  double Scale() const { return (scaleX + scaleY) / 2; }
};

class CShape {
 public:
  virtual ~CShape() = default;
  virtual void Draw(vexgfx::DrawContext& dc) = 0;
  // A copy of the shape as it lands under `mapping` (visible as this one).
  virtual std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const = 0;
  void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

  bool visible = true;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The outline in the context's pen, nothing filled.
class CRectangle : public CShape {
 public:
  CRectangle(int32_t l, int32_t t, int32_t r, int32_t b) { SetRect(l, t, r, b); }
  void Draw(vexgfx::DrawContext& dc) override;
  std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const override;
};

// Pixelates its rectangle (corners in any order) in cells of kCell x kCell
// (a mapped copy scales the cell), each cell filled with the average of the
// samples at its even offsets.
class CMosaic : public CShape {
 public:
  static constexpr int32_t kCell = 10;
  void Draw(vexgfx::DrawContext& dc) override;
  std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const override;

  int32_t cell = kCell;
  // Whether the marking dialog has it in its list already (it is shown live
  // while the mouse moves).
  bool added = false;

 private:
  void FillCell(vexgfx::DrawContext& dc, int32_t cellX, int32_t cellY, int32_t endX, int32_t endY);
};
