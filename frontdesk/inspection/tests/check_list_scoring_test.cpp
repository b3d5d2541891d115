// The scoring rules read back from the rows: a table of checks with the
// score, total and first closing row each must give, and the completeness
// of each kind.
#include "inspection/tests/check_list_fixture.h"

namespace {

using DirectUICore::Node;

using FrontdeskCheckListScoringTest = CheckListTest;

// The score and total are those of the whole check. The closing row can differ from them, because
// a red line of scope 2 and the reward cap act on the check and leave the group's own sum alone.
struct ScoringCase {
  const char* name;
  int kind;
  std::vector<CheckGroupFixture> groups;
  float score;
  float total;
  const wchar_t* firstGroupScore;  // the first closing row's LbGroupScore
};

// The item is taken by value, so a fixture shared between cases is not changed by the exclusion.
ExamItemInfo Ignored(ExamItemInfo item) {
  item.excluded = 1;
  return item;
}

// Full marks are fixed at 10.00. Scope 1 zeroes the group and scope 2 the check. The threshold is
// inclusive: with 2.0 a score of 2.00 fires and 2.01 does not.
ExamItemInfo RedLineItem(int id, const wchar_t* key, const wchar_t* score, int scope, float threshold) {
  ExamItemInfo item = ScoredItem(id, key, score, L"10.00", inspection::kItemRedLine);
  item.redLineScope = scope;
  item.redLineThreshold = threshold;
  return item;
}

std::vector<ScoringCase> ScoringTable() {
  // These two give 8.00 of 10.00 in a plain group. Adding 2.5 of 5 from a second group makes 10.5
  // of 15.
  const ExamItemInfo five = ScoredItem(1, L"a", L"5.00", L"5.00");
  const ExamItemInfo three = ScoredItem(2, L"b", L"3.00", L"5.00");
  // A red line lowers the score but never the total, so zeroed checks keep 15 or 20. A group count
  // of 0 fires with no zero item at all, as none already reaches it. The taboo and reward groups
  // give 5 - 3 + 2 = 4 of 5, while the mixed reward makes 105 in its group and 100 for the check.
  return {
      {"plain groups add up", inspection::kCheckScored,
       {{CheckGroup(1, L"g1"), {five, three}}, {CheckGroup(2, L"g2"), {ScoredItem(3, L"c", L"2.5", L"5")}}},
       10.5f, 15.0f, L"8.00"},
      {"red line count 0 zeroes its group", inspection::kCheckScored,
       {{CheckGroup(1, L"g1", inspection::kGroupRedLine, 0, 1), {five, three}},
        {CheckGroup(2, L"g2"), {ScoredItem(3, L"c", L"2.00", L"5.00")}}},
       2.0f, 15.0f, L"0.00"},
      {"red line count 0 of scope 2 zeroes the check, not the group row", inspection::kCheckScored,
       {{CheckGroup(1, L"g1", inspection::kGroupRedLine, 0, 2), {five, three}},
        {CheckGroup(2, L"g2"), {ScoredItem(3, L"c", L"2.00", L"5.00")}}},
       0.0f, 15.0f, L"8.00"},
      {"an empty box counts as a zero item", inspection::kCheckScored,
       {{CheckGroup(1, L"g1", inspection::kGroupRedLine, 1, 1), {five, ScoredItem(2, L"b", L"", L"5.00")}}},
       0.0f, 10.0f, L"0.00"},
      {"an ignored row counts neither score nor marks", inspection::kCheckScored,
       {{CheckGroup(1, L"g1"), {five, Ignored(three)}}}, 5.0f, 5.0f, L"5.00"},
      {"taboo and reward groups add no full marks", inspection::kCheckTaboo,
       {{CheckGroup(1, L"g1"), {five}},
        {CheckGroup(2, L"g2", inspection::kGroupTaboo), {ScoredItem(2, L"t", L"-3.00", L"-10.00", 3)}},
        {CheckGroup(3, L"g3", inspection::kGroupReward), {ScoredItem(3, L"r", L"2.00", L"2.00", 4)}}},
       4.0f, 5.0f, L"5.00"},
      {"a reward is capped at the check's full marks", inspection::kCheckMixed,
       {{CheckGroup(1, L"g1"), {ScoredItem(1, L"a", L"100", L"100.00"), ScoredItem(2, L"r", L"5", L"5", 4)}}},
       100.0f, 100.0f, L"105.00 points of 100.00"},
      {"\"10\" reads as 10.00", inspection::kCheckMixed,
       {{CheckGroup(1, L"g1"), {ScoredItem(1, L"a", L"10", L"10.00")}}}, 10.0f, 10.0f, L"10.00 points of 10.00"},
      {"a red line at its threshold zeroes its group only", inspection::kCheckMixed,
       {{CheckGroup(1, L"g1"), {RedLineItem(1, L"x", L"2.00", 1, 2.0f), ScoredItem(2, L"a", L"5", L"5")}},
        {CheckGroup(2, L"g2"), {ScoredItem(3, L"b", L"4", L"5")}}},
       4.0f, 20.0f, L"0.00 points of 15.00"},
      {"a red line above its threshold fires nothing", inspection::kCheckMixed,
       {{CheckGroup(1, L"g1"), {RedLineItem(1, L"x", L"2.01", 1, 2.0f), ScoredItem(2, L"a", L"5", L"5")}},
        {CheckGroup(2, L"g2"), {ScoredItem(3, L"b", L"4", L"5")}}},
       11.01f, 20.0f, L"7.01 points of 15.00"},
      {"a red line of scope 2 zeroes the check through its group", inspection::kCheckMixed,
       {{CheckGroup(1, L"g1"), {RedLineItem(1, L"x", L"1.00", 2, 2.0f), ScoredItem(2, L"a", L"5", L"5")}},
        {CheckGroup(2, L"g2"), {ScoredItem(3, L"b", L"4", L"5")}}},
       0.0f, 20.0f, L"6.00 points of 15.00"},
      {"taboo items take points but no marks in a mixed check", inspection::kCheckMixed,
       {{CheckGroup(1, L"g1"), {ScoredItem(1, L"a", L"8", L"10"), ScoredItem(2, L"t", L"-3.5", L"-5.00", 3)}}},
       4.5f, 10.0f, L"4.50 points of 10.00"},
  };
}

TEST_F(FrontdeskCheckListScoringTest, ScoresTotalsAndClosingRowsFollowTheRules) {
  for (const ScoringCase& c : ScoringTable()) {
    SCOPED_TRACE(c.name);
    Fill(c.kind, c.groups);
    float score = 0;
    float total = 0;
    // A mixed check hands out all its figures in one call, the other kinds through two separate
    // getters.
    if (c.kind == inspection::kCheckMixed) {
      // The counters start at -1, so the zeros expected below show that the call wrote them. No
      // case in the table has a pass/fail item.
      int eligible = -1;
      int valid = -1;
      list().GetMixedCheckScores(&score, &total, &eligible, &valid);
      EXPECT_EQ(eligible, 0);
      EXPECT_EQ(valid, 0);
    } else {
      score = list().GetCheckScore();
      total = list().GetCheckTotal();
    }
    EXPECT_FLOAT_EQ(score, c.score);
    EXPECT_FLOAT_EQ(total, c.total);
    // Only the first group is compared. Its last child is the closing row, however many items come
    // before it.
    Node* first = list().GetRoot()->child(0);
    EXPECT_EQ(TextOf(first->get_last_child(), L"LbGroupScore"), c.firstGroupScore);
  }
}

TEST_F(FrontdeskCheckListScoringTest, PassCountsAndCompletenessPerKind) {
  // The three items are one passed, one failed and one without an answer.
  std::vector<Node*> rows = Fill(
      inspection::kCheckPassFail, {{CheckGroup(1, L"g1"), {PassFailItem(1, L"a", L"1"), PassFailItem(2, L"b", L"0"),
                                                           PassFailItem(3, L"c", L"0", 1)}}});
  int eligible = 0;
  int valid = 0;
  list().CountGroupPassFail(list().GetRoot()->child(0), &eligible, &valid);
  EXPECT_EQ(eligible, 1);
  // An unanswered item counts as valid, since only the invalid choice takes a row out of that
  // number.
  EXPECT_EQ(valid, 3);
  EXPECT_EQ(list().CountEligibleRows(), 1);
  EXPECT_EQ(list().CountValidRows(), 3);
  EXPECT_FALSE(list().IsCheckComplete(inspection::kCheckPassFail));
  // Choosing invalid does two things: it answers the last open row, which completes the check, and
  // it lowers the valid count from 3 to 2.
  ASSERT_TRUE(ClickInRow(rows[2], L"BtnInvalid"));
  EXPECT_TRUE(list().IsCheckComplete(inspection::kCheckPassFail));
  EXPECT_EQ(list().CountValidRows(), 2);
  EXPECT_EQ(TextOf(list().GetRoot()->child(0)->get_last_child(), L"LbGroupScore"), L"1 / 2");

  // The empty score is the only thing missing here, as both pass/fail items have results.
  rows = Fill(inspection::kCheckMixed, {{CheckGroup(1, L"g1"), {ScoredItem(1, L"a", L"", L"5"),
                                                                PassFailItem(2, L"b", L"1"), PassFailItem(3, L"c", L"0")}}});
  EXPECT_FALSE(list().IsCheckComplete(inspection::kCheckMixed));
  EXPECT_EQ(list().CountEligibleMixedRows(), 1);
  // The mixed counts cover pass/fail rows only, so the score row is not among the 2.
  EXPECT_EQ(list().CountValidMixedRows(), 2);
  // The typed score must reach the completeness check straight from the box, without a refill.
  TypeScore(rows[0], L"4");
  EXPECT_TRUE(list().IsCheckComplete(inspection::kCheckMixed));
  // An ignored score row needs no answer.
  rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g1"), {Ignored(ScoredItem(1, L"a", L"", L"5"))}}});
  EXPECT_TRUE(list().IsCheckComplete(inspection::kCheckScored));
  // A kind other than those used above has nothing that could be missing and counts as complete,
  // even with rows in the list.
  EXPECT_TRUE(list().IsCheckComplete(7));
}

}  // namespace
