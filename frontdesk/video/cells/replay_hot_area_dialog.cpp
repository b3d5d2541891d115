#include "video/cells/replay_hot_area_dialog.h"

#include <apigate/face_list_api.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "video/overlays/hot_area_dlg.h"

ReplayHotAreaDialog::~ReplayHotAreaDialog() {
  if (overlay_ && overlay_->GetHWND() && IsWindow(overlay_->GetHWND())) DestroyWindow(overlay_->GetHWND());
}

void ReplayHotAreaDialog::SaveAreaPicture(const SdkHotPicInfo& heat) {
  pictureUrl = vexbase::FieldText(heat.url, sizeof(heat.url));
  if (!overlay_) {
    // A child of the cell's video window: it stays inside the cell and
    // below every other window, as the cell's own picture does.
    const HWND video = VexHandleFromValue(static_cast<uint32_t>(heat.tag));
    if (!video || !IsWindow(video)) return;
    auto overlay = std::make_shared<CDlgHotArea>();
    if (!overlay->Create(video, L"CDlgHotArea", WS_CHILD, 0)) return;
    overlay_ = std::move(overlay);
    Place(rect);
  }
  overlay_->SaveAreaPicture(heat);
}

void ReplayHotAreaDialog::Redraw() {
  ++redraws;
  if (overlay_) overlay_->RedrawAreas();
}

void ReplayHotAreaDialog::Show(bool on) {
  shown = on;
  // The overlay shows itself once its picture is known.
  if (overlay_ && overlay_->GetHWND()) {
    ::ShowWindow(overlay_->GetHWND(), on && !overlay_->PicturePath().empty() ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
}

void ReplayHotAreaDialog::Place(const RECT& screen) {
  rect = screen;
  if (overlay_ && overlay_->GetHWND() && screen.right > screen.left) {
    POINT origin{screen.left, screen.top};
    ScreenToClient(GetParent(overlay_->GetHWND()), &origin);
    SetWindowPos(overlay_->GetHWND(), nullptr, origin.x, origin.y, screen.right - screen.left,
                 screen.bottom - screen.top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}
