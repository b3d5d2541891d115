/*
 * Logs what a playback cell asks of its floating windows and drives a real overlay for the heat
 * area. The first heat picture creates the overlay; before that, Show, Place and Redraw change the
 * dialog's own fields and the log, and afterwards they pass the change on to the overlay too. A
 * separate list of channel triples answers whether a channel has areas.
 */
#include "standins/replay_cell_windows.h"

#include <apigate/face_list_api.h>
#include <vexor/win32/windows.h>
#include <vexor/base/text.h>

#include "alarms/hot_area_dlg.h"
#include "standins/standin_log.h"

#include <array>
#include <vector>

namespace {
std::vector<std::array<int, 3>>& KeliuAreaChannels() {
  static std::vector<std::array<int, 3>> channels;
  return channels;
}
}  // namespace

void ReplayFloatingWindow::Show(bool on) {
  // A repeated request leaves no line, so the log holds changes only.
  if (shown == on) return;
  shown = on;
  standins::Record(std::string(name) + (on ? ".Show" : ".Hide"));
}

ReplayHotAreaDialog::~ReplayHotAreaDialog() {
  // The window may already be gone, for instance destroyed along with its owner, hence the
  // IsWindow check first.
  if (overlay_ && overlay_->GetHWND() && IsWindow(overlay_->GetHWND())) DestroyWindow(overlay_->GetHWND());
}

void ReplayHotAreaDialog::SaveAreaPicture(const SdkHotPicInfo& heat) {
  pictureUrl = vexbase::FieldText(heat.url, sizeof(heat.url));
  standins::Record(std::string(name) + ".SaveAreaPicture " + vexbase::FieldText(heat.sn, sizeof(heat.sn)) + " " +
                   pictureUrl);
  if (!overlay_) {
    // The record carries the video window as a 32-bit number; its root window becomes the
    // overlay's owner, and there is no owner when the number maps to null.
    const HWND video = VexHandleFromValue(static_cast<uint32_t>(heat.tag));
    const HWND owner = video ? GetAncestor(video, GA_ROOT) : nullptr;
    auto overlay = std::make_shared<CDlgHotArea>();
    // On failure `overlay_` stays empty, so the next picture tries again.
    if (!overlay->Create(owner, L"CDlgHotArea", WS_POPUP, WS_EX_TOOLWINDOW)) return;
    overlay_ = std::move(overlay);
    // Applies the rectangle kept from before the overlay existed.
    Place(rect);
  }
  overlay_->SaveAreaPicture(heat);
}

void ReplayHotAreaDialog::Redraw() {
  ++redraws;
  standins::Record(std::string(name) + ".Redraw");
  if (overlay_) overlay_->RedrawAreas();
}

void ReplayHotAreaDialog::Show(bool on) {
  ReplayFloatingWindow::Show(on);
  // The overlay shows itself once its picture is known.
  if (overlay_ && overlay_->GetHWND()) {
    ::ShowWindow(overlay_->GetHWND(), on && !overlay_->PicturePath().empty() ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
}

void ReplayHotAreaDialog::Place(const RECT& screen) {
  ReplayFloatingWindow::Place(screen);
  // A rectangle without positive width is stored but not passed on, so the overlay stays where it
  // was.
  if (overlay_ && overlay_->GetHWND() && screen.right > screen.left) {
    SetWindowPos(overlay_->GetHWND(), nullptr, screen.left, screen.top, screen.right - screen.left,
                 screen.bottom - screen.top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}

namespace standins {

bool KeliuHasAreas(int storeId, int deviceAutoId, int channelId) {
  for (const std::array<int, 3>& channel : KeliuAreaChannels()) {
    if (channel == std::array<int, 3>{storeId, deviceAutoId, channelId}) return true;
  }
  return false;
}

void SetKeliuAreaChannel(int storeId, int deviceAutoId, int channelId) {
  KeliuAreaChannels().push_back({storeId, deviceAutoId, channelId});
}

void ClearKeliuAreaChannels() { KeliuAreaChannels().clear(); }


}  // namespace standins
