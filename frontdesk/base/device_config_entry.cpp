/*
 * Keeps a set of callbacks in a function-local static and forwards each request to its callback,
 * or does nothing when that is empty. Setting an entry replaces the whole set, so a field left
 * empty disables its request.
 */
#include "base/device_config_entry.h"

#include <utility>

namespace {

DeviceConfigEntry& DeviceConfigEntrySlot() {
  static DeviceConfigEntry entry;
  return entry;
}

}  // namespace

void SetDeviceConfigEntry(DeviceConfigEntry entry) { DeviceConfigEntrySlot() = std::move(entry); }

void OpenDeviceConfigFor(HWND owner, const CDeviceItem& item) {
  if (DeviceConfigEntrySlot().open) DeviceConfigEntrySlot().open(owner, item);
}

void ShowDeviceConfigFunctionAnswer(const SdkDeviceFunctionInfo* record) {
  if (DeviceConfigEntrySlot().showFunctionAnswer) DeviceConfigEntrySlot().showFunctionAnswer(record);
}

void HideDeviceConfig() {
  if (DeviceConfigEntrySlot().hide) DeviceConfigEntrySlot().hide();
}
