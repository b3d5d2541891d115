// The dialog's smaller answers: the scan-code overlay setting, the store's
// POS machines that can be bound to the channel, a channel renamed in the
// device list, and the acceptance page's live video.
#include <apigate/car_license_api.h>
#include <apigate/scan_code_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "devconfig/device_config_dlg.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/device_wnd_ui.h"

namespace {

// The image is drawn in the 12 by 12 square from (0,2) to (12,14), so the left text padding of 20
// leaves 8 pixels between box and caption.
constexpr const wchar_t* kPosCheckBoxAttributes =
    L"name=\"CheckBoxPos\" width=\"94\" height=\"16\" align=\"left\" textpadding=\"20,0,0,0\" endellipsis=\"true\" "
    L"normalimage=\"file='CHECK_BOX.png' dest='0,2,12,14'\"";
constexpr const wchar_t* kPosTileAttributes = L"inset=\"0,3,0,3\" columns=\"2\" childpadding=\"10\" vscrollbar=\"true\"";
constexpr size_t kAcceptanceSerialBytes = 64;
constexpr size_t kRenamedNameBytes = 32;

// A whole decimal text; false for anything else.
bool DeviceConfigDecimal(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign, and a value too large for int fails. "12a"
  // stores 12 and still returns false because the parse stopped before the end, so callers must
  // test the result before using the value.
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

}  // namespace

// The result tells whether the answer belongs to the channel this dialog is bound to, not whether
// the overlay is on. Ids that don't parse count as another channel's and leave the switch
// untouched.
bool CDeviceConfigDlg::OnOptionRsp(const OptionItem& answer) {
  int deviceId = 0;
  int channelId = 0;
  int value = 0;
  if (!DeviceConfigDecimal(answer.device_auto_id, &deviceId) || !DeviceConfigDecimal(answer.channel_id, &channelId) ||
      deviceId != request_.dwDeviceAutoId || channelId != request_.dwChannelId) {
    return false;
  }
  // Only an "on" changes the switch: SetDevice cleared it.
  if (DeviceConfigDecimal(answer.scan_code_setting, &value) && value == 1) SetSelected(L"BtnScanInfoSet", true);
  // A matching answer counts as handled even when its setting is 0 or isn't a number.
  return true;
}

// One machine can be listed with other cameras or channels, so the machine, the camera and the
// channel must all match. The store's list is fetched anew on each call, which InitDeviceCheckList
// makes once per check box.
bool CDeviceConfigDlg::IsPosBoundToChannel(int posKey) const {
  HubletDevice* device = GetDevicePtr();
  if (!device) return false;
  std::vector<PosBindInfo> machines;
  device->GetPosMachines(request_.dwStoreId, &machines, 0, false);
  for (const PosBindInfo& machine : machines) {
    if (machine.nPosDeviceId == posKey && machine.nCameraDeviceId == request_.dwDeviceAutoId &&
        machine.nChannelId == request_.dwChannelId) {
      return true;
    }
  }
  return false;
}

void CDeviceConfigDlg::InitDeviceCheckList() {
  HubletDevice* device = GetDevicePtr();
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ContainerPosMachine"));
  if (!device || !container) return;
  std::vector<PosMachineInfo> bindings;
  device->GetPosBindList(request_.dwStoreId, &bindings);
  if (bindings.empty()) return;
  // The old tiles go first, so a repeated call replaces the check boxes instead of adding a second
  // set.
  container->RemoveAll();
  auto* tiles = static_cast<DirectUICore::CContainerUI*>(DirectUICore::CDialogBuilder::CreateBuiltinControl(L"TileLayout"));
  if (!tiles) return;
  tiles->SetTag(1);
  for (const PosMachineInfo& binding : bindings) {
    auto* box = static_cast<DirectUICore::COptionUI*>(DirectUICore::CDialogBuilder::CreateBuiltinControl(L"CheckBox"));
    if (!box) continue;
    box->ApplyAttributeList(kPosCheckBoxAttributes);
    // The alias sits in a fixed array, so the length is bounded by the array's size in case the
    // text fills it without a terminator.
    const std::string alias(binding.achAlias, strnlen(binding.achAlias, sizeof(binding.achAlias)));
    const std::wstring caption = alias.empty() ? LangText("STRING_NO_NAME_DEV_DGP") : vexbase::Utf8ToWide(alias);
    box->SetText(caption);
    box->SetToolTip(caption);
    box->Selected(IsPosBoundToChannel(binding.nDeviceAutoId), false);
    // The tag carries the POS machine's device id, the same key the bound check above uses, so a
    // box can be traced to its machine whatever its caption.
    box->SetTag(static_cast<uint64_t>(binding.nDeviceAutoId));
    tiles->Add(box);
  }
  container->Add(tiles);
  tiles->ApplyAttributeList(kPosTileAttributes);
  tiles->SetEnabled(CanEditSettings());
}

void CDeviceConfigDlg::OnDeviceRenamed(int deviceId, int channelId, const std::string& name) {
  // A rename matters here only while the carport name page is open on that same channel.
  if (deviceId != request_.dwDeviceAutoId || channelId != request_.dwChannelId || currentPage_ != kCarportNamePage) return;
  std::string kept = name.substr(0, kRenamedNameBytes);
  channel_.name = vexbase::Utf8ToWide(kept);
  if (HubletMain* main = GetMainPtr()) main->GetCheliuParkingName(request_.dwStoreId, kept.c_str());
}

// Stops what the acceptance cell plays, then plays the bound channel live
// with the door sketch drawn over it.
void CDeviceConfigDlg::StartAcceptancePage() {
  auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(L"VideoAcceptance"));
  HubletQzSdk* player = GetQzSdkPtr();
  if (cell && cell->GetHWND() && player) {
    PlayWndInfo state{};
    if (player->GetHwndPlayState(cell->GetHWND(), &state) == 1) player->StopPlayerWindow(cell->GetHWND(), 0);
  }
  ShowOverlay(false);
  CDeviceItem* item = OrgTreeCache::GetInstance()->FindDevice(request_.dwDeviceAutoId, request_.dwChannelId, nullptr);
  if (item && cell && cell->GetHWND() && player) {
    std::string serial = vexbase::WideToUtf8(item->serial);
    // One of the 64 bytes is left for the terminator: a serial of 63 bytes stays whole, one of 64
    // or more is cut to 63.
    if (serial.size() >= kAcceptanceSerialBytes) serial.resize(kAcceptanceSerialBytes - 1);
    if (HubletDevice* device = GetDevicePtr()) device->SetDeviceRateType(serial.c_str(), 0);
    NoteLiveWindowOfChannel(serial);
    player->StartPlayWindow(serial.c_str(), cell->GetHWND(), 1, 0, 0);
  }
  // From here on the steps run even when the channel wasn't found and nothing plays. The drawing
  // tool is cleared first, so none chosen earlier stays active in the door sketch.
  AreaDrawState::GetInstance()->tool = kAreaToolNone;
  DrawArea::SetMode(kAreaModeDoorSketch, overlay_);
  PlaceOverlayWindow();
}

// The first three parking names go to the carport page's edits, each
// keeping its loaded name as user data (the save compares the two) and the
// parking id as tag; then the carport cell plays the channel live.
void CDeviceConfigDlg::OnOptionListRsp(const SdkCheliuParkingNameList& list) {
  constexpr const wchar_t* kNameEdits[] = {L"EdtName1", L"EdtName2", L"EdtName3"};
  // The shorter of the two lists sets the end: five names fill three edits, while a single name
  // fills EdtName1 and leaves the other two as they were.
  for (size_t i = 0; i < std::size(kNameEdits) && i < list.items.size(); ++i) {
    DirectUICore::CControlUI* edit = FindControl(kNameEdits[i]);
    if (!edit) continue;
    const std::wstring name = vexbase::Utf8ToWide(list.items[i].parking_alias);
    edit->SetText(name);
    edit->SetUserData(name);
    int parkingId = 0;
    // An id that isn't a whole decimal number gives tag 0, even if its leading digits were parsed.
    edit->SetTag(DeviceConfigDecimal(list.items[i].parking_id, &parkingId) ? static_cast<uint64_t>(parkingId) : 0);
  }
  StartCellPreview(L"VideoCarport");
}
