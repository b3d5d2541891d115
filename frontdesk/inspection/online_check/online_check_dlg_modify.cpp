// The modify-all menu of the online check dialog (BtnCleanUp): every item
// to its highest result, to its lowest, or back to no result, each after
// the user confirmed it; the score line is written again after the rows
// changed, and a changed check is marked as modified. Nothing is sent
// until the check is saved or submitted.
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "inspection/online_check/online_check_dlg.h"
#include "inspection/online_check/online_check_modify_menu.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"

namespace inspection {

namespace {

constexpr int kModifyMenuSeparatorHeight = 3;
constexpr DWORD kModifyMenuSeparatorColour = 0xFFF5F5F5;
constexpr int kModifyMenuLift = 10;
// Above the anchor, extending to its right.
constexpr DWORD kModifyMenuAlignment = DirectUICore::MENU_ALIGN_TOP | DirectUICore::MENU_ALIGN_RIGHT;
constexpr DWORD kModifyConfirmStyle = 0x80CC0000;
constexpr DWORD kModifyConfirmExStyle = 0x80;

}  // namespace

void CDlgOnlineCheck::OnModifyAllClicked(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* button = msg.sender;
  if (!button) return;
  const RECT& position = button->GetPos();
  POINT anchor{position.left, position.top - kModifyMenuLift};
  ::ClientToScreen(GetHWND(), &anchor);
  auto* menu = new DirectUICore::CMenuWnd(kModifyAllMenuLayout, &GetPaintManager());
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  menu->AddSeparator(kModifyMenuSeparatorHeight, kModifyMenuSeparatorColour);
  menu->ShowAt(anchor, kModifyMenuAlignment);
}

bool CDlgOnlineCheck::ConfirmModifyAll(const std::string& textKey) {
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{LangText(textKey.c_str()), LangText("STRING_TIP"), GetHWND(), 1});
  box.okText = LangText("STRING_OK_WITH_SPACE");
  box.cancelText = LangText("STRING_CANCEL_WITH_SPACE");
  if (!box.Create(GetHWND(), LangText("STRING_TIP").c_str(), kModifyConfirmStyle, kModifyConfirmExStyle)) return false;
  box.CenterWindow();
  return box.ShowModal() == 1;
}

void CDlgOnlineCheck::OnModifyAllMax(DirectUICore::TNotifyUI&) {
  if (!ConfirmModifyAll(ModifyAllConfirmKey(ModifyAllCommand::kHighest))) return;
  ApplyAllHighest();
  UpdateBatchAssignButtons();
}

void CDlgOnlineCheck::OnModifyAllMin(DirectUICore::TNotifyUI&) {
  if (!ConfirmModifyAll(ModifyAllConfirmKey(ModifyAllCommand::kLowest))) return;
  ApplyAllLowest();
  UpdateBatchAssignButtons();
}

void CDlgOnlineCheck::OnModifyAllClear(DirectUICore::TNotifyUI&) {
  if (!ConfirmModifyAll(ModifyAllConfirmKey(ModifyAllCommand::kClear))) return;
  ApplyClearAll();
}

void CDlgOnlineCheck::ApplyAllHighest() {
  if (!list_ || list_->ItemRows().empty()) return;
  list_->MarkAllFull(GetCheckKind());
  RefreshAfterModifyAll(false);
}

void CDlgOnlineCheck::ApplyAllLowest() {
  if (!list_ || list_->ItemRows().empty()) return;
  list_->MarkAllLowest(GetCheckKind());
  RefreshAfterModifyAll(false);
}

void CDlgOnlineCheck::ApplyClearAll() {
  if (!list_ || list_->ItemRows().empty()) return;
  list_->ClearResults(GetCheckKind());
  RefreshAfterModifyAll(true);
}

void CDlgOnlineCheck::RefreshAfterModifyAll(bool cleared) {
  // Every row changed: the check is no longer what was saved.
  modified_ = true;
  const int kind = GetCheckKind();
  if (kind == kCheckScored || kind == kCheckTaboo) {
    ShowScore(kind, std::min(list_->GetCheckScore(), TotalShown()));
    return;
  }
  if (kind == kCheckMixed) {
    RefreshMixedScores();
    return;
  }
  if (cleared) {
    SetText(L"LbTotalScore", L"");
    ShowScore(kind, 0);
    return;
  }
  const PassFailLine line = PassFailLineOf(list_->CountEligibleRows(), list_->CountValidRows());
  SetText(L"LbTotalScore", line.counts);
  ShowScore(kind, line.rate);
}

}  // namespace inspection
