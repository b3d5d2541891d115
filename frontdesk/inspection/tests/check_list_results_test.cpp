// Item results worked by clicks on the rows, and the lost-point tests,
// group views and completeness read back from them. The bulk commands,
// related-event results and lost-point filters are proved through the
// dialogs whose controls offer them (online check rows, details).
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>

#include <map>

#include "inspection/tests/check_list_fixture.h"

namespace {

using DirectUICore::Node;
using inspection::CWidgetCheckItem;

using FrontdeskCheckListResultsTest = CheckListTest;
using FrontdeskCheckListFilterTest = CheckListTest;

// The choice buttons are read as labels here. The name must belong to a label in that row, since
// the result is used without a null check.
DWORD ColourOf(Node* row, const wchar_t* name) {
  return inspection::RowControl<DirectUICore::CLabelUI>(row, name)->GetTextColor();
}

bool CreateEventEnabled(Node* row) { return inspection::RowControl(row, L"BtnCreateEvent")->IsEnabled(); }

TEST_F(FrontdeskCheckListResultsTest, ChoiceClicksKeepOneChoiceAndTheEventBoxInStep) {
  // The failed item has its evidence, so a click on its event box keeps the tick.
  ExamItemInfo failed = PassFailItem(1, L"a", L"0");
  failed.pictures = {LocalPicture(WriteJpeg("failed.jpg"))};
  std::vector<Node*> rows =
      Fill(inspection::kCheckPassFail, {{CheckGroup(1, L"g"), {failed, PassFailItem(2, L"b", L"1")}}});
  ASSERT_TRUE(SelectedIn(rows[0], L"BtnIneligible"));
  ASSERT_TRUE(CreateEventEnabled(rows[0]));
  auto* create = inspection::RowControl<DirectUICore::CCheckBoxUI>(rows[0], L"BtnCreateEvent");
  // The tick is set first so that the click on eligible has something to clear. Without it the
  // later check of an empty box would prove nothing.
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnCreateEvent"));
  ASSERT_TRUE(create->GetCheck());
  // Leaving ineligible has two effects on the event box: it loses its tick and it is disabled.
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnEligible"));
  EXPECT_TRUE(SelectedIn(rows[0], L"BtnEligible"));
  EXPECT_FALSE(SelectedIn(rows[0], L"BtnIneligible"));
  EXPECT_FALSE(SelectedIn(rows[0], L"BtnInvalid"));
  EXPECT_EQ(ColourOf(rows[0], L"BtnEligible"), CWidgetCheckItem::kChosenColour);
  EXPECT_EQ(ColourOf(rows[0], L"BtnIneligible"), CWidgetCheckItem::kUnchosenColour);
  EXPECT_FALSE(create->GetCheck());
  EXPECT_FALSE(CreateEventEnabled(rows[0]));
  // A click on the chosen eligible choice leaves it chosen.
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnEligible"));
  EXPECT_TRUE(SelectedIn(rows[0], L"BtnEligible"));
  // Ineligible takes over and opens the event box again.
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnIneligible"));
  EXPECT_TRUE(SelectedIn(rows[0], L"BtnIneligible"));
  EXPECT_FALSE(SelectedIn(rows[0], L"BtnEligible"));
  EXPECT_TRUE(CreateEventEnabled(rows[0]));
  // Invalid clicked twice stays chosen and clears the others.
  ASSERT_TRUE(ClickInRow(rows[1], L"BtnInvalid"));
  ASSERT_TRUE(ClickInRow(rows[1], L"BtnInvalid"));
  EXPECT_TRUE(SelectedIn(rows[1], L"BtnInvalid"));
  EXPECT_FALSE(SelectedIn(rows[1], L"BtnEligible"));
  EXPECT_EQ(ColourOf(rows[1], L"BtnInvalid"), CWidgetCheckItem::kChosenColour);
  EXPECT_FALSE(CreateEventEnabled(rows[1]));
  // The closing row shows passed over valid items. Row 0 is now ineligible and row 1 invalid,
  // which leaves none passed out of one valid.
  EXPECT_EQ(TextOf(list().GetRoot()->child(0)->get_last_child(), L"LbGroupScore"), L"0 / 1");
}

TEST_F(FrontdeskCheckListFilterTest, LostPointsByTextAndByNumber) {
  // The ignored item has 1.00 of 5.00, so it would count as lost points if the exclusion were not
  // respected.
  ExamItemInfo ignored = ScoredItem(4, L"i", L"1.00", L"5.00");
  ignored.excluded = 1;
  std::vector<Node*> rows = Fill(
      inspection::kCheckTaboo,
      {{CheckGroup(1, L"g"), {ScoredItem(1, L"ten", L"10", L"10.00"), ScoredItem(2, L"t", L"-3.00", L"-10.00", 3),
                              ScoredItem(3, L"full", L"5.00", L"5.00"), ignored}}});
  // IsRowDeducted compares the texts: "10" differs from "10.00", so the row counts as deducted
  // although the numbers are equal. FindDeductedRows below compares numbers and finds the same row
  // fine.
  EXPECT_EQ(list().IsRowDeducted(rows[0]), 1);
  EXPECT_EQ(list().IsRowDeducted(rows[1]), 1);
  EXPECT_EQ(list().IsRowDeducted(rows[2]), 0);
  // Group headers and closing rows hold no score and answer 2, so a caller must not treat every
  // nonzero result as a deduction.
  EXPECT_EQ(list().IsRowDeducted(list().GetRoot()->child(0)), 2);
  EXPECT_EQ(list().IsRowDeducted(list().GetRoot()->child(0)->get_last_child()), 2);
  std::map<DirectUICore::CControlUI*, bool> fine;
  // The null entry is planted to show that the search drops what the map held before.
  fine[nullptr] = true;
  bool first = true;
  bool second = true;
  Node* firstRow = nullptr;
  EXPECT_EQ(list().FindDeductedRows(fine, &first, &second, &firstRow, nullptr), 1);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  // The first row that lost points by number is rows[1], as 10 equals 10.00 in rows[0].
  EXPECT_EQ(firstRow, rows[1]);
  EXPECT_EQ(fine.count(nullptr), 0u);
  // Four item rows give six controls each, 24 entries in all, and the ignored row is among them.
  EXPECT_EQ(fine.size(), 4u * 6u);
  // True marks a control whose row lost nothing. The ignored row reads true as well, despite its
  // 1.00 of 5.00.
  EXPECT_TRUE(fine.at(inspection::RowControl(rows[0], L"EditExamScore")));
  EXPECT_FALSE(fine.at(inspection::RowControl(rows[1], L"EditExamScore")));
  EXPECT_FALSE(fine.at(inspection::RowControl(rows[1], L"HLayOutAppointee")));
  EXPECT_TRUE(fine.at(inspection::RowControl(rows[3], L"EditRemark")));
  // The outermost container of the row is one of the six entries and carries the row's verdict
  // too.
  auto* outer = dynamic_cast<DirectUICore::CContainerUI*>(rows[1]->data().listElement)->GetItemAt(0);
  EXPECT_FALSE(fine.at(outer));
  // Completeness: an ignored item is passed over; rule 3 asks pictures of
  // items that lost points only.
  rows = Fill(inspection::kCheckScored,
              {{CheckGroup(1, L"g"), {ScoredItem(1, L"full", L"5.00", L"5.00"), ignored}}});
  EXPECT_TRUE(list().IsComplete(nullptr, 3));
  // The same rows pass rule 3 but fail rule 1, so the rule number alone decides here.
  EXPECT_FALSE(list().IsComplete(nullptr, 1));
  ExamItemInfo lost = ScoredItem(2, L"lost", L"1.00", L"5.00");
  rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g"), {ScoredItem(1, L"full", L"5.00", L"5.00"), lost}}});
  // The lost item has no picture yet, which is all that keeps rule 3 from passing. Adding one
  // below completes the check.
  EXPECT_FALSE(list().IsComplete(nullptr, 3));
  list().SetRowPictures(rows[1], {LocalPicture(WriteJpeg("lost.jpg"))});
  EXPECT_TRUE(list().IsComplete(nullptr, 3));
}

TEST_F(FrontdeskCheckListFilterTest, GroupsOpenAndCloseByClicksShowingOnlyTheLostRowsWhenAsked) {
  // The second group is used because only the first one starts open. It holds one row with full
  // marks and one that lost points.
  std::vector<Node*> rows = Fill(
      inspection::kCheckScored,
      {{CheckGroup(1, L"g1"), {ScoredItem(1, L"a", L"5.00", L"5.00")}},
       {CheckGroup(2, L"g2"), {ScoredItem(2, L"b", L"5.00", L"5.00"), ScoredItem(3, L"c", L"2.00", L"5.00")}},
       {CheckGroup(3, L"g3"), {ScoredItem(4, L"d", L"5.00", L"5.00")}}});
  Node* g2 = list().GetRoot()->child(1);
  ASSERT_FALSE(rows[1]->data().listElement->IsVisible());
  ASSERT_TRUE(ClickInRow(g2, L"BtnStretch"));
  EXPECT_TRUE(rows[1]->data().listElement->IsVisible());
  EXPECT_TRUE(g2->get_last_child()->data().listElement->IsVisible());
  ASSERT_TRUE(ClickInRow(g2, L"BtnStretch"));
  EXPECT_FALSE(rows[2]->data().listElement->IsVisible());
  // The setting changes while the group is closed and is applied by the next opening. Row b with
  // 5.00 of 5.00 then stays hidden, c with 2.00 of 5.00 shows, and the closing row shows in either
  // mode.
  host().SetOnlyDeducted(true);
  ASSERT_TRUE(ClickInRow(g2, L"BtnStretch"));
  EXPECT_FALSE(rows[1]->data().listElement->IsVisible());
  EXPECT_TRUE(rows[2]->data().listElement->IsVisible());
  EXPECT_TRUE(g2->get_last_child()->data().listElement->IsVisible());

}

}  // namespace
