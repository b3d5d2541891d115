// The control reads and writes, the write record and its sending that every
// page of the device configuration dialog shares.
#include "devconfig/pages/device_config_frame.h"

#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_login.h>
#include <vexor/directui/button.h>
#include <vexor/directui/control.h>
#include <vexor/directui/progress.h>

namespace {

// Both strings use the same rectangles and differ only in the image, so the track does not move
// when a slider changes between editable and read-only.
constexpr const wchar_t* kEditableSliderBk = L"file='STREAM_SLIDER_BK.png' dest='0,7,310,10' source='0,0,310,3'";
constexpr const wchar_t* kDisabledSliderBk = L"file='DISABLE_SLIDER_BK.png' dest='0,7,310,10' source='0,0,310,3'";

}  // namespace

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
  // The cast also skips a control that has the name but is not an option, just as a missing one is
  // skipped.
  if (auto* option = dynamic_cast<DirectUICore::COptionUI*>(Find(name))) option->Selected(selected, false);
}

std::wstring DeviceConfigFrame::ControlText(const wchar_t* name) const {
  DirectUICore::CControlUI* control = Find(name);
  return control ? control->GetText() : std::wstring();
}

int DeviceConfigFrame::SliderValueOf(const wchar_t* name) const {
  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(Find(name));
  // A missing slider reads as 0, which a caller cannot tell from a slider standing at 0.
  return slider ? slider->GetValue() : 0;
}

bool DeviceConfigFrame::IsSelectedOption(const wchar_t* name) const {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(Find(name));
  return option && option->IsSelected();
}

void DeviceConfigFrame::ShowSlider(const wchar_t* name, int value, bool editable) const {
  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(Find(name));
  if (!slider) return;
  // The value is set for read-only sliders too, so the user still sees the setting without being
  // able to move it.
  slider->SetValue(value);
  slider->SetEnabled(editable);
  slider->SetBkImage(editable ? kEditableSliderBk : kDisabledSliderBk);
}

bool DeviceConfigFrame::HasPermission(int permission) const {
  HubletLogin* login = GetLoginPtr();
  // Without a login object, no permission is granted.
  return login && login->HasRight(permission);
}

SdkDeviceSettingParam DeviceConfigFrame::SettingRecord(uint32_t type) const {
  const DeviceSettingView& request = Request();
  // Starts zeroed, so a field the page does not fill goes out as 0. The ids are those of the
  // request at the time of the call.
  SdkDeviceSettingParam param{};
  param.dwStoreId = request.dwStoreId;
  param.dwDeviceAutoId = request.dwDeviceAutoId;
  param.dwChannelId = request.dwChannelId;
  param.emType = type;
  return param;
}

void DeviceConfigFrame::SubmitSettingWrite(const SdkDeviceSettingParam& record) const {
  const DeviceSettingView& request = Request();
  // Both the store and the device id must be set; otherwise the write is dropped and the caller
  // gets no sign of it. The channel id is not tested.
  if (request.dwStoreId == 0 || request.dwDeviceAutoId == 0) return;
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&record);
}
