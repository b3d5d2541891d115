// The frame's stream choice and the lists every load selects in: which
// stream the stream and picture pages edit, kept for the device, and the
// fixed lists of the pages filled once inside the filling flag.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/win32/windows.h>

#include "devconfig/device_config_dlg.h"

namespace {

constexpr int kChosenStreamLive = 1;

}  // namespace

void CDeviceConfigDlg::InitSettingLists() {
  filling_ = true;
  stream_.InitLists();
  InitWideDynamicList();
  InitNamePositionList();
  LoadFlipSwitches();
  filling_ = false;
}

void CDeviceConfigDlg::OnLanguageChange() {
  filling_ = true;
  stream_.RefillFrameRates();
  filling_ = false;
  DirectUICore::CAppWindow::OnLanguageChange();
}

// The choice is kept for the device, the page reloads for the other
// stream, and a live window of the channel restarts on it.
void CDeviceConfigDlg::OnStreamButton(bool sub) {
  if (filling_ || subStream_ == (sub ? 1 : 0)) return;
  subStream_ = sub ? 1 : 0;
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceRateType(request_.achDeviceSn, sub ? 0 : 1);
  ShowLoading(false);
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo playing{};
  if (player && player->GetChannelPlayState(request_.dwStoreId, request_.dwDeviceAutoId, request_.dwChannelId,
                                            &playing) == 1 &&
      playing.emState == kChosenStreamLive) {
    player->ReStartPlay(VexHandleFromValue(playing.hWnd), playing.nRestartFlag);
  }
}
