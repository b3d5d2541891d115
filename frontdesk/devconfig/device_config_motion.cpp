// The motion detection page's writes: the switch, the region drawn on the
// overlay, and the sensitivity (slider or typed). Every write sends the
// loaded motion values back with the one that changed; the periods are
// never edited here.
#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/progress.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "devconfig/device_config_dlg.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"

namespace {

constexpr int kMotionRegionMax = 100;
constexpr int kMotionDefaultMin = 10;
constexpr int kMotionDefaultMax = 100;
constexpr size_t kMotionTypedDigits = 3;

// A rectangle side of the overlay back in unscaled pixels.
int MotionUnscaled(int value) {
  const DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
  if (!dpi->IsAdaptDPI() || dpi->GetScale() <= 0) return value;
  return value * 100 / dpi->GetScale();
}

}  // namespace

SdkDeviceSettingParam CDeviceConfigDlg::MotionWrite() const {
  SdkDeviceSettingParam record = SettingRecord(emSettingMoveSensitivity);
  if (const SdkDeviceSettingParam* loaded = ValueOf(emSettingMoveSensitivity)) record.motion = loaded->motion;
  return record;
}

void CDeviceConfigDlg::OnMotionCheck(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = MotionWrite();
  record.motion.nMotionSwitch = IsSelectedOption(L"ChkMove") ? 1 : 0;
  SubmitSettingWrite(record);
}

// The first click starts drawing; the second ends it and saves the drawn
// region, its bottom and right cut to the region's range.
void CDeviceConfigDlg::OnMotionDrawButton(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* button = FindControl(L"BtnMStart");
  if (!button) return;
  AreaDrawState* state = AreaDrawState::GetInstance();
  if (button->GetText() == LangText("STRING_START_PAINT_DGG")) {
    state->tool = kAreaToolRect;
    button->SetText(LangText("STRING_STOP_PAINT_DGG"));
    SetEnabled(L"BtnMClear", true);
    return;
  }
  state->tool = kAreaToolNone;
  button->SetText(LangText("STRING_START_PAINT_DGG"));
  SetEnabled(L"BtnMClear", false);
  SdkDeviceSettingParam record = MotionWrite();
  if (overlay_) {
    record.motion.nRegionTop = MotionUnscaled(overlay_->rect.y1);
    record.motion.nRegionLeft = MotionUnscaled(overlay_->rect.x1);
    record.motion.nRegionBottom = std::min(MotionUnscaled(overlay_->rect.y2), kMotionRegionMax);
    record.motion.nRegionRight = std::min(MotionUnscaled(overlay_->rect.x2), kMotionRegionMax);
  }
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnOverlayClear(DirectUICore::TNotifyUI&) {
  if (!overlay_) return;
  overlay_->mode = kAreaModeNone;
  overlay_->rect = {};
  overlay_->pointCount = 0;
  overlay_->line1 = {};
  overlay_->line2 = {};
  overlay_->Repaint();
}

// Only the first three characters count, digits only, at most 100.
void CDeviceConfigDlg::OnMotionSensitivityChanged(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* edit = FindControl(L"EditMove");
  if (!edit) return;
  const std::wstring typed = edit->GetText();
  std::wstring digits;
  for (size_t i = 0; i < typed.size() && i < kMotionTypedDigits; ++i) {
    if (typed[i] >= L'0' && typed[i] <= L'9') digits += typed[i];
  }
  const std::wstring shown = digits.empty() ? std::wstring()
                                            : std::to_wstring(std::min(std::wcstol(digits.c_str(), nullptr, 10),
                                                                       static_cast<long>(kMotionDefaultMax)));
  if (shown != typed) edit->SetText(shown);
}

// A typed value outside the device's range becomes its minimum; without a
// range, 10 to 100. An unchanged value writes nothing; the kept value changes
// only with the write's answer.
void CDeviceConfigDlg::OnMotionSensitivityReturn(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* edit = FindControl(L"EditMove");
  const SdkDeviceSettingParam* loaded = ValueOf(emSettingMoveSensitivity);
  if (!edit || !loaded) return;
  int value = static_cast<int>(std::wcstol(edit->GetText().c_str(), nullptr, 10));
  int minimum = loaded->motion.nSensitivityMin;
  int maximum = loaded->motion.nSensitivityMax;
  if (const SdkDeviceSettingParam* range = ValueOf(emSettingMoveSensitivityRange)) {
    minimum = range->motion.nSensitivityMin;
    maximum = range->motion.nSensitivityMax;
  }
  if (minimum == 0 && maximum == 0) {
    minimum = kMotionDefaultMin;
    maximum = kMotionDefaultMax;
  }
  if (value < minimum || value > maximum) value = minimum;
  edit->SetText(std::to_wstring(value));
  if (auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(FindControl(L"SliderMove"))) slider->SetValue(value);
  if (value == loaded->motion.nSensitivity) return;
  SdkDeviceSettingParam record = MotionWrite();
  record.motion.nSensitivity = value;
  SubmitSettingWrite(record);
}

void CDeviceConfigDlg::OnMotionSliderChange(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = MotionWrite();
  record.motion.nSensitivity = SliderValueOf(L"SliderMove");
  SubmitSettingWrite(record);
}
