/*
 * Sends the user's account of an offline deal for one or more alarms, and displays finished deal
 * records. Show opens the offline dialog, OnTextChanged enables the submit button once there is
 * real text, and OnSubmit sends the record together with the list of ids. Submitting does not
 * close the window; that is left to the user or to CloseOpen. The submitted ids outlive the dialog
 * so that Covers can match a later answer to its alarms. The result dialog only displays the
 * record it is given and sends nothing.
 */
#include "alarms/human_alarms/human_deal_dlgs.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kHumanDealStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

COfflineProcessDlg* g_openOfflineDlg = nullptr;
// The alarms of the last offline submission, whatever dialog sent it.
std::vector<int32_t> g_submittedIds;

// Text of blanks alone gives an empty string. For " a b " the first kept index is 1 and the last
// 3, so three characters, "a b", remain.
std::wstring HumanDealTrim(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  const size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::wstring HumanDealField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

}  // namespace

UI_BEGIN_EVENT_TABLE(COfflineProcessDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSubmit", OnSubmit)
UI_ON_NOTIFY(L"textchanged", L"EditProcessInfo", OnTextChanged)
UI_END_EVENT_TABLE()

COfflineProcessDlg::COfflineProcessDlg(std::vector<int32_t> alarmIds)
    : CAppWindow(kLayout), alarmIds_(std::move(alarmIds)) {}

COfflineProcessDlg::~COfflineProcessDlg() {
  // A newer dialog may already be registered, so the pointer is cleared only if it is this one.
  if (g_openOfflineDlg == this) g_openOfflineDlg = nullptr;
}

COfflineProcessDlg* COfflineProcessDlg::Open() { return g_openOfflineDlg; }

// With a last submission of 5 and 9, an offline record with alarm_id 0 covers both but not 7. A
// record that names alarm 5 covers only 5, and an event deal never falls back on the submitted
// ids.
bool COfflineProcessDlg::Covers(const SdkHumanAlarmDeal& deal, int32_t alarmId) {
  if (deal.alarm_id == alarmId) return true;
  if (deal.deal_way != 0 || deal.alarm_id != 0) return false;
  return std::find(g_submittedIds.begin(), g_submittedIds.end(), alarmId) != g_submittedIds.end();
}

void COfflineProcessDlg::CloseOpen() {
  COfflineProcessDlg* open = g_openOfflineDlg;
  // Cleared before the close, because the dialog deletes itself with its window and the pointer
  // would dangle.
  g_openOfflineDlg = nullptr;
  if (open && ::IsWindow(open->GetHWND())) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
}

COfflineProcessDlg* COfflineProcessDlg::Show(HWND parent, const std::vector<int32_t>& alarmIds) {
  CloseOpen();
  auto* dialog = new COfflineProcessDlg(alarmIds);
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), kHumanDealStyle, WS_EX_TOOLWINDOW)) {
    // Without a window there is nothing that would delete the object later.
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  g_openOfflineDlg = dialog;
  return dialog;
}

void COfflineProcessDlg::Init() {
  edit_ = FindControl(L"EditProcessInfo");
  submit_ = FindControl(L"BtnSubmit");
  // Nothing has been typed yet; OnTextChanged enables the button.
  if (submit_) submit_->SetEnabled(false);
}

// The typed text stays as typed: trimming it here would take each space
// away the moment it is typed at the end, so words could not be parted.
// The submission sends it trimmed.
void COfflineProcessDlg::OnTextChanged(DirectUICore::TNotifyUI&) {
  // Uses the same trim as OnSubmit, so text made only of spaces keeps the button disabled.
  if (edit_ && submit_) submit_->SetEnabled(!HumanDealTrim(edit_->GetText()).empty());
}

SdkHumanAlarmDeal COfflineProcessDlg::BuildDeal(const std::wstring& text) const {
  SdkHumanAlarmDeal deal{};
  deal.reserved = 1;
  deal.deal_way = 0;
  CStringToUtf8(text, deal.contents, static_cast<int>(sizeof(deal.contents)));
  // For several alarms alarm_id stays 0. Covers relies on that to fall back on the submitted ids.
  if (alarmIds_.size() == 1) deal.alarm_id = alarmIds_.front();
  return deal;
}

// Holds all the ids, even when the record already names the single alarm: 4 and 7 give "4,7".
std::string COfflineProcessDlg::IdsText() const {
  std::string ids;
  for (int32_t id : alarmIds_) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  return ids;
}

void COfflineProcessDlg::OnSubmit(DirectUICore::TNotifyUI&) {
  if (!edit_) return;
  const std::wstring text = HumanDealTrim(edit_->GetText());
  if (text.empty()) return;
  const SdkHumanAlarmDeal deal = BuildDeal(text);
  // Stored before the request goes out, so that Covers already knows the ids whenever the answer
  // is handled. Each submission replaces the previous list.
  g_submittedIds = alarmIds_;
  if (HubletMain* main = GetMainPtr()) main->DealHumanAlarm(IdsText().c_str(), &deal);
}

UI_BEGIN_EVENT_TABLE(CProcessResultDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseButton)
UI_END_EVENT_TABLE()

CProcessResultDlg::CProcessResultDlg() : CAppWindow(kLayout) {}

// No process-wide pointer is kept, so several result windows can be open at once.
CProcessResultDlg* CProcessResultDlg::Show(HWND parent, const SdkHumanAlarmDeal& deal) {
  auto* dialog = new CProcessResultDlg();
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), kHumanDealStyle, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  // Needs the controls made by Create, and runs before ShowWindow so that the window does not
  // appear empty.
  dialog->SetResult(deal);
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  return dialog;
}

std::wstring DealContentText(const SdkHumanAlarmDeal& deal) {
  std::wstring text = HumanDealField(deal.contents, sizeof(deal.contents));
  // This test must come first: BuildDeal writes 1 to reserved for offline deals too, and they
  // would otherwise get the solved suffix.
  if (deal.deal_way != kHumanAlarmDealByEvent) return text;
  switch (deal.reserved) {
    case 0:
      return text + LangText("STRING_DEAL_EVENT_PENDING");
    case 1:
      return text + LangText("STRING_DEAL_EVENT_SOLVED");
    case 2:
      return text + LangText("STRING_DEAL_EVENT_TO_ACCEPT");
    default: return text;
  }
}

// The mode text treats any deal_way other than 0 as a created event, while the content suffix
// needs exactly kHumanAlarmDealByEvent.
void CProcessResultDlg::SetResult(const SdkHumanAlarmDeal& deal) {
  if (DirectUICore::CControlUI* mode = FindControl(L"EditProcessMode"))
    mode->SetText(LangText(deal.deal_way != 0 ? "STRING_CREATE_EVENT" : "STRING_OFFLINE_DEAL_AE"));
  if (DirectUICore::CControlUI* time = FindControl(L"EditProcessTime"))
    time->SetText(HumanDealField(deal.create_time, sizeof(deal.create_time)));
  if (DirectUICore::CControlUI* content = FindControl(L"EditProcessContent")) content->SetText(DealContentText(deal));
}
