#include <cstring>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeDevice::GetDeviceSetting(DeviceSettingView view, bool) {
  fakehub::RecordCall("HubletDevice.GetDeviceSetting");
  settingReads.push_back(view);
  return static_cast<int>(fakehub::ScriptedValue("HubletDevice.GetDeviceSetting"));
}

int FakeDevice::SetDeviceSetting(const SdkDeviceSettingParam* record) {
  fakehub::RecordCall("HubletDevice.SetDeviceSetting");
  if (record) settingWrites.push_back(*record);
  return static_cast<int>(fakehub::ScriptedValue("HubletDevice.SetDeviceSetting"));
}

int FakeDevice::ScreenshotDevice(const void* request) {
  fakehub::RecordCall("HubletDevice.ScreenshotDevice");
  if (request) {
    SdkScreenshotDeviceParam shot{};
    std::memcpy(&shot, request, sizeof(shot));
    screenshots.push_back(shot);
  }
  return static_cast<int>(fakehub::ScriptedValue("HubletDevice.ScreenshotDevice"));
}

int FakeMain::GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) {
  fakehub::RecordCall("HubletMain.GetWidgetSceneData");
  if (out) *out = widgetScenes;
  return 0;
}

int FakeMain::SetCheliuParkingName(int parkingId, const char* alias) {
  fakehub::RecordCall("HubletMain.SetCheliuParkingName");
  parkingNamesSet.push_back(std::to_string(parkingId) + " " + (alias ? alias : ""));
  return 0;
}
