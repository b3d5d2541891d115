// Lost points, completeness and the filters of the check list: which items
// lost points (by their texts, or by their numbers), whether the items
// have the evidence a template's picture rule demands, and the group
// expansion and lost-point views.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

namespace {

using DirectUICore::CControlUI;
using DirectUICore::COptionUI;
using DirectUICore::Node;

// Compared as text with the score shown, so it must keep the two decimals of the row texts.
constexpr const wchar_t* kZeroScoreText = L"0.00";
// The picture rule under which a row without pictures still passes if it lost no points.
constexpr int kRuleDeductedOnly = 3;

// The text a scored row's score is compared with: its full marks for item
// types 1, 2 and 4 (and 5 when it counts), "0.00" for taboo items; false
// for the other types.
bool ScoreReference(const Node* row, bool typeFiveCounts, std::wstring* reference) {
  switch (RowItemType(row)) {
    case kItemPlain:
    case kItemRedLine:
    case kItemReward:
      *reference = RowTotalText(row);
      return true;
    case kItemPlain2:
      if (!typeFiveCounts) return false;
      *reference = RowTotalText(row);
      return true;
    case kItemTabooType:
      *reference = kZeroScoreText;
      return true;
    default:
      return false;
  }
}

// Compares texts, not numbers: any difference from the reference counts as lost, so a taboo row is
// lost as soon as its score reads other than "0.00". Types without a reference are never lost.
bool ScoredRowLost(const Node* row, bool typeFiveCounts) {
  std::wstring reference;
  return ScoreReference(row, typeFiveCounts, &reference) && RowScoreText(row) != reference;
}

// Rows judged by score: kinds 0 and 2, and score rows of a mixed check.
bool IsScoredKindRow(const Node* row) {
  const int kind = RowCheckKind(row);
  return kind == kCheckScored || kind == kCheckTaboo || (kind == kCheckMixed && IsScoreRow(row));
}

bool IsPassFailKindRow(const Node* row) {
  const int kind = RowCheckKind(row);
  return kind == kCheckPassFail || (kind == kCheckMixed && !IsScoreRow(row));
}

// Whether an item row lost points by its texts.
bool ItemRowLost(const Node* row, bool typeFiveAlways) {
  // In a mixed check a type 5 row is judged by score whatever the caller asked; in the other
  // scored kinds it counts only with typeFiveAlways.
  if (IsScoredKindRow(row)) return ScoredRowLost(row, typeFiveAlways || RowCheckKind(row) == kCheckMixed);
  if (IsPassFailKindRow(row)) return IsRowOptionSelected(row, L"BtnIneligible");
  return false;
}

// A group without items is still a container by its level, so it is not mistaken for an item.
bool IsContainerRow(const Node* node) { return node->data().level <= 0 || node->has_children(); }

// Climbs two parents from the score layout to the block around the whole item, giving null if any
// step is missing.
CControlUI* ItemBlockOf(const Node* row) {
  CControlUI* score = RowControl(row, L"HLayOutScore");
  CControlUI* line = score ? score->GetParent() : nullptr;
  return line ? line->GetParent() : nullptr;
}

CControlUI* OuterLayoutOf(const Node* row) {
  auto* element = dynamic_cast<DirectUICore::CContainerUI*>(row->data().listElement);
  return element && element->GetCount() > 0 ? element->GetItemAt(0) : nullptr;
}

// Skips absent controls, so the map never gets a null key.
void MarkControl(std::map<CControlUI*, bool>& fine, CControlUI* control, bool ok) {
  if (control) fine[control] = ok;
}

}  // namespace

bool CWidgetCheckItem::RowHasEvidence(Node* row) const {
  const std::vector<ExamItemPicture>* pictures = RowPictures(row);
  return pictures && !pictures->empty();
}

// A group's id is held in the tag of its BtnStretch control; groups without that control cannot be
// found.
DirectUICore::Node* CWidgetCheckItem::FindGroupById(int groupId) const {
  for (Node* group : GroupRows()) {
    const CControlUI* stretch = RowControl(group, L"BtnStretch");
    if (stretch && static_cast<int>(stretch->GetTag()) == groupId) return group;
  }
  return nullptr;
}

// Returns 2 for rows that cannot be judged (null, end rows and containers), 1 for lost points and
// 0 for none. Type 5 rows count only in a mixed check.
int CWidgetCheckItem::IsRowDeducted(Node* row) {
  if (!row || IsEndRow(row) || IsContainerRow(row)) return 2;
  return ItemRowLost(row, false) ? 1 : 0;
}

// Walks down from the node, or from the root when null, and stops at the first item lacking
// evidence. End rows and empty containers count as complete.
bool CWidgetCheckItem::IsComplete(Node* node, int pictureRule) {
  if (!node) node = GetRoot();
  if (IsEndRow(node)) return true;
  if (IsContainerRow(node)) {
    for (int i = 0; i < node->num_children(); ++i) {
      Node* child = node->child(i);
      // Children marked as not applying need no pictures: score rows by their ignored state,
      // others by a selected BtnInvalid. The test is made on the parent's side, so it does not
      // cover the node the caller passes in.
      if (IsScoreRow(child) ? IsRowIgnored(child) : IsRowOptionSelected(child, L"BtnInvalid")) continue;
      if (!IsComplete(child, pictureRule)) return false;
    }
    return true;
  }
  if (RowHasEvidence(node)) return true;
  return pictureRule == kRuleDeductedOnly && IsRowDeducted(node) == 0;
}

// Counts the rows that lost points and records for each judged row's controls whether they are
// fine. A null node marks the outermost call, which clears the results; the recursion passes a
// real node and so adds to them.
int CWidgetCheckItem::FindDeductedRows(std::map<CControlUI*, bool>& fine, bool* firstFlag, bool* secondFlag,
                                       Node** firstRow, Node* node) {
  if (!node) {
    node = GetRoot();
    fine.clear();
    if (firstFlag) *firstFlag = false;
    if (secondFlag) *secondFlag = false;
  }
  int deducted = 0;
  for (int i = 0; i < node->num_children(); ++i) {
    Node* row = node->child(i);
    if (IsEndRow(row)) continue;
    // A row lacking either layout is treated as a group, and its children are searched instead.
    if (!RowControl(row, L"HLayOutScore") || !RowControl(row, L"HLayOutNoScore")) {
      deducted += FindDeductedRows(fine, firstFlag, secondFlag, firstRow, row);
      continue;
    }
    bool lost = false;
    if (IsScoreRow(row)) {
      const float score = RowScore(row);
      const float total = RowTotal(row);
      // Judged by numbers here, unlike the text comparison of the filters: 4.5 of 5 is lost, and
      // so is any negative score, while an ignored row never is.
      lost = !IsRowIgnored(row) && (total > score || score < 0);
      for (CControlUI* control : {ItemBlockOf(row), OuterLayoutOf(row), RowControl(row, L"EditExamScore"),
                                  RowControl(row, L"EditRemark"), RowControl(row, L"LblExamTotalScore"),
                                  RowControl(row, L"HLayOutAppointee")}) {
        MarkControl(fine, control, !lost);
      }
    } else if (IsPassFailRow(row)) {
      if (!RowControl(row, L"BtnIneligible")) continue;
      lost = IsRowOptionSelected(row, L"BtnIneligible");
      for (CControlUI* control : {ItemBlockOf(row), OuterLayoutOf(row), RowControl(row, L"EditRemark"),
                                  RowControl(row, L"HLayOutAppointee")}) {
        MarkControl(fine, control, !lost);
      }
    }
    if (!lost) continue;
    ++deducted;
    // Rows are visited in tree order and the pointer is set only while null, so it keeps the first
    // lost row. It is not reset here: the caller must pass it in as null.
    if (firstRow && !*firstRow) *firstRow = row;
  }
  return deducted;
}

// Follows the state BtnStretch already has and does not change it. A closed group hides all its
// rows; an open one shows all, or with onlyDeducted just the lost ones and the end row.
void CWidgetCheckItem::ApplyGroupExpand(int groupId, bool onlyDeducted) {
  Node* group = FindGroupById(groupId);
  if (!group) return;
  const bool open = IsRowOptionSelected(group, L"BtnStretch");
  for (int i = 0; i < group->num_children(); ++i) {
    Node* row = group->child(i);
    if (!onlyDeducted || !open || IsEndRow(row)) {
      SetRowVisible(row, open);
    } else {
      SetRowVisible(row, ItemRowLost(row, true));
    }
  }
}

void CWidgetCheckItem::ApplyGroupExpandWithEvidence(int groupId) {
  Node* group = FindGroupById(groupId);
  if (!group) return;
  const bool open = IsRowOptionSelected(group, L"BtnStretch");
  for (int i = 0; i < group->num_children(); ++i) {
    Node* row = group->child(i);
    if (!open || IsEndRow(row)) {
      SetRowVisible(row, open);
    } else {
      // Type 5 rows are judged in every scored kind here, and the row must also have a picture.
      SetRowVisible(row, ItemRowLost(row, true) && RowHasEvidence(row));
    }
  }
}

void CWidgetCheckItem::ExpandFirstGroupOnly() {
  bool first = true;
  for (Node* group : GroupRows()) {
    SetRowVisible(group, true);
    if (auto* stretch = RowControl<COptionUI>(group, L"BtnStretch")) stretch->Selected(first, false);
    // Sets each child directly, so rows of the first group hidden by an earlier filter come back.
    for (int i = 0; i < group->num_children(); ++i) SetRowVisible(group->child(i), first);
    first = false;
  }
}

bool CWidgetCheckItem::IsShownAsDeducted(Node* row, bool needEvidence) {
  if (!needEvidence) return ItemRowLost(row, false) && !IsRowIgnored(row);
  if (!RowHasEvidence(row) || IsRowIgnored(row)) return false;
  if (IsScoredKindRow(row)) {
    // With evidence required, a row whose full marks are "0.00" is shown even when its score
    // matches: a plain row reading "0.00" of "0.00" with a picture passes here but not in the
    // branch without evidence.
    return ScoredRowLost(row, RowCheckKind(row) == kCheckMixed) || RowTotalText(row) == kZeroScoreText;
  }
  return IsPassFailKindRow(row) && IsRowOptionSelected(row, L"BtnIneligible");
}

void CWidgetCheckItem::ShowOnlyDeducted(bool* anyShown) { FilterDeducted(anyShown, false); }

void CWidgetCheckItem::ShowOnlyDeductedWithEvidence(bool* anyShown) { FilterDeducted(anyShown, true); }

// Shows a group, opened and with its end row, only if at least one of its items passes. anyShown
// is only ever set to true, so the caller must start it at false.
void CWidgetCheckItem::FilterDeducted(bool* anyShown, bool needEvidence) {
  for (Node* group : GroupRows()) {
    auto* stretch = RowControl<COptionUI>(group, L"BtnStretch");
    if (!stretch) continue;
    bool shown = false;
    for (int i = 0; i < group->num_children(); ++i) {
      Node* row = group->child(i);
      // The end row must not count as a hit; its visibility is settled after the loop, once the
      // group's result is known.
      if (IsEndRow(row)) continue;
      const bool lost = IsShownAsDeducted(row, needEvidence);
      SetRowVisible(row, lost);
      shown = shown || lost;
    }
    stretch->Selected(shown, false);
    SetRowVisible(group, shown);
    SetRowVisible(EndRowOf(group), shown);
    if (shown && anyShown) *anyShown = true;
  }
}

}  // namespace inspection
