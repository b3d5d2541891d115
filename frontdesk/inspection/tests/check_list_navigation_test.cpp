// Revealing a row on the manual clock: the group opens at once, the list
// scrolls the row to 10 pixels below its top when timer 5353 fires 100 ms
// later, and a refill inside those 100 ms leaves nothing to scroll to.
#include "inspection/tests/check_list_fixture.h"

namespace {

using DirectUICore::Node;
using inspection::CWidgetCheckItem;

class FrontdeskCheckListNavigationTest : public CheckListTest {
 protected:
  std::vector<Node*> FillThreeGroups() {
    std::vector<CheckGroupFixture> groups;
    for (int g = 0; g < 3; ++g) {
      CheckGroupFixture fixture{CheckGroup(g + 1, (L"g" + std::to_wstring(g)).c_str()), {}};
      for (int i = 0; i < 3; ++i) {
        const std::wstring key = L"r" + std::to_wstring(g) + std::to_wstring(i);
        fixture.items.push_back(ScoredItem(g * 10 + i, key.c_str(), L"1.00", L"5.00"));
      }
      groups.push_back(fixture);
    }
    return Fill(inspection::kCheckScored, groups);
  }
  DirectUICore::CPaintManagerUI& Manager() { return host().GetPaintManager(); }
};

TEST_F(FrontdeskCheckListNavigationTest, ARevealedRowOpensItsGroupAndIsScrolledTo100MsLater) {
  std::vector<Node*> rows = FillThreeGroups();
  Node* target = rows[3];  // the second group's first row
  Node* group = target->parent();
  ASSERT_FALSE(target->data().listElement->IsVisible());
  list().RevealRow(nullptr);
  list().RevealRow(list().GetRoot());
  EXPECT_EQ(list().PendingScrollRow(), nullptr);
  list().RevealRow(target);
  EXPECT_TRUE(SelectedIn(group, L"BtnStretch"));
  for (int i = 0; i < group->num_children(); ++i) EXPECT_TRUE(group->child(i)->data().listElement->IsVisible());
  EXPECT_EQ(list().PendingScrollRow(), target->data().listElement);
  EXPECT_TRUE(Manager().HasTimer(&list(), CWidgetCheckItem::kRevealTimerId));
  Layout();
  const int before = list().GetScrollPos().cy;
  ui().Advance(99);
  EXPECT_EQ(host().TimerNotices(), 0);
  EXPECT_EQ(list().GetScrollPos().cy, before);
  ui().Advance(1);
  EXPECT_EQ(host().TimerNotices(), 1);
  EXPECT_FALSE(Manager().HasTimer(&list(), CWidgetCheckItem::kRevealTimerId));
  Layout();
  EXPECT_GT(list().GetScrollPos().cy, before);
  EXPECT_EQ(target->data().listElement->GetPos().top - list().GetPos().top, 10);
  ui().Advance(500);
  EXPECT_EQ(host().TimerNotices(), 1);
}

TEST_F(FrontdeskCheckListNavigationTest, ARefillWithin100MsOfARevealScrollsNowhere) {
  std::vector<Node*> rows = FillThreeGroups();
  list().RevealRow(rows[8]);
  ui().Advance(60);
  rows = FillThreeGroups();
  EXPECT_EQ(list().PendingScrollRow(), nullptr);
  EXPECT_FALSE(Manager().HasTimer(&list(), CWidgetCheckItem::kRevealTimerId));
  ui().Advance(200);
  EXPECT_EQ(host().TimerNotices(), 0);
  // A stray call finds no pending row either.
  list().ScrollToPendingRow();
  EXPECT_EQ(list().GetScrollPos().cy, 0);
  // The refilled list reveals as before.
  list().RevealRow(rows[4]);
  ui().Advance(100);
  EXPECT_EQ(host().TimerNotices(), 1);
}

}  // namespace
