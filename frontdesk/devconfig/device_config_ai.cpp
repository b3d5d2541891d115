// The AI parameter page's save: which store events the camera's analysis
// reports and whether it draws its overlay. The switches show "off" in
// their selected look, so each is sent negated.
#include "devconfig/device_config_dlg.h"

namespace {

constexpr const wchar_t* kAiSwitches[] = {L"BtnEntryStore", L"BtnPassStore", L"BtnLeaveStore", L"BtnKeliuOSD"};

}  // namespace

void CDeviceConfigDlg::OnAiParamSave(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam record = SettingRecord(emSettingAIParam);
  if (const SdkDeviceSettingParam* loaded = ValueOf(emSettingAIParam)) {
    record.byReserved = loaded->byReserved;
    record.bSetFmixRule = loaded->bSetFmixRule;
    record.wAlgType = loaded->wAlgType;
  }
  for (int i = 0; i < 4; ++i) record.value.anWidthList[i] = IsSelectedOption(kAiSwitches[i]) ? 0 : 1;
  SubmitSettingWrite(record);
  EnableAiParams(false);
}
