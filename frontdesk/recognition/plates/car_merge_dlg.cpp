/*
 * Lets the user pick a merge interval as hours plus minutes and sends it on in seconds. Init fills
 * both combos with items whose tags hold seconds and selects the ones matching the current
 * interval; ChosenSeconds later adds the two selected tags, so no item text is parsed.
 */
#include "recognition/plates/car_merge_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/combo.h>

#include <algorithm>

#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace {

constexpr int kCarMergeHours = 7;     // 0 .. 6
constexpr int kCarMergeMinutes = 12;  // 0, 5, .. 55
constexpr int kCarMergeStep = 300;

// A missing combo, no selection or a missing item counts as 0 seconds.
int CarMergeTagOf(const DirectUICore::CAppWindow& dialog, const wchar_t* combo) {
  auto* box = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(combo));
  if (!box || box->GetCurSel() < 0) return 0;
  DirectUICore::CControlUI* item = box->GetItemAt(box->GetCurSel());
  return item ? static_cast<int>(item->GetTag()) : 0;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CCarMergeDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"btnCannel", OnCancel)
UI_ON_NOTIFY(L"click", L"btnOk", OnBtnOk)
UI_END_EVENT_TABLE()

CCarMergeDlg::CCarMergeDlg(int interval) : CAppWindow(kLayout, 255, false), interval_(interval < 0 ? 0 : interval) {}

void CCarMergeDlg::Init() {
  if (auto* hours = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbHour"))) {
    hours->RemoveAll();
    for (int h = 0; h < kCarMergeHours; ++h) hours->AddItem(std::to_wstring(h), static_cast<uint64_t>(h * 3600));
    // Intervals above the range select the last hour: 30000 s would be hour 8 and shows 6.
    hours->SelectItem(std::min(interval_ / 3600, kCarMergeHours - 1), false, false);
  }
  if (auto* minutes = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"cbMinute"))) {
    minutes->RemoveAll();
    for (int m = 0; m < kCarMergeMinutes; ++m)
      minutes->AddItem(std::to_wstring(m * 5), static_cast<uint64_t>(m * kCarMergeStep));
    // Rounds down to the step: 5580 s leaves 1980 s past the hour, index 6, shown as 30. The
    // remainder stays below 3600, so the index never passes 11.
    minutes->SelectItem((interval_ % 3600) / kCarMergeStep, false, false);
  }
}

int CCarMergeDlg::ChosenSeconds() const { return CarMergeTagOf(*this, L"cbHour") + CarMergeTagOf(*this, L"cbMinute"); }

void CCarMergeDlg::OnBtnOk(DirectUICore::TNotifyUI&) {
  const int seconds = ChosenSeconds();
  // With both combos at 0 the dialog stays open and nothing is sent.
  if (seconds <= 0) {
    ShowNotifyMsg(LangText("STRING_CAR_MERGE_NONETIP"), GetHWND());
    return;
  }
  if (HubletMain* main = GetMainPtr()) main->FilterCheliu(seconds);
  Close(1);
}
