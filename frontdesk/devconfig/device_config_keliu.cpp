// The customer-flow page's counting areas: the page asks for the channel's
// areas when it opens, hands them to the drawing control, and saves what
// the control holds once it is valid.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>

#include <cstring>

#include "devconfig/device_config_dlg.h"
#include "devconfig/keliu_draw_area_ui.h"

namespace {

constexpr int32_t kKeliuAreaKind = 14;
constexpr int kKeliuAreaGroup = 10;

}  // namespace

void CDeviceConfigDlg::LoadKeliuGroup(int group) {
  filling_ = false;
  if (group != kKeliuAreaGroup || request_.dwStoreId == 0 || request_.dwDeviceAutoId == 0) return;
  if (request_.nKind != kKeliuAreaKind) std::memset(request_.abSection, 0, sizeof(request_.abSection));
  request_.nKind = kKeliuAreaKind;
  values_.clear();
  if (HubletDevice* device = GetDevicePtr()) device->GetDeviceSetting(request_, false);
}

void CDeviceConfigDlg::OnKeliuAreaSave(DirectUICore::TNotifyUI&) {
  if (!keliuArea_ || request_.dwStoreId == 0) return;
  SdkDeviceSettingParam param{};
  const std::wstring problem = keliuArea_->GetAreaParam(&param);
  SetText(L"KLTipContent", problem);
  if (!problem.empty()) return;
  param.dwStoreId = request_.dwStoreId;
  param.dwDeviceAutoId = request_.dwDeviceAutoId;
  param.dwChannelId = request_.dwChannelId;
  param.dwBAutoId = request_.dwBAutoId;
  std::memcpy(param.achDeviceSn, request_.achDeviceSn, sizeof(param.achDeviceSn));
  param.emType = emSettingKeliuArea;
  if (HubletDevice* device = GetDevicePtr()) device->SetDeviceSetting(&param);
}
