// Editing in an edit box as a user does it, through the window procedure:
// the caret placed by keys and clicks, selections by Shift, drag, double
// click and Ctrl+A, typing over them, the clipboard, the caret drawn and
// kept in sight, and the box's rules kept throughout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/directui/edit.h"
#include "vexor/gfx/draw_context.h"
#include "vexor/shell/recording_shell.h"
#include "vexor/uidriver/ui_driver.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

namespace hl = vexwin32::headless;

// Characters Ctrl with a letter types.
constexpr wchar_t kCtrlA = 0x01, kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18;
// Equals the layout's bkcolor in SetUp; the ink counters treat every other value as drawn, so the
// two must change together.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Holds one window with six edits, each set up for a different rule, and a button to move the
// focus to. Input goes through the window as messages, and results are read back from the text,
// the recorded notifications, the clipboard of a recording shell and the drawn pixels.
class DirectUIEditCaretTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto shell = std::make_unique<vexshell::RecordingShell>();
    // Taken before the backend gives up ownership in the next line; the pointer is good until
    // TearDown replaces the backend.
    shell_ = shell.get();
    vexshell::SetShellBackend(std::move(shell));
    // The edits whose pixels are read have black text on the white layout. The empty Control
    // beside "narrow" and "notes" takes up the rest of the row, so these two keep their widths of
    // 80 and 120.
    window_ = std::make_unique<RecordingWindow>(
        L"<Window size=\"320,280\"><Font id=\"0\" name=\"Arial\" size=\"14\" default=\"true\"/>"
        L"<VerticalLayout bkcolor=\"#FFFFFFFF\">"
        L"<Edit name=\"name\" height=\"30\" textcolor=\"#FF000000\"/>"
        L"<Edit name=\"secret\" height=\"30\" password=\"true\"/>"
        L"<Edit name=\"count\" height=\"30\" numberonly=\"true\" maxvalue=\"500\"/>"
        L"<Edit name=\"fixed\" height=\"30\" readonly=\"true\" text=\"Hill Town Store\"/>"
        L"<HorizontalLayout height=\"30\"><Edit name=\"narrow\" width=\"80\" textcolor=\"#FF000000\"/><Control/>"
        L"</HorizontalLayout>"
        L"<HorizontalLayout height=\"60\"><Edit name=\"notes\" width=\"120\" multiline=\"true\" "
        L"textcolor=\"#FF000000\"/><Control/></HorizontalLayout>"
        L"<Button name=\"other\" height=\"30\" text=\"other\"/>"
        L"</VerticalLayout></Window>");
    ASSERT_NE(window_->CreateShown(), nullptr);
  }
  void TearDown() override {
    // The window goes before the shell backend, so that its closing still finds the recording one
    // in place.
    if (window_ && IsWindow(window_->GetHWND())) DestroyWindow(window_->GetHWND());
    window_.reset();
    vexshell::SetShellBackend(nullptr);
    UiTest::TearDown();
  }

  CEditUI* Edit(const UIString& name) { return static_cast<CEditUI*>(window_->FindControl(name)); }
  HWND Hwnd() { return window_->GetHWND(); }
  std::string TextOf(const UIString& name) { return vexbase::WideToUtf8(Edit(name)->GetText()); }
  // The text goes to whichever box has the focus, so a test clicks its box first. Control
  // characters such as kCtrlA are sent the same way.
  void Type(const std::wstring& text) {
    ASSERT_TRUE(hl::InjectText(Hwnd(), text));
    Pump();
  }
  void Key(UINT key, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(driver_.Key(key));
  }
  // Shift held over the key, all posted at once as a fast hand's keys come.
  void ShiftKey(UINT key) {
    // All four events are queued before Pump handles the first. Shift must therefore count as held
    // for the key between them, though its release is already waiting.
    ASSERT_TRUE(hl::InjectKey(Hwnd(), VK_SHIFT, true));
    ASSERT_TRUE(hl::InjectKey(Hwnd(), key, true));
    ASSERT_TRUE(hl::InjectKey(Hwnd(), key, false));
    ASSERT_TRUE(hl::InjectKey(Hwnd(), VK_SHIFT, false));
    Pump();
  }
  // Counts since seen was last cleared, matching the whole name, so other boxes don't add to it.
  size_t TextChanges(const std::string& name) {
    size_t n = 0;
    for (const std::string& s : window_->seen) n += s == "textchanged:" + name;
    return n;
  }
  // Where the edit draws the end of the first `count` characters of its
  // text, in its window's pixels, unscrolled and left-aligned.
  int CharacterEnd(const UIString& name, size_t count) {
    CEditUI* edit = Edit(name);
    const RECT box = edit->GetPos();
    // count is in wide characters; the cut is made before the conversion to UTF-8, so a Chinese
    // character still counts as one.
    const std::string before = vexbase::WideToUtf8(edit->GetText().substr(0, count));
    // Measured on one very wide line in font 0, the window's default, so that the width agrees
    // with what the edit draws.
    const vexgfx::Rect extent =
        vexgfx::MeasureText(before, vexgfx::Rect{0, 0, 100000, 1000},
                            vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX | vexgfx::DT_CALCRECT,
                            window_->GetPaintManager().GetFont(0));
    // With count 0 the result is the left edge of the text area, without relying on the measured
    // size of an empty text.
    return box.left + edit->GetTextPadding().left + (count ? extent.right - extent.left : 0);
  }
  int MiddleY(const UIString& name) {
    const RECT box = Edit(name)->GetPos();
    return (box.top + box.bottom) / 2;
  }
  void ClickAt(const UIString& name, int x) {
    ASSERT_TRUE(driver_.ClickAt(window_->GetPaintManager(), POINT{x, MiddleY(name)}));
  }
  // How many pixels of every other row and column of the box's band of
  // rows [top, bottom) are not the background (inside its border).
  int InkInBand(const UIString& name, int top, int bottom) {
    // The caller gives absolute rows; skipping 2 pixels at either side keeps the border from
    // counting as ink.
    const RECT box = Edit(name)->GetPos();
    int ink = 0;
    for (int y = top; y < bottom; y += 2) {
      for (int x = box.left + 2; x < box.right - 2; x += 2) ink += driver_.Pixel(Hwnd(), x, y) != kWhite;
    }
    return ink;
  }
  // How many pixels of the column at x, over the box's middle third, are
  // not the background.
  int InkInColumn(const UIString& name, int x) {
    const RECT box = Edit(name)->GetPos();
    // In a box 30 high this looks at 10 rows, from 10 below the top to 10 above the bottom. A
    // caret fills the column there, which is why the tests ask for more than 3.
    const int height = box.bottom - box.top;
    int ink = 0;
    for (int y = box.top + height / 3; y < box.bottom - height / 3; ++y) ink += driver_.Pixel(Hwnd(), x, y) != kWhite;
    return ink;
  }

  // Not owned; the shell backend owns the object.
  vexshell::RecordingShell* shell_ = nullptr;
  std::unique_ptr<RecordingWindow> window_;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUIEditCaretTest, TheArrowsHomeAndEndMoveTheCaretAndTypingGoesThere) {
  ASSERT_TRUE(driver_.Click(L"name"));
  Type(L"Hill Twn Stre");
  // Two steps back put the caret before "re", so the "o" turns "Stre" into "Store".
  Key(VK_LEFT, 2);
  Type(L"o");
  EXPECT_EQ(TextOf(L"name"), "Hill Twn Store");
  // The caret is now at 12, after the typed "o"; six steps back lead to 6, between the "T" and the
  // "w" of "Twn".
  Key(VK_LEFT, 6);
  Type(L"o");
  EXPECT_EQ(TextOf(L"name"), "Hill Town Store");
  Key(VK_HOME);
  Type(L"North ");
  EXPECT_EQ(TextOf(L"name"), "North Hill Town Store");
  Key(VK_HOME);
  // Seven steps pass "North H", so Delete takes the "i" of "Hill" and the "a" goes in its place.
  Key(VK_RIGHT, 7);
  Key(VK_DELETE);
  Type(L"a");
  EXPECT_EQ(TextOf(L"name"), "North Hall Town Store");
  Key(VK_END);
  Key(VK_BACK);
  Type(L"e!");
  EXPECT_EQ(TextOf(L"name"), "North Hall Town Store!");
  // 26 in all: one for each typed character and one each for Delete and Back. The caret keys add
  // none.
  EXPECT_EQ(TextChanges("name"), 13u + 1 + 1 + 6 + 1 + 1 + 1 + 2) << "each edit by the user, and only those";
}

TEST_F(DirectUIEditCaretTest, ShiftSelectsAndTypingOrCtrlAReplacesTheSelection) {
  ASSERT_TRUE(driver_.Click(L"name"));
  Type(L"Hill Town Store");
  Key(VK_HOME);
  // The caret stands after "Hill ", so Shift+End takes in "Town Store".
  Key(VK_RIGHT, 5);
  ShiftKey(VK_END);
  Type(L"Park");
  EXPECT_EQ(TextOf(L"name"), "Hill Park") << "Shift+End selected the rest, the typing replaced it";
  // Each Shift+Left extends the same selection, to "rk" in the end, and a single Back removes both
  // letters.
  ShiftKey(VK_LEFT);
  ShiftKey(VK_LEFT);
  Key(VK_BACK);
  EXPECT_EQ(TextOf(L"name"), "Hill Pa");
  ShiftKey(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(TextOf(L"name"), "");
  Type(L"old account");
  Type(std::wstring(1, kCtrlA));
  Type(L"demo");
  EXPECT_EQ(TextOf(L"name"), "demo") << "Ctrl+A, then typing replaced everything";

  // A text set by code: the caret at its end, no notification.
  window_->seen.clear();
  Edit(L"name")->SetText(L"Harbour City");
  EXPECT_EQ(TextChanges("name"), 0u);
  Type(L" 1");
  EXPECT_EQ(TextOf(L"name"), "Harbour City 1");
}

TEST_F(DirectUIEditCaretTest, AClickPlacesTheCaretADragSelectsADoubleClickTakesAWord) {
  Edit(L"name")->SetText(L"Hill Town Store");
  // One pixel past the end of the fourth character, close enough for the caret to settle there and
  // not after the blank.
  ClickAt(L"name", CharacterEnd(L"name", 4) + 1);
  Type(L"X");
  EXPECT_EQ(TextOf(L"name"), "HillX Town Store") << "the click put the caret after \"Hill\"";

  // Pressed after "HillX ", dragged to after "Town": the word is selected.
  ASSERT_TRUE(driver_.DragAt(window_->GetPaintManager(), POINT{CharacterEnd(L"name", 6), MiddleY(L"name")},
                             POINT{CharacterEnd(L"name", 10), MiddleY(L"name")}));
  Type(L"Park");
  EXPECT_EQ(TextOf(L"name"), "HillX Park Store");

  // A click beyond the text puts the caret at its end.
  const RECT box = Edit(L"name")->GetPos();
  // Three pixels inside the right edge: past the end of the text but still on the box.
  ClickAt(L"name", box.right - 3);
  Type(L"s");
  EXPECT_EQ(TextOf(L"name"), "HillX Park Stores");

  // The middle of the "t" in "Stores", between the ends of its 12th and 13th characters, so the
  // double click is well within the word.
  const int insideStores = (CharacterEnd(L"name", 12) + CharacterEnd(L"name", 13)) / 2;
  // The double-click message takes the place of the ordinary press, and the release follows it.
  ASSERT_TRUE(driver_.ClickAt(window_->GetPaintManager(), POINT{insideStores, MiddleY(L"name")}, WM_LBUTTONDBLCLK,
                              WM_LBUTTONUP));
  Type(L"Hall");
  EXPECT_EQ(TextOf(L"name"), "HillX Park Hall");
}

TEST_F(DirectUIEditCaretTest, ChineseTextIsEditedByWholeCharacters) {
  Edit(L"name")->SetText(L"北京东路店");
  ClickAt(L"name", CharacterEnd(L"name", 2) + 1);
  Type(L"朝阳");
  EXPECT_EQ(TextOf(L"name"), "北京朝阳东路店");
  // One step passes one character, so Shift+Right then selects just the next one, which the typing
  // replaces.
  Key(VK_RIGHT);
  ShiftKey(VK_RIGHT);
  Type(L"南");
  EXPECT_EQ(TextOf(L"name"), "北京朝阳东南店");
  Key(VK_BACK);
  Key(VK_LEFT);
  Key(VK_DELETE);
  EXPECT_EQ(TextOf(L"name"), "北京朝阳店");
}

TEST_F(DirectUIEditCaretTest, CopyCutAndPasteGoThroughTheClipboardAndAPasswordNeverGivesItsTextOut) {
  ASSERT_TRUE(driver_.Click(L"name"));
  Type(L"Hill Town Store");
  // Two steps back from the end select "re".
  ShiftKey(VK_LEFT);
  ShiftKey(VK_LEFT);
  Type(std::wstring(1, kCtrlC));
  EXPECT_EQ(shell_->GetClipboardText().value_or(""), "re");
  // Home drops the selection as well, so the paste inserts at the start instead of replacing "re".
  Key(VK_HOME);
  Type(std::wstring(1, kCtrlV));
  EXPECT_EQ(TextOf(L"name"), "reHill Town Store");
  // After the paste the caret is behind the inserted "re", so the cut takes the rest and leaves
  // only those two letters.
  ShiftKey(VK_END);
  Type(std::wstring(1, kCtrlX));
  EXPECT_EQ(TextOf(L"name"), "re");
  EXPECT_EQ(shell_->GetClipboardText().value_or(""), "Hill Town Store");

  // A paste into a digits-only box keeps its digits, within its largest value.
  ASSERT_TRUE(shell_->SetClipboardText("4-5"));
  ASSERT_TRUE(driver_.Click(L"count"));
  Type(std::wstring(1, kCtrlV));
  EXPECT_EQ(TextOf(L"count"), "45");
  Type(std::wstring(1, kCtrlV));
  EXPECT_EQ(TextOf(L"count"), "45") << "4545 is beyond 500";

  // A known text is put on the clipboard first, so that a password copied over it would show.
  ASSERT_TRUE(shell_->SetClipboardText("kept"));
  ASSERT_TRUE(driver_.Click(L"secret"));
  Type(L"demo-Pass");
  Type(std::wstring(1, kCtrlA));
  Type(std::wstring(1, kCtrlC));
  Type(std::wstring(1, kCtrlX));
  EXPECT_EQ(shell_->GetClipboardText().value_or(""), "kept") << "the password stays in its box";
  EXPECT_EQ(TextOf(L"secret"), "demo-Pass");
  // End also drops the Ctrl+A selection; otherwise the "x" would replace the whole password. Four
  // steps back lead to before "Pass".
  Key(VK_END);
  Key(VK_LEFT, 4);
  Type(L"x");
  EXPECT_EQ(TextOf(L"secret"), "demo-xPass") << "the caret moves in a password too";
}

TEST_F(DirectUIEditCaretTest, AReadOnlyBoxSelectsAndCopiesButNeverChanges) {
  ASSERT_TRUE(driver_.Click(L"fixed"));
  window_->seen.clear();
  Key(VK_HOME);
  ShiftKey(VK_RIGHT);
  ShiftKey(VK_RIGHT);
  Type(std::wstring(1, kCtrlC));
  EXPECT_EQ(shell_->GetClipboardText().value_or(""), "Hi");
  Type(L"x");
  Type(std::wstring(1, kCtrlX));
  // The clipboard holds "Hi" from the copy above, so the paste has something to insert and is
  // refused because the box is read-only.
  Type(std::wstring(1, kCtrlV));
  Key(VK_DELETE);
  Key(VK_BACK);
  EXPECT_EQ(TextOf(L"fixed"), "Hill Town Store");
  EXPECT_EQ(TextChanges("fixed"), 0u);
}

TEST_F(DirectUIEditCaretTest, TheCaretIsDrawnAtTheInsertionPointOnlyWhileTheBoxHasTheFocus) {
  // Blanks around the caret's place, so that only the caret can ink it.
  Edit(L"name")->SetText(L"Hill   Town");
  // Position 5 lies between the first and second of the three blanks, and 11 is the end of the
  // text.
  const int inBlanks = CharacterEnd(L"name", 5), atEnd = CharacterEnd(L"name", 11);
  // The last letter may itself ink this column, so the count without a caret is taken first and
  // the later checks compare against it.
  const int endUnfocused = InkInColumn(L"name", atEnd);
  EXPECT_EQ(InkInColumn(L"name", inBlanks), 0) << "no caret without the focus";
  ClickAt(L"name", inBlanks);
  EXPECT_GT(InkInColumn(L"name", inBlanks), 3) << "the caret where the click put it";
  Key(VK_END);
  EXPECT_EQ(InkInColumn(L"name", inBlanks), 0) << "the caret left that place";
  EXPECT_GT(InkInColumn(L"name", atEnd), endUnfocused + 3) << "the caret at the end";
  ASSERT_TRUE(driver_.Click(L"other"));
  EXPECT_EQ(InkInColumn(L"name", atEnd), endUnfocused) << "no caret once the focus left";
}

TEST_F(DirectUIEditCaretTest, ATextWiderThanTheBoxScrollsToKeepTheCaretInSight) {
  ASSERT_TRUE(driver_.Click(L"narrow"));
  // Letters a box and more wide, then blanks a box and more wide.
  Type(std::wstring(24, L'W') + std::wstring(40, L' '));
  CEditUI* edit = Edit(L"narrow");
  const RECT box = edit->GetPos();
  const int left = box.left + edit->GetTextPadding().left;
  // The last column inside the padding, where the caret has to stay visible.
  const int right = box.right - edit->GetTextPadding().right - 1;
  // CharacterEnd ignores scrolling, so it may lie outside the box; this makes sure the text really
  // needs to scroll.
  ASSERT_GT(CharacterEnd(L"narrow", 24), right) << "the letters are wider than the box";
  ASSERT_GT(CharacterEnd(L"narrow", 64) - CharacterEnd(L"narrow", 24), right - left) << "so are the blanks";
  EXPECT_GT(InkInColumn(L"narrow", right), 3) << "the caret at the box's right edge";
  // Stops short of the last two columns, which are left to the caret.
  for (int x = left; x < right - 1; ++x) ASSERT_EQ(InkInColumn(L"narrow", x), 0) << "only blanks in sight, at " << x;
  Key(VK_HOME);
  EXPECT_GT(InkInColumn(L"narrow", left), 3) << "the caret at the left edge";
  int letters = 0;
  // Starts 2 pixels in so that the caret at the left edge is not counted as a letter.
  for (int x = left + 2; x < right; ++x) letters += InkInColumn(L"narrow", x) > 0;
  EXPECT_GT(letters, (right - left) / 3) << "the letters in sight again";
  Type(L"X");
  EXPECT_EQ(TextOf(L"narrow"), "X" + std::string(24, 'W') + std::string(40, ' '));
}

TEST_F(DirectUIEditCaretTest, AMultiLineEditWrapsWhileEditedAndUpAndDownGoFromLineToLine) {
  ASSERT_TRUE(driver_.Click(L"notes"));
  const std::wstring remark = L"the back door of the store was left open overnight again";
  Type(remark);
  const RECT box = Edit(L"notes")->GetPos();
  // The box is 60 high, so each band covers 20 rows; a text on a single line could not ink both
  // the top and the bottom one.
  const int third = (box.bottom - box.top) / 3;
  EXPECT_GT(InkInBand(L"notes", box.top + 2, box.top + third), 0) << "lines at the top";
  EXPECT_GT(InkInBand(L"notes", box.bottom - third, box.bottom - 2), 0) << "and at the bottom: the text wraps";

  Key(VK_UP);
  Type(L"X");
  const std::string text = TextOf(L"notes");
  const size_t x = text.find('X');
  ASSERT_NE(x, std::string::npos);
  // The remark has no capital "X", so the one found is the typed one. With something after it, the
  // caret was no longer at the end of the text.
  EXPECT_LT(x + 1, text.size()) << "Up left the last line";
  EXPECT_NE(text.find(' ', x), std::string::npos) << "the line below is still after it";
  // More steps than there are lines; the surplus presses on the first line bring the caret to the
  // very start.
  Key(VK_UP, 20);
  Type(L"Y");
  Key(VK_DOWN, 20);
  Type(L"Z");
  EXPECT_EQ(TextOf(L"notes").front(), 'Y') << "Up on the first line goes to the start";
  EXPECT_EQ(TextOf(L"notes").back(), 'Z') << "Down on the last line goes to the end";

  // Home and End keep to the caret's line: the second one starts after
  // the blank the first wraps at, and ends before its own.
  Key(VK_UP, 20);
  // From the start of the text one step down reaches the second line, so Home and End are tried
  // away from both ends of the text.
  Key(VK_DOWN);
  Key(VK_HOME);
  Type(L"#");
  const std::string homed = TextOf(L"notes");
  ASSERT_GT(homed.find('#'), 0u);
  // A blank before the "#" shows that Home stopped at the start of the wrapped line, not of the
  // text.
  EXPECT_EQ(homed[homed.find('#') - 1], ' ') << homed;
  Key(VK_END);
  Type(L"!");
  const std::string ended = TextOf(L"notes");
  ASSERT_LT(ended.find('!') + 1, ended.size()) << ended;
  // The "!" goes in before the blank the line wraps at, so that blank must follow it.
  EXPECT_EQ(ended[ended.find('!') + 1], ' ') << ended;
}

}  // namespace
}  // namespace directui_test
