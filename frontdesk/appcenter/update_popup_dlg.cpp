/*
 * Lets the user read bulletins in a modal window and opens the page of the one on display. Show
 * builds the dialog, Init fills the list, and ShowNote puts one bulletin into the labels. The
 * selection travels in control tags instead of a field: an option's tag holds an index into
 * bulletins_, and the detail button's tag holds the id of the bulletin last shown. OnViewDetail
 * therefore depends on ShowNote having run.
 */
#include "appcenter/update_popup_dlg.h"

#include <apigate/account_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/scrollbar.h>
#include <vexor/win32/windows.h>

#include <utility>

#include "appcenter/dialog_label.h"
#include "base/notify_boxes.h"
#include "base/portal_links.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

std::string NewsPageAddress(const std::string& token, const std::string& account, long bulletinId) {
  const std::string address = PortalPageAddress("/#/NewsCenter?", token, account);
  // An empty address is passed on unchanged, since appending the id would make it look usable to
  // OnViewDetail, which tests for empty.
  if (address.empty()) return address;
  return address + "&id=" + std::to_string(bulletinId);
}

UI_BEGIN_EVENT_TABLE(UpdatePopupDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"selectchanged", L"optopt", OnSelectNote)
UI_ON_NOTIFY(L"click", L"close", OnCloseButton)
UI_ON_NOTIFY(L"click", L"btnViewDetail", OnViewDetail)
UI_END_EVENT_TABLE()

UpdatePopupDlg::UpdatePopupDlg(std::vector<SdkUpdatePopupInfo> bulletins)
    : CAppWindow(kLayout, 255, false), bulletins_(std::move(bulletins)) {}

bool UpdatePopupDlg::Show(const std::vector<SdkUpdatePopupInfo>& bulletins, HWND parent) {
  if (bulletins.empty()) return false;
  UpdatePopupDlg dialog(bulletins);
  if (!dialog.Create(parent, LangText("STRING_UPDATE_NOTE").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                     WS_EX_WINDOWEDGE))
    return false;
  dialog.CenterWindow();
  // The dialog lives on this stack frame, so the call has to last until the window is closed. The
  // true that follows says only that the window was created, not what the user did in it.
  dialog.ShowModal();
  return true;
}

void UpdatePopupDlg::Init() {
  HubletLogin* login = GetLoginPtr();
  if (!login || login->IsWebPlatform() == 0) {
    if (DirectUICore::CControlUI* link = FindControl(L"lyViewDetail")) link->SetVisible(false);
  }
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"list"));
  // A single bulletin needs no choice, so the list is hidden. With no bulletins at all,
  // ShowNote(0) stops at its range check.
  if (bulletins_.size() < 2 || !list) {
    if (list) list->SetVisible(false);
    ShowNote(0);
    return;
  }
  for (size_t i = 0; i < bulletins_.size(); ++i) {
    auto* option = new DirectUICore::COptionUI();
    // The event table matches this name, so changing it here alone would cut the option off from
    // OnSelectNote.
    option->SetName(L"optopt");
    option->SetGroup(L"group_itewer");
    const std::wstring title = Utf8ToCString(vexbase::FieldText(bulletins_[i].achTitle).c_str());
    option->SetText(title);
    option->SetToolTip(title);
    option->SetToolTipWidth(218);
    option->SetTextPadding(RECT{24, 12, 24, 12});
    option->SetFixedHeight(48);
    option->SetAttribute(L"endellipsis", L"true");
    option->SetSelectedBkColor(0xFFEAECF1);
    // The index stays valid because bulletins_ is not changed after construction.
    option->SetTag(i);
    list->Add(option);
  }
  if (auto* first = dynamic_cast<DirectUICore::COptionUI*>(list->GetItemAt(0))) first->Selected(true, false);
  ShowNote(0);
}

void UpdatePopupDlg::ShowNote(size_t index) {
  if (index >= bulletins_.size()) return;
  const SdkUpdatePopupInfo& note = bulletins_[index];
  SetDialogLabel(*this, L"lbTitle", vexbase::FieldText(note.achTitle), false);
  SetDialogLabel(*this, L"lbDesc", vexbase::FieldText(note.achDescription), false);
  if (DirectUICore::CControlUI* detail = FindControl(L"btnViewDetail"))
    detail->SetTag(static_cast<UINT_PTR>(static_cast<uint32_t>(note.nBulletinId)));
  // A newly shown bulletin starts at its top, while the horizontal position is kept.
  if (auto* contain = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"lyContain")))
    contain->SetScrollPos(SIZE{contain->GetScrollPos().cx, 0});
}

void UpdatePopupDlg::OnSelectNote(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  // A notice from an option that is not selected is ignored, so it cannot replace the note on
  // display.
  if (option && option->IsSelected()) ShowNote(option->GetTag());
}

void UpdatePopupDlg::OnCloseButton(DirectUICore::TNotifyUI&) { Close(2); }

void UpdatePopupDlg::OnViewDetail(DirectUICore::TNotifyUI& msg) {
  HubletLogin* login = GetLoginPtr();
  if (!login || !msg.sender) return;
  std::string token;
  if (const auto* result = reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult()))
    token = vexbase::FieldText(result->achToken);
  const char* account = login->GetLoginParam();
  const auto id = static_cast<int32_t>(static_cast<uint32_t>(msg.sender->GetTag()));
  const std::string address = NewsPageAddress(token, account ? account : "", id);
  if (!address.empty()) OpenWebPage(address);
}
