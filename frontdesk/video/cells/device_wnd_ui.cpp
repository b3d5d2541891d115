/*
 * Turns mouse input on the video cell into geometry in the overlay window and has it redrawn. A
 * left press captures the mouse and copies the tool chosen in AreaDrawState into strokeTool_, so
 * the rest of the drag keeps that tool until EndStroke clears it. Pixels are scaled by the client
 * size into 0..100 or 0..1000 units, with y upward or downward depending on mode and tool.
 * HandleMessage also takes the player's messages, whose handlers place the overlay over the cell
 * or blank it.
 */
#include "video/cells/device_wnd_ui.h"

#include <vexor/win32/windows.h>

#include <algorithm>

#include "base/wm_ui_ids.h"

namespace {

// The casts to short keep the sign: with the mouse captured the cursor can be left of or above the
// cell, and a word of 0xFFFB must read as -5, not 65531.
POINT DeviceCellPoint(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// A point of the 0..1000 space (y upward); false outside it.
bool DeviceCellAreaPoint(POINT p, SIZE size, AreaPoint* out) {
  // In a 640 x 480 cell the pixel (160, 120) gives x = 250 and y = 1000 - 250 = 750.
  const int x = p.x * 1000 / size.cx;
  const int y = 1000 - p.y * 1000 / size.cy;
  // Tested before the narrowing casts, which would wrap -1 to 65535; out stays untouched on
  // failure.
  if (x < 0 || x > 1000 || y < 0 || y > 1000) return false;
  *out = AreaPoint{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
  return true;
}

// Counting lines keep y downward.
AreaPoint DeviceCellLinePoint(POINT p, SIZE size) {
  return AreaPoint{static_cast<uint16_t>(p.x * 1000 / size.cx), static_cast<uint16_t>(p.y * 1000 / size.cy)};
}

}  // namespace

// At least 1 on each axis, because callers divide by it; a failed GetClientRect leaves zeros and
// so gives 1 x 1.
SIZE CDeviceWndUI::CellSize() const {
  RECT client{};
  GetClientRect(GetHWND(), &client);
  return SIZE{std::max<LONG>(1, client.right - client.left), std::max<LONG>(1, client.bottom - client.top)};
}

void CDeviceWndUI::Repaint() { DrawArea::SetMode(drawMode, Overlay()); }

// Posts a flow rectangle's width with lParam 0, or 0 with lParam 1 once a four-corner or line
// stroke has ended.
void CDeviceWndUI::PostCellState(WPARAM wParam, LPARAM lParam) {
  if (HWND dialog = AreaDrawState::GetInstance()->dialogWindow) PostMessageW(dialog, WM_UI_DEVICE_CELL_STATE, wParam, lParam);
}

// The corners are sorted first, so a drag may go in any direction. In a 640 x 480 cell a drag from
// (320, 360) to (160, 120) gives 25, 25, 50, 75 in grid mode and 250, 750, 500, 250 in flow mode,
// where y1 is the upper edge and holds the larger value.
CCellWnd::AreaRect CDeviceWndUI::StrokeRect(POINT to, bool limited) const {
  const SIZE size = CellSize();
  const int minX = std::min(downPoint_.x, to.x), maxX = std::max(downPoint_.x, to.x);
  const int minY = std::min(downPoint_.y, to.y), maxY = std::max(downPoint_.y, to.y);
  CCellWnd::AreaRect r;
  if (drawMode == kAreaModeGrid) {
    // Percentages of the picture: device space, the same at every DPI.
    r = {minX * 100 / size.cx, minY * 100 / size.cy, maxX * 100 / size.cx, maxY * 100 / size.cy};
  } else if (drawMode == kAreaModeFlow) {
    r = {minX * 1000 / size.cx, 1000 - minY * 1000 / size.cy, maxX * 1000 / size.cx, 1000 - maxY * 1000 / size.cy};
    // The stroke began inside the cell, so an edge can leave the range on one side only and one
    // clamp for each is enough: 680 of 640 pixels gives 1062 and is cut to 1000.
    if (limited) {
      r.x1 = std::max(r.x1, 0);
      r.x2 = std::min(r.x2, 1000);
      r.y1 = std::min(r.y1, 1000);
      r.y2 = std::max(r.y2, 0);
    }
  } else {
    r = {minX * 1000 / size.cx, minY * 1000 / size.cy, maxX * 1000 / size.cx, maxY * 1000 / size.cy};
    if (limited) {
      r.x1 = std::max(r.x1, 0);
      r.y1 = std::max(r.y1, 0);
      r.x2 = std::min(r.x2, 1000);
      r.y2 = std::min(r.y2, 1000);
    }
  }
  return r;
}

bool CDeviceWndUI::FourCorners(POINT to) {
  CCellWnd* overlay = Overlay();
  const SIZE size = CellSize();
  if (!overlay || to.x > size.cx || to.y > size.cy) return false;
  if (overlay->maxPoints <= 3 || overlay->maxPoints < overlay->pointCount) return false;
  // The corners run around the outline, so neighbours in the list share an edge and the polygon
  // does not cross itself.
  const POINT corners[4] = {downPoint_, {to.x, downPoint_.y}, to, {downPoint_.x, to.y}};
  AreaPoint converted[4];
  for (int i = 0; i < 4; ++i) {
    // All four corners are converted before the stored points are cleared, so a drag outside the
    // picture keeps the last good polygon.
    if (!DeviceCellAreaPoint(corners[i], size, &converted[i])) return false;
  }
  overlay->pointCount = 0;
  for (const AreaPoint& corner : converted) overlay->AppendPoint(corner);
  overlay->drawing = false;
  return true;
}

void CDeviceWndUI::CountingLine(POINT to) {
  CCellWnd* overlay = Overlay();
  if (!overlay) return;
  const SIZE size = CellSize();
  const CCellWnd::AreaLine line{DeviceCellLinePoint(downPoint_, size), DeviceCellLinePoint(to, size)};
  // Line 1 stays below line 2 in the picture; a line that would cross the
  // other is dropped.
  if (strokeTool_ == kAreaToolLine1) {
    if (overlay->line2.IsEmpty() || overlay->line2.start.y < line.start.y) overlay->line1 = line;
  } else if (strokeTool_ == kAreaToolLine2) {
    if (overlay->line1.IsEmpty() || overlay->line1.start.y > line.start.y) overlay->line2 = line;
  }
}

void CDeviceWndUI::EndStroke() {
  strokeTool_ = kAreaToolNone;
  downPoint_ = POINT{0, 0};
  // Released only while this cell holds it, so another window's capture is not taken away.
  if (GetCapture() == GetHWND()) ReleaseCapture();
}

LRESULT CDeviceWndUI::OnLButtonDown(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  SetCapture(GetHWND());
  downPoint_ = DeviceCellPoint(lParam);
  strokeTool_ = AreaDrawState::GetInstance()->tool;
  CCellWnd* overlay = Overlay();
  AreaPoint point;
  if (overlay && drawMode == kAreaModePolyline && strokeTool_ == kAreaToolPolyline &&
      DeviceCellAreaPoint(downPoint_, CellSize(), &point) && overlay->maxPoints > 0 &&
      overlay->maxPoints > overlay->pointCount) {
    overlay->rubberPoint = {};
    overlay->AppendPoint(point);
    // With maxPoints 4 the third click leaves drawing on and the fourth turns it off, which also
    // stops OnMouseMove from moving the rubber point.
    overlay->drawing = overlay->pointCount < overlay->maxPoints;
    Repaint();
  }
  return 0;
}

LRESULT CDeviceWndUI::OnMouseMove(UINT, WPARAM, LPARAM lParam, bool& handled) {
  CCellWnd* overlay = Overlay();
  if (!overlay) return 0;
  const POINT cursor = DeviceCellPoint(lParam);
  AreaPoint point;
  if (strokeTool_ == kAreaToolRect) {
    overlay->rect = StrokeRect(cursor, false);
    if (drawMode == kAreaModeFlow) PostCellState(static_cast<WPARAM>(overlay->rect.x2 - overlay->rect.x1), 0);
  } else if (drawMode == kAreaModeFlow && strokeTool_ == kAreaToolPolyline) {
    if (DeviceCellAreaPoint(cursor, CellSize(), &point) && overlay->pointCount >= 1 &&
        overlay->pointCount < overlay->maxPoints) {
      overlay->AppendPoint(point);
      overlay->drawing = false;
    }
  } else if (drawMode == kAreaModeFlow && strokeTool_ == kAreaToolFourCorner) {
    FourCorners(cursor);
  } else if (drawMode == kAreaModeFlow && (strokeTool_ == kAreaToolLine1 || strokeTool_ == kAreaToolLine2)) {
    CountingLine(cursor);
  } else if (drawMode == kAreaModePolyline && strokeTool_ == kAreaToolNone &&
             AreaDrawState::GetInstance()->tool == kAreaToolPolyline) {
    // Polyline points are set by clicks, and each release clears strokeTool_, so between clicks
    // the chosen tool has to be read from AreaDrawState.
    if (overlay->drawing && DeviceCellAreaPoint(cursor, CellSize(), &point)) overlay->rubberPoint = point;
  } else {
    return 0;
  }
  Repaint();
  handled = true;
  return 0;
}

LRESULT CDeviceWndUI::OnLButtonUp(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const POINT release = DeviceCellPoint(lParam);
  CCellWnd* overlay = Overlay();
  if (strokeTool_ == kAreaToolRect && drawMode == kAreaModeGrid && (release.x < 0 || release.y < 0)) {
    EndStroke();
    return 0;
  }
  if (overlay && strokeTool_ == kAreaToolRect) {
    overlay->rect = StrokeRect(release, true);
    if (drawMode == kAreaModeFlow) PostCellState(static_cast<WPARAM>(overlay->rect.x2 - overlay->rect.x1), 0);
    Repaint();
  } else if (overlay && drawMode == kAreaModeFlow &&
             (strokeTool_ == kAreaToolFourCorner || strokeTool_ == kAreaToolLine1 || strokeTool_ == kAreaToolLine2)) {
    if (strokeTool_ == kAreaToolFourCorner) {
      FourCorners(release);
    } else {
      CountingLine(release);
    }
    Repaint();
    PostCellState(0, 1);
  }
  // Must come last: StrokeRect, FourCorners and CountingLine read downPoint_, which this resets.
  EndStroke();
  return 0;
}

LRESULT CDeviceWndUI::OnRButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (strokeTool_ == kAreaToolRect) EndStroke();
  return 0;
}

LRESULT CDeviceWndUI::OnRButtonUp(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  CCellWnd* overlay = Overlay();
  AreaDrawState* state = AreaDrawState::GetInstance();
  // The polyline tool stays chosen between strokes; the right button ends
  // the entry.
  if (!overlay || drawMode != kAreaModePolyline ||
      (strokeTool_ != kAreaToolPolyline && state->tool != kAreaToolPolyline))
    return 0;
  AreaPoint point;
  // The right click adds a closing point only if the entry has begun and has room; otherwise it
  // just ends the entry.
  if (DeviceCellAreaPoint(DeviceCellPoint(lParam), CellSize(), &point) && overlay->pointCount > 0 &&
      overlay->pointCount < overlay->maxPoints) {
    overlay->AppendPoint(point);
  }
  overlay->drawing = false;
  Repaint();
  // Both copies are cleared, or the next move or left press would carry on with the polyline tool.
  state->tool = kAreaToolNone;
  strokeTool_ = kAreaToolNone;
  return 0;
}

void CDeviceWndUI::OnPlayStopped(HWND window) {
  CVideoWndImp::OnPlayStopped(window);
  CCellWnd* overlay = Overlay();
  if (!overlay) return;
  // Restores the mode that OnPlayError may have set to none; drawMode itself is kept through a
  // failure.
  DrawArea::SetMode(drawMode, overlay);
  HWND overlayWindow = overlay->GetHWND();
  if (!IsWindow(overlayWindow)) return;
  RECT cell{};
  // Screen coordinates, because the overlay is a pop-up and not a child of the cell.
  GetWindowRect(GetHWND(), &cell);
  SetWindowPos(overlayWindow, nullptr, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
               SWP_NOACTIVATE | SWP_NOZORDER);
  ::ShowWindow(overlayWindow, SW_SHOWNOACTIVATE);
}

void CDeviceWndUI::OnPlayError(const PlayWndInfo& record, int kind) {
  CVideoWndImp::OnPlayError(record, kind);
  if (CCellWnd* overlay = Overlay()) {
    overlay->mode = kAreaModeNone;
    overlay->Repaint();
  }
}

LRESULT CDeviceWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      bool handled = false;
      const LRESULT result = OnMouseMove(msg, wParam, lParam, handled);
      if (handled) return result;
      break;
    }
    // Handlers do not follow the message names: a started message runs OnPlayOpened, a loading one
    // OnPlayStarted and a loaded one OnPlayStopped.
    case WM_UI_PLAY_STARTED:
    case WM_UI_PLAY_START_RESULT: OnPlayOpened(VexHandleFromValue(wParam)); return 0;
    case WM_UI_PLAYER_LOADING: OnPlayStarted(VexHandleFromValue(wParam)); return 0;
    case WM_UI_NETWORK_DATA_FAILED:
      // wParam points to the sender's record, so it may be read only during this call and must not
      // be kept.
      if (wParam) OnPlayInfo(*reinterpret_cast<const PlayWndInfo*>(wParam));
      return 0;
    case WM_UI_PLAYER_LOADED: OnPlayStopped(VexHandleFromValue(wParam)); return 0;
    case WM_UI_PLAY_FAILED:
      if (wParam) OnPlayError(*reinterpret_cast<const PlayWndInfo*>(wParam), static_cast<int>(lParam));
      return 0;
    default: break;
  }
  return CVideoWndImp::HandleMessage(msg, wParam, lParam);
}
