// Item results and bulk changes: the three pass/fail choices, scores set
// from outside, the inspected marker and the modify-all commands. Each
// change refreshes the figures of the row's group.
#include <vexor/directui/button.h>

#include <algorithm>

#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

namespace {

using DirectUICore::CControlUI;
using DirectUICore::COptionUI;
using DirectUICore::Node;

// With `uncheck` false a tick that is already set stays as it is and just the enabled state
// changes.
void SetCreateEvent(const Node* row, bool enabled, bool uncheck) {
  auto* create = RowControl<DirectUICore::CCheckBoxUI>(row, L"BtnCreateEvent");
  if (!create) return;
  if (uncheck) create->SetCheck(false, false);
  create->SetEnabled(enabled);
}

// The mark-all commands change the choices of a row just when it has the full set, so a row
// lacking one of them keeps its state.
bool HasAllChoices(const Node* row) {
  return RowControl<COptionUI>(row, L"BtnInvalid") && RowControl<COptionUI>(row, L"BtnEligible") &&
         RowControl<COptionUI>(row, L"BtnIneligible");
}

// Changes the colour and not the selection, for a choice that is already selected by the time the
// handler runs.
void ColourChoice(const Node* row, const wchar_t* name) {
  if (auto* choice = RowControl<COptionUI>(row, name)) choice->SetTextColor(CWidgetCheckItem::kChosenColour);
}

// An ignored row is given back its score the way the user's click would,
// so the owner counts the item again. A box in a folded group is not shown
// and takes no activation: its click is raised all the same, or the owner
// would go on leaving the item out of the check's total and show it as
// ignored.
void UnignoreRow(const Node* row) {
  if (!IsRowIgnored(row)) return;
  // No null test is needed: IsRowIgnored has just found this same control as an option and seen it
  // selected.
  auto* ignore = RowControl<COptionUI>(row, L"BtnIgnoreItem");
  if (ignore->Activate()) return;
  // The box is cleared before the click is raised, so that a handler reading it finds the row no
  // longer ignored.
  ignore->Selected(false);
  if (DirectUICore::CPaintManagerUI* manager = ignore->GetManager()) manager->SendNotify(ignore, L"click");
}

// A null row is accepted, because RowControl returns null for it and nothing is shown or hidden.
void ShowInspected(const Node* row, bool shown) {
  if (CControlUI* mark = RowControl(row, L"BtnHaveCheck")) mark->SetVisible(shown);
}

// Whether every tile of the row holds a video or a local file that opens.
bool AllTilesHoldFiles(const Node* row) {
  // One slot without a tile, or with an empty path, makes the answer false. A video is accepted by
  // its name alone, while any other file must open.
  for (int n = 1; n <= CWidgetCheckItem::kPictureSlots; ++n) {
    const auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + std::to_wstring(n)).c_str());
    const std::wstring path = tile ? tile->GetUserData() : std::wstring();
    if (!IsVideoName(path) && !LocalFileOpens(path)) return false;
  }
  return true;
}

}  // namespace

// The reverse of the index map, found by a linear scan; -1 when the row is not in it.
int CWidgetCheckItem::RowIdOf(const Node* row) const {
  for (const auto& [id, node] : rowsByIndex) {
    if (node == row) return id;
  }
  return -1;
}

// Matches the tag on the named choice control rather than the index map. Rows without that control
// are skipped and the first match in list order wins.
DirectUICore::Node* CWidgetCheckItem::FindRowByChoiceTag(const wchar_t* name, int rowId) const {
  for (Node* row : ItemRows()) {
    const CControlUI* choice = RowControl(row, name);
    if (choice && static_cast<int>(choice->GetTag()) == rowId) return row;
  }
  return nullptr;
}

// Call this after the row's controls have their final state, because the refresh methods read the
// figures back from them. In a mixed check the end row may hold both scores and counts, so it has
// its own refresh; otherwise the row's score tag picks the method.
void CWidgetCheckItem::RefreshAfterChange(Node* row, int kind) {
  const int rowId = RowIdOf(row);
  if (kind == kCheckMixed) {
    RefreshEndItemMultiple(rowId);
  } else if (IsScoreRow(row)) {
    RefreshGroupScore(rowId);
  } else {
    RefreshGroupPassCount(rowId);
  }
}

void CWidgetCheckItem::OnEligibleClicked(int rowId) {
  Node* row = FindRowByChoiceTag(L"BtnEligible", rowId);
  if (!row) return;
  // Both selected means the click has just added Eligible to an earlier Ineligible, so the older
  // choice is cleared. In any other state Eligible is selected again, so clicking the chosen
  // answer twice does not remove it.
  if (IsRowOptionSelected(row, L"BtnEligible") && IsRowOptionSelected(row, L"BtnIneligible")) {
    SetChoice(row, L"BtnIneligible", false);
  } else {
    SetChoice(row, L"BtnEligible", true);
  }
  ColourChoice(row, L"BtnEligible");
  // Invalid is dealt with apart from Ineligible, so that one choice remains whichever of the two
  // was set before.
  if (IsRowOptionSelected(row, L"BtnInvalid") && IsRowOptionSelected(row, L"BtnEligible")) {
    SetChoice(row, L"BtnInvalid", false);
  }
  // An eligible item needs no event, so the box is unticked as well as disabled.
  SetCreateEvent(row, false, true);
  RefreshAfterChange(row, checkKind);
}

void CWidgetCheckItem::OnIneligibleClicked(int rowId) {
  Node* row = FindRowByChoiceTag(L"BtnIneligible", rowId);
  if (!row) return;
  // Mirrors the Eligible handler: the earlier opposite answer gives way to the new one, and a
  // repeated click leaves Ineligible selected.
  if (IsRowOptionSelected(row, L"BtnEligible") && IsRowOptionSelected(row, L"BtnIneligible")) {
    SetChoice(row, L"BtnEligible", false);
    ColourChoice(row, L"BtnIneligible");
  } else {
    SetChoice(row, L"BtnIneligible", true);
  }
  if (IsRowOptionSelected(row, L"BtnInvalid") && IsRowOptionSelected(row, L"BtnIneligible")) {
    SetChoice(row, L"BtnInvalid", false);
  }
  // Makes the event box available for a failed item but leaves its tick to the user.
  SetCreateEvent(row, true, false);
  RefreshAfterChange(row, checkKind);
}

void CWidgetCheckItem::OnInvalidClicked(int rowId) {
  Node* row = FindRowByChoiceTag(L"BtnInvalid", rowId);
  if (!row) return;
  SetCreateEvent(row, false, true);
  // If the click left Invalid unselected it is selected again, so a second click does not leave
  // the row without an answer. The other two choices are cleared in the branch where it is already
  // selected.
  if (!IsRowOptionSelected(row, L"BtnInvalid")) {
    SetChoice(row, L"BtnInvalid", true);
  } else {
    ColourChoice(row, L"BtnInvalid");
    SetChoice(row, L"BtnEligible", false);
    SetChoice(row, L"BtnIneligible", false);
  }
  RefreshAfterChange(row, checkKind);
}

// Kind 0 writes the score into the box; kind 1 marks the item ineligible whatever `score` holds.
// Returns the row id that the refresh methods take, or 0 when no row matches, the kind is another
// one, or a kind 0 row has no score box.
int CWidgetCheckItem::SetItemResult(int itemId, float score, int kind) {
  Node* found = nullptr;
  for (Node* row : ItemRows()) {
    const CControlUI* related = RowControl(row, L"BtnRelateEvent");
    // The item id is the tag of the related event button. If several rows carry the same id, the
    // first one in the list is changed.
    if (related && static_cast<int>(related->GetTag()) == itemId) {
      found = row;
      break;
    }
  }
  if (!found || (kind != 0 && kind != 1)) return 0;
  int rowId = 0;
  if (kind == 0) {
    auto* box = RowControl<CScoreEditUI>(found, L"EditExamScore");
    if (!box) return 0;
    // An event's result may lie outside the item's range (its own full
    // marks differ); the box holds the item's score, as a typed one is kept
    // within it.
    box->SetText(TwoDecimals(std::min(std::max(score, box->GetMinValue()), box->GetMaxValue())));
    // The score box carries its row id in tag 3; its tag 0 holds the item type.
    rowId = static_cast<int>(box->GetTagAt(3));
  } else {
    SetChoice(found, L"BtnIneligible", true);
    SetChoice(found, L"BtnEligible", false);
    SetChoice(found, L"BtnInvalid", false);
    SetCreateEvent(found, true, false);
    const CControlUI* ineligible = RowControl(found, L"BtnIneligible");
    // The choice's own tag is the row id that the click handlers search for; the index map is the
    // fallback for a row without that button.
    rowId = ineligible ? static_cast<int>(ineligible->GetTag()) : RowIdOf(found);
  }
  MarkRowChecked(rowId);
  return rowId;
}

void CWidgetCheckItem::MarkRowChecked(int rowId) { ShowInspected(FindRowByIndex(rowId), true); }

void CWidgetCheckItem::SetRowScoreEnabled(int rowId, bool enabled) {
  CControlUI* box = RowControl(FindRowByIndex(rowId), L"EditExamScore");
  if (!box) return;
  // Both texts are non-empty, so IsCheckComplete takes the row as scored in either state. Enabling
  // does not bring back an earlier score but starts again at zero.
  box->SetText(enabled ? L"0.00" : L"   -");
  box->SetEnabled(enabled);
}

void CWidgetCheckItem::ClearResults(int kind) {
  for (Node* row : ItemRows()) {
    const CControlUI* remark = RowControl(row, L"EditRemark");
    // The inspected marker outlives the clearing when there is still evidence of a visit: a
    // remark, or files in the full set of picture slots.
    const bool keepsMark = (remark && !remark->GetText().empty()) || AllTilesHoldFiles(row);
    if (!keepsMark) ShowInspected(row, false);
    // Must come before the refresh, because the group sums leave ignored rows out.
    UnignoreRow(row);
    const int rowId = RowIdOf(row);
    CControlUI* box = RowControl(row, L"EditExamScore");
    // For the classic kinds the kind passed in decides what is cleared; in a mixed check the row's
    // own type does.
    if (kind == kCheckScored || kind == kCheckTaboo) {
      if (box) box->SetText(L"");
      RefreshGroupScore(rowId);
    } else if (kind == kCheckMixed) {
      if (IsScoreRow(row)) {
        if (box) box->SetText(L"");
      } else {
        ClearChoices(row);
        // Disables the event box without unticking it, unlike the Eligible and Invalid handlers.
        SetCreateEvent(row, false, false);
      }
      RefreshEndItemMultiple(rowId);
    } else {
      ClearChoices(row);
      SetCreateEvent(row, false, false);
      RefreshGroupPassCount(rowId);
    }
  }
}

void CWidgetCheckItem::MarkAllFull(int kind) {
  for (Node* row : ItemRows()) {
    if (auto* create = RowControl<DirectUICore::CCheckBoxUI>(row, L"BtnCreateEvent")) create->SetCheck(false, false);
    UnignoreRow(row);
    if (CControlUI* appointee = RowControl(row, L"HLayOutAppointee")) appointee->SetVisible(false);
    // The full mark is the upper limit of the row's own box, so rows with different limits get
    // different scores.
    if (auto* box = RowControl<CScoreEditUI>(row, L"EditExamScore")) box->SetText(TwoDecimals(box->GetMaxValue()));
    ShowInspected(row, true);
    if (HasAllChoices(row)) {
      SetChoice(row, L"BtnInvalid", false);
      SetChoice(row, L"BtnEligible", true);
      SetChoice(row, L"BtnIneligible", false);
    }
    // Runs once per row, after its score, ignore box and choices are set, so the group's end row
    // is rewritten for each of its items and is right after the last one.
    RefreshAfterChange(row, kind);
  }
}

void CWidgetCheckItem::MarkAllLowest(int kind) {
  for (Node* row : ItemRows()) {
    // The lowest score is the box's own lower limit, which need not be zero.
    if (auto* box = RowControl<CScoreEditUI>(row, L"EditExamScore")) box->SetText(TwoDecimals(box->GetMinValue()));
    ShowInspected(row, true);
    // The row has to count again before the refresh below, or its new score would be missing from
    // the group's sum.
    UnignoreRow(row);
    if (HasAllChoices(row)) {
      SetChoice(row, L"BtnInvalid", false);
      SetChoice(row, L"BtnEligible", false);
      SetChoice(row, L"BtnIneligible", true);
    }
    RefreshAfterChange(row, kind);
  }
}

}  // namespace inspection
