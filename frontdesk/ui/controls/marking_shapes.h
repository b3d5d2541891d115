#pragma once
// The marks of the picture-marking dialog beside the rectangle and the
// mosaic: ellipse, arrow, free-hand curve and text. Coordinates are the
// dialog's client pixels; outlines use the context's pen (the dialog sets a
// red pen 2 pixels wide).
#include <string>
#include <vector>

#include <vexor/gfx/geometry.h>

#include "ui/controls/shapes.h"

namespace DirectUICore {
class CPaintManagerUI;
}

// The outline of the ellipse in its rectangle (corners in any order).
class CEllipse : public CShape {
 public:
  CEllipse(int32_t l, int32_t t, int32_t r, int32_t b) { SetRect(l, t, r, b); }
  void Draw(vexgfx::DrawContext& dc) override;
  std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const override;
};

// An arrow from its tail (left, top) to its tip (right, bottom): the shaft
// and a red head 10 pixels long and 10 wide (times the head scale), its
// corner offsets cut towards zero.
class CLine : public CShape {
 public:
  CLine(int32_t tailX, int32_t tailY, int32_t tipX, int32_t tipY, double headScale = 1);
  void Draw(vexgfx::DrawContext& dc) override;
  std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const override;
  // The head's corners: the tip and the two corners of its base.
  std::vector<vexgfx::Point> HeadCorners() const;

 private:
  double headScale_;
};

// A free-hand line through its points in order.
class CCurve : public CShape {
 public:
  explicit CCurve(std::vector<vexgfx::Point> points) : points_(std::move(points)) {}
  void Draw(vexgfx::DrawContext& dc) override;
  std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const override;
  const std::vector<vexgfx::Point>& points() const { return points_; }

 private:
  std::vector<vexgfx::Point> points_;
};

// A text in red, broken at words and clipped to its rectangle, in the
// default font of a paint manager (its size times the font scale).
class CEditText : public CShape {
 public:
  CEditText(int32_t l, int32_t t, int32_t r, int32_t b, std::wstring text, DirectUICore::CPaintManagerUI* manager,
            double fontScale = 1);
  void Draw(vexgfx::DrawContext& dc) override;
  std::unique_ptr<CShape> Mapped(const ShapeMapping& mapping) const override;
  const std::wstring& text() const { return text_; }

 private:
  std::wstring text_;
  DirectUICore::CPaintManagerUI* manager_;
  double fontScale_;
};
