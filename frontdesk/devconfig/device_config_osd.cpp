// The device name page: where the camera writes the channel name into its
// picture (lower left or lower right), saved with the name itself.
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>

#include <string>

#include "devconfig/device_config_dlg.h"
#include "ui/lang_text.h"

namespace {

constexpr int kNameLeftItem = 1;
constexpr int kNameRightItem = 2;
constexpr int32_t kNameBottomY = 95;
constexpr int32_t kNameRightX = 60;

}  // namespace

void CDeviceConfigDlg::InitNamePositionList() {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbOsdNamePosition"));
  if (!combo) return;
  if (combo->GetCount() > 0) combo->RemoveAll();
  combo->AddItem(LangText("STRING_SEL_PL_DGP"));
  combo->AddItem(LangText("STRING_LEFT_BOTTOM_DGP"));
  combo->AddItem(LangText("STRING_RIGHT_BOTTOM_DGP"));
  combo->SelectItem(0, false, false);
}

// A reported position near the bottom edge picks the corner it is near;
// anything else leaves the choice as it is.
void CDeviceConfigDlg::SelectNamePosition(int x, int y) {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbOsdNamePosition"));
  if (!combo || y < 90 || y > 100) return;
  const bool left = x >= -5 && x <= 5;
  const bool right = x >= 55 && x <= 65;
  if (!left && !right) return;
  const std::wstring wanted = LangText(left ? "STRING_LEFT_BOTTOM_DGP" : "STRING_RIGHT_BOTTOM_DGP");
  for (int i = 0; i < combo->GetCount(); ++i) {
    DirectUICore::CControlUI* item = combo->GetItemAt(i);
    if (item && item->GetText() == wanted) {
      combo->SelectItem(i, false, false);
      return;
    }
  }
}

void CDeviceConfigDlg::OnNamePositionSave(DirectUICore::TNotifyUI&) {
  if (currentPage_ != 3) return;
  SdkDeviceSettingParam record = SettingRecord(emSettingOSDChannelName);
  const SdkDeviceSettingParam* loaded = ValueOf(emSettingOSDChannelName);
  int32_t x = loaded ? loaded->value.nStrength : 0;
  int32_t y = loaded ? loaded->value.nLevel : 0;
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbOsdNamePosition"));
  const int choice = combo ? combo->GetCurSel() : 0;
  if (choice == kNameLeftItem) {
    x = 0;
    y = kNameBottomY;
  } else if (choice == kNameRightItem) {
    x = kNameRightX;
    y = kNameBottomY;
  }
  record.value.nLevel = y;
  record.value.nStrength = x;
  std::wstring name;
  if (DirectUICore::CControlUI* edit = FindControl(L"EditOsdName")) name = edit->GetText();
  // At most 63 bytes and the terminator, never ending inside a character.
  vexbase::CopyToField(vexbase::WideToUtf8(name), record.value.achText, sizeof(record.value.achText));
  SubmitSettingWrite(record);
}
