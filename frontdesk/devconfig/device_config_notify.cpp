// The carport notifications of the dialog: a parking name the service
// refused shows its kept name again, and the vehicle inspection list of
// the plate camera asks for the store's parking names.
#include <apigate/car_license_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>

#include <charconv>
#include <cstring>
#include <string>

#include "devconfig/device_config_dlg.h"

namespace {

// Succeeds only when the whole text is one decimal int: "12" gives 12, while "", "12a", " 5" and
// "+5" fail. On "12a" the 12 is already stored in value, so callers have to look at the result
// first.
bool NotifyDecimal(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

}  // namespace

LRESULT CDeviceConfigDlg::OnParkingNameSet(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* item = reinterpret_cast<const SdkCheliuParkingNameInfo*>(lParam);
  int parkingId = 0;
  if (!item || !NotifyDecimal(item->parking_id, &parkingId)) return 0;
  for (const wchar_t* name : {L"EdtName1", L"EdtName2", L"EdtName3"}) {
    DirectUICore::CControlUI* edit = FindControl(name);
    if (!edit || edit->GetTag() != static_cast<uint64_t>(parkingId)) continue;
    // The edit's tag holds the parking id and its user data the name to go back to; the first edit
    // with a matching tag is reset.
    edit->SetText(edit->GetUserData());
    return 0;
  }
  return 0;
}

LRESULT CDeviceConfigDlg::OnInspectionList(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* list = reinterpret_cast<const SdkCheliuParkingNameList*>(lParam);
  if (!list || list->items.empty()) return 0;
  // From here on only this copy is read, so nothing below depends on the memory behind lParam.
  const SdkCheliuParkingNameList copy = *list;
  HubletQzSdk* player = GetQzSdkPtr();
  HubletMain* main = GetMainPtr();
  DeviceTokenInfo token{};
  if (!player || !main || player->GetDeviceTokenInfo(request_.dwDeviceAutoId, request_.dwChannelId, &token) == 0) {
    return 0;
  }
  const std::string serial(token.achSerial, strnlen(token.achSerial, sizeof(token.achSerial)));
  // Only the first item's device is compared with the bound channel's serial; a list that starts
  // with another device asks for nothing.
  if (copy.items.front().device_id == serial) main->GetCheliuParkingName(request_.dwStoreId, serial.c_str());
  return 0;
}
