/*
 * Shows one store's record in a modal dialog. Show creates the dialog on the stack, centres it and
 * returns once the modal loop ends. Init fills the labels from the copied record, taking the group
 * name from GroupPath, which walks the store's tree node upwards.
 */
#include "appcenter/store_detail_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <vector>

#include "appcenter/dialog_label.h"
#include "base/stores/org_group.h"
#include "ui/lang_text.h"

// The record is copied but the node is only pointed at, so the node and its ancestors must still
// exist when Init reads them.
CStoreDetailDlg::CStoreDetailDlg(const SdkStoreDetailInfo& detail, const CGroup* store)
    : CClosableDialog(kLayout, 255, false), detail_(detail), store_(store) {}

// Returns false only when the window could not be created; true says nothing about how the dialog
// was closed.
bool CStoreDetailDlg::Show(const SdkStoreDetailInfo& detail, const CGroup* store, HWND parent) {
  CStoreDetailDlg dialog(detail, store);
  if (!dialog.Create(parent, LangText("STRING_REPORT_DETAIL").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                     WS_EX_WINDOWEDGE))
    return false;
  dialog.CenterWindow();
  dialog.ShowModal();
  return true;
}

std::string CStoreDetailDlg::GroupPath(const CGroup* store) {
  std::vector<const CGroup*> chain;
  // The walk goes from the store up to the root, so the names are collected in reverse and joined
  // from the back. A store "Pier" under "East" under "All" gives "All/East/Pier"; nodes without a
  // name add no empty part, and a null store gives an empty path.
  for (const CGroup* node = store; node; node = node->parent) {
    if (!node->name.empty()) chain.push_back(node);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += "/";
    path += vexbase::WideToUtf8((*it)->name);
  }
  return path;
}

void CStoreDetailDlg::Init() {
  std::string manager = vexbase::FieldText(detail_.achShopowner);
  const std::string secondName = vexbase::FieldText(detail_.achShopownerName);
  // The second name is appended through a language text, and only when present, so that no empty
  // decoration follows the manager.
  if (!secondName.empty())
    manager += vexbase::WideToUtf8(LangFormatText("STRING_STORE_MANAGER_NAME", vexbase::Utf8ToWide(secondName)));
  const struct {
    const wchar_t* name;
    std::string text;
    bool tooltip;
  } labels[] = {
      {L"lbStoreName", vexbase::FieldText(detail_.achStoreName), true},
      {L"lbGroupName", GroupPath(store_), true},
      {L"lbStoreAddr", vexbase::FieldText(detail_.achAddr), true},
      {L"lbBussHour", vexbase::FieldText(detail_.achBusinessHours), true},
      {L"lbStoreManager", manager, true},
      {L"lbStoreManagerPhone", vexbase::FieldText(detail_.achShopownerPhone), true},
      {L"lbStorePhone", vexbase::FieldText(detail_.achStorePhone), false},
      {L"lbMorePhone", vexbase::FieldText(detail_.achMorePhone), true},
      {L"lbStoreArea", vexbase::FieldText(detail_.achMeasure), true},
      {L"lbStoreCode", vexbase::FieldText(detail_.achStoreCode), false},
      {L"lbRemark", vexbase::FieldText(detail_.achStoreRemarks), true},
  };
  // The third column decides whether a label's text is passed on as its tooltip too.
  for (const auto& label : labels) SetDialogLabel(*this, label.name, label.text, label.tooltip);
  // Remarks wrap like an edit control's text.
  if (auto* remark = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"lbRemark")))
    remark->SetTextStyle(remark->GetTextStyle() | 0x2000);
}
