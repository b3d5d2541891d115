#pragma once
// Marking shapes of the picture-marking editor: each knows its bounding
// rectangle (device pixels of the marked picture) and draws itself; an
// invisible shape draws nothing.
#include <cstdint>

namespace vexgfx {
class DrawContext;
}

class CShape {
 public:
  virtual ~CShape() = default;
  virtual void Draw(vexgfx::DrawContext& dc) = 0;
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
};

// Pixelates its rectangle (corners in any order) in cells of kCell x kCell,
// each cell filled with the average of the samples at its even offsets.
class CMosaic : public CShape {
 public:
  static constexpr int32_t kCell = 10;
  void Draw(vexgfx::DrawContext& dc) override;

 private:
  void FillCell(vexgfx::DrawContext& dc, int32_t cellX, int32_t cellY, int32_t endX, int32_t endY);
};
