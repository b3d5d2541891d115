// The scoring rules of the check list: group and check sums, red lines,
// pass counts and completeness, all read back from the row controls.
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

namespace {

using DirectUICore::CControlUI;
using DirectUICore::Node;

// Each flag is a single bit, 1u << (scope - 1): red-line scope 1 sets the value 1 and scope 2 sets
// the value 2. They can thus be combined with OR on the way up the tree.
constexpr unsigned kGroupRedLineFired = 1;
constexpr unsigned kCheckRedLineFired = 2;

struct GroupRule {
  int kind = 0;
  int redLineCount = 0;
  int redLineScope = 0;
};

// Reads the rule from tags 1 to 3 of the group's row element. Without an element the kind stays 0,
// which is no red-line kind, so such a group is summed plainly.
GroupRule GroupRuleOf(const Node* group) {
  GroupRule rule;
  const CControlUI* row = group ? group->data().listElement : nullptr;
  if (!row) return rule;
  rule.redLineCount = static_cast<int>(row->GetTagAt(1));
  rule.redLineScope = static_cast<int>(row->GetTagAt(2));
  rule.kind = static_cast<int>(row->GetTagAt(3));
  return rule;
}

struct GroupSum {
  float score = 0;
  float total = 0;
  int zeroItems = 0;
};

// An ignored row adds neither score nor full marks. A row without a score box still adds its full
// marks, but is not counted as a zero item.
GroupSum SumClassicGroup(const Node* group) {
  GroupSum sum;
  for (int i = 0; group && i < group->num_children(); ++i) {
    const Node* row = group->child(i);
    if (IsEndRow(row) || IsRowIgnored(row)) continue;
    if (RowControl(row, L"EditExamScore")) {
      const float score = RowScore(row);
      sum.score += score;
      if (score == 0.0f) ++sum.zeroItems;
    }
    sum.total += RowTotal(row);
  }
  return sum;
}

// The Invalid option has to exist: a row without it is not valid here, whereas CountValidRows does
// count it.
bool IsValidChoice(const Node* row) {
  const auto* invalid = RowControl<DirectUICore::COptionUI>(row, L"BtnInvalid");
  return invalid && !invalid->IsSelected();
}

// The two outputs are written just when the result is true, so callers set them beforehand. The
// threshold is kept as text in the badge layout's user data and the scope in its tag.
bool IsRedLineRow(const Node* row, float* threshold, int* scope) {
  if (!IsScoreRow(row)) return false;
  const auto* badges = RowControl<DirectUICore::CTabLayoutUI>(row, L"lyItemType");
  if (!badges || badges->GetCurSel() != 1) return false;
  *threshold = ReadScoreText(badges->GetUserData());
  *scope = static_cast<int>(badges->GetTag());
  return true;
}

}  // namespace

// Adds to the caller's values, which must be set before the call. With a red-line count of 2 and
// scope 1, one zero item leaves the group's sum alone and a second makes the group add 0. Its full
// marks are added either way.
void CWidgetCheckItem::SumGroupScores(Node* group, float* score, float* total) {
  const GroupRule rule = GroupRuleOf(group);
  const GroupSum sum = SumClassicGroup(group);
  const bool fired = rule.kind == kGroupRedLine && rule.redLineScope == 1 && sum.zeroItems >= rule.redLineCount;
  *score += fired ? 0.0f : sum.score;
  *total += sum.total;
}

// Also adds to the caller's counters. Valid and eligible are tested separately, so an unanswered
// row raises the first and not the second.
void CWidgetCheckItem::CountGroupPassFail(Node* group, int* eligible, int* valid) {
  for (int i = 0; group && i < group->num_children(); ++i) {
    const Node* row = group->child(i);
    if (IsEndRow(row)) continue;
    if (IsValidChoice(row)) ++*valid;
    if (IsRowOptionSelected(row, L"BtnEligible")) ++*eligible;
  }
}

void CWidgetCheckItem::FillClassicEnd(Node* group, CControlUI* endRow, bool scored) {
  CControlUI* score = ElementControl(endRow, L"LbGroupScore");
  CControlUI* total = ElementControl(endRow, L"LbGroupTotalScore");
  CControlUI* holder = ElementControl(endRow, L"htScoreItem");
  if (!scored) {
    int eligible = 0;
    int valid = 0;
    CountGroupPassFail(group, &eligible, &valid);
    if (holder) holder->SetVisible(false);
    // With five rows, one of them invalid and three eligible, the label reads "3 / 4".
    if (score) score->SetText(std::to_wstring(eligible) + L" / " + std::to_wstring(valid));
    return;
  }
  float groupScore = 0;
  float groupTotal = 0;
  SumGroupScores(group, &groupScore, &groupTotal);
  if (holder) holder->SetVisible(true);
  if (score) score->SetText(TwoDecimals(groupScore));
  if (total) total->SetText(TwoDecimals(groupTotal));
}

// Finds the group from any of its rows and rewrites its end row; a group without an end row is
// left alone. The return value is 0 in both cases.
int CWidgetCheckItem::RefreshGroupScore(int rowId) {
  Node* group = GroupOfRow(rowId);
  if (Node* end = EndRowOf(group)) FillClassicEnd(group, end->data().listElement, true);
  return 0;
}

int CWidgetCheckItem::RefreshGroupPassCount(int rowId) {
  Node* group = GroupOfRow(rowId);
  if (Node* end = EndRowOf(group)) FillClassicEnd(group, end->data().listElement, false);
  return 0;
}

float CWidgetCheckItem::GetCheckScore() {
  float score = 0;
  bool checkFails = false;
  for (Node* group : GroupRows()) {
    const GroupRule rule = GroupRuleOf(group);
    const GroupSum sum = SumClassicGroup(group);
    // A group fails once it has at least redLineCount zero items; this matters just for the
    // red-line kind below.
    const bool reached = sum.zeroItems >= rule.redLineCount;
    if (rule.kind != kGroupRedLine) {
      score += sum.score;
    } else if (rule.redLineScope == 1) {
      score += reached ? 0.0f : sum.score;
    } else {
      score += sum.score;
      // Scope 2 fails the check, not just the group, so the flag is applied after the loop. Groups
      // with 30 and 40 points give 70, or 0 when either one is a scope 2 group that reached its
      // count.
      if (rule.redLineScope == 2 && reached) checkFails = true;
    }
  }
  return checkFails ? 0.0f : score;
}

float CWidgetCheckItem::GetCheckTotal() {
  float total = 0;
  for (Node* group : GroupRows()) {
    const int groupKind = GroupRuleOf(group).kind;
    for (int i = 0; i < group->num_children(); ++i) {
      const Node* row = group->child(i);
      if (IsEndRow(row) || IsRowIgnored(row)) continue;
      const int rowKind = static_cast<int>(row->data().listElement->GetTagAt(3));
      // Taboo and reward points lie outside the full marks, whether the group or the single row is
      // of that kind, though their scores still enter GetCheckScore.
      if (groupKind == kGroupTaboo || groupKind == kGroupReward) continue;
      if (rowKind == kGroupTaboo || rowKind == kGroupReward) continue;
      total += RowTotal(row);
    }
  }
  return total;
}

// Counts what is not marked invalid, so unanswered rows and rows without the Invalid option are
// included.
int CWidgetCheckItem::CountValidRows() {
  int count = 0;
  for (Node* row : ItemRows()) {
    if (!IsRowOptionSelected(row, L"BtnInvalid")) ++count;
  }
  return count;
}

int CWidgetCheckItem::CountEligibleRows() {
  int count = 0;
  for (Node* row : ItemRows()) {
    if (IsRowOptionSelected(row, L"BtnEligible")) ++count;
  }
  return count;
}

// Stops at the first row without an answer. A list with no item rows, or a kind not listed in the
// switch, counts as complete.
bool CWidgetCheckItem::IsCheckComplete(int kind) {
  for (Node* row : ItemRows()) {
    // An ignored row needs no answer in any kind of check.
    if (IsRowIgnored(row)) continue;
    const bool answered = IsRowOptionSelected(row, L"BtnInvalid") || IsRowOptionSelected(row, L"BtnEligible") ||
                          IsRowOptionSelected(row, L"BtnIneligible");
    const bool scored = !RowScoreText(row).empty();
    switch (kind) {
      case kCheckScored:
      case kCheckTaboo:
        if (!scored) return false;
        break;
      case kCheckPassFail:
        if (!answered) return false;
        break;
      case kCheckMixed:
        if (IsScoreRow(row) ? !scored : !answered) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// Walks the tree from the leaves up and returns the sums of one node; a null node means the whole
// check. That call clears the five figures itself, but for a given group the caller must clear
// them, since the branch for inner nodes adds to score and total. The two "has" flags are set to
// true here and not reset, so they must start as false.
void CWidgetCheckItem::SumScores(float* score, float* total, int* eligible, int* valid, unsigned* redLineFlags,
                                 bool* hasScoreRows, bool* hasPassFailRows, Node* node) {
  const bool wholeCheck = node == nullptr;
  if (wholeCheck) {
    node = GetRoot();
    *score = 0;
    *total = 0;
    *eligible = 0;
    *valid = 0;
    *redLineFlags = 0;
  }
  if (IsEndRow(node)) {
    *score = 0;
    *total = 0;
    *eligible = 0;
    *valid = 0;
    *redLineFlags = 0;
    return;
  }
  // The level test sends a group without children this way too, where it sums to nothing instead
  // of being read as an item row.
  if (node->data().level <= 0 || node->has_children()) {
    float childScores = 0;
    float childTotals = 0;
    int childEligible = 0;
    int childValid = 0;
    unsigned flags = 0;
    for (int i = 0; i < node->num_children(); ++i) {
      Node* child = node->child(i);
      if (IsEndRow(child)) continue;
      // Each child needs fresh zeros: an ignored score row returns before its total is written,
      // and a pass/fail row adds to its valid count.
      float s = 0, t = 0;
      int e = 0, v = 0;
      unsigned f = 0;
      SumScores(&s, &t, &e, &v, &f, hasScoreRows, hasPassFailRows, child);
      childScores += s;
      childTotals += t;
      childEligible += e;
      childValid += v;
      flags |= f;
    }
    const int level = node->data().level;
    // Level 0 reacts to the group bit and level -1 to the check bit. A scope 1 item therefore
    // zeroes its own group while the other groups keep their scores; a scope 2 item passes its
    // group untouched and zeroes the score one level up.
    const unsigned mask = level == 0 ? kGroupRedLineFired : level == -1 ? kCheckRedLineFired : 0u;
    *redLineFlags = flags;
    // A fired red line drops the score and the eligible count of this node, but its full marks and
    // valid count are still added below, so the result reads as zero out of the full amount.
    if ((flags & mask) != 0) {
      *score = 0;
    } else {
      *score += childScores;
      *eligible += childEligible;
    }
    *total += childTotals;
    *valid += childValid;
    // Rewards add score without full marks, so the sum can exceed the total. With 95 points, a
    // reward of 10 and a total of 100, the 105 is cut to 100.
    if (node == GetRoot()) *score = std::min(*score, *total);
    return;
  }
  *score = 0;
  *eligible = 0;
  if (IsScoreRow(node)) {
    *hasScoreRows = true;
    // The row has already been reported as a score row, so a group with nothing but ignored items
    // still shows its score label, with zeros.
    if (IsRowIgnored(node)) return;
    *score = RowScore(node);
    float threshold = 0;
    int scope = 0;
    // The threshold itself fires: with a threshold of 2.00 a score of 2.00 fails and 2.50 does
    // not.
    if (IsRedLineRow(node, &threshold, &scope) && *score <= threshold && (scope == 1 || scope == 2)) {
      *redLineFlags = 1u << (scope - 1);
    }
    // Taboo and reward items change the score but must not raise the full marks it is measured
    // against.
    const int type = RowItemType(node);
    *total = type == kItemTabooType || type == kItemReward ? 0.0f : RowTotal(node);
    return;
  }
  *hasPassFailRows = true;
  // A pass/fail row adds to the counts and leaves score and total at zero.
  if (IsValidChoice(node)) ++*valid;
  if (IsRowOptionSelected(node, L"BtnEligible")) ++*eligible;
}

// The flags are dropped because SumScores has already applied them to the figures it returns.
void CWidgetCheckItem::GetMixedCheckScores(float* score, float* total, int* eligible, int* valid) {
  unsigned flags = 0;
  bool hasScoreRows = false;
  bool hasPassFailRows = false;
  SumScores(score, total, eligible, valid, &flags, &hasScoreRows, &hasPassFailRows, nullptr);
}

void CWidgetCheckItem::FillEndItemMultiple(Node* group, CControlUI* endRow, bool* hasScoreRows,
                                           bool* hasPassFailRows) {
  *hasScoreRows = false;
  *hasPassFailRows = false;
  float score = 0, total = 0;
  int eligible = 0, valid = 0;
  unsigned flags = 0;
  // The root is refused, since an end row shows the figures of one group; the zeros set above then
  // stand and both "has" flags stay false.
  if (group && group != GetRoot()) SumScores(&score, &total, &eligible, &valid, &flags, hasScoreRows, hasPassFailRows, group);
  auto* scoreLabel = ElementControl<DirectUICore::CLabelUI>(endRow, L"LbGroupScore");
  if (*hasScoreRows) {
    if (scoreLabel) {
      scoreLabel->SetText(KeyWithScore("STRING_SCORE_VALUE", score) + KeyWithScore("STRING_SCORE_VALUE_TOTAL", total));
      FitLabelWidthToText(scoreLabel);
      scoreLabel->SetVisible(true);
    }
    // Keeps the total as a bare number beside the label above, whose text mixes it with words.
    if (CControlUI* kept = ElementControl(endRow, L"LbGroupScoreTotal")) kept->SetText(TwoDecimals(total));
  } else if (scoreLabel) {
    scoreLabel->SetVisible(false);
  }
  // Without pass/fail rows the count control is left as it was; it is neither cleared nor hidden.
  if (*hasPassFailRows) {
    if (CControlUI* count = ElementControl(endRow, L"LbGroupItem")) {
      count->SetText(std::to_wstring(eligible) + L"/" + std::to_wstring(valid));
      // The counts are stored as tags too, so they can be read back without parsing the "3/4"
      // text.
      count->SetTag(static_cast<uint64_t>(eligible));
      count->SetTagAt(1, static_cast<uint64_t>(valid));
    }
  }
}

// Sums the group anew from its rows, so any row id of the group gives the same result.
int CWidgetCheckItem::RefreshEndItemMultiple(int rowId) {
  Node* group = GroupOfRow(rowId);
  Node* end = EndRowOf(group);
  if (!end) return 0;
  bool scoreRows = false;
  bool passFailRows = false;
  FillEndItemMultiple(group, end->data().listElement, &scoreRows, &passFailRows);
  return 0;
}

// Score rows are left out by their area tag, so an eligible option on one of them would not be
// counted.
int CWidgetCheckItem::CountEligibleMixedRows() {
  int count = 0;
  for (Node* row : ItemRows()) {
    if (IsPassFailRow(row) && IsRowOptionSelected(row, L"BtnEligible")) ++count;
  }
  return count;
}

int CWidgetCheckItem::CountValidMixedRows() {
  int count = 0;
  for (Node* row : ItemRows()) {
    // The area tag test is what sets this apart from CountValidRows, which would count the score
    // rows of a mixed check as valid.
    if (IsPassFailRow(row) && !IsRowOptionSelected(row, L"BtnInvalid")) ++count;
  }
  return count;
}

}  // namespace inspection
