// Row buttons of the online check dialog that the check list answers: a
// group folded or unfolded, an item's result choice, an ignored item and a
// typed remark; the score line follows every change of a result.
#include <hublet/hublet.h>
#include <hublet/hublet_login.h>

#include "inspection/online_check_dlg.h"
#include "inspection/widget_check_item.h"

namespace inspection {

void CDlgOnlineCheck::OnStretch(DirectUICore::TNotifyUI& msg) {
  if (!list_ || !msg.sender) return;
  const int64_t group = static_cast<int64_t>(msg.sender->GetTag());
  if (group != -1) list_->ApplyGroupExpand(static_cast<int>(group), false);
}

void CDlgOnlineCheck::OnChoice(DirectUICore::TNotifyUI& msg) {
  if (!list_ || !msg.sender) return;
  const int rowId = static_cast<int>(msg.sender->GetTag());
  const std::wstring name = msg.sender->GetName();
  if (name == L"BtnEligible") {
    list_->OnEligibleClicked(rowId);
  } else if (name == L"BtnIneligible") {
    list_->OnIneligibleClicked(rowId);
  } else {
    list_->OnInvalidClicked(rowId);
  }
  if (GetCheckKind() == kCheckMixed) {
    RefreshMixedScores();
  } else {
    ShowPassRate();
  }
  modified_ = true;
}

void CDlgOnlineCheck::OnIgnoreItem(DirectUICore::TNotifyUI& msg) {
  if (!list_ || !msg.sender) return;
  HubletLogin* login = GetLoginPtr();
  list_->OnIgnoreItemChanged(static_cast<int>(msg.sender->GetTag()), login && login->HasRight(kEventRight) == 1);
  const int kind = GetCheckKind();
  if (kind == kCheckPassFail) {
    ShowPassRate();
  } else if (kind == kCheckMixed) {
    RefreshMixedScores();
  } else {
    ShowScore(kind, CappedCheckScore());
  }
  modified_ = true;
}

void CDlgOnlineCheck::OnRemarkTyped(DirectUICore::TNotifyUI& msg) {
  if (list_ && msg.sender) list_->MarkRowChecked(static_cast<int>(msg.sender->GetTagAt(1)));
}

}  // namespace inspection
