// The control writes and the write record every page of the device
// configuration dialog shares.
#include "devconfig/pages/device_config_frame.h"

#include <vexor/directui/button.h>
#include <vexor/directui/control.h>

void DeviceConfigFrame::SetShown(const wchar_t* name, bool shown) const {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetVisible(shown);
}

void DeviceConfigFrame::SetEnabled(const wchar_t* name, bool enabled) const {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(enabled);
}

void DeviceConfigFrame::SetText(const wchar_t* name, const std::wstring& text) const {
  if (DirectUICore::CControlUI* control = Find(name)) control->SetText(text);
}

void DeviceConfigFrame::SetSelected(const wchar_t* name, bool selected) const {
  if (auto* option = dynamic_cast<DirectUICore::COptionUI*>(Find(name))) option->Selected(selected, false);
}

std::wstring DeviceConfigFrame::ControlText(const wchar_t* name) const {
  DirectUICore::CControlUI* control = Find(name);
  return control ? control->GetText() : std::wstring();
}

SdkDeviceSettingParam DeviceConfigFrame::SettingRecord(uint32_t type) const {
  const DeviceSettingView& request = Request();
  SdkDeviceSettingParam param{};
  param.dwStoreId = request.dwStoreId;
  param.dwDeviceAutoId = request.dwDeviceAutoId;
  param.dwChannelId = request.dwChannelId;
  param.emType = type;
  return param;
}
