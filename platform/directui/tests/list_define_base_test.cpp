// The tree list with per-node data: rows in tree order, levels from -1 at
// the root, the owner's visibility kept, and the body's scroll moving the
// rows once.
#include <gtest/gtest.h>

#include <memory>

#include "ui_driver.h"
#include "vexor/directui/list_define_base.h"

namespace directui_test {
namespace {

// Puts a tree list into the "host" layout of a small window and fills it through `AddRow`. Rows
// are 100 high in a window 300 high, so a handful of them is enough to need scrolling and
// positions are easy to work out.
class DirectUIListDefineBaseTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NE(window_.CreateShown(), nullptr);
    auto* host = static_cast<CContainerUI*>(window_.FindControl(L"host"));
    ASSERT_NE(host, nullptr);
    list_ = new CUIListDefineBase;
    ASSERT_TRUE(host->Add(list_));
  }
  // Adds a row one level below its parent; with no parent the level is -1 + 1 = 0, directly under
  // the root. The plain pointer is taken before `AddNode`, because on success the list takes the
  // node out of the `unique_ptr`. The result is borrowed from the list, or null if the node was
  // refused.
  Node* AddRow(Node* parent, const wchar_t* text, bool shown = true) {
    auto* row = new CListLabelElementUI;
    row->SetText(text);
    row->SetFixedHeight(100);
    row->SetVisible(shown);
    NodeData data;
    data.level = (parent ? parent->data().level : -1) + 1;
    data.text = text;
    data.listElement = row;
    auto node = std::make_unique<Node>(data);
    Node* raw = node.get();
    return list_->AddNode(node, parent) ? raw : nullptr;
  }
  // Marks the root as needing layout and lays out at once, so that positions can be read without
  // pumping messages.
  void Layout() {
    window_.GetPaintManager().GetRoot()->NeedUpdate();
    window_.GetPaintManager().UpdateLayout();
  }

  RecordingWindow window_{L"<Window size=\"200,300\"><VerticalLayout name=\"host\"/></Window>"};
  CUIListDefineBase* list_ = nullptr;
};

TEST_F(DirectUIListDefineBaseTest, RowsFollowTheirParentsSubtreeAndKeepTheirVisibility) {
  EXPECT_EQ(list_->GetRoot()->data().level, -1);
  Node* first = AddRow(nullptr, L"first");
  Node* second = AddRow(nullptr, L"second");
  Node* child = AddRow(first, L"child", false);
  Node* grandchild = AddRow(child, L"grandchild");
  // Added last but belonging to `first`, so it must be inserted behind the whole subtree of
  // `child`, at index 3, and push `second` to index 4.
  Node* late = AddRow(first, L"late");
  ASSERT_TRUE(first && second && child && grandchild && late);
  const Node* order[] = {first, child, grandchild, late, second};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list_->GetItemAt(i), order[i]->data().listElement) << i;
  EXPECT_EQ(first->data().level, 0);
  EXPECT_EQ(grandchild->data().level, 2);
  EXPECT_EQ(grandchild->parent(), child);
  EXPECT_EQ(first->num_children(), 2);
  EXPECT_EQ(first->get_last_child(), late);
  // An index past the last child gives null.
  EXPECT_EQ(first->child(2), nullptr);
  // The owner decides: a hidden row stays hidden, a shown row under it
  // stays shown.
  EXPECT_FALSE(child->data().listElement->IsVisible());
  EXPECT_TRUE(late->data().listElement->IsVisible());
  // This node's data was never given a row, unlike those made by `AddRow`, and the list turns it
  // down.
  std::unique_ptr<Node> orphan = std::make_unique<Node>(NodeData{});
  EXPECT_FALSE(list_->AddNode(orphan, first));
  EXPECT_NE(orphan, nullptr) << "a refused node stays the caller's";
  // Rows and nodes must go together, while the root itself remains and can still be asked.
  list_->RemoveAll();
  EXPECT_EQ(list_->GetCount(), 0);
  EXPECT_EQ(list_->GetRoot()->num_children(), 0);
}

TEST_F(DirectUIListDefineBaseTest, TheBodysScrollMovesTheRowsOnce) {
  Node* rows[6] = {};
  for (int i = 0; i < 6; ++i) rows[i] = AddRow(nullptr, L"row");
  Layout();
  // Rows stand below the header, at the body's top.
  const LONG top = list_->GetList()->GetPos().top;
  // Three rows of 100 lie above row 3, which puts it 300 below the body's top.
  EXPECT_EQ(rows[3]->data().listElement->GetPos().top - top, 300);
  // Six rows make 600, so 250 is within the range and isn't cut. Row 3 then stands at 300 - 250 =
  // 50; if the body moved as well, the scroll would count twice and give -200.
  list_->SetScrollPos(SIZE{0, 250});
  Layout();
  EXPECT_EQ(list_->GetScrollPos().cy, 250);
  EXPECT_EQ(list_->GetList()->GetPos().top, top) << "the body itself stays";
  EXPECT_EQ(rows[3]->data().listElement->GetPos().top - top, 50);
}

}  // namespace
}  // namespace directui_test
