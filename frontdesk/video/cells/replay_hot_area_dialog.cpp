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
    const HWND video = VexHandleFromValue(static_cast<uint32_t>(heat.tag));
    const HWND owner = video ? GetAncestor(video, GA_ROOT) : nullptr;
    auto overlay = std::make_shared<CDlgHotArea>();
    if (!overlay->Create(owner, L"CDlgHotArea", WS_POPUP, WS_EX_TOOLWINDOW)) return;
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
    SetWindowPos(overlay_->GetHWND(), nullptr, screen.left, screen.top, screen.right - screen.left,
                 screen.bottom - screen.top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}
