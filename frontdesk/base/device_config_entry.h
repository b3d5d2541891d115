#pragma once
// What the areas below the device configuration dialog ask of it: the
// device list opens it for a device and hands it the capability answer it
// waits for, and a play-window notice hides it. The dialog sits above them,
// so its area hands these in at start-up (SetDeviceConfigEntry); until then
// each asks nothing. GUI thread only.
#include <vexor/win32/win_types.h>

#include <functional>

class CDeviceItem;
struct SdkDeviceFunctionInfo;

struct DeviceConfigEntry {
  // The dialog over `owner` for `item` (hidden until the device's
  // capability is known).
  std::function<void(HWND owner, const CDeviceItem& item)> open;
  // A capability answer, shown when it is of the channel the dialog waits for.
  std::function<void(const SdkDeviceFunctionInfo* record)> showFunctionAnswer;
  // Hides the dialog when it is open.
  std::function<void()> hide;
};

void SetDeviceConfigEntry(DeviceConfigEntry entry);
void OpenDeviceConfigFor(HWND owner, const CDeviceItem& item);
void ShowDeviceConfigFunctionAnswer(const SdkDeviceFunctionInfo* record);
void HideDeviceConfig();
