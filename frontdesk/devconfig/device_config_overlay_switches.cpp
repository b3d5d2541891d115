// The overlay settings page: what the client draws over the channel's live
// video (customer-flow figures and receipts, kept in the client's own
// lists; scan codes, a setting of the service) and which of the store's
// receipt machines are bound to the channel.
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <vector>

#include "video/overlays/cash_info_cache.h"
#include "devconfig/device_config_dlg.h"
#include "base/stores/keliu_logic.h"
#include "base/wm_ui_ids.h"

namespace {

constexpr int kOverlayLiveState = 1;
constexpr int kPosBindType = 32;
constexpr int kPosUnbindType = 33;

DeviceAreaInfo OverlayAreaOf(const DeviceSettingView& request) {
  DeviceAreaInfo area{};
  area.dwStoreId = static_cast<uint32_t>(request.dwStoreId);
  area.dwDeviceAutoId = static_cast<uint32_t>(request.dwDeviceAutoId);
  area.dwChannelId = static_cast<uint32_t>(request.dwChannelId);
  return area;
}

// A binding write carries the binding key, then (to unbind) the machine's
// identifier, at the start of the value area.
void FillPosBinding(SdkDeviceSettingParam& record, int32_t key, int32_t machineId) {
  std::memcpy(record.abValues, &key, sizeof(key));
  std::memcpy(record.abValues + sizeof(key), &machineId, sizeof(machineId));
}

// The window that plays the channel live, null when none does.
HWND LiveWindowOf(const DeviceSettingView& request) {
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo playing{};
  if (!player || player->GetChannelPlayState(request.dwStoreId, request.dwDeviceAutoId, request.dwChannelId,
                                             &playing) != 1 ||
      playing.emState != kOverlayLiveState) {
    return nullptr;
  }
  return VexHandleFromValue(playing.hWnd);
}

}  // namespace

void CDeviceConfigDlg::OnStatisticSwitch(DirectUICore::TNotifyUI&) {
  const DeviceAreaInfo area = OverlayAreaOf(request_);
  if (IsSelectedOption(L"BtnStatisticSet")) return CKeliuLogic::GetInstance()->AddChannel(area);
  CKeliuLogic::GetInstance()->RemoveChannel(area);
  if (HWND live = LiveWindowOf(request_)) ::SendMessageW(live, WM_UI_CELL_CLEAR_AREA, 0, 0);
}

void CDeviceConfigDlg::OnCashInfoSwitch(DirectUICore::TNotifyUI&) {
  const bool on = IsSelectedOption(L"BtnCashInfoSet");
  for (const wchar_t* name : {L"lblPosMachine", L"ContainerPosMachine", L"layoutPosMachine"}) SetShown(name, on);
  const DeviceAreaInfo area = OverlayAreaOf(request_);
  if (on) return CashInfoCache::GetInstance()->AddArea(area);
  CashInfoCache::GetInstance()->UpdateArea(area);
  if (HWND live = LiveWindowOf(request_)) ::SendMessageW(live, WM_UI_CELL_OVERLAY_MODE, 0, 0);
}

void CDeviceConfigDlg::OnScanInfoSwitch(DirectUICore::TNotifyUI&) {
  if (HubletMain* main = GetMainPtr()) {
    main->ScanCodeDeviceSet(request_.dwDeviceAutoId, request_.dwChannelId, IsSelectedOption(L"BtnScanInfoSet") ? 1 : 0);
  }
}

// Every box whose state differs from the cached binding writes once; the
// list stays disabled until the refreshed bindings rebuild it.
void CDeviceConfigDlg::OnPosMachineCheck(DirectUICore::TNotifyUI&) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ContainerPosMachine"));
  auto* tiles = container ? dynamic_cast<DirectUICore::CContainerUI*>(container->GetItemAt(0)) : nullptr;
  if (!tiles) return;
  for (int i = 0; i < tiles->GetCount(); ++i) {
    DirectUICore::CControlUI* child = tiles->GetItemAt(i);
    if (!child) continue;
    child->SetEnabled(false);
    auto* box = dynamic_cast<DirectUICore::COptionUI*>(child);
    const int key = static_cast<int>(child->GetTag());
    if (box && box->IsSelected()) {
      BindPosMachine(key);
    } else {
      UnbindPosMachine(key);
    }
  }
}

bool CDeviceConfigDlg::BindPosMachine(int key) {
  std::vector<PosBindInfo> machines;
  if (HubletDevice* device = GetDevicePtr()) device->GetPosMachines(request_.dwStoreId, &machines, 0, false);
  for (const PosBindInfo& machine : machines) {
    if (machine.nPosDeviceId == key && machine.nCameraDeviceId == request_.dwDeviceAutoId &&
        machine.nChannelId == request_.dwChannelId) {
      return false;
    }
  }
  SdkDeviceSettingParam record = SettingRecord(kPosBindType);
  FillPosBinding(record, key, 0);
  SubmitSettingWrite(record);
  return true;
}

bool CDeviceConfigDlg::UnbindPosMachine(int key) {
  std::vector<PosBindInfo> machines;
  if (HubletDevice* device = GetDevicePtr()) device->GetPosMachines(request_.dwStoreId, &machines, 0, false);
  for (const PosBindInfo& machine : machines) {
    if (machine.nPosDeviceId != key || machine.nCameraDeviceId != request_.dwDeviceAutoId ||
        machine.nChannelId != request_.dwChannelId) {
      continue;
    }
    SdkDeviceSettingParam record = SettingRecord(kPosUnbindType);
    FillPosBinding(record, key, machine.nId);
    SubmitSettingWrite(record);
    return true;
  }
  return false;
}
