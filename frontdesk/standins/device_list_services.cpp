/*
 * Records the calls made to the device configuration dialog as log lines and keeps just enough
 * state to answer whether it exists and for which device and channel. DeviceConfigShow marks it as
 * existing and DeviceConfigSetDevice stores the ids, both in one shared static object.
 */
#include "standins/device_list_services.h"

#include <string>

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

bool DeviceConfigExists() { return DeviceListState().configExists; }

void DeviceConfigShow(HWND) {
  Record("CDeviceConfigDlg.Show");
  DeviceListState().configExists = true;
}

// Hiding is only logged; the dialog still counts as existing.
void DeviceConfigHide() { Record("CDeviceConfigDlg.Hide"); }

void DeviceConfigSetDevice(int deviceId, int channelId) {
  Record("CDeviceConfigDlg.SetDevice " + DeviceKeyText(deviceId, channelId));
  DeviceListState().configDevice = deviceId;
  DeviceListState().configChannel = channelId;
}

void DeviceConfigShowLoading(bool loading) { Record(std::string("CDeviceConfigDlg.ShowLoading ") + (loading ? "1" : "0")); }

void DeviceConfigShowWindow() { Record("CDeviceConfigDlg.ShowWindow"); }

// The existence check matters because the ids start at 0: without it, device 0 channel 0 would
// match before any Show.
bool DeviceConfigShows(int deviceId, int channelId) {
  const DeviceListStandIns& state = DeviceListState();
  return state.configExists && state.configDevice == deviceId && state.configChannel == channelId;
}

void DeviceConfigTakeFunctions(int deviceId, int channelId) {
  Record("CDeviceConfigDlg.OnDeviceRenamed " + DeviceKeyText(deviceId, channelId));
}

// Resets the state only and writes no log line.
void DestroyDeviceConfig() { DeviceListState() = DeviceListStandIns{}; }


}  // namespace standins
