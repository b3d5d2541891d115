// The dialog's video cells and the drawing overlay: each cell gets its draw
// mode and is published in the application context, and one transparent
// overlay pop-up is kept over the video cell of the page shown, following
// the dialog when it moves, resizes, hides or goes.
#include <vexor/win32/windows.h>

#include "devconfig/device_config_dlg.h"
#include "base/app_context.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

namespace {

// The cells by their place in the application context, with their modes.
struct DeviceConfigCell {
  const wchar_t* name;
  int drawMode;
};
constexpr DeviceConfigCell kDeviceConfigVideoCells[] = {{L"VideoMove", kAreaModeGrid},
                                                        {L"VideoFace", kAreaModeFlow},
                                                        {L"VideoCapCar", kAreaModeRect},
                                                        {L"VideoHuman", kAreaModePolyline},
                                                        {L"VideoAcceptance", kAreaModeDoorSketch}};

}  // namespace

void CDeviceConfigDlg::InitVideoCells() {
  AppContext* context = GetAppContext();
  for (size_t i = 0; i < std::size(kDeviceConfigVideoCells); ++i) {
    auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(kDeviceConfigVideoCells[i].name));
    if (!cell) continue;
    cell->drawMode = kDeviceConfigVideoCells[i].drawMode;
    if (context) context->hDeviceConfigTab[i] = cell->GetHWND();
  }
  overlay_ = new CCellWnd;
  if (!overlay_->Create(GetHWND(), L"ControlWndUI", WS_POPUP, WS_EX_TRANSPARENT, 0, 0, 0, 0)) {
    delete overlay_;
    overlay_ = nullptr;
  }
  AreaDrawState* state = AreaDrawState::GetInstance();
  state->cell = overlay_;
  state->dialogWindow = GetHWND();
}

CDeviceWndUI* CDeviceConfigDlg::OverlaidCell() const {
  switch (currentPage_) {
    case kMotionPage: return dynamic_cast<CDeviceWndUI*>(FindControl(L"VideoMove"));
    case kCaptureAreaPage: return dynamic_cast<CDeviceWndUI*>(FindControl(L"VideoFace"));
    case kCaptureCarPage: return dynamic_cast<CDeviceWndUI*>(FindControl(L"VideoCapCar"));
    case kHumanPage: return dynamic_cast<CDeviceWndUI*>(FindControl(L"VideoHuman"));
    case kAcceptancePage: return dynamic_cast<CDeviceWndUI*>(FindControl(L"VideoAcceptance"));
    default: return nullptr;
  }
}

// The overlay takes the screen rectangle of the shown page's video cell.
void CDeviceConfigDlg::PlaceOverlayWindow() {
  if (!overlay_ || !::IsWindow(overlay_->GetHWND())) return;
  CDeviceWndUI* cell = OverlaidCell();
  if (!cell) return;
  const RECT pos = cell->GetPos();
  POINT topLeft{pos.left, pos.top};
  ::ClientToScreen(GetHWND(), &topLeft);
  ::SetWindowPos(overlay_->GetHWND(), nullptr, topLeft.x, topLeft.y, pos.right - pos.left, pos.bottom - pos.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDeviceConfigDlg::ShowOverlay(bool shown) {
  if (!overlay_ || !::IsWindow(overlay_->GetHWND())) return;
  if (shown) {
    // The page just shown has its cell's place only after a layout.
    GetPaintManager().UpdateLayout();
    PlaceOverlayWindow();
  }
  ::ShowWindow(overlay_->GetHWND(), shown ? SW_SHOW : SW_HIDE);
}

bool CDeviceConfigDlg::OverlayShown() const {
  return overlay_ && ::IsWindow(overlay_->GetHWND()) && ::IsWindowVisible(overlay_->GetHWND());
}

LRESULT CDeviceConfigDlg::OnPlacementMessage(WPARAM, LPARAM, bool&) {
  PlaceOverlayWindow();
  return 0;
}

LRESULT CDeviceConfigDlg::OnShowMessage(WPARAM shown, LPARAM, bool&) {
  if (shown) {
    PlaceOverlayWindow();
    return 0;
  }
  if (overlay_ && ::IsWindow(overlay_->GetHWND())) ::ShowWindow(overlay_->GetHWND(), SW_HIDE);
  // Closed or hidden by another window, the dialog shows no preview: the
  // live window it took the channel from plays it again.
  ReturnChannelToLiveWindow();
  return 0;
}

// The overlay closes with the dialog; it deletes itself when it goes.
LRESULT CDeviceConfigDlg::OnDestroyMessage(WPARAM, LPARAM, bool&) {
  if (overlay_ && ::IsWindow(overlay_->GetHWND())) ::PostMessageW(overlay_->GetHWND(), WM_CLOSE, 0, 0);
  AreaDrawState* state = AreaDrawState::GetInstance();
  if (state->cell == overlay_) state->cell = nullptr;
  if (state->dialogWindow == GetHWND()) state->dialogWindow = nullptr;
  overlay_ = nullptr;
  return 0;
}
