/*
 * Fills two number boxes from columns and rows when the dialog opens, rewrites a box within the
 * limits when it loses the focus, and copies both back on save before closing with 1. Cancelling
 * closes with 2 and leaves the members as they were.
 */
#include "ui/custom_wnd_dlg.h"

#include <vexor/directui/edit.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

// Text that does not start with a number gives 0.
int SplitNumber(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

UI_BEGIN_EVENT_TABLE(CCustomWndDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"killfocus", L"edWndW", OnLeaveBox)
UI_ON_NOTIFY(L"killfocus", L"edWndH", OnLeaveBox)
UI_END_EVENT_TABLE()

CCustomWndDlg::CCustomWndDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

// An empty box counts as 0 and becomes 1; "9" becomes 5.
int CCustomWndDlg::ClampedSplit(const std::wstring& text) {
  return std::clamp(SplitNumber(text), kClampLow, kClampHigh);
}

void CCustomWndDlg::Init() {
  const std::pair<const wchar_t*, int> boxes[] = {{L"edWndW", columns}, {L"edWndH", rows}};
  for (const auto& [name, value] : boxes) {
    auto* box = dynamic_cast<DirectUICore::CEditUI*>(FindControl(name));
    if (!box) continue;
    // The limit is passed as unsigned, so a negative maximum is raised to 0 instead of turning
    // into a huge one.
    box->SetMaxValue(static_cast<uint64_t>(std::max(maximum, 0)));
    box->SetText(std::to_wstring(value));
  }
}

void CCustomWndDlg::OnLeaveBox(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) msg.sender->SetText(std::to_wstring(ClampedSplit(msg.sender->GetText())));
}

void CCustomWndDlg::OnSave(DirectUICore::TNotifyUI&) {
  if (DirectUICore::CControlUI* box = FindControl(L"edWndW")) columns = SplitNumber(box->GetText());
  if (DirectUICore::CControlUI* box = FindControl(L"edWndH")) rows = SplitNumber(box->GetText());
  Close(1);
}
