#pragma once
// The video cell of the device configuration dialog: it plays one camera
// and turns mouse strokes on the picture into detection-area geometry
// (rectangles, polygons, polylines and the two counting lines of a
// customer-flow area), stored in the overlay named by AreaDrawState, which
// floats over the cell and paints it. The dialog chooses the tool and the
// cell's draw mode and hears of each finished stroke through
// WM_UI_DEVICE_CELL_STATE at AreaDrawState's dialog window. GUI thread only.
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/video_wnd_imp.h"

class CDeviceWndUI : public CVideoWndImp {
 public:
  LPCWSTR GetClass() const override { return L"DeviceWndUI"; }

  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnPlayStopped(HWND window) override;
  void OnPlayError(const PlayWndInfo& record, int kind) override;
  virtual LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  int StrokeTool() const { return strokeTool_; }
  // 1 grid area in percent, 2 customer-flow area, 3 rectangle, 4 polyline,
  // 5 threshold and door sketch; set by the configuration dialog.
  int drawMode = kAreaModeGrid;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CCellWnd* Overlay() const { return AreaDrawState::GetInstance()->cell; }
  SIZE CellSize() const;
  CCellWnd::AreaRect StrokeRect(POINT to, bool limited) const;
  bool FourCorners(POINT to);
  void CountingLine(POINT to);
  void PostCellState(WPARAM wParam, LPARAM lParam);
  void Repaint();
  void EndStroke();

  int strokeTool_ = kAreaToolNone;
  POINT downPoint_{0, 0};
};
