/*
 * Checks the drop-down windows that open at an anchor control: a combo's item list and the
 * calendar of a date field. Show creates the main window at a chosen height on the screen, a click
 * or a direct call opens the drop-down, and CDropDownWnd::GetCurrent tells whether one is open.
 * Picks are judged by the control's new value and by the notifications the main window records in
 * seen, such as "itemselect:combo". Posted messages take effect only in Pump, so it has to run
 * before the result is checked.
 */
#include "vexor/directui/dropdown.h"

#include "vexor/directui/container.h"
#include "vexor/directui/progress.h"

#include "ui_driver.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/uidriver/ui_driver.h"

namespace directui_test {
namespace {

class DirectUIMenuDropDownTest : public UiTest {
 protected:
  // The y decides how much room is left under the anchor: 100 leaves plenty, 990 forces a list to
  // open upwards.
  void Show(int y) {
    main_ = new RecordingWindow(L"layout_controls.xml");
    ASSERT_NE(main_->Create(nullptr, L"main", WS_POPUP, 0, 100, y, 400, 400), nullptr);
    main_->ShowWindow(true);
    Pump();
  }
  void TearDown() override {
    // main_ is null if the test never got to Show, and the window may be gone already.
    if (main_ && IsWindow(main_->GetHWND())) DestroyWindow(main_->GetHWND());
    UiTest::TearDown();
  }
  // GetPos is relative to the window's client area while GetWindowRect gives screen coordinates,
  // so both corners are converted to make the two comparable. The named control must exist.
  RECT ScreenRectOf(const UIString& name) {
    RECT rc = main_->FindControl(name)->GetPos();
    POINT a{rc.left, rc.top}, b{rc.right, rc.bottom};
    ClientToScreen(main_->GetHWND(), &a);
    ClientToScreen(main_->GetHWND(), &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  // Needs an open drop-down, because the result of GetCurrent is used unchecked; tests assert it
  // is not null first or rely on a drop-down they have just opened.
  RECT DropDownRect() {
    RECT rc{};
    GetWindowRect(CDropDownWnd::GetCurrent()->GetHWND(), &rc);
    return rc;
  }
  CComboUI* Combo() { return static_cast<CComboUI*>(main_->FindControl(L"combo")); }

  RecordingWindow* main_ = nullptr;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUIMenuDropDownTest, ComboListOpensBelowAndAPickedRowSelectsTheItem) {
  Show(100);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  const RECT combo = ScreenRectOf(L"combo");
  EXPECT_EQ(DropDownRect().top, combo.bottom);
  EXPECT_EQ(DropDownRect().left, combo.left);
  // Three items at 24 pixels each plus 2 make a height of 74.
  EXPECT_EQ(DropDownRect().bottom - DropDownRect().top, 3 * 24 + 2);
  EXPECT_EQ(driver_.Text(L"combo_item2"), L"two");
  // Emptied so that the itemselect found below can only come from the pick, not from opening the
  // list.
  main_->seen.clear();
  ASSERT_TRUE(driver_.Click(L"combo_item2"));
  EXPECT_EQ(Combo()->GetCurSel(), 2);
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "itemselect:combo"), main_->seen.end());
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
}

TEST_F(DirectUIMenuDropDownTest, TheListOffersOnlyShownItemsAndAComboWithNoneOpensNoList) {
  Show(100);
  Combo()->GetItemAt(1)->SetVisible(false);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  // Two rows are left, so the height drops from 74 to 50.
  EXPECT_EQ(DropDownRect().bottom - DropDownRect().top, 2 * 24 + 2) << "the hidden item is not offered";
  // The row keeps its item's index in its name. It is now the second row shown, so a pick by row
  // position would select 1 instead of 2.
  ASSERT_TRUE(driver_.Click(L"combo_item2"));
  EXPECT_EQ(Combo()->GetCurSel(), 2) << "a row picks its own item";
  for (int i = 0; i < Combo()->GetCount(); ++i) Combo()->GetItemAt(i)->SetVisible(false);
  ASSERT_TRUE(driver_.Click(L"combo"));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr) << "nothing to pick: no empty list over the controls below";
  // Having no items at all must behave like having only hidden ones.
  Combo()->RemoveAll();
  ASSERT_TRUE(driver_.Click(L"combo"));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
}

// The login dialog's account box: typing under its open list filters the
// items; the list then offers what is left and closes when nothing is, so
// no stale list lies over the password box below.
TEST_F(DirectUIMenuDropDownTest, TypingIntoAnEditableComboUnderItsListOffersTheItemsLeftAndClosesWhenNoneIs) {
  Show(100);
  // Makes the combo take typed characters, which the WM_CHAR messages below rely on.
  Combo()->SetEditable(true);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  const HWND owner = main_->GetHWND();
  // As a "textchanged" filter does, before the character is taken.
  Combo()->GetItemAt(0)->SetVisible(false);
  // Sent to the owner, not to the list, and handled before the call returns; the list's own update
  // is given its chance in Pump.
  SendMessageW(owner, WM_CHAR, L't', 0);
  Pump();
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr) << "two items are left";
  EXPECT_EQ(DropDownRect().bottom - DropDownRect().top, 2 * 24 + 2);
  // The rows are rebuilt from the shown items: item 0 has no visible row, and item 2 is still
  // found under its own name.
  EXPECT_FALSE(driver_.Visible(L"combo_item0"));
  EXPECT_EQ(driver_.Text(L"combo_item2"), L"two");
  for (int i = 0; i < Combo()->GetCount(); ++i) Combo()->GetItemAt(i)->SetVisible(false);
  SendMessageW(owner, WM_CHAR, L'x', 0);
  Pump();
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr) << "nothing left to pick: the list closes";
  // Only the last two characters are compared, as the combo may already hold text before the
  // typing. The "t" came while the list was open and the "x" closed it, and neither is lost.
  EXPECT_EQ(Combo()->GetText().substr(Combo()->GetText().size() - 2), L"tx") << "the combo took both characters";
}

// A click that reaches the list before the list has caught up with the
// typing (a slow client): with no row left there it is the click of the
// control below, the slider here.
TEST_F(DirectUIMenuDropDownTest, AClickOnAListTheTypingLeftEmptyReachesTheControlBelow) {
  Show(100);
  Combo()->SetEditable(true);
  ASSERT_TRUE(driver_.Click(L"combo"));
  // The handle is kept because the clicks below go straight to this window rather than through the
  // driver.
  const HWND list = CDropDownWnd::GetCurrent()->GetHWND();
  for (int i = 0; i < Combo()->GetCount(); ++i) Combo()->GetItemAt(i)->SetVisible(false);
  // There is no Pump between this and the clicks. That gap is the point of the test: the items are
  // hidden, but the list window has not had its turn to close.
  SendMessageW(main_->GetHWND(), WM_CHAR, L'x', 0);
  // Over the slider's right end, in the list's own coordinates.
  const RECT slider = ScreenRectOf(L"slider");
  // Near the right end, so that a slider taking the click must move to a higher value than before.
  POINT at{slider.right - 10, (slider.top + slider.bottom) / 2};
  ScreenToClient(list, &at);
  const int before = static_cast<CSliderUI*>(main_->FindControl(L"slider"))->GetValue();
  // Press and release both go to the list's window, so the slider can change only if the list
  // passes the click on.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  Pump();
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
  EXPECT_GT(static_cast<CSliderUI*>(main_->FindControl(L"slider"))->GetValue(), before) << "the slider took the click";
}

// Keys go to the window under the pointer: with the pointer over the open
// list of an editable combo they are the typing of the owner's focused
// control (the combo here; the box below once a click passed to it).
TEST_F(DirectUIMenuDropDownTest, KeysThatReachAnEditableCombosListGoToTheOwnersFocusedControl) {
  Show(100);
  Combo()->SetEditable(true);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  const HWND list = CDropDownWnd::GetCurrent()->GetHWND();
  const UIString before = Combo()->GetText();
  // Posted to the list's handle, yet the combo's text must grow by exactly this character.
  PostMessageW(list, WM_CHAR, L'z', 1);
  Pump();
  EXPECT_EQ(Combo()->GetText(), before + L"z");
  // No item was hidden in this test, so typing alone must not close the list.
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr) << "the typing left the rows shown";
  PostMessageW(list, WM_CHAR, L'\b', 1);
  Pump();
  EXPECT_EQ(Combo()->GetText(), before) << "a backspace over the list";
  // Cleared so that a "return:combo" found below stems from the key posted to the list.
  main_->seen.clear();
  PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
  Pump();
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "return:combo"), main_->seen.end())
      << "Return over the list is the combo's";
}

TEST_F(DirectUIMenuDropDownTest, FocusLossClosesTheListWithoutAChoice) {
  Show(100);
  ASSERT_TRUE(driver_.Click(L"combo"));
  // Kept so that IsWindow can show the window is really destroyed, not merely no longer the
  // current one.
  const HWND list = CDropDownWnd::GetCurrent()->GetHWND();
  ASSERT_TRUE(driver_.Click(L"slider"));
  EXPECT_FALSE(IsWindow(list));
  // Still 1, the selection from before the list opened.
  EXPECT_EQ(Combo()->GetCurSel(), 1);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_TRUE(driver_.Key(VK_ESCAPE));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr) << "Escape closes it too";
}

TEST_F(DirectUIMenuDropDownTest, APickAfterTheComboWentOnlyClosesTheList) {
  Show(100);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  // Fetched before the removal, since a lookup by name would not find the combo afterwards. The
  // list stays open without it.
  CComboUI* combo = Combo();
  ASSERT_TRUE(static_cast<CContainerUI*>(combo->GetParent())->Remove(combo));
  ASSERT_TRUE(driver_.Click(L"combo_item0"));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
  // seen is not cleared in this test, so this covers the opening as well as the pick.
  EXPECT_EQ(std::find(main_->seen.begin(), main_->seen.end(), "itemselect:combo"), main_->seen.end());
}

TEST_F(DirectUIMenuDropDownTest, ListOpensAboveWhenTheMonitorHasNoRoomBelow) {
  // With the window's top at 990 the combo lies too low for its list, whose bottom must then meet
  // the combo's top edge.
  Show(990);
  ASSERT_TRUE(driver_.Click(L"combo"));
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  EXPECT_EQ(DropDownRect().bottom, ScreenRectOf(L"combo").top);
}

TEST_F(DirectUIMenuDropDownTest, CalendarPicksADayAndCloses) {
  Show(100);
  UIDate picked;
  // The calendar can hang on any control, here a plain pane. The callback writes to picked, which
  // has to outlive the drop-down.
  auto* drop = new CCalendarDropDown(main_->FindControl(L"pane"), [&](const UIDate& d) { picked = d; });
  // Opens on the 15th with the 1st to the 25th allowed, so day 28 is drawn but can't be picked,
  // while day 20 can.
  ASSERT_TRUE(drop->OpenCalendar(UIDate{2026, 12, 15}, UIDate{2026, 12, 1}, UIDate{2026, 12, 25}));
  Pump();
  EXPECT_EQ(DropDownRect().top, ScreenRectOf(L"pane").bottom);
  CCalendarUI* calendar = drop->GetCalendar();
  ASSERT_NE(calendar, nullptr);
  const RECT outside = calendar->GetDayRect(28);
  // The day's rectangle is in the drop-down's own coordinates, so the click goes through its paint
  // manager and not the main window's. The refused click must leave it open for the next one.
  ASSERT_TRUE(driver_.ClickAt(drop->GetPaintManager(), POINT{(outside.left + outside.right) / 2, (outside.top + outside.bottom) / 2}));
  EXPECT_EQ(picked, UIDate{}) << "a day outside the range is not picked";
  const RECT day = calendar->GetDayRect(20);
  ASSERT_TRUE(driver_.ClickAt(drop->GetPaintManager(), POINT{(day.left + day.right) / 2, (day.top + day.bottom) / 2}));
  EXPECT_EQ(picked, (UIDate{2026, 12, 20}));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
}

TEST_F(DirectUIMenuDropDownTest, ALowCalendarIsADateFieldWhosePopUpGridPicksTheDay) {
  Show(100);
  auto* field = static_cast<CCalendarUI*>(main_->FindControl(L"datefield"));
  ASSERT_TRUE(field->IsField());
  EXPECT_FALSE(static_cast<CCalendarUI*>(main_->FindControl(L"cal"))->IsField()) << "a tall one stays a grid";
  ASSERT_TRUE(field->SetSelectedDate(UIDate{2026, 12, 15}));

  // The field shows the date as text and its calendar mark at the right.
  vextest::TempDir dir;
  ASSERT_TRUE(driver_.SavePng(main_->GetHWND(), dir.path() + "field.png"));
  auto shot = vexgfx::LoadImageFile(dir.path() + "field.png");
  ASSERT_TRUE(shot.has_value());
  const RECT rc = field->GetPos();
  int inked = 0;
  // Counts dark pixels, those whose low byte is under 0x80, in the left part of the field. The 4
  // and 6 pixel margins keep the border out of the count.
  for (int x = rc.left + 6; x < rc.left + 80; ++x)
    for (int y = rc.top + 4; y < rc.bottom - 4; ++y) inked += (shot->GetPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
  EXPECT_GT(inked, 40) << "the date's text is drawn";
  // A single pixel, 12 in from the right edge and 4 above the middle, is compared exactly, so
  // moving or recolouring the mark fails here.
  EXPECT_EQ(shot->GetPixel(rc.right - 12, (rc.top + rc.bottom) / 2 - 4), 0xFFFF860Du) << "the calendar mark";

  ASSERT_TRUE(driver_.Click(L"datefield"));
  auto* popup = dynamic_cast<CCalendarDropDown*>(CDropDownWnd::GetCurrent());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(DropDownRect().top, ScreenRectOf(L"datefield").bottom);
  const RECT cell = popup->GetCalendar()->GetDayRect(15);
  EXPECT_GE(cell.right - cell.left, 28) << "a day cell wide enough to read";
  EXPECT_GE(cell.bottom - cell.top, 22);
  EXPECT_EQ(popup->GetCalendar()->GetSelectedDate(), (UIDate{2026, 12, 15}));
  ASSERT_TRUE(driver_.Key(VK_ESCAPE));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
  // seen has not been cleared since Show, so setting the date by code, opening the pop-up and
  // Escape are all shown to be silent.
  EXPECT_EQ(std::find(main_->seen.begin(), main_->seen.end(), "itemselect:datefield"), main_->seen.end());

  // From December 2026 to January 2027, so the pick has to cross a month and a year.
  ASSERT_TRUE(driver_.PickDate(*field, UIDate{2027, 1, 3}));
  EXPECT_NE(std::find(main_->seen.begin(), main_->seen.end(), "itemselect:datefield"), main_->seen.end());
  EXPECT_EQ(field->GetSelectedDate(), (UIDate{2027, 1, 3}));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
}

// On screen the owner window may keep the keyboard and take a click
// without the focus moving: its press or Escape closes the drop-down, and
// a press on the anchor itself does not open it again.
TEST_F(DirectUIMenuDropDownTest, APressOrEscapeInTheOwnerClosesTheDropDownWhereTheFocusStays) {
  Show(100);
  auto* field = static_cast<CCalendarUI*>(main_->FindControl(L"datefield"));
  const HWND owner = main_->GetHWND();
  // Posts to the owner directly instead of using the driver, aiming at the middle of a rectangle
  // in the owner's client coordinates.
  auto inject = [&](UINT msg, const RECT& at, WPARAM wParam = 0) {
    const POINT pt{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
    PostMessageW(owner, msg, wParam, MAKELPARAM(pt.x, pt.y));
    Pump();
  };
  // Opened by a call rather than a click, so that the only presses in the owner are the injected
  // ones.
  ASSERT_TRUE(field->OpenPopup());
  Pump();
  ASSERT_NE(CDropDownWnd::GetCurrent(), nullptr);
  inject(WM_LBUTTONDOWN, main_->FindControl(L"slider")->GetPos());
  inject(WM_LBUTTONUP, main_->FindControl(L"slider")->GetPos());
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr) << "a press elsewhere in the owner";

  ASSERT_TRUE(field->OpenPopup());
  Pump();
  PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr) << "Escape in the owner";

  ASSERT_TRUE(field->OpenPopup());
  Pump();
  // The press closes the pop-up, and neither it nor the release on the same field may toggle it
  // open again.
  inject(WM_LBUTTONDOWN, field->GetPos());
  inject(WM_LBUTTONUP, field->GetPos());
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr) << "a press on the field closes it without opening it again";
}

TEST_F(DirectUIMenuDropDownTest, APickAfterTheDateFieldWentOnlyClosesThePopUp) {
  Show(100);
  auto* field = static_cast<CCalendarUI*>(main_->FindControl(L"datefield"));
  ASSERT_TRUE(field->OpenPopup());
  Pump();
  auto* popup = dynamic_cast<CCalendarDropDown*>(CDropDownWnd::GetCurrent());
  ASSERT_NE(popup, nullptr);
  // This grid belongs to the pop-up, not to the field, so it can still be used after the field is
  // removed.
  CCalendarUI* grid = popup->GetCalendar();
  ASSERT_TRUE(static_cast<CContainerUI*>(field->GetParent())->Remove(field));
  // Cleared after the removal, so the pick must cause no notification of any kind.
  main_->seen.clear();
  const RECT day = grid->GetDayRect(10);
  ASSERT_TRUE(driver_.ClickAt(popup->GetPaintManager(), POINT{(day.left + day.right) / 2, (day.top + day.bottom) / 2}));
  EXPECT_EQ(CDropDownWnd::GetCurrent(), nullptr);
  EXPECT_TRUE(main_->seen.empty());
}

}  // namespace
}  // namespace directui_test
