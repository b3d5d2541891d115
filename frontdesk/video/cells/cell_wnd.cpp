/*
 * Draws detection areas as a see-through layer over the video. Other code sets the mode,
 * rectangle, points and lines and asks for a repaint; OnPaint then fills the dirty part with the
 * key colour and runs the painter for the mode. The units differ by shape: the grid takes
 * percentages, the others thousandths of the window, and points count upward from the bottom while
 * counting lines count downward. When the window has no size yet, a short timer repeats the paint.
 */
#include "video/cells/cell_wnd.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/font.h>
#include <vexor/gfx/image_draw.h>
#include <vexor/gfx/surface.h>
#include <vexor/gfx/text_format.h>
#include <vexor/win32/pixel_buffer.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "ui/lang_text.h"

namespace {

// The same colour as kOverlayBlack, which clears the surface. A shape drawn in pure black would
// therefore be invisible.
constexpr COLORREF kOverlayColourKey = RGB(0, 0, 0);

constexpr vexgfx::Argb kOverlayBlack = 0xFF000000;
constexpr vexgfx::Argb kOverlayRed = 0xFFFF0000;
constexpr vexgfx::Argb kOverlayGreen = 0xFF37B534;
constexpr vexgfx::Argb kOverlayYellow = 0xFFFFFF00;
constexpr vexgfx::Argb kOverlayBlue = 0xFF0000FF;
constexpr vexgfx::Argb kOverlayOrange = 0xFFF28300;
// The motion grid's units across and down the window (5 % each).
constexpr int kGridUnits = 20;

void OverlayLine(vexgfx::DrawContext& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo({x1, y1});
  dc.LineTo({x2, y2});
}

// Point-list coordinates count upward from the bottom edge.
vexgfx::Point OverlayPointPx(AreaPoint p, int w, int h) { return {w * p.x / 1000, h - h * p.y / 1000}; }

// Counting lines are horizontal at their start's y, counted downward.
void PaintCountingLine(vexgfx::DrawContext& dc, const CCellWnd::AreaLine& line, int w, int h, vexgfx::Argb color) {
  dc.SetPen(vexgfx::Pen::Solid(color, 2));
  // The 1 keeps a line at y = 1000 on the last row: with h = 284 it lands on 283. At y = 0 the
  // result would be -1, so it is held at 0.
  const int y = std::max(0, h * line.start.y / 1000 - 1);
  OverlayLine(dc, w * line.start.x / 1000, y, w * line.end.x / 1000, y);
}

void OverlayText(vexgfx::DrawContext& dc, const char* key, vexgfx::Rect box, uint32_t flags, vexgfx::Argb color) {
  vexgfx::Font font;
  font.sizePixels = 12;
  dc.DrawText(vexbase::WideToUtf8(LangText(key)), box, flags, font, color);
}

}  // namespace

void CCellWnd::AppendPoint(AreaPoint point) {
  // A negative count is treated as an empty list; a point beyond the storage limit is dropped
  // without a sign.
  if (pointCount < 0) pointCount = 0;
  if (pointCount >= kCellWndMaxStoredPoints) return;
  points[static_cast<size_t>(pointCount++)] = point;
}

void CCellWnd::Repaint() {
  // Without a window the changed state is simply kept and is drawn at the first paint.
  if (!hwnd_) return;
  PostMessageW(hwnd_, WM_PAINT, 0, 0);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CCellWnd::OnFinalMessage(HWND) {
  // The shared pointer is cleared before the object may go, so the cell and the dialog don't reach
  // a destroyed overlay. Nothing may touch members after the delete.
  if (AreaDrawState::GetInstance()->cell == this) AreaDrawState::GetInstance()->cell = nullptr;
  if (autoDelete) delete this;
}

LRESULT CCellWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_CLOSE:
      // Closing only hides the window, so the overlay can be shown again.
      ShowWindow(false, false);
      return 0;
    case WM_SIZE:
      PostMessageW(hwnd_, WM_PAINT, 0, 0);
      return 0;
    case WM_SHOWWINDOW:
      // Hiding drops the rectangle and the points, while the mode and the counting lines survive.
      if (!wParam) {
        rect = {};
        pointCount = 0;
      }
      break;
    case WM_TIMER:
      if (wParam == kCellWndRetryTimer) {
        // A window timer repeats until it is killed, and one retry per failed paint is enough.
        KillTimer(hwnd_, kCellWndRetryTimer);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      }
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    default:
      break;
  }
  return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

void CCellWnd::OnCreate() {
  SetWindowLongW(hwnd_, GWL_STYLE, GetWindowLongW(hwnd_, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  // The layered style has to be set before SetLayeredWindowAttributes, which fails on a window
  // without it. Reading the old value first keeps the other style bits.
  SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
  // Black is the colour key: the screen shows the video below wherever the
  // overlay draws nothing.
  SetLayeredWindowAttributes(hwnd_, kOverlayColourKey, 1, LWA_COLORKEY);
}

// Tells a painter whether it can draw, and if not, starts the retry timer that invalidates the
// window again. `checkRect` also refuses a rectangle with a negative coordinate. Repeated failures
// restart the same timer rather than adding more.
bool CCellWnd::SizeUsable(bool checkRect) {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const bool negative = checkRect && (rect.x1 < 0 || rect.y1 < 0 || rect.x2 < 0 || rect.y2 < 0);
  if (window.right - window.left > 0 && window.bottom - window.top > 0 && !negative) return true;
  SetTimer(hwnd_, kCellWndRetryTimer, kCellWndRetryMs, nullptr);
  return false;
}

void CCellWnd::OnPaint() {
  PAINTSTRUCT ps{};
  BeginPaint(hwnd_, &ps);
  VexPixelBuffer buffer{};
  if (VexGetWindowPixels(hwnd_, &buffer) && buffer.pixels && buffer.width > 0 && buffer.height > 0) {
    vexgfx::Surface surface = vexgfx::Surface::Bind(buffer.pixels, buffer.width, buffer.height, buffer.strideBytes);
    vexgfx::DrawContext dc(surface);
    if (dc.IsValid()) {
      RECT paint = ps.rcPaint;
      // A posted WM_PAINT can arrive with nothing invalid, leaving rcPaint empty; the whole
      // surface is then redrawn.
      if (IsRectEmpty(&paint)) paint = RECT{0, 0, buffer.width, buffer.height};
      dc.FillRect({paint.left, paint.top, paint.right, paint.bottom}, kOverlayBlack);
      const int w = buffer.width;
      const int h = buffer.height;
      if (mode == kAreaModeGrid) PaintGrid(dc, w, h);
      if (mode == kAreaModeFlow) PaintFlowArea(dc, w, h);
      if (mode == kAreaModeRect) PaintRect(dc, w, h);
      if (mode == kAreaModePolyline) PaintPolyline(dc, w, h, kOverlayOrange);
      if (mode == kAreaModeDoorSketch) PaintDoorSketch(dc, w, h);
    }
  } else if (mode != kAreaModeNone) {
    // Called for its side effect: if the window has no size yet, the retry timer is started. With
    // no mode there is nothing to draw and no retry.
    SizeUsable(false);
  }
  EndPaint(hwnd_, &ps);
}

// The motion region is kept in percentages of the picture (as the device
// takes it) and drawn as a grid of twentieths of the window: a unit is 22 by
// 14 pixels in the configuration page's 442 by 284 cell, and the region
// stays where it was drawn in a cell of any other size.
void CCellWnd::PaintGrid(vexgfx::DrawContext& dc, int w, int h) {
  if (!SizeUsable(true)) return;
  // Whole units of 5 %, rounded down: 25 becomes unit 5 and 23 becomes unit 4. In a 442-wide
  // window unit 5 lies at 442 * 5 / 20 = 110.
  const int left = rect.x1 / 5, top = rect.y1 / 5, right = rect.x2 / 5, bottom = rect.y2 / 5;
  const auto x = [w](int unit) { return w * unit / kGridUnits; };
  const auto y = [h](int unit) { return h * unit / kGridUnits; };
  dc.SetPen(vexgfx::Pen::Solid(kOverlayRed, 1));
  if (bottom >= top) {
    // Both ends are included, so a region four units high gets five horizontal lines.
    for (int k = 0; k <= bottom - top; ++k) OverlayLine(dc, x(left), y(top + k), x(right), y(top + k));
  }
  if (right >= left) {
    for (int k = 0; k <= right - left; ++k) OverlayLine(dc, x(left + k), y(top), x(left + k), y(bottom));
  }
}

void CCellWnd::PaintPolyline(vexgfx::DrawContext& dc, int w, int h, uint32_t color) {
  if (!SizeUsable(false)) return;
  // More points than maxPoints draws nothing at all; exactly maxPoints is still drawn.
  if (pointCount - 1 >= maxPoints || pointCount <= 0) return;
  const int n = std::min(pointCount, kCellWndMaxStoredPoints);
  dc.SetPen(vexgfx::Pen::Solid(color, 2));
  for (int i = 0; i + 1 < n; ++i) {
    dc.MoveTo(OverlayPointPx(points[i], w, h));
    dc.LineTo(OverlayPointPx(points[i + 1], w, h));
  }
  // A rubber point with either coordinate 0 counts as unset, which is also how SetPoints resets
  // it. The dashed lines join the mouse to the last point and, from two points on, to the first,
  // previewing the closed shape.
  if (drawing && rubberPoint.x != 0 && rubberPoint.y != 0) {
    dc.SetPen(vexgfx::Pen::Dashed(color, 2, {4, 4}));
    const vexgfx::Point rubber = OverlayPointPx(rubberPoint, w, h);
    dc.MoveTo(OverlayPointPx(points[n - 1], w, h));
    dc.LineTo(rubber);
    if (n > 1) {
      dc.MoveTo(OverlayPointPx(points[0], w, h));
      dc.LineTo(rubber);
    }
    dc.SetPen(vexgfx::Pen::Solid(color, 2));
  }
  // The closing edge appears only once the entry is over and there are at least three points.
  if (n > 2 && !drawing) {
    dc.MoveTo(OverlayPointPx(points[n - 1], w, h));
    dc.LineTo(OverlayPointPx(points[0], w, h));
  }
}

void CCellWnd::PaintFlowArea(vexgfx::DrawContext& dc, int w, int h) {
  if (!SizeUsable(false)) return;
  PaintPolyline(dc, w, h, kOverlayGreen);
  // A rectangle without width or height means that none has been drawn.
  if (rect.x1 != rect.x2 && rect.y1 != rect.y2) {
    dc.SetPen(vexgfx::Pen::Solid(kOverlayRed, 2));
    dc.SetBrush(vexgfx::Brush::Hollow());
    // Here y counts upward, unlike in PaintRect: with h = 480, y1 = 250 lies at 360, whereas
    // PaintRect puts it at 120.
    dc.Rectangle({w * rect.x1 / 1000, (1000 - rect.y1) * h / 1000, w * rect.x2 / 1000, (1000 - rect.y2) * h / 1000});
  }
  if (!line1.IsEmpty()) PaintCountingLine(dc, line1, w, h, kOverlayYellow);
  if (!line2.IsEmpty()) PaintCountingLine(dc, line2, w, h, kOverlayBlue);
}

void CCellWnd::PaintRect(vexgfx::DrawContext& dc, int w, int h) {
  if (!SizeUsable(true)) return;
  if (rect.x1 == rect.x2 || rect.y1 == rect.y2) return;
  dc.SetPen(vexgfx::Pen::Solid(kOverlayGreen, 2));
  dc.SetBrush(vexgfx::Brush::Hollow());
  dc.Rectangle({w * rect.x1 / 1000, h * rect.y1 / 1000, w * rect.x2 / 1000, h * rect.y2 / 1000});
}

void CCellWnd::PaintDoorSketch(vexgfx::DrawContext& dc, int w, int h) {
  if (!SizeUsable(false)) return;
  // The sketch is laid out on a 640 x 480 reference.
  const vexgfx::Argb thresholdColor = vexgfx::FromColorRef(0x0202FF);
  // Scaled by height alone: 220 to 260 at h = 480 becomes 110 to 130 at h = 240.
  const int thresholdTop = h * 220 / 480, thresholdBottom = h * 260 / 480;
  OverlayText(dc, "STRING_THRESHOLD_AREA", {11, thresholdTop, w - 1, thresholdBottom},
              vexgfx::DT_SINGLELINE | vexgfx::DT_VCENTER, thresholdColor);
  dc.SetPen(vexgfx::Pen::Solid(thresholdColor, 3));
  OverlayLine(dc, 1, thresholdTop, w - 1, thresholdTop);
  OverlayLine(dc, 1, thresholdTop, 1, thresholdBottom);
  OverlayLine(dc, w - 1, thresholdTop, w - 1, thresholdBottom);
  OverlayLine(dc, 1, thresholdBottom, w - 1, thresholdBottom);

  const vexgfx::Argb doorColor = vexgfx::FromColorRef(0x02FF02);
  // The middle half of the width, for example 80 to 240 in a 320-wide window.
  const int doorLeft = w * 160 / 640, doorRight = w * 480 / 640;
  OverlayText(dc, "STRING_DOOR_AREA", {doorLeft, 1, doorRight, thresholdBottom - 100},
              vexgfx::DT_SINGLELINE | vexgfx::DT_CENTER | vexgfx::DT_VCENTER, doorColor);
  dc.SetPen(vexgfx::Pen::Solid(doorColor, 3));
  OverlayLine(dc, doorLeft, 1, doorRight, 1);
  OverlayLine(dc, doorLeft, 1, doorLeft, thresholdBottom);
  OverlayLine(dc, doorRight, 1, doorRight, thresholdBottom);
  OverlayLine(dc, doorLeft, thresholdBottom, doorRight, thresholdBottom);

  const int hintLeft = w * 230 / 640, hintRight = w * 410 / 640, hintTop = h * 90 / 480;
  // The picture is inset by 10 pixels at the sides and 5 above and below, leaving room for the
  // frame drawn after it.
  vexgfx::DrawImage(dc, DirectUICore::CPaintManagerUI::Images(),
                    {hintLeft + 10, hintTop + 5, hintRight - 10, h - 1 - 5}, "file='human_tip.png'");
  // A COLORREF holds red in its lowest byte, so 0xF79A4F is a light blue (red 4F, green 9A, blue
  // F7).
  dc.SetPen(vexgfx::Pen::Solid(vexgfx::FromColorRef(0xF79A4F), 3));
  OverlayLine(dc, hintLeft, hintTop, hintRight, hintTop);
  OverlayLine(dc, hintLeft, hintTop, hintLeft, h - 1);
  OverlayLine(dc, hintRight, hintTop, hintRight, h - 1);
  OverlayLine(dc, hintLeft, h - 1, hintRight, h - 1);
}
