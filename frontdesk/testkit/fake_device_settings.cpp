// The fake business layer's device-setting reads and writes, screenshots,
// widget scenes, parking names, client-side flips and scan-code overlay
// switch, kept with their arguments for the configuration dialog's tests.
#include <cstring>
#include <string>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeDevice::GetDeviceSetting(DeviceSettingView view, bool) {
  fakehub::RecordCall("HubletDevice.GetDeviceSetting");
  // Kept on each call, whatever result is scripted.
  settingReads.push_back(view);
  // The scripted value is the whole answer, 0 when none was set; no setting is filled in here.
  return static_cast<int>(fakehub::ScriptedValue("HubletDevice.GetDeviceSetting"));
}

int FakeDevice::SetDeviceSetting(const SdkDeviceSettingParam* record) {
  fakehub::RecordCall("HubletDevice.SetDeviceSetting");
  // A null record is still logged and answered, but nothing is kept.
  if (record) settingWrites.push_back(*record);
  return static_cast<int>(fakehub::ScriptedValue("HubletDevice.SetDeviceSetting"));
}

int FakeDevice::ScreenshotDevice(const void* request) {
  fakehub::RecordCall("HubletDevice.ScreenshotDevice");
  if (request) {
    SdkScreenshotDeviceParam shot{};
    // The request arrives untyped, so it is copied byte for byte and must point to at least
    // sizeof(SdkScreenshotDeviceParam) readable bytes; memcpy asks no alignment of it.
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
  // Parking 5 with the alias North is kept as "5 North"; a null alias leaves "5 " with its
  // trailing space.
  parkingNamesSet.push_back(std::to_string(parkingId) + " " + (alias ? alias : ""));
  return 0;
}

int FakeQzSdk::SetVideoImageFlip(const std::string& serial, int axis, bool flip) {
  fakehub::RecordCall("HubletQzSdk.SetVideoImageFlip " + serial + " " + std::to_string(axis) + " " +
                      std::to_string(flip ? 1 : 0));
  // The key joins serial and axis, so each axis has its own state: serial A1 on axis 1 is kept
  // under "A1 1". GetVideoImageFlip must build the same key to find it.
  imageFlips[serial + " " + std::to_string(axis)] = flip ? 1 : 0;
  return 1;
}

int FakeQzSdk::GetVideoImageFlip(const std::string& serial, int axis) {
  fakehub::RecordCall("HubletQzSdk.GetVideoImageFlip");
  const auto found = imageFlips.find(serial + " " + std::to_string(axis));
  // A pair that was never set reads as 0, the same as one set to no flip.
  return found == imageFlips.end() ? 0 : found->second;
}

int FakeMain::ScanCodeDeviceSet(int deviceAutoId, int channelId, int setting) {
  // The setting is kept nowhere but in this line: device 3, channel 1 and setting 0 end it with "3
  // 1 0".
  fakehub::RecordCall("HubletMain.ScanCodeDeviceSet " + std::to_string(deviceAutoId) + " " + std::to_string(channelId) +
                      " " + std::to_string(setting));
  return 1;
}

int FakeDevice::GetPosBindList(int storeId, std::vector<PosMachineInfo>* out) {
  fakehub::RecordCall("HubletDevice.GetPosBindList");
  if (!out) return 0;
  // Cleared first, so a store without devices gives an empty list and 0, not the caller's old
  // contents.
  out->clear();
  if (auto found = posDevices.find(storeId); found != posDevices.end()) *out = found->second;
  return static_cast<int>(out->size());
}
