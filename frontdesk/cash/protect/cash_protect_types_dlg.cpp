#include "cash/protect/cash_protect_types_dlg.h"

#include <apigate/cash_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>

#include <vector>

#include "cash/protect/cash_protect_rules.h"

UI_BEGIN_EVENT_TABLE(CDlgCashProtectTypes, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnClose)
UI_ON_NOTIFY(L"click", L"BtnOk", OnSave)
UI_ON_NOTIFY(L"click", L"BtnCasheStateAll", OnAllBox)
// The kind boxes are built from the service's list, so they are told apart by name.
UI_ON_NOTIFY_TYPE(L"click", OnKindBox)
UI_END_EVENT_TABLE()

CDlgCashProtectTypes::CDlgCashProtectTypes(uint32_t mask) : CAppWindow(kLayout, 255, false), mask_(mask) {}

void CDlgCashProtectTypes::Init() {
  allBox_ = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnCasheStateAll"));
  kindTile_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"TlCasheStates"));
  std::vector<SdkCashAbnormalItem> kinds;
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds);
  if (kinds.empty() || !kindTile_) return;
  const int n = static_cast<int>(std::min<size_t>(kinds.size(), kMaxKinds));
  for (int k = 0; k < n; ++k) {
    auto* box = new DirectUICore::CCheckBoxUI();
    box->SetName(L"BtnCasheState");
    box->ApplyAttributeList(
        L"width=\"100\" textcolor=\"#FF333333\" textpadding=\"18,0,0,0\" "
        L"normalimage=\"file='CHECKBOX_16.png' dest='0,7,16,23'\" align=\"left\"");
    box->SetText(vexbase::Utf8ToWide(vexbase::FieldText(kinds[k].achTypeName, sizeof(kinds[k].achTypeName))));
    // A code outside 1..32 has no bit: its box never adds to the mask.
    box->SetTag(cash_protect::KindBit(kinds[k].nAbnormalType));
    kindTile_->Add(box);
    boxes_[boxCount_++] = box;
    allMask_ |= static_cast<uint32_t>(box->GetTag());
  }
  if (allBox_) allBox_->SetCheck(mask_ == allMask_, false);
  // Each box shows its own kind's bit: the service's list need not hold the
  // codes 1..n in order (a box read by its place would show another kind).
  for (int i = 0; i < boxCount_; ++i) {
    if (mask_ & static_cast<uint32_t>(boxes_[i]->GetTag())) boxes_[i]->SetCheck(true, false);
  }
}

uint32_t CDlgCashProtectTypes::CheckedMask() const {
  uint32_t mask = 0;
  for (int i = 0; i < boxCount_; ++i) {
    if (boxes_[i]->GetCheck()) mask |= static_cast<uint32_t>(boxes_[i]->GetTag());
  }
  return mask;
}

void CDlgCashProtectTypes::OnSave(DirectUICore::TNotifyUI&) {
  mask_ = CheckedMask();
  Close(1);
}

void CDlgCashProtectTypes::OnAllBox(DirectUICore::TNotifyUI&) {
  const bool all = allBox_ && allBox_->GetCheck();
  for (int i = 0; i < boxCount_; ++i) boxes_[i]->SetCheck(all, false);
}

void CDlgCashProtectTypes::OnKindBox(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || msg.sender->GetName() != L"BtnCasheState") return;
  if (allBox_) allBox_->SetCheck(boxCount_ > 0 && CheckedMask() == allMask_, false);
}
