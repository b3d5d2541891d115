#include "standins/device_list_services.h"

#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include <string>

#include "shell/app_context.h"
#include "shell/wm_ui_ids.h"
#include "standins/standin_log.h"

namespace {

struct DeviceListStandIns {
  bool configExists = false;
  int configDevice = 0;
  int configChannel = 0;
};

DeviceListStandIns& DeviceListState() {
  static DeviceListStandIns state;
  return state;
}

std::string DeviceKeyText(int deviceId, int channelId) { return std::to_string(deviceId) + " " + std::to_string(channelId); }

}  // namespace

namespace standins {

void OpenDeviceInGrid(const char* deviceSn, int mode, int extra) {
  const std::string serial = deviceSn ? deviceSn : "";
  Record("VideoPlayController.OpenDevice " + serial + " " + std::to_string(mode) + " " + std::to_string(extra));
  SdkChannelInfo record{};
  HubletDevice* device = GetDevicePtr();
  if (!device || !device->GetDeviceInfoBySn(serial.c_str(), &record)) return;
  if (mode == 1) {
    Record("CQzSdk.StopPlayerWindowById " + std::to_string(record.nStoreId) + " " +
           DeviceKeyText(record.nDeviceAutoId, record.nChannelId));
    return;
  }
  AppContext* context = GetAppContext();
  if (!context || !context->hMainWnd) return;
  int32_t cellSearch = extra;
  ::SendMessageW(context->hMainWnd, WM_UI_PLAY_REQUEST, reinterpret_cast<WPARAM>(&record),
                 reinterpret_cast<LPARAM>(&cellSearch));
}

void PlayControllerOpenList(size_t channels, const char* firstSerial) {
  Record("VideoPlayController.SetOpenList " + std::to_string(channels) + " " + (firstSerial ? firstSerial : ""));
  Record("VideoPlayController.QueueOpenListIfIdle");
}

void PlayControllerStopList(size_t channels) {
  Record("VideoPlayController.SetStopList " + std::to_string(channels));
  Record("VideoPlayController.QueueStopListIfIdle");
}

bool DeviceConfigExists() { return DeviceListState().configExists; }

void DeviceConfigShow(HWND) {
  Record("CDeviceConfigDlg.Show");
  DeviceListState().configExists = true;
}

void DeviceConfigHide() { Record("CDeviceConfigDlg.Hide"); }

void DeviceConfigSetDevice(int deviceId, int channelId) {
  Record("CDeviceConfigDlg.SetDevice " + DeviceKeyText(deviceId, channelId));
  DeviceListState().configDevice = deviceId;
  DeviceListState().configChannel = channelId;
}

void DeviceConfigShowLoading(bool loading) { Record(std::string("CDeviceConfigDlg.ShowLoading ") + (loading ? "1" : "0")); }

void DeviceConfigShowWindow() { Record("CDeviceConfigDlg.ShowWindow"); }

bool DeviceConfigShows(int deviceId, int channelId) {
  const DeviceListStandIns& state = DeviceListState();
  return state.configExists && state.configDevice == deviceId && state.configChannel == channelId;
}

void DeviceConfigTakeFunctions(int deviceId, int channelId) {
  Record("CDeviceConfigDlg.OnDeviceRenamed " + DeviceKeyText(deviceId, channelId));
}

void DestroyDeviceConfig() { DeviceListState() = DeviceListStandIns{}; }

void SnapshotDialogForDevice(int storeId, int deviceId, int channelId) {
  Record("CSnapShotDlg.SetDeviceSource " + std::to_string(storeId) + " " + DeviceKeyText(deviceId, channelId));
}

}  // namespace standins
