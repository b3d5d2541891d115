// Layouts built from small XML fixtures: geometry, names, defaults, fonts,
// includes, custom classes and cached markup.
#include <gtest/gtest.h>

#include "ui_driver.h"
#include "vexor/directui/button.h"
#include "vexor/directui/container.h"
#include "vexor/directui/dialog_builder.h"
#include "vexor/directui/edit.h"
#include "vexor/directui/label.h"
#include "vexor/directui/scrollbar.h"
#include "vexor/directui/skin_shadow.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/base/text.h"

namespace directui_test {
namespace {

class DirectUIBuilderTest : public UiTest {};

TEST_F(DirectUIBuilderTest, LaysOutFixedAndSharedSizesAndFindsByName) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  CPaintManagerUI& pm = window.GetPaintManager();
  EXPECT_EQ(pm.GetClientSize().cx, 300);
  EXPECT_EQ(pm.GetClientSize().cy, 200);

  CControlUI* title = pm.FindControl(L"title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetPos().top, 0);
  EXPECT_EQ(title->GetPos().bottom, 30);
  EXPECT_EQ(title->GetPos().right, 300);

  // Horizontal: inset 5, fixed 100 and 60, child padding 10, the rest shared.
  CControlUI* left = pm.FindControl(L"left");
  CControlUI* fill = pm.FindControl(L"fill");
  CControlUI* ok = pm.FindControl(L"OK");
  ASSERT_TRUE(left && fill && ok);
  // The 300 wide window less the inset runs from 5 to 295. The left control takes 5 to 105, the
  // gap of 10 puts fill at 115, and OK takes 235 to 295, so fill ends at 225 and is 110 wide.
  EXPECT_EQ(left->GetPos().left, 5);
  EXPECT_EQ(left->GetPos().right, 105);
  EXPECT_EQ(fill->GetPos().left, 115);
  EXPECT_EQ(ok->GetPos().right, 295);
  EXPECT_EQ(fill->GetPos().right, 295 - 60 - 10);
  // The default attributes of Button gave it its height.
  EXPECT_EQ(ok->GetPos().bottom - ok->GetPos().top, 30);
  EXPECT_EQ(static_cast<CButtonUI*>(ok)->GetTextColor(), 0xFF112233u);

  EXPECT_EQ(pm.FindControl(L"nosuch"), nullptr);
  EXPECT_EQ(pm.FindControl(L"ok"), nullptr) << "names are case-sensitive";
  EXPECT_NE(pm.FindControl(L"included"), nullptr);
  // The search stays inside the given control: OK lies under middle, while title exists in the
  // window but not there.
  EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"middle"), L"OK"), ok);
  EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"middle"), L"title"), nullptr);

  // Hit testing finds the top-most control at a point.
  EXPECT_EQ(pm.FindControl(POINT{270, 45}), ok);
  EXPECT_EQ(pm.FindControl(POINT{-5, 45}), nullptr);
}

TEST_F(DirectUIBuilderTest, WindowAttributesAndFontTable) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  CPaintManagerUI& pm = window.GetPaintManager();
  EXPECT_EQ(pm.GetCaptionRect().bottom, 30);
  EXPECT_EQ(pm.GetSizeBox().left, 4);
  EXPECT_EQ(pm.GetMinInfo().cx, 200);
  EXPECT_TRUE(pm.GetShadow().IsShowShadow());
  EXPECT_EQ(pm.GetFont(1).face, "Arial");
  EXPECT_EQ(pm.GetFont(1).sizePixels, 16);
  EXPECT_TRUE(pm.GetFont(1).bold);
  // An id that is not in the table falls back to the default font.
  EXPECT_EQ(pm.GetFont(42).face, pm.GetDefaultFont().face);

  // The caption is draggable except over interactive controls; the sizing
  // border is reported at the edges.
  POINT caption{150, 10}, button{270, 45}, edge{1, 100};
  // WM_NCHITTEST carries screen coordinates, so the client points are converted first. The caption
  // point at y 10 lies within the caption's 30, and the edge point at x 1 within the sizing
  // border's 4.
  ClientToScreen(window.GetHWND(), &caption);
  ClientToScreen(window.GetHWND(), &button);
  ClientToScreen(window.GetHWND(), &edge);
  EXPECT_EQ(SendMessageW(window.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
  EXPECT_EQ(SendMessageW(window.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(button.x, button.y)), HTCLIENT);
  EXPECT_EQ(SendMessageW(window.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), 10 /*left border*/);

  // The minimum size holds when the window is made smaller.
  MoveWindow(window.GetHWND(), 0, 0, 50, 50, TRUE);
  Pump();
  // The window was asked for 50 by 50 and stops at the layout's minimum instead.
  EXPECT_EQ(pm.GetClientSize().cx, 200);
  EXPECT_EQ(pm.GetClientSize().cy, 150);
}

// Differs from a plain control only in its class name, which shows the test that the callback's
// object was used.
class VideoCell : public CControlUI {
 public:
  LPCWSTR GetClass() const override { return L"VideoWndUI"; }
};

// Records every class name it is asked for and makes only VideoWnd; a null answer leaves the name
// to the builder.
class CustomCallback : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(LPCWSTR className) override {
    asked.push_back(className);
    return std::wstring(className) == L"VideoWnd" ? new VideoCell : nullptr;
  }
  std::vector<std::wstring> asked;
};

TEST_F(DirectUIBuilderTest, CustomClassesComeFromTheCallbackAndUnknownOnesAreSkipped) {
  CPaintManagerUI pm;
  CustomCallback callback;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"layout_custom.xml", &callback, &pm);
  ASSERT_NE(root, nullptr);
  // An attached root is left to the manager; the tests that do not attach theirs delete it
  // themselves.
  pm.AttachDialog(root);
  CControlUI* video = pm.FindControl(L"video");
  ASSERT_NE(video, nullptr);
  EXPECT_STREQ(video->GetClass(), L"VideoWndUI");
  EXPECT_EQ(pm.FindControl(L"skipped"), nullptr);
  // A child of an unknown element is dropped along with it.
  EXPECT_EQ(pm.FindControl(L"childOfUnknown"), nullptr);
  // Toolkit class names are matched without case.
  ASSERT_NE(pm.FindControl(L"lower"), nullptr);
  EXPECT_STREQ(pm.FindControl(L"lower")->GetClass(), L"LabelUI");
  // The count shows that a skipped element leaves no empty place among the children.
  EXPECT_EQ(static_cast<CContainerUI*>(root)->GetCount(), 2);
  // The callback is asked about toolkit classes too; it returned null for this one, and the
  // builder made its own label.
  EXPECT_NE(std::find(callback.asked.begin(), callback.asked.end(), L"label"), callback.asked.end());
}

TEST_F(DirectUIBuilderTest, RowLayoutsAreBuiltRepeatedlyFromOneParse) {
  CDialogBuilder builder;
  CControlUI* first = builder.Create(L"row_item.xml");
  ASSERT_NE(first, nullptr);
  // Without a layout argument the builder builds again from what it parsed last.
  CControlUI* second = builder.Create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_STREQ(second->GetClass(), L"ListContainerElementUI");
  EXPECT_EQ(static_cast<CContainerUI*>(second)->GetCount(), 2);
  // The two trees share nothing that the test has to keep alive, so each is deleted by itself.
  delete first;
  delete second;
}

// A page built into a window declares fonts under ids the window's own
// layout gives other fonts: each keeps its own, so the window's tabs do not
// shrink to the page's size and the page's texts keep theirs; a page built
// again reuses the ids it was given.
TEST_F(DirectUIBuilderTest, APageBuiltIntoAWindowKeepsItsFontsAndTheWindowItsOwn) {
  CPaintManagerUI pm;
  CDialogBuilder window;
  CControlUI* root = window.Create(
      L"<Window><Font id=\"0\" size=\"13\" default=\"true\"/><Font id=\"2\" size=\"15\"/>"
      L"<VerticalLayout><Label name=\"tab\" font=\"2\"/><Label name=\"plain\"/>"
      L"<VerticalLayout name=\"host\"/></VerticalLayout></Window>",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  // Items 0 and 1 are the two labels, so the host is item 2.
  auto* host = static_cast<CContainerUI*>(static_cast<CContainerUI*>(root)->GetItemAt(2));
  ASSERT_NE(host, nullptr);
  // Ids 0 and 2 clash with the window's, with sizes 12 against 13 and 12 against 15; ids 6 and 13
  // are free.
  const UIString page =
      L"<Window><Font id=\"0\" size=\"12\" default=\"true\"/><Font id=\"2\" size=\"12\"/>"
      L"<Font id=\"6\" size=\"22\" bold=\"true\"/><Font id=\"13\" size=\"15\"/>"
      L"<VerticalLayout><Label name=\"pagetab\" font=\"2\"/><Label name=\"pageplain\"/>"
      L"<Label name=\"big\" font=\"6\"/></VerticalLayout></Window>";
  CDialogBuilder pageBuilder;
  CControlUI* first = pageBuilder.Create(page, nullptr, &pm, host);
  ASSERT_NE(first, nullptr);
  // Goes from the control's font id to the size, so the checks hold whatever id a clashing page
  // font was given.
  const auto sizeOf = [&](CControlUI* control) { return pm.GetFont(control->GetFont()).sizePixels; };
  const auto labelIn = [](CControlUI* built, int index) { return static_cast<CContainerUI*>(built)->GetItemAt(index); };

  EXPECT_EQ(sizeOf(static_cast<CContainerUI*>(root)->GetItemAt(0)), 15) << "the window's tab keeps its font";
  EXPECT_EQ(sizeOf(static_cast<CContainerUI*>(root)->GetItemAt(1)), 13) << "and its default";
  EXPECT_EQ(sizeOf(labelIn(first, 0)), 12) << "the page's font 2";
  EXPECT_EQ(sizeOf(labelIn(first, 1)), 12) << "the page's default";
  EXPECT_EQ(sizeOf(labelIn(first, 2)), 22) << "an id the window does not use";
  // An id without a clash is kept as written.
  EXPECT_EQ(labelIn(first, 2)->GetFont(), 6);
  // The page marks its font 0 as default, but that holds for the page's controls only; the
  // manager's default stays at 13.
  EXPECT_EQ(pm.GetDefaultFont().sizePixels, 13);

  CControlUI* second = pageBuilder.Create(nullptr, &pm, host);
  ASSERT_NE(second, nullptr);
  // Compares ids rather than sizes: new ids for each build would have the right size too, but the
  // font table would grow with every build.
  EXPECT_EQ(labelIn(second, 0)->GetFont(), labelIn(first, 0)->GetFont()) << "the page's own id is reused";
  EXPECT_EQ(labelIn(second, 1)->GetFont(), labelIn(first, 1)->GetFont());
  // Both pages were built into host, so deleting the root frees them as well.
  delete root;
}

TEST_F(DirectUIBuilderTest, ChangedLayoutFileIsReadAgainAndBadInputFailsCleanly) {
  vextest::TempDir dir;
  const std::string path = dir.path() + "row.xml";
  vextest::WriteFile(path, "<Window><Label name=\"a\"/></Window>");
  CDialogBuilder builder;
  CControlUI* a = builder.Create(vexbase::Utf8ToWide(path));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), L"a");
  delete a;
  vextest::WriteFile(path, "<Window><Label name=\"bb\"/></Window>");
  // The builder and the path are the same as before, so an answer from the earlier parse would
  // still carry the name a.
  CControlUI* b = builder.Create(vexbase::Utf8ToWide(path));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName(), L"bb");
  delete b;

  // A damaged or missing layout is named, with what is wrong, to the
  // builder's caller and to the process's reporter.
  std::vector<std::wstring> reported;
  // The reporter is set for the whole process and holds a reference to a local vector, so it must
  // be taken out before this test returns. The checks up to that point are EXPECTs, because a
  // failed ASSERT would return early and leave it in place.
  CDialogBuilder::SetFailureReporter([&](const UIString& error) { reported.push_back(error); });
  // The text breaks off inside a tag, where an attribute value should start.
  vextest::WriteFile(path, "<Window><Label name=");
  EXPECT_EQ(builder.Create(vexbase::Utf8ToWide(path)), nullptr);
  const std::wstring damaged = builder.GetLastError();
  EXPECT_NE(damaged.find(vexbase::Utf8ToWide(path) + L" is damaged: "), std::wstring::npos) << damaged;
  EXPECT_NE(damaged.find(L" at byte "), std::wstring::npos) << damaged;
  EXPECT_EQ(builder.Create(L"no_such_layout.xml"), nullptr);
  CDialogBuilder::SetFailureReporter(nullptr);
  ASSERT_EQ(reported.size(), 2u);
  // The reporter receives the same words that GetLastError returns.
  EXPECT_EQ(reported[0], damaged);
  EXPECT_NE(reported[1].find(L"no_such_layout.xml"), std::wstring::npos) << reported[1];

  // Markup text builds without a file.
  CControlUI* m = builder.Create(L"<Window><Button name=\"m\" text=\"go\"/></Window>");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetText(), L"go");
  delete m;
}

TEST_F(DirectUIBuilderTest, AttributeListsAndGroupsFromMarkup) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<Window><HorizontalLayout>"
      L"<Option name=\"a\" group=\"g\" selected=\"true\"/><Option name=\"b\" group=\"g\" selected=\"true\"/>"
      L"</HorizontalLayout></Window>",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  auto* a = static_cast<COptionUI*>(pm.FindControl(L"a"));
  auto* b = static_cast<COptionUI*>(pm.FindControl(L"b"));
  // Both options ask to be selected; the later one wins and clears the earlier.
  EXPECT_FALSE(a->IsSelected()) << "one selected option per group";
  EXPECT_TRUE(b->IsSelected());

  CLabelUI label;
  // A value may stand in either kind of quote, and the other kind inside it is plain text, so
  // bkimage keeps its single quotes. The last value has no closing quote.
  label.ApplyAttributeList(L"text=\"x y\" bkimage=\"file='a.png' corner='1,1,1,1'\" width='40' tag=\"7");
  EXPECT_EQ(label.GetText(), L"x y");
  EXPECT_EQ(label.GetBkImage(), L"file='a.png' corner='1,1,1,1'");
  EXPECT_EQ(label.GetFixedWidth(), 40);
  EXPECT_EQ(label.GetTag(), 0u) << "an unterminated value is not taken";
}

TEST_F(DirectUIBuilderTest, NumbersInAttributesAreHeldToTheLayoutRange) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<Window><HorizontalLayout inset=\"-99999999999,0,0,0\" float=\"true\" pos=\"10,10,-5,-5\">"
      L"<Label width=\"2147483647\"/>"
      L"<Label float=\"true\" pos=\"0,0,99999999999,20\"/></HorizontalLayout></Window>");
  ASSERT_NE(root, nullptr);
  auto* layout = static_cast<CContainerUI*>(root);
  CControlUI* wide = layout->GetItemAt(0);
  CControlUI* far = layout->GetItemAt(1);
  // Each number is held to 1000000 either way, including those too large for 32 bits. That leaves
  // room for layout sums: two thousand such numbers still add up within a 32-bit int.
  EXPECT_EQ(wide->GetFixedWidth(), 1000000);
  EXPECT_EQ(far->GetFloatPos().right, 1000000);
  EXPECT_EQ(layout->GetInset().left, -1000000);
  // Laid out, the far edge is where the sum of the held numbers puts it.
  root->SetPos(RECT{0, 0, 800, 600});
  // The held position runs from 0 to 1000000, and an offset moves both edges alike, so the width
  // stays the same.
  EXPECT_EQ(far->GetPos().right - far->GetPos().left, 1000000);
  delete root;
}

// A table wider than its view scrolls sideways: it keeps its least width,
// fills a wider view, and stands above the bar from the first layout.
TEST_F(DirectUIBuilderTest, AChildWiderThanItsViewScrollsSidewaysAboveTheBar) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<Window><VerticalLayout name=\"view\" hscrollbar=\"true\">"
      L"<VerticalLayout name=\"table\" minwidth=\"300\"><Control name=\"rows\"/></VerticalLayout>"
      L"</VerticalLayout></Window>",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  auto* view = static_cast<CContainerUI*>(pm.FindControl(L"view"));
  CControlUI* table = pm.FindControl(L"table");
  const int bar = view->GetHorizontalScrollBar()->GetFixedHeight();
  // With a bar of height 0, the expected bottom of 100 - bar would not show whether the rows make
  // room for it.
  ASSERT_GT(bar, 0);
  // At 200 the table keeps its 300, which leaves 100 to scroll and costs the rows the bar's
  // height. At 400 it stretches to the view and no bar is needed. At exactly 300 it just fits, so
  // there is no bar either.
  struct Case {
    int width;
    int right;
    int bottom;
    int range;
  } const cases[] = {{200, 300, 100 - bar, 100}, {400, 400, 100, 0}, {300, 300, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    root->SetPos(RECT{0, 0, c.width, 100});
    EXPECT_EQ(table->GetPos().right, c.right);
    EXPECT_EQ(table->GetPos().bottom, c.bottom) << "the rows end above the bar";
    EXPECT_EQ(pm.FindControl(L"rows")->GetPos().bottom, c.bottom);
    EXPECT_EQ(view->GetScrollRange().cx, c.range);
  }
  root->SetPos(RECT{0, 0, 200, 100});
  // Scrolling by the full range of 100 moves the table from 0..300 to -100..200, so its right edge
  // meets the view's.
  view->SetScrollPos(SIZE{100, 0});
  EXPECT_EQ(table->GetPos().left, -100);
  EXPECT_EQ(table->GetPos().right, 200) << "scrolled to its right edge";
}

// A list inside a table wider than its view keeps its vertical bar at the
// view's visible right edge, wherever the view is scrolled sideways; a
// table that fits has the bar at its own edge.
TEST_F(DirectUIBuilderTest, AListInsideATableScrolledSidewaysKeepsItsBarAtTheViewsEdge) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<Window><VerticalLayout name=\"view\" hscrollbar=\"true\">"
      L"<VerticalLayout name=\"table\" minwidth=\"300\">"
      L"<VerticalLayout name=\"rows\" vscrollbar=\"true\"><Control height=\"500\"/></VerticalLayout>"
      L"</VerticalLayout></VerticalLayout></Window>",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  auto* view = static_cast<CContainerUI*>(pm.FindControl(L"view"));
  auto* rows = static_cast<CContainerUI*>(pm.FindControl(L"rows"));
  // In a view of 200 the table is 300 wide; scrolled by 50 it runs from -50 to 250, yet the bar
  // must end at 200. In a view of 400 the table fills the view and the bar ends at 400.
  struct Case {
    int width;
    int scroll;
    int barRight;
  } const cases[] = {{200, 0, 200}, {200, 50, 200}, {200, 100, 200}, {400, 0, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " scrolled " + std::to_string(c.scroll));
    root->SetPos(RECT{0, 0, c.width, 100});
    view->SetScrollPos(SIZE{c.scroll, 0});
    const CScrollBarUI* bar = rows->GetVerticalScrollBar();
    // The content is 500 high in a view of 100, so the vertical bar is needed in every case.
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetPos().right, c.barRight);
    // The bar is moved into view at its full width, not cut off at the edge.
    EXPECT_EQ(bar->GetPos().right - bar->GetPos().left, bar->GetFixedWidth());
    EXPECT_EQ(bar->GetPos().top, rows->GetPos().top);
    EXPECT_EQ(bar->GetPos().bottom, rows->GetPos().bottom);
  }
}

TEST_F(DirectUIBuilderTest, TileAndTabLayouts) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<Window><VerticalLayout>"
      L"<TileLayout name=\"tile\" columns=\"2\" childpadding=\"10\" height=\"100\">"
      L"<Control name=\"t0\" height=\"20\"/><Control name=\"t1\" height=\"20\"/><Control name=\"t2\" height=\"20\"/>"
      L"</TileLayout>"
      L"<TabLayout name=\"tabs\" selectedid=\"1\"><Control name=\"p0\"/><Control name=\"p1\"/></TabLayout>"
      L"</VerticalLayout></Window>",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  root->SetPos(RECT{0, 0, 210, 300});
  // Two columns share 210 less the gap of 10, so each is 100 wide and the second starts at 110.
  // The third tile opens a new row at 20 + 10 = 30.
  EXPECT_EQ(pm.FindControl(L"t1")->GetPos().left, 110);
  EXPECT_EQ(pm.FindControl(L"t1")->GetPos().right, 210);
  EXPECT_EQ(pm.FindControl(L"t2")->GetPos().top, 30);
  EXPECT_EQ(pm.FindControl(L"t2")->GetPos().left, 0);
  auto* tabs = static_cast<CTabLayoutUI*>(pm.FindControl(L"tabs"));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_FALSE(pm.FindControl(L"p0")->IsVisible());
  EXPECT_TRUE(pm.FindControl(L"p1")->IsVisible());
  EXPECT_TRUE(tabs->SelectItem(0));
  EXPECT_TRUE(pm.FindControl(L"p0")->IsVisible());
  // An index past the last page is refused.
  EXPECT_FALSE(tabs->SelectItem(5));
  // The selected page is removed; the remaining one moves up to index 0 and is shown in its place.
  ASSERT_TRUE(tabs->Remove(pm.FindControl(L"p0")));
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(pm.FindControl(L"p1")->IsVisible());
}

// Counts the controls alive, so a test sees whether the builder freed or
// handed over every control it made.
class CountedControl : public CControlUI {
 public:
  CountedControl() { ++made; ++alive; }
  ~CountedControl() override { --alive; }
  // The test sets made back to 0 before each build. It does not reset alive, which has to return
  // to 0 by itself after each delete.
  static inline int made = 0;
  static inline int alive = 0;
};

// Makes only the counted controls; null for other names leaves containers and the like to the
// builder.
class CountingCallback : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"Counted" ? new CountedControl : nullptr;
  }
};

TEST_F(DirectUIBuilderTest, LayoutsWithSeveralTopLevelElementsLeaveNoControlUnowned) {
  vextest::TempDir dir;
  const std::string part = dir.path() + "part.xml";
  vextest::WriteFile(part, "<Window><Counted/></Window>");
  // The tag is left open so that each case can close it at once or add a count first.
  const std::wstring include = L"<Include source=\"" + vexbase::Utf8ToWide(part) + L"\"";
  struct Case {
    std::wstring layout;
    int topLevel;  // controls a parent container receives
  };
  // Top-level elements can come from two windows, two children of one window, two includes, one
  // include repeated by its count, or an include next to a sibling.
  const Case cases[] = {
      {L"<Window><Counted/></Window><Window><Counted/></Window>", 2},
      {L"<Window><Counted/><Counted/></Window>", 2},
      {include + L"/>" + include + L"/>", 2},
      {include + L" count=\"3\"/>", 3},
      {L"<Window>" + include + L"/><Counted/></Window>", 2},
  };
  CountingCallback callback;
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.layout));
    CountedControl::made = 0;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(c.layout, &callback);
    ASSERT_NE(root, nullptr);
    // Create returns a single pointer, so without a parent any further control would have no
    // owner; the builder must not make it at all.
    EXPECT_EQ(CountedControl::made, 1) << "without a parent only the root is built";
    delete root;
    EXPECT_EQ(CountedControl::alive, 0);

    auto* parent = new CVerticalLayoutUI;
    CountedControl::made = 0;
    // The same parse is built again, this time with a parent that can take every top-level
    // control.
    ASSERT_NE(builder.Create(&callback, nullptr, parent), nullptr);
    EXPECT_EQ(CountedControl::made, c.topLevel);
    EXPECT_EQ(parent->GetCount(), c.topLevel);
    // The parent owns what it received, so this one delete has to bring the count of living
    // controls back to 0.
    delete parent;
    EXPECT_EQ(CountedControl::alive, 0);
  }
}

TEST_F(DirectUIBuilderTest, SelfIncludingLayoutEnds) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"layout_self_include.xml");
  ASSERT_NE(root, nullptr);
  int depth = 0;
  // Walks down through the first child of each level and ends at an empty container, where
  // GetItemAt gives null, or at a control that is no container.
  for (CControlUI* c = root; c; c = static_cast<CContainerUI*>(c)->GetItemAt(0)) {
    ++depth;
    // Checked before the loop's next step, whose cast is valid only for a container.
    if (!c->GetInterface(L"Container")) break;
  }
  // More than one level shows that the include was followed at all; fewer than 40 shows that the
  // nesting is cut off.
  EXPECT_GT(depth, 1);
  EXPECT_LT(depth, 40);
  delete root;
}

}  // namespace
}  // namespace directui_test
