// The live window a preview of the dialog took its channel from. The
// player shows a channel in one window at a time: a preview started in one
// of the dialog's cells moves the channel out of the live grid's window,
// which the user still expects to show the camera once the dialog is gone.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/win32/windows.h>

#include <utility>

#include "devconfig/device_config_dlg.h"
#include "video/cells/device_wnd_ui.h"

namespace {

constexpr const wchar_t* kDeviceConfigCells[] = {L"VideoMove", L"VideoFace", L"VideoCapCar", L"VideoHuman",
                                                 L"VideoAcceptance"};

}  // namespace

bool CDeviceConfigDlg::IsOwnCell(HWND window) {
  for (const wchar_t* name : kDeviceConfigCells) {
    auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(name));
    if (cell && cell->GetHWND() == window) return true;
  }
  return false;
}

// Called before a preview starts: the window showing the bound channel
// live, unless it is one of the dialog's own cells (a page switch moves
// the preview between them), is the one to give the channel back to.
void CDeviceConfigDlg::NoteLiveWindowOfChannel(const std::string& serial) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  PlayWndInfo playing{};
  if (player->GetChannelPlayState(request_.dwStoreId, request_.dwDeviceAutoId, request_.dwChannelId, &playing) !=
      em_RVC)
    return;
  HWND window = VexHandleFromValue(playing.hWnd);
  if (!window || IsOwnCell(window)) return;
  takenLiveWindow_ = window;
  takenSerial_ = serial;
}

// Once the dialog shows no preview: the window plays the channel live
// again, unless it went or the user gave it another channel meanwhile.
void CDeviceConfigDlg::ReturnChannelToLiveWindow() {
  HWND window = std::exchange(takenLiveWindow_, nullptr);
  const std::string serial = std::exchange(takenSerial_, std::string());
  HubletQzSdk* player = GetQzSdkPtr();
  if (!window || !player || !::IsWindow(window)) return;
  if (player->GetHwndPlayState(window, nullptr) != em_NoPlay) return;
  player->StartPlayWindow(serial.c_str(), window, em_RVC, 0, 0);
}
