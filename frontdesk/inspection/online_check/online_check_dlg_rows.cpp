// Row buttons of the online check dialog that the check list answers: a
// group folded or unfolded, an item's pass/fail choice, an ignored item, a
// typed remark, and the store events related to an item; and the audit
// progress of the check being audited. The score line follows every change
// of a result, and every change of a result marks the check as modified (a
// typed remark too: it is part of what is saved).
#include <apigate/event_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <ctime>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/dlg_audit_progress.h"
#include "inspection/records/dlg_check_relate_event.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

namespace {

constexpr DWORD kInvalidChosenColour = 0xFFFFFFFF;
constexpr const char* kRelatedEventType = "visible";
constexpr int kRelatedEventCount = 20;
constexpr int kRelatedEventPage = 1;

int RowButtonTag(const DirectUICore::TNotifyUI& msg) {
  return msg.sender ? static_cast<int>(static_cast<int64_t>(msg.sender->GetTag())) : -1;
}

bool IsRowButtonSelected(DirectUICore::CControlUI* control) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(control);
  return option && option->IsSelected();
}

void ColourRowButtonText(DirectUICore::CControlUI* control, DWORD colour) {
  if (auto* option = dynamic_cast<DirectUICore::COptionUI*>(control)) option->SetTextColor(colour);
}

}  // namespace

void CDlgOnlineCheck::ClearRowEventPart(DirectUICore::CControlUI* clicked) {
  if (!clicked) return;
  DirectUICore::CPaintManagerUI& manager = GetPaintManager();
  bool unchecked = false;
  bool hidden = false;
  for (DirectUICore::CControlUI* up = clicked->GetParent(); up && !(unchecked && hidden); up = up->GetParent()) {
    if (!unchecked) {
      if (auto* create = dynamic_cast<DirectUICore::COptionUI*>(manager.FindSubControlByName(up, L"BtnCreateEvent"))) {
        create->Selected(false, false);
        unchecked = true;
      }
    }
    if (!hidden) {
      if (DirectUICore::CControlUI* appointee = manager.FindSubControlByName(up, L"HLayOutAppointee")) {
        appointee->SetVisible(false);
        hidden = true;
      }
    }
  }
}

void CDlgOnlineCheck::OnStretchClicked(DirectUICore::TNotifyUI& msg) {
  const int group = RowButtonTag(msg);
  if (group != -1 && list_) list_->ApplyGroupExpand(group, false);
}

void CDlgOnlineCheck::OnInvalidClicked(DirectUICore::TNotifyUI& msg) {
  ClearRowEventPart(msg.sender);
  const int row = RowButtonTag(msg);
  const bool selected = IsRowButtonSelected(msg.sender);
  ColourRowButtonText(msg.sender, kInvalidChosenColour);
  if (GetCheckKind() == kCheckMixed) {
    if (list_) {
      list_->OnInvalidClicked(row);
      if (row != -1) {
        list_->RefreshEndItemMultiple(row);
        list_->MarkRowChecked(row);
      }
    }
    RefreshMixedScores();
    modified_ = true;
    return;
  }
  if (row != -1 && list_) {
    list_->OnInvalidClicked(row);
    const int kind = GetCheckKind();
    if (kind == kCheckScored) list_->SetRowScoreEnabled(row, !selected);
    if (kind == kCheckPassFail) {
      list_->RefreshGroupPassCount(row);
      ShowPassRate();
    }
    list_->MarkRowChecked(row);
  }
  modified_ = true;
}

void CDlgOnlineCheck::ApplyPassFailChoice(DirectUICore::TNotifyUI& msg, bool eligible) {
  // An ineligible item is the one that may get an event: its event part stays.
  if (eligible) ClearRowEventPart(msg.sender);
  const int row = RowButtonTag(msg);
  if (row != -1 && list_) {
    if (eligible) {
      list_->OnEligibleClicked(row);
    } else {
      list_->OnIneligibleClicked(row);
    }
    list_->MarkRowChecked(row);
    if (GetCheckKind() == kCheckMixed) {
      list_->RefreshEndItemMultiple(row);
    } else {
      list_->RefreshGroupPassCount(row);
    }
  }
  if (GetCheckKind() == kCheckMixed) {
    RefreshMixedScores();
  } else {
    ShowPassRate();
  }
  // A changed result is a change of the check, whichever way it went.
  modified_ = true;
}

void CDlgOnlineCheck::OnEligibleClicked(DirectUICore::TNotifyUI& msg) { ApplyPassFailChoice(msg, true); }

void CDlgOnlineCheck::OnIneligibleClicked(DirectUICore::TNotifyUI& msg) { ApplyPassFailChoice(msg, false); }

void CDlgOnlineCheck::OnIgnoreClicked(DirectUICore::TNotifyUI& msg) {
  const int row = RowButtonTag(msg);
  if (row == -1 || !list_) return;
  list_->OnIgnoreItemChanged(row, pageMode_ != kPageAudit);
  const int kind = GetCheckKind();
  if (kind == kCheckMixed) {
    list_->RefreshEndItemMultiple(row);
    const MixedSums sums = SumWholeCheck();
    ShowMixedScoreAndTotal(sums.score, sums.total);
  } else if (kind == kCheckPassFail) {
    // The pass rate is the line of a pass/fail check: an ignored item
    // leaves the valid ones.
    list_->RefreshGroupPassCount(row);
    ShowPassRate();
  } else {
    list_->RefreshGroupScore(row);
    const float total = list_->GetCheckTotal();
    const float score = std::min(list_->GetCheckScore(), total);
    ShowScore(kind, score);
    ShowTotalScore(kind, 0, total);
  }
  if (IsRowButtonSelected(msg.sender)) ClearRowEventPart(msg.sender);
  list_->MarkRowChecked(row);
  modified_ = true;
}

void CDlgOnlineCheck::OnRemarkChanged(DirectUICore::TNotifyUI& msg) {
  if (!list_ || !msg.sender) return;
  list_->MarkRowChecked(static_cast<int>(msg.sender->GetTagAt(1)));
  modified_ = true;
}

bool CDlgOnlineCheck::RelatedEventTimes(int itemId, EventTimeRange* range) const {
  std::vector<SdkExamItem> items;
  if (IsByTask()) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTemplateItems2(templateId_, &items);
  } else if (IsByTemplate()) {
    items = rawTemplateItems_;
  } else {
    return false;
  }
  return RelatedEventRange(items, itemId, static_cast<int64_t>(std::time(nullptr)), range);
}

void CDlgOnlineCheck::OnRelateEventClicked(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  // Held only while the request is made: a second click asks again.
  msg.sender->SetEnabled(false);
  const int itemId = RowButtonTag(msg);
  EventTimeRange range;
  if (itemId != -1 && list_ && RelatedEventTimes(itemId, &range)) {
    if (HubletQzSdk* player = GetQzSdkPtr()) {
      player->GetEventList(kRelatedEventType, kRelatedEventCount, kRelatedEventPage, range.start.c_str(),
                           range.end.c_str(), itemId, storeId_);
    }
  }
  msg.sender->SetEnabled(true);
}

int CDlgOnlineCheck::RelatedItemScoreType(int itemId) const {
  if (list_) {
    for (DirectUICore::Node* row : list_->ItemRows()) {
      const DirectUICore::CControlUI* related = RowControl(row, L"BtnRelateEvent");
      if (related && static_cast<int>(related->GetTag()) == itemId) {
        return IsPassFailRow(row) ? CDlgCheckRelateEvent::kJudged : CDlgCheckRelateEvent::kScored;
      }
    }
  }
  return GetCheckKind() == kCheckPassFail ? CDlgCheckRelateEvent::kJudged : CDlgCheckRelateEvent::kScored;
}

LRESULT CDlgOnlineCheck::OnRelatedEvents(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* answer = reinterpret_cast<const SdkEventListInfo*>(lParam);
  if (!answer) return 0;
  // The answer is valid only during the send.
  const SdkEventListInfo events = *answer;
  CDlgCheckRelateEvent* window = CDlgCheckRelateEvent::GetInstance();
  if (!window) return 0;
  if (!window->GetHWND() || !::IsWindow(window->GetHWND())) {
    if (!window->Create(nullptr, L"", WS_POPUP, 0)) return 0;
  }
  // The chosen result goes to the check that is open when it is taken.
  CDlgCheckRelateEvent::SetScoreTaker(
      [](int type, int key, float average) { CDlgOnlineCheck::GetInstance().SetItemScore(type, key, average); });
  window->FillEvents(events.items, events.property_id, RelatedItemScoreType(events.property_id));
  window->CenterWindow();
  window->ShowWindow(true, false);
  return 0;
}

// Modal, under the button and right-aligned with it.
void CDlgOnlineCheck::OnAuditProgressClicked(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) CDlgAuditProgress::Show(msg.sender, examId_);
}

}  // namespace inspection
