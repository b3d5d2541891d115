// The template reference list in a test window: rows, ids, opening and
// closing, and the search with its markup (several matches, a match at the
// start, markup characters in names).
#include <gtest/gtest.h>

#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>

#include <memory>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/temple_ref_list.h"
#include "testkit/fake_fixture.h"

namespace {

using DirectUICore::Node;
using inspection::CTempleRefList;
using inspection::ListItemInfo;

// A window whose layout holds nothing but one TempleList element. That element name is resolved by
// the override below, so the list is built while the window reads its layout, and List() stays
// null until then.
class TempleListHostWindow : public DirectUICore::CAppWindow {
 public:
  TempleListHostWindow()
      : CAppWindow(L"<Window size=\"800,600\"><VerticalLayout><TempleList name=\"TempleList\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) == L"TempleList") {
      // list_ is a plain pointer that this class never deletes; it only lets the tests reach the
      // list the layout asked for.
      list_ = new CTempleRefList(&GetPaintManager());
      return list_;
    }
    return CAppWindow::CreateControl(className);
  }
  CTempleRefList* List() const { return list_; }

 private:
  CTempleRefList* list_ = nullptr;
};

// The value is ten times the id so the two can't be mistaken for each other: id 11 gives value
// 110, and the tick box is later expected to carry tag 11 and user data "110".
ListItemInfo TempleRow(int id, const wchar_t* name, bool group, bool tick) {
  ListItemInfo item;
  item.id = id;
  item.value = id * 10;
  item.name = name;
  item.group = group;
  item.tickRow = tick;
  return item;
}

class FrontdeskTempleRefListTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    host_ = std::make_unique<TempleListHostWindow>();
    ASSERT_NE(host_->Create(nullptr, L"temples", WS_POPUP, 0, 0, 0, 800, 600), nullptr);
    ASSERT_NE(host_->List(), nullptr);
    CTempleRefList& list = *host_->List();
    // Parents are added before their children, because each call takes the parent's node. A null
    // parent makes a top-level row.
    kitchen = list.AddGroupNode(nullptr, TempleRow(1, L"Kitchen", true, false));
    floor = list.AddTempleNode(kitchen, TempleRow(11, L"Floor <b>clean</b>", false, true));
    sink = list.AddTempleNode(kitchen, TempleRow(12, L"Sink", false, true));
    // A row that is neither a group nor tickable: an inner folder at level 1, which puts the
    // fridge below it at level 2.
    cold = list.AddTempleNode(kitchen, TempleRow(13, L"Cold room", false, false));
    fridge = list.AddTempleNode(cold, TempleRow(131, L"clean fridge, clean shelves", false, true));
    spacer = list.AddSpacerNode();
    desk = list.AddGroupNode(nullptr, TempleRow(2, L"Front desk", true, false));
    counter = list.AddTempleNode(desk, TempleRow(21, L"Counter", false, true));
    // Repeats id 21, so the lookup by id has to settle a duplicate; it keeps the counter row added
    // first.
    twin = list.AddTempleNode(desk, TempleRow(21, L"Counter twin", false, true));
    for (Node* node : {kitchen, floor, sink, cold, fridge, spacer, desk, counter, twin}) ASSERT_NE(node, nullptr);
  }
  void TearDown() override {
    host_.reset();
    FrontdeskUiTest::TearDown();
  }
  CTempleRefList& list() { return *host_->List(); }
  // Tells whether the node's own row is shown. The childVisible flag is a different thing: it
  // tells whether the rows below the node are open.
  static bool Shown(Node* node) { return node->data().listElement->IsVisible(); }
  // A missing part gives an empty string, so a comparison with the expected text fails instead of
  // crashing on null.
  static std::wstring NameText(Node* node) {
    auto* name = inspection::ElementControl(node->data().listElement, L"TempName");
    return name ? std::wstring(name->GetText()) : std::wstring();
  }
  static std::wstring Icon(Node* node) {
    auto* icon = inspection::ElementControl(node->data().listElement, L"TempIcon");
    return icon ? std::wstring(icon->GetBkImage()) : std::wstring();
  }

  std::unique_ptr<TempleListHostWindow> host_;
  // These hold no value until SetUp has filled them, and the fixture frees none of them.
  Node *kitchen, *floor, *sink, *cold, *fridge, *spacer, *desk, *counter, *twin;
};

TEST_F(FrontdeskTempleRefListTest, RowsCarryTheirIdsAndOpenOneLevelAtATime) {
  EXPECT_EQ(list().nodesById.at(21), counter) << "the first row with an id keeps it";
  EXPECT_EQ(list().nodesById.count(0), 0u) << "spacers are not entered";
  EXPECT_EQ(kitchen->data().level, 0);
  EXPECT_EQ(fridge->data().level, 2);
  EXPECT_FALSE(floor->data().folder);
  auto* tick = inspection::ElementControl(floor->data().listElement, L"ChkTemp");
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->GetTag(), 11u);
  EXPECT_EQ(tick->GetUserData(), L"110");
  // The detail button carries the row's value under tag index 1: Kitchen has id 1, so 10.
  EXPECT_EQ(inspection::ElementControl(kitchen->data().listElement, L"btnShowDetail")->GetTagAt(1), 10u);
  EXPECT_EQ(kitchen->data().listElement->GetBkColor(), 0xFFF3F3F3u);
  EXPECT_FALSE(Shown(floor)) << "children of a closed group start hidden";
  // The icon names what a click would do, not the present state: a closed group shows the OPEN
  // picture, an open one the CLOSE picture.
  EXPECT_EQ(Icon(kitchen), L"file='TEMP_OPEN_GROUPICON.png'");

  list().SetChildVisible(kitchen, true);
  EXPECT_TRUE(Shown(floor));
  EXPECT_TRUE(tick->IsVisible());
  // Cold room was added without a tick, so its box exists but stays hidden while the row itself is
  // shown.
  EXPECT_EQ(inspection::ElementControl(cold->data().listElement, L"ChkTemp")->IsVisible(), false);
  EXPECT_TRUE(Shown(cold));
  EXPECT_FALSE(Shown(fridge)) << "only direct children open";
  EXPECT_EQ(Icon(kitchen), L"file='TEMP_CLOSE_GROUPICON.png'");
  list().SetChildVisible(cold, true);
  EXPECT_TRUE(Shown(fridge));
  // Inner folders use their own pictures, not the GROUPICON ones of the top-level groups.
  EXPECT_EQ(Icon(cold), L"file='TEMP_CLOSE_ICON.png'");
  // Cold room is still open here, so the fridge two levels down has to disappear as well.
  list().SetChildVisible(kitchen, false);
  EXPECT_FALSE(Shown(cold));
  EXPECT_FALSE(Shown(fridge));
  EXPECT_FALSE(cold->data().childVisible) << "closing closes nested groups";
}

TEST_F(FrontdeskTempleRefListTest, SearchShowsMatchesAndMarksThemEscaped) {
  // The text is in the names of floor and fridge, so the folders above them, Kitchen and Cold
  // room, are opened to show them. Sink and the whole Front desk group have no match and go.
  EXPECT_TRUE(list().Search(L"clean"));
  EXPECT_TRUE(Shown(kitchen));
  EXPECT_TRUE(kitchen->data().childVisible);
  EXPECT_TRUE(Shown(floor));
  EXPECT_FALSE(Shown(sink));
  // This flag is kept apart from plain visibility, so that a row the search left out differs from
  // one that is merely folded away.
  EXPECT_TRUE(list().IsSearchHidden(sink));
  EXPECT_TRUE(Shown(cold));
  EXPECT_TRUE(Shown(fridge));
  // The spacer goes with Kitchen, the group before it: shown here, hidden in the search for
  // "Front" below.
  EXPECT_TRUE(Shown(spacer));
  EXPECT_FALSE(Shown(desk));
  // The markup characters of the name stay text.
  EXPECT_EQ(NameText(floor),
            L"<c #525252><r>Floor <b></r></c><c #ff860d><r>clean</r></c><c #525252><r></b></r></c>");
  // A name that starts with the text begins with an empty grey part; two
  // matches are both orange with the grey text between them.
  EXPECT_EQ(NameText(fridge), L"<c #525252><r></r></c><c #ff860d><r>clean</r></c><c #525252><r> fridge, </r></c>"
                              L"<c #ff860d><r>clean</r></c><c #525252><r> shelves</r></c>");

  // Closing and opening again shows only what matched.
  list().SetChildVisible(kitchen, false);
  list().SetChildVisible(kitchen, true);
  EXPECT_TRUE(Shown(floor));
  EXPECT_FALSE(Shown(sink));

  // A group's own name: the group shows closed; opening it shows all its
  // direct children.
  EXPECT_TRUE(list().Search(L"Front"));
  EXPECT_TRUE(Shown(desk));
  // A match in the group's own name does not open it, unlike a match in a row below it.
  EXPECT_FALSE(desk->data().childVisible);
  EXPECT_FALSE(Shown(kitchen));
  EXPECT_FALSE(Shown(spacer));
  // Neither counter row contains "Front", yet both appear; compare Sink, which stayed hidden
  // because its group was shown only for its children's matches.
  list().SetChildVisible(desk, true);
  EXPECT_TRUE(Shown(counter));
  EXPECT_TRUE(Shown(twin));

  // Without a match the result is false and no top-level row is left, the spacer included.
  EXPECT_FALSE(list().Search(L"nothing like this"));
  for (Node* top : {kitchen, spacer, desk}) EXPECT_FALSE(Shown(top));

  // Clearing brings the top level back folded; the groups opened by a search do not stay open.
  list().ClearSearch();
  for (Node* top : {kitchen, spacer, desk}) EXPECT_TRUE(Shown(top));
  EXPECT_FALSE(Shown(floor));
  EXPECT_FALSE(kitchen->data().childVisible);
  list().SetChildVisible(kitchen, true);
  EXPECT_TRUE(Shown(sink)) << "the search's hiding is forgotten";
  // Outside a search the name is one raw part without colours, and its markup characters are still
  // plain text.
  EXPECT_EQ(NameText(floor), L"<r>Floor <b>clean</b></r>");
}

}  // namespace
