/*
 * Opens popup menus over a live owner window and checks where they stand, who hears of a choice
 * and when they close. The helpers build a menu from its layout, add items by code, show it and
 * pump messages; clicks then go through the driver by control name, and the owner's recorded
 * notifications tell what it heard. The current menu is static state shared by the tests, so
 * teardown closes it before the owner goes. Window handles are saved before a menu may close,
 * since afterwards the handle is what can still be checked.
 */
#include "vexor/directui/menu.h"

#include <string>

#include "ui_driver.h"
#include "vexor/uidriver/ui_driver.h"

namespace directui_test {
namespace {

class DirectUIMenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    main_ = new RecordingWindow(L"driver_main.xml");
    // The owner covers 100 to 400 on both axes. The expected rectangles of the placement tests
    // depend on these numbers.
    ASSERT_NE(main_->Create(nullptr, L"main", WS_POPUP, 0, 100, 100, 300, 300), nullptr);
    main_->ShowWindow(true);
    Pump();
  }
  void TearDown() override {
    CMenuWnd::CloseCurrent();
    Pump();
    // A test may already have destroyed the owner itself, hence the check.
    if (IsWindow(main_->GetHWND())) DestroyWindow(main_->GetHWND());
    UiTest::TearDown();
  }
  // Shows a menu of four entries: one from the layout (20 high), "Second" (30), a separator (10)
  // and "Third" (25), together 85. The items go in before `ShowAt`, which sizes the window to
  // them. A `maxHeight` of 0 sets no limit. Returns null if the window can't be created.
  CMenuWnd* OpenMenu(POINT at, DWORD align = 0, int maxHeight = 0) {
    auto* menu = new CMenuWnd(L"menu.xml", &main_->GetPaintManager());
    if (!menu->CreateMenu(main_->GetHWND())) return nullptr;
    menu->AddItem(L"menu_second", L"Second", 30, 42, true);
    menu->AddSeparator(10);
    menu->AddItem(L"menu_third", L"Third", 25);
    menu->SetMaxHeight(maxHeight);
    menu->ShowAt(at, align);
    Pump();
    return menu;
  }
  // OpenMenu with one more item, "menu_more", whose sub-menu holds "A".
  CMenuWnd* OpenMenuWithSubMenu(POINT at) {
    CMenuWnd* menu = OpenMenu(at);
    if (!menu) return nullptr;
    menu->AddItem(L"menu_more", L"More", 30)->AddSubItem(L"menu_sub_a", L"A", 20);
    // Shown a second time because the first `ShowAt` sized the menu without the item just added;
    // its height grows from 85 to 115.
    menu->ShowAt(at);
    Pump();
    return menu;
  }
  // Reads the rectangle in screen coordinates, the same ones `ShowAt` takes.
  RECT MenuRect(CMenuWnd* menu) {
    RECT rc{};
    GetWindowRect(menu->GetHWND(), &rc);
    return rc;
  }

  RecordingWindow* main_ = nullptr;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUIMenuTest, OpensAtThePointSizedToItsItemsAndBecomesCurrent) {
  CMenuWnd* menu = OpenMenu(POINT{400, 300});
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CMenuWnd::GetCurrent(), menu);
  const RECT rc = MenuRect(menu);
  EXPECT_EQ(rc.left, 400);
  EXPECT_EQ(rc.top, 300);
  EXPECT_EQ(rc.right - rc.left, 120) << "the layout's width";
  EXPECT_EQ(rc.bottom - rc.top, 20 + 30 + 10 + 25) << "layout item, two code items and a separator";
  EXPECT_EQ(GetFocus(), menu->GetHWND());
  EXPECT_TRUE(static_cast<CMenuElementUI*>(menu->FindControl(L"menu_second"))->IsChecked());
}

TEST_F(DirectUIMenuTest, AlignmentAndMaximumHeightPlaceTheMenu) {
  // The alignment names the side of the point on which the menu lies. Right and bottom give 400 +
  // 120 = 520 and 300 + 85 = 385; left and top give 400 - 120 = 280 and 300 - 85 = 215. With a
  // limit of 50 the upward menu starts at 300 - 50 = 250, so the limit applies before the
  // placement.
  struct Case {
    DWORD align;
    int maxHeight;
    RECT expected;
  } cases[] = {
      {MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, 0, {400, 300, 520, 385}},
      {MENU_ALIGN_LEFT | MENU_ALIGN_TOP, 0, {280, 215, 400, 300}},
      {MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, 50, {400, 250, 520, 300}},
  };
  for (const Case& c : cases) {
    CMenuWnd* menu = OpenMenu(POINT{400, 300}, c.align, c.maxHeight);
    ASSERT_NE(menu, nullptr);
    const RECT rc = MenuRect(menu);
    EXPECT_EQ(rc.left, c.expected.left) << c.align;
    EXPECT_EQ(rc.top, c.expected.top) << c.align;
    EXPECT_EQ(rc.right, c.expected.right) << c.align;
    EXPECT_EQ(rc.bottom, c.expected.bottom) << c.align;
    CMenuWnd::CloseCurrent();
    Pump();
  }
}

// A menu 120 x 85 pixels whose side asked for has no room opens on the
// other side of its point: inside the window it opens from (100-400 on
// both axes) when the point lies in it, else on the monitor (1920 x 1040).
TEST_F(DirectUIMenuTest, AMenuWithNoRoomOnTheSideAskedForOpensOnTheOtherInsideItsWindowOrMonitor) {
  // Each case fails on the side asked for. At 380 a menu to the right would end at 500, past the
  // window's 400, so it spans 260 to 380. At 120 a menu to the left would start at 0, before 100,
  // so it goes right. The last two points lie outside the window and are measured against the
  // monitor: 1900 + 120 passes 1920, and 20 - 85 is above its top. Without a horizontal flag,
  // right is tried first.
  struct Case {
    POINT at;
    DWORD align;
    RECT expected;
  } cases[] = {
      {{380, 200}, MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, {260, 200, 380, 285}},
      {{150, 380}, MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, {150, 295, 270, 380}},
      {{150, 120}, MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, {150, 120, 270, 205}},
      {{120, 200}, MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM, {120, 200, 240, 285}},
      {{1900, 1030}, 0, {1780, 945, 1900, 1030}},
      {{1900, 20}, MENU_ALIGN_TOP, {1780, 20, 1900, 105}},
  };
  for (const Case& c : cases) {
    CMenuWnd* menu = OpenMenu(c.at, c.align);
    ASSERT_NE(menu, nullptr);
    const RECT rc = MenuRect(menu);
    // Comparing the rectangles as text makes a failure print all four edges at once.
    const auto text = [](const RECT& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom);
    };
    EXPECT_EQ(text(rc), text(c.expected)) << "at " << c.at.x << "," << c.at.y << " align " << c.align;
    CMenuWnd::CloseCurrent();
    Pump();
  }
  // Room everywhere but a window too small for the menu: the monitor.
  ASSERT_TRUE(SetWindowPos(main_->GetHWND(), nullptr, 100, 100, 100, 60, SWP_NOZORDER));
  CMenuWnd* menu = OpenMenu(POINT{190, 150});
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MenuRect(menu).left, 190);
  EXPECT_EQ(MenuRect(menu).top, 150);
}

TEST_F(DirectUIMenuTest, ItemClickGoesToTheOwnerAndClosesTheMenu) {
  CMenuWnd* menu = OpenMenu(POINT{400, 300});
  ASSERT_NE(menu, nullptr);
  const HWND hwnd = menu->GetHWND();
  uint64_t tagSeen = 0;
  // Reads the tag during the notification, while the sender still exists; after the click the menu
  // is closed and its item can't be asked any more.
  struct TagReader : INotifyUI {
    uint64_t* out;
    bool Notify(TNotifyUI& msg) override {
      if (msg.type == L"itemclick") *out = msg.sender->GetTag();
      return false;
    }
  } reader;
  reader.out = &tagSeen;
  main_->GetPaintManager().AddNotifier(&reader);
  ASSERT_TRUE(driver_.Click(L"menu_second"));
  main_->GetPaintManager().RemoveNotifier(&reader);
  EXPECT_EQ(tagSeen, 42u);
  // Counted, not merely found, so a choice delivered twice would fail.
  EXPECT_EQ(std::count(main_->seen.begin(), main_->seen.end(), "itemclick:menu_second"), 1);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CMenuWnd::GetCurrent(), nullptr);
}

// The owner hears of the choice with the menu already off the screen (a
// question it asks then shows alone) and the item still whole.
TEST_F(DirectUIMenuTest, TheOwnerHearsTheChoiceWithTheMenuHidden) {
  CMenuWnd* menu = OpenMenu(POINT{400, 300});
  ASSERT_NE(menu, nullptr);
  // Looks at the menu's window from inside the owner's notification, the one moment at which the
  // order of hiding, telling and closing shows. `menuShown` starts as true, so the test can't pass
  // without the notification having cleared it.
  struct ShownReader : INotifyUI {
    HWND menu = nullptr;
    int heard = 0;
    bool menuShown = true;
    std::wstring item;
    bool Notify(TNotifyUI& msg) override {
      if (msg.type != L"itemclick") return false;
      ++heard;
      menuShown = IsWindowVisible(menu) != FALSE;
      item = msg.sender->GetName();
      return false;
    }
  } reader;
  reader.menu = menu->GetHWND();
  main_->GetPaintManager().AddNotifier(&reader);
  ASSERT_TRUE(driver_.Click(L"menu_third"));
  main_->GetPaintManager().RemoveNotifier(&reader);
  EXPECT_EQ(reader.heard, 1);
  EXPECT_FALSE(reader.menuShown);
  EXPECT_EQ(reader.item, L"menu_third");
  EXPECT_FALSE(IsWindow(reader.menu)) << "closed once the owner took the choice";
}

TEST_F(DirectUIMenuTest, FocusLossClosesTheMenuWithoutAnItemClick) {
  CMenuWnd* menu = OpenMenu(POINT{400, 300});
  ASSERT_NE(menu, nullptr);
  const HWND hwnd = menu->GetHWND();
  // One click has two effects: the focus leaves the menu, which closes it, and the button under
  // the mouse still gets its click. The checks on `seen` below cover both: no "itemclick" of any
  // item, and "click:BtnMenu" present.
  ASSERT_TRUE(driver_.Click(L"BtnMenu")) << "a click in the owner window";
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CMenuWnd::GetCurrent(), nullptr);
  for (const std::string& s : main_->seen) EXPECT_NE(s.rfind("itemclick", 0), 0u) << s;
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "click:BtnMenu"), main_->seen.end());
}

TEST_F(DirectUIMenuTest, SubMenuOpensBesideItsItemAndKeepsTheChainOpen) {
  CMenuWnd* menu = OpenMenu(POINT{400, 300});
  ASSERT_NE(menu, nullptr);
  auto* parent = menu->AddItem(L"menu_more", L"More", 30);
  parent->AddSubItem(L"menu_sub_a", L"A", 20, 5);
  parent->AddSubItem(L"menu_sub_b", L"B", 20, 6);
  // Shown again so that the window is sized with the item added after `OpenMenu`.
  menu->ShowAt(POINT{400, 300});
  Pump();
  ASSERT_TRUE(driver_.Click(L"menu_more"));
  CMenuWnd* sub = menu->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(IsWindow(menu->GetHWND())) << "focus moving into the sub-menu keeps the root";
  EXPECT_EQ(MenuRect(sub).left, MenuRect(menu).right);
  // The entries above "menu_more" take 85, so its top, and with it the sub-menu's, is at 385.
  EXPECT_EQ(MenuRect(sub).top, 300 + 85);
  EXPECT_EQ(MenuRect(sub).bottom - MenuRect(sub).top, 40) << "only the sub-items";
  EXPECT_EQ(sub->FindControl(L"menu_first"), nullptr);
  const HWND root = menu->GetHWND(), subHwnd = sub->GetHWND();
  // A choice in the sub-menu is reported to the owner window, just like one in the root, and
  // closes the whole chain.
  ASSERT_TRUE(driver_.Click(L"menu_sub_b"));
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "itemclick:menu_sub_b"), main_->seen.end());
  EXPECT_FALSE(IsWindow(subHwnd));
  EXPECT_FALSE(IsWindow(root));
}

// At the monitor's right edge the sub-menu opens left of its item, its top
// at the item's.
TEST_F(DirectUIMenuTest, ASubMenuWithNoRoomOnTheRightOpensLeftOfItsItem) {
  CMenuWnd* menu = OpenMenuWithSubMenu(POINT{1800, 300});
  ASSERT_NE(menu, nullptr);
  // 1800 + 120 is exactly 1920: the root still fits without being turned to the other side, but
  // leaves no room at all for a sub-menu on its right.
  ASSERT_EQ(MenuRect(menu).right, 1920);
  ASSERT_TRUE(driver_.Click(L"menu_more"));
  CMenuWnd* sub = menu->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(MenuRect(sub).right, MenuRect(menu).left);
  EXPECT_EQ(MenuRect(sub).top, 300 + 85);
}

TEST_F(DirectUIMenuTest, FocusBackInTheRootClosesOnlyTheSubMenu) {
  CMenuWnd* menu = OpenMenuWithSubMenu(POINT{400, 300});
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(driver_.Click(L"menu_more"));
  ASSERT_NE(menu->GetSubMenu(), nullptr);
  const HWND subHwnd = menu->GetSubMenu()->GetHWND();
  ::SetFocus(menu->GetHWND());
  // The sub-menu's fate is checked after the messages set off by the focus change have been
  // handled.
  Pump();
  EXPECT_FALSE(IsWindow(subHwnd));
  EXPECT_TRUE(IsWindow(menu->GetHWND()));
  EXPECT_EQ(menu->GetSubMenu(), nullptr);
}

TEST_F(DirectUIMenuTest, AnItemClickAfterTheOwnerWentOnlyClosesTheMenu) {
  auto* menu = new CMenuWnd(L"menu.xml", &main_->GetPaintManager());
  ASSERT_NE(menu->CreateMenu(nullptr), nullptr) << "no parent window: the menu outlives its owner";
  menu->ShowAt(POINT{400, 300});
  Pump();
  const HWND hwnd = menu->GetHWND();
  // The owner goes while the menu is open, so the click below has no window left to report to; it
  // must still close the menu.
  DestroyWindow(main_->GetHWND());
  Pump();
  ASSERT_TRUE(IsWindow(hwnd));
  ASSERT_TRUE(driver_.Click(L"menu_first"));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(main_->seen.empty() || main_->seen.back() != "itemclick:menu_first");
}

TEST_F(DirectUIMenuTest, ANewMenuReplacesTheCurrentOne) {
  CMenuWnd* first = OpenMenu(POINT{400, 300});
  ASSERT_NE(first, nullptr);
  const HWND firstHwnd = first->GetHWND();
  // Opened without closing the first one. Taking the focus is what ends it, and the current menu
  // must then be the second, not empty.
  CMenuWnd* second = OpenMenu(POINT{600, 300});
  EXPECT_EQ(CMenuWnd::GetCurrent(), second);
  EXPECT_FALSE(IsWindow(firstHwnd)) << "the first lost the focus to the second";
  // The first call finds the item and removes it; the second finds no such name and says so by
  // returning false.
  EXPECT_TRUE(second->RemoveItem(L"menu_third"));
  EXPECT_FALSE(second->RemoveItem(L"menu_third"));
}

}  // namespace
}  // namespace directui_test
