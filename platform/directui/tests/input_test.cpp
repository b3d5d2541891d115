// Input routed through the window procedure: clicks, option groups, edits,
// list rows, control timers and asynchronous notifications.
#include <gtest/gtest.h>

#include "ui_driver.h"
#include "vexor/directui/button.h"
#include "vexor/directui/dialog_builder.h"
#include "vexor/directui/edit.h"
#include "vexor/directui/list.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

// Fixture for input tests. Each test builds its own window, clears `seen` once the window is up,
// acts through the window procedure and compares what was recorded from then on.
class DirectUIInputTest : public UiTest {};

// Filters the recorded "type:name" strings down to the given types, keeping their order and any
// duplicates, so a test can check both sequence and count. The match is on a prefix that includes
// the colon: "click" accepts "click:OK" but neither "itemclick:row1" nor a longer type that begins
// with "click".
std::vector<std::string> Only(const std::vector<std::string>& seen, const std::vector<std::string>& types) {
  std::vector<std::string> out;
  for (const auto& s : seen) {
    for (const auto& t : types) {
      if (s.rfind(t + ":", 0) == 0) out.push_back(s);
    }
  }
  return out;
}

// Records whether an option was already selected at the moment its click was announced. `seen`
// holds just names, so it can't show the state a handler would find.
class OptionWatcher : public INotifyUI {
 public:
  bool Notify(TNotifyUI& msg) override {
    if (msg.type == L"click" && msg.sender) {
      // The interface lookup guards the cast: a sender that isn't an option gives null and is left
      // out of the record.
      auto* option = static_cast<COptionUI*>(msg.sender->GetInterface(L"Option"));
      if (option) selectedAtClick.push_back(option->IsSelected());
    }
    return false;
  }
  std::vector<bool> selectedAtClick;
};

TEST_F(DirectUIInputTest, ClickOnButtonGivesClick) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  // Drops whatever creation and first layout reported, so the exact comparison below covers this
  // click alone.
  window.seen.clear();
  ASSERT_TRUE(Click(window.GetPaintManager(), L"OK"));
  EXPECT_EQ(Only(window.seen, {"click"}), std::vector<std::string>{"click:OK"});
  // A disabled button gives nothing.
  window.FindControl(L"OK")->SetEnabled(false);
  window.seen.clear();
  // `Click` still succeeds on the disabled button, because the mouse input is delivered; it is the
  // control that must stay silent.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"OK"));
  EXPECT_TRUE(Only(window.seen, {"click"}).empty());
}

TEST_F(DirectUIInputTest, OptionStateChangesBeforeClickAndOnlyTheNewOneReports) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  OptionWatcher watcher;
  window.GetPaintManager().AddNotifier(&watcher);
  auto* a = static_cast<COptionUI*>(window.FindControl(L"optA"));
  auto* b = static_cast<COptionUI*>(window.FindControl(L"optB"));
  ASSERT_TRUE(a && b);
  // The layout starts with optA selected. Without that, the click on optB would not show that a
  // group takes the selection away from its former holder.
  EXPECT_TRUE(a->IsSelected());
  window.seen.clear();

  ASSERT_TRUE(Click(window.GetPaintManager(), L"optB"));
  // The list is exact on purpose: optA losing its selection must not add a "selectchanged:optA",
  // and the change must come before the click.
  EXPECT_EQ(Only(window.seen, {"click", "selectchanged"}),
            (std::vector<std::string>{"selectchanged:optB", "click:optB"}));
  // One entry, and it is true: a click handler that asks the option for its state already gets the
  // new one.
  EXPECT_EQ(watcher.selectedAtClick, std::vector<bool>{true});
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());

  // Clicking the selected option of a group keeps it selected, silently.
  window.seen.clear();
  ASSERT_TRUE(Click(window.GetPaintManager(), L"optB"));
  EXPECT_EQ(Only(window.seen, {"click", "selectchanged"}), std::vector<std::string>{"click:optB"});
  EXPECT_TRUE(b->IsSelected());

  // A change by code reports too.
  window.seen.clear();
  // No click is involved here, yet the group rule still holds: selecting optA clears optB, and
  // again the newly selected option alone reports.
  a->Selected(true);
  EXPECT_EQ(Only(window.seen, {"selectchanged"}), std::vector<std::string>{"selectchanged:optA"});
  EXPECT_FALSE(b->IsSelected());

  // A check box outside a group toggles.
  auto* check = static_cast<CCheckBoxUI*>(window.FindControl(L"check"));
  // The box starts unchecked, so two clicks take it to checked and back. An option in a group
  // would have stayed selected on the second click.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"check"));
  EXPECT_TRUE(check->GetCheck());
  ASSERT_TRUE(Click(window.GetPaintManager(), L"check"));
  EXPECT_FALSE(check->GetCheck());
  // The watcher is a local declared after the window and is destroyed before it, so it has to be
  // unregistered while both still exist.
  window.GetPaintManager().RemoveNotifier(&watcher);
}

TEST_F(DirectUIInputTest, EditTakesTypedTextWithinItsLimits) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* edit = static_cast<CEditUI*>(window.FindControl(L"edit"));
  ASSERT_NE(edit, nullptr);
  // Text is injected into the window, not into a control, so the edit must hold the focus first or
  // the characters would not reach it.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"edit"));
  EXPECT_EQ(window.GetPaintManager().GetFocus(), edit);
  window.seen.clear();
  // Traced: 1 and 2 are taken, "a" is refused as no digit, 3, 4 and 5 fill the edit to its limit,
  // and 6, 7 and 8 are refused as too many. That leaves "12345" and five "textchanged" messages,
  // one for each accepted character and none for a refused one.
  ASSERT_TRUE(vexwin32::headless::InjectText(window.GetHWND(), L"12a345678"));
  Pump();
  EXPECT_EQ(edit->GetText(), L"12345") << "digits only, at most 5";
  EXPECT_EQ(Only(window.seen, {"textchanged"}).size(), 5u);
  // Backspace arrives as a character and removes the last digit, giving "1234". Return arrives as
  // a key, is reported from the edit and leaves the text alone.
  ASSERT_TRUE(vexwin32::headless::InjectText(window.GetHWND(), L"\b"));
  ASSERT_TRUE(vexwin32::headless::InjectKey(window.GetHWND(), VK_RETURN, true));
  Pump();
  EXPECT_EQ(edit->GetText(), L"1234");
  EXPECT_EQ(Only(window.seen, {"return"}), std::vector<std::string>{"return:edit"});

  window.seen.clear();
  edit->SetText(L"99");
  EXPECT_TRUE(Only(window.seen, {"textchanged"}).empty()) << "text set by code sends nothing";

  // Focus moves away with "killfocus".
  ASSERT_TRUE(Click(window.GetPaintManager(), L"OK"));
  EXPECT_EQ(Only(window.seen, {"killfocus"}), std::vector<std::string>{"killfocus:edit"});
}

TEST_F(DirectUIInputTest, ListRowsSelectAndPassEventsToTheList) {
  RecordingWindow window(L"layout_list.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* list = static_cast<CListUI*>(window.FindControl(L"list"));
  ASSERT_NE(list, nullptr);
  CDialogBuilder rows;
  for (int i = 0; i < 10; ++i) {
    // The first call names the layout file; the later calls without arguments build another row
    // from the layout the same builder has already loaded. The file name therefore has to come
    // first, and the builder has to outlive the loop.
    CControlUI* row = i == 0 ? rows.Create(L"row_item.xml") : rows.Create();
    ASSERT_NE(row, nullptr);
    // Rows from one layout would be alike, so a numbered name lets `Click` and `FindControl`
    // address a single row.
    row->SetName(L"row" + std::to_wstring(i));
    ASSERT_TRUE(list->Add(row));
  }
  Pump();
  EXPECT_EQ(list->GetCount(), 10);
  window.seen.clear();
  // A click on the row's label selects the row and reports from the row.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"row1"));
  EXPECT_EQ(list->GetCurSel(), 1);
  // The selection change is reported by the list, the click by the row, in that order.
  EXPECT_EQ(Only(window.seen, {"itemselect", "itemclick"}),
            (std::vector<std::string>{"itemselect:list", "itemclick:row1"}));
  // A button inside a row handles its own click.
  window.seen.clear();
  // The button is the second child of the third row. It gets a name of its own so that the click
  // can be aimed at this row's button.
  auto* button = static_cast<CContainerUI*>(list->GetItemAt(2))->GetItemAt(1);
  button->SetName(L"rowbtn2");
  ASSERT_TRUE(Click(window.GetPaintManager(), L"rowbtn2"));
  // The click belongs to the button: neither "itemselect" nor "itemclick" follows, and row 1 stays
  // selected although the button sits in row 2.
  EXPECT_EQ(Only(window.seen, {"itemselect", "itemclick", "click"}), std::vector<std::string>{"click:rowbtn2"});
  EXPECT_EQ(list->GetCurSel(), 1);

  // The wheel on a row scrolls the list.
  const RECT rc = list->GetItemAt(0)->GetPos();
  POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  // The ten rows must be taller than the list, or the wheel would have nothing to scroll and the
  // check below would prove nothing.
  ASSERT_GT(list->GetScrollRange().cy, 0);
  // The wheel distance travels in the high word as a signed 16-bit value; a negative one means
  // turning towards the user, which scrolls down.
  ASSERT_TRUE(vexwin32::headless::InjectMouse(window.GetHWND(), WM_MOUSEWHEEL, pt.x, pt.y,
                                              MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))));
  Pump();
  EXPECT_GT(list->GetScrollPos().cy, 0);

  // Removing rows keeps the selection on the same row.
  ASSERT_TRUE(list->RemoveAt(0));
  // Row 1 was selected at index 1. With row 0 gone the same row stands at index 0, so the index
  // has to move for the selection to stay.
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(window.FindControl(L"row0"), nullptr);
}

TEST_F(DirectUIInputTest, ManyNamedRowsLeaveTheNameTableWithTheirList) {
  RecordingWindow window(L"layout_list.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* list = static_cast<CListUI*>(window.FindControl(L"list"));
  CDialogBuilder rows;
  // Here the list is handed to the builder as the parent, so the rows land in it without a
  // separate `Add`, as the count of 3000 confirms.
  ASSERT_NE(rows.Create(L"row_item.xml", nullptr, nullptr, list), nullptr);
  for (int i = 1; i < 3000; ++i) ASSERT_NE(rows.Create(nullptr, nullptr, list), nullptr);
  EXPECT_EQ(list->GetCount(), 3000);
  // The rows share their inner names, so thousands of controls compete for "rowtext". The lookup
  // has to give the one in the first row.
  CControlUI* firstText = window.FindControl(L"rowtext");
  ASSERT_NE(firstText, nullptr);
  EXPECT_EQ(firstText->GetParent(), list->GetItemAt(0));
  ASSERT_TRUE(list->RemoveAt(0));
  // Once the first row is gone the name must pass to the label of the row that is now first,
  // rather than vanish or still lead to the removed control.
  ASSERT_NE(window.FindControl(L"rowtext"), nullptr);
  EXPECT_EQ(window.FindControl(L"rowtext")->GetParent(), list->GetItemAt(0));
  list->RemoveAll();
  EXPECT_EQ(window.FindControl(L"rowtext"), nullptr);
  EXPECT_EQ(window.FindControl(L"rowbtn"), nullptr);
  EXPECT_EQ(window.FindControl(L"list"), list);
}

// A list reports its body's scroll position as its own; laying the list out
// again (a window resized, a refresh) must not move the body by it, or its
// rows draw shifted and the rows past its old bottom stay blank.
TEST_F(DirectUIInputTest, AScrolledListLaidOutAgainKeepsItsBodyInPlace) {
  RecordingWindow window(L"layout_list.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* list = static_cast<CListUI*>(window.FindControl(L"list"));
  CDialogBuilder rows;
  ASSERT_NE(rows.Create(L"row_item.xml", nullptr, nullptr, list), nullptr);
  for (int i = 1; i < 200; ++i) ASSERT_NE(rows.Create(nullptr, nullptr, list), nullptr);
  Pump();
  // The body and its first row are measured before scrolling, since the two must behave
  // differently: the row moves by the scroll position, the body does not.
  const RECT bodyBefore = list->GetList()->GetPos();
  const RECT firstBefore = list->GetItemAt(0)->GetPos();
  list->SetScrollPos(SIZE{0, 100});
  ASSERT_EQ(list->GetScrollPos().cy, 100);
  const int firstScrolled = list->GetItemAt(0)->GetPos().top;
  EXPECT_EQ(firstScrolled, firstBefore.top - 100);
  // The list is laid out at the rectangle it already has, so any movement seen afterwards comes
  // from the layout pass itself and not from a new size.
  list->SetPos(list->GetPos(), true);
  EXPECT_EQ(list->GetList()->GetPos().top, bodyBefore.top) << "the body stays where the list is";
  EXPECT_EQ(list->GetList()->GetPos().bottom, bodyBefore.bottom);
  EXPECT_EQ(list->GetItemAt(0)->GetPos().top, firstScrolled) << "the rows keep their scrolled places";
}

TEST_F(DirectUIInputTest, MultiSelectListTogglesWithControl) {
  RecordingWindow window(L"layout_list.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* list = static_cast<CListUI*>(window.FindControl(L"list"));
  list->SetMultiSelect(true);
  for (int i = 0; i < 4; ++i) {
    auto* row = new CListLabelElementUI;
    row->SetName(L"r" + std::to_wstring(i));
    row->SetText(L"item");
    list->Add(row);
  }
  Pump();
  // Selections step by step: a plain click gives {0}, control on r2 adds it for {0, 2}, and
  // control on r0 takes it out again for {2}.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"r0"));
  ASSERT_TRUE(Click(window.GetPaintManager(), L"r2", MK_CONTROL));
  EXPECT_EQ(list->GetSelections(), (std::vector<int>{0, 2}));
  ASSERT_TRUE(Click(window.GetPaintManager(), L"r0", MK_CONTROL));
  EXPECT_EQ(list->GetSelections(), std::vector<int>{2});
  // Shift gives {2, 3} and not 0 to 3: r0, although clicked last, is no longer selected and does
  // not start the range.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"r3", MK_SHIFT));
  EXPECT_EQ(list->GetSelections(), (std::vector<int>{2, 3}));
  // A click without a modifier drops the multiple selection and leaves the clicked row alone, even
  // in multi-select mode.
  ASSERT_TRUE(Click(window.GetPaintManager(), L"r1"));
  EXPECT_EQ(list->GetSelections(), std::vector<int>{1});
}

TEST_F(DirectUIInputTest, ControlTimersRunOnTheManualClockAndRestartWhenSetAgain) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  CPaintManagerUI& pm = window.GetPaintManager();
  CControlUI* title = window.FindControl(L"title");
  ASSERT_TRUE(pm.SetTimer(title, 5300, 1000));
  window.seen.clear();
  // The step is split as 999 and 1 to pin the boundary: nothing one unit before the period ends,
  // one message exactly at it.
  vexwin32::headless::AdvanceClock(clock_, 999);
  EXPECT_TRUE(Only(window.seen, {"timer"}).empty());
  vexwin32::headless::AdvanceClock(clock_, 1);
  EXPECT_EQ(Only(window.seen, {"timer"}), std::vector<std::string>{"timer:title"});

  // Setting it again restarts the period.
  vexwin32::headless::AdvanceClock(clock_, 600);
  // Counted from the first `SetTimer`, this happens at 1600. The old period would have ended at
  // 2000, the new one ends at 2600. The advance to 2200 must therefore stay silent, and the next
  // 400 must bring one message.
  ASSERT_TRUE(pm.SetTimer(title, 5300, 1000));
  window.seen.clear();
  vexwin32::headless::AdvanceClock(clock_, 600);
  EXPECT_TRUE(Only(window.seen, {"timer"}).empty());
  vexwin32::headless::AdvanceClock(clock_, 400);
  EXPECT_EQ(Only(window.seen, {"timer"}).size(), 1u);

  // A second id on the same control is its own timer; killing stops it.
  ASSERT_TRUE(pm.SetTimer(title, 1, 300));
  EXPECT_TRUE(pm.KillTimer(title, 5300));
  window.seen.clear();
  vexwin32::headless::AdvanceClock(clock_, 1000);
  // Three periods of 300 fit into this step, yet one message is expected, so a single advance
  // doesn't repeat the tick. Had timer 5300 survived, its next period would also have ended here
  // and the count would be 2.
  EXPECT_EQ(Only(window.seen, {"timer"}).size(), 1u);
  // Without an id, every timer of the control is stopped.
  pm.KillTimer(title);
  window.seen.clear();
  vexwin32::headless::AdvanceClock(clock_, 1000);
  EXPECT_TRUE(Only(window.seen, {"timer"}).empty());
}

// Keeps `wParam` of timer messages and `lParam` of the custom notification, so a test can tell by
// number which message arrived.
class TimerIdRecorder : public INotifyUI {
 public:
  bool Notify(TNotifyUI& msg) override {
    if (msg.type == L"timer") ids.push_back(msg.wParam);
    if (msg.type == L"scale_timechangedfinish") custom.push_back(msg.lParam);
    return false;
  }
  std::vector<WPARAM> ids;
  std::vector<LPARAM> custom;
};

TEST_F(DirectUIInputTest, AsyncNotifyArrivesLaterAndIsDroppedForARemovedControl) {
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  CPaintManagerUI& pm = window.GetPaintManager();
  TimerIdRecorder recorder;
  pm.AddNotifier(&recorder);
  // The last argument asks for delivery through the message queue. The values 77 and 88 differ so
  // that the survivor can be recognised after one of the two senders is removed.
  pm.SendNotify(window.FindControl(L"title"), L"scale_timechangedfinish", 0, 77, true);
  pm.SendNotify(window.FindControl(L"included"), L"scale_timechangedfinish", 0, 88, true);
  EXPECT_TRUE(recorder.custom.empty());
  auto* root = static_cast<CContainerUI*>(pm.GetRoot());
  // The removal has to fall between sending and `Pump`: the message with 88 is still waiting when
  // its sender leaves the tree.
  ASSERT_TRUE(root->Remove(window.FindControl(L"included")));
  Pump();
  EXPECT_EQ(recorder.custom, std::vector<LPARAM>{77});

  // A timer of a removed control dies with it.
  CControlUI* ok = window.FindControl(L"Cancel");
  ASSERT_TRUE(pm.SetTimer(ok, 9, 100));
  ASSERT_TRUE(root->Remove(ok));
  EXPECT_FALSE(pm.HasTimer(ok, 9));
  // Five periods of the removed timer would pass in this step, so an empty record shows that it
  // really stopped.
  vexwin32::headless::AdvanceClock(clock_, 500);
  EXPECT_TRUE(recorder.ids.empty());
  pm.RemoveNotifier(&recorder);
}

}  // namespace
}  // namespace directui_test
