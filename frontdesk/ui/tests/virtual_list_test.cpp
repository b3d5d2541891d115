// The virtual list on its own: a pool of rows over a data source whose
// count a test changes, re-bound only when the first shown entry changes.
#include <gtest/gtest.h>

#include <vexor/directui/list.h>

#include "ui/controls/virtual_list.h"

namespace {

// Records how the list calls it: fills counts the FillElements calls and lastFirst keeps the
// latest first index. Each row's tag is set to the entry it was bound to, so a test can read back
// from a row what it shows.
class CountingSource : public VirtualListInterface {
 public:
  DirectUICore::CControlUI* CreateElement() override { return new DirectUICore::CListContainerElementUI(); }
  void FillElements(const std::vector<DirectUICore::CControlUI*>& rows, int firstIndex) override {
    ++fills;
    lastFirst = firstIndex;
    for (size_t i = 0; i < rows.size(); ++i) {
      const int entry = firstIndex + static_cast<int>(i);
      // With count 20 and firstIndex 15, row 4 shows entry 19 and row 5 is hidden. A hidden row is
      // still tagged, here with 20.
      rows[i]->SetVisible(entry < count);
      rows[i]->SetTag(static_cast<uint64_t>(entry));
    }
  }
  int GetCount() override { return count; }
  int count = 0;
  int fills = 0;
  int lastFirst = -1;
};

class FrontdeskVirtualListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.SetDataSource(&source_);
    list_.SetItemHeight(40);
  }
  void Place() { list_.SetPos(RECT{0, 0, 200, 400}); }
  // The distance from the top of one row to the top of the next: 40 + 2 = 42 with the spacing the
  // first test expects.
  int Step() const { return list_.ItemHeight() + list_.ItemSpacing(); }

  CountingSource source_;
  CVirtualListUI list_;
};

TEST_F(FrontdeskVirtualListTest, AnEmptySourceHasNoContentAndHidesEveryRow) {
  list_.SetItemCount(10);
  Place();
  // GetCount is the size of the row pool, not the number of entries, so it stays 10 over an empty
  // source.
  EXPECT_EQ(list_.GetCount(), 10);
  EXPECT_EQ(list_.ContentHeight(), 0);
  EXPECT_EQ(list_.GetScrollRange().cy, 0);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(list_.GetItemAt(i)->IsVisible());
  EXPECT_EQ(list_.ItemSpacing(), 2) << "the spacing is not scaled";
}

TEST_F(FrontdeskVirtualListTest, ScrollsReBindOnlyWhenTheFirstEntryChanges) {
  source_.count = 8;
  list_.SetItemCount(10);
  Place();
  // Fewer entries than rows at the top: scrolling never re-binds.
  const int before = source_.fills;
  list_.SetScrollPos(SIZE{0, Step() * 3});
  EXPECT_EQ(source_.fills, before);
  source_.count = 1000;
  list_.Refresh(true);
  Place();
  // The last entry has no spacing below it: 1000 * 42 - 2 = 41998.
  EXPECT_EQ(list_.ContentHeight(), 1000 * Step() - 2);
  list_.SetScrollPos(SIZE{0, Step() * 100});
  EXPECT_EQ(list_.TopIndex(), 100);
  EXPECT_EQ(source_.lastFirst, 100);
  // 100 * 42 + 41 = 4241, one pixel short of entry 101, which starts at 4242.
  list_.SetScrollPos(SIZE{0, Step() * 100 + Step() - 1});
  EXPECT_EQ(list_.TopIndex(), 100) << "less than a row keeps the rows";
  EXPECT_EQ(list_.GetItemAt(0)->GetTag(), 100u);
  // A refresh that keeps the position keeps the first entry; towards the
  // top shows entry 0 first.
  list_.Refresh(false);
  EXPECT_EQ(list_.GetItemAt(0)->GetTag(), 100u);
  list_.Refresh(true);
  EXPECT_EQ(list_.TopIndex(), 0);
  EXPECT_EQ(list_.GetItemAt(0)->GetTag(), 0u);
}

TEST_F(FrontdeskVirtualListTest, ShrinkingTheDataNearTheEndPullsTheRowsBack) {
  source_.count = 1000;
  list_.SetItemCount(12);
  Place();
  list_.SetScrollPos(SIZE{0, list_.GetScrollRange().cy});
  ASSERT_GT(list_.TopIndex(), 900);
  source_.count = 20;
  // The old scroll position lies far beyond 20 entries, so keeping it is not possible here.
  list_.Refresh(false);
  Place();
  EXPECT_LE(list_.GetScrollPos().cy, list_.GetScrollRange().cy);
  for (int i = 0; i < list_.GetCount(); ++i) {
    DirectUICore::CControlUI* row = list_.GetItemAt(i);
    // Hidden rows may carry tags past the end, because FillElements tags them too; only visible
    // ones count.
    if (row->IsVisible()) {
      EXPECT_LT(row->GetTag(), 20u) << "no row shows an entry past the end";
    }
  }
  // Without this check a list that hid every row would pass the loop above.
  EXPECT_TRUE(list_.GetItemAt(0)->IsVisible());
}

}  // namespace
