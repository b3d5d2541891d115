#pragma once
// The detection-area overlay: a borderless, click-through pop-up that
// floats over a device video cell and paints the area being edited (grid,
// customer-flow area with its counting lines, rectangle, polyline, or the
// threshold and door sketch) over the live picture. Black is its colour
// key: everything it does not draw is see-through. Geometry is held in a
// 0..1000 space on each axis (the grid in 0..100), so the drawing follows
// the window's size. The device cell writes the geometry; the window only
// paints. GUI thread only.
#include <vexor/directui/window.h>

#include <array>

#include "video/cells/area_draw_state.h"

namespace vexgfx {
class DrawContext;
}

inline constexpr UINT kCellWndRetryTimer = 5298;
inline constexpr UINT kCellWndRetryMs = 500;
inline constexpr int kCellWndMaxStoredPoints = 10;

class CCellWnd : public DirectUICore::CWindowWnd {
 public:
  struct AreaRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  // A counting line: empty while its start and end x are equal.
  struct AreaLine {
    AreaPoint start, end;
    bool IsEmpty() const { return start.x == end.x; }
  };

  // Appends a point unless ten are stored already.
  void AppendPoint(AreaPoint point);
  // Posts WM_PAINT and invalidates.
  void Repaint();

  bool autoDelete = true;
  int mode = kAreaModeNone;
  int maxPoints = 4;
  AreaRect rect;
  int pointCount = 0;
  bool drawing = false;
  std::array<AreaPoint, kCellWndMaxStoredPoints> points{};
  AreaPoint rubberPoint;
  AreaLine line1;
  AreaLine line2;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCellWnd"; }
  UINT GetClassStyle() const override { return 0; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  void OnCreate();
  void OnPaint();
  // Each painter draws only in its own mode; false when the window has no
  // usable size yet (the retry timer then runs).
  bool SizeUsable(bool checkRect);
  void PaintGrid(vexgfx::DrawContext& dc, int w, int h);
  void PaintFlowArea(vexgfx::DrawContext& dc, int w, int h);
  void PaintRect(vexgfx::DrawContext& dc, int w, int h);
  void PaintPolyline(vexgfx::DrawContext& dc, int w, int h, uint32_t color);
  void PaintDoorSketch(vexgfx::DrawContext& dc, int w, int h);
};
