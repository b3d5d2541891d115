// The editing model of edit boxes: caret moves, selections and edits under
// the boxes' rules, in Latin and Chinese text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vexor/base/text.h"
#include "vexor/directui/text_edit_model.h"

namespace {

using DirectUICore::TextEditModel;
using DirectUICore::TextEditRules;
using DirectUICore::UIString;

// Drives TextEditModel through a table of editing steps and compares what each leaves behind. A
// row holds the rules, the starting text, a function that plays the user's moves and edits, and
// the expected outcome. The table test gives each row a fresh model, sets the rules and then the
// text, runs the steps and checks the returned flag, text, caret and anchor, so rows share no
// state and may stand in any order. Two further tests look at the selected text and at the preview
// of a replacement.
struct EditCase {
  const char* what;
  TextEditRules rules;
  UIString start;  // set by code: the caret at its end
  std::function<bool(TextEditModel&)> act;  // the user's steps; whether the last changed the text
  // What act must return; rows that only move or select return false themselves.
  bool changed;
  UIString text;
  // Counted in characters from the start of the text, from 0 up to its length.
  size_t caret;
  // The fixed end of the selection. It equals the caret when nothing is selected and is the larger
  // of the two when the selection was made backwards.
  size_t anchor;
};

// The limit is in characters, not bytes; 0 means no limit.
TextEditRules Limited(int maxChars) {
  TextEditRules rules;
  rules.maxChars = maxChars;
  return rules;
}

// A maxValue of 0 sets no upper bound: Digits(0) takes "123".
TextEditRules Digits(uint64_t maxValue, int maxChars = 0) {
  TextEditRules rules;
  rules.digitsOnly = true;
  rules.maxValue = maxValue;
  rules.maxChars = maxChars;
  return rules;
}

// A character must be in the allowed set and not among the refused ones; one that is in both, like
// the colon below, is dropped.
TextEditRules Allowing(const UIString& allowed, const UIString& refused = {}) {
  TextEditRules rules;
  rules.allowed = allowed;
  rules.refused = refused;
  return rules;
}

TextEditRules MultiLine(int maxChars = 0) {
  TextEditRules rules;
  rules.multiLine = true;
  rules.maxChars = maxChars;
  return rules;
}

// Holds back the user's edits only: text set by code still goes in, and the caret still moves and
// selects.
TextEditRules ReadOnly() {
  TextEditRules rules;
  rules.readOnly = true;
  return rules;
}

const std::vector<EditCase>& Cases() {
  // The last two numbers of a row are the caret and then the anchor. Both are size_t, so swapping
  // them compiles and shows only in rows with a selection.
  static const std::vector<EditCase> cases = {
      {"typing inserts at the caret", {}, L"Hill Twn",
       [](TextEditModel& m) {
         // From 8 to 6, between T and w; the inserted o moves the caret on to 7.
         for (int i = 0; i < 2; ++i) m.MoveLeft(false);
         return m.Insert(L"o");
       },
       true, L"Hill Town", 7, 7},
      {"Home then typing puts the text first", {}, L"Store",
       [](TextEditModel& m) {
         m.MoveHome(false);
         return m.Insert(L"North ");
       },
       true, L"North Store", 6, 6},
      {"a mistyped middle character is mended", {}, L"Harbpur",
       [](TextEditModel& m) {
         // Position 5 is just after the wrong p, so Backspace takes it and the o goes in at 4.
         m.MoveTo(5, false);
         m.Backspace();
         return m.Insert(L"o");
       },
       true, L"Harbour", 5, 5},
      {"Delete takes the character after the caret", {}, L"abcd",
       [](TextEditModel& m) {
         m.MoveTo(1, false);
         return m.Delete();
       },
       true, L"acd", 1, 1},
      {"Delete at the end changes nothing", {}, L"abc", [](TextEditModel& m) { return m.Delete(); }, false, L"abc", 3,
       3},
      {"Backspace at the start changes nothing", {}, L"abc",
       [](TextEditModel& m) {
         m.MoveHome(false);
         return m.Backspace();
       },
       false, L"abc", 0, 0},
      {"Shift+End then typing replaces the rest", {}, L"Hill Town Store",
       [](TextEditModel& m) {
         m.MoveTo(5, false);
         m.MoveEnd(true);
         return m.Insert(L"Park");
       },
       true, L"Hill Park", 9, 9},
      {"Shift+Left selects backwards", {}, L"abcdef",
       [](TextEditModel& m) {
         m.MoveLeft(true);
         m.MoveLeft(true);
         return false;
       },
       false, L"abcdef", 4, 6},
      {"Left collapses a selection to its start", {}, L"abcdef",
       [](TextEditModel& m) {
         // The caret goes to 0, the selection's start, and not one step left of where it stood.
         m.SelectAll();
         m.MoveLeft(false);
         return false;
       },
       false, L"abcdef", 0, 0},
      {"Right collapses a selection to its end", {}, L"abcdef",
       [](TextEditModel& m) {
         // With 1 to 3 selected, Right stops at 3 and does not go on to 4.
         m.MoveTo(1, false);
         m.MoveTo(3, true);
         m.MoveRight(false);
         return false;
       },
       false, L"abcdef", 3, 3},
      {"the caret stays inside the text", {}, L"ab",
       [](TextEditModel& m) {
         // Already at the end, so Right stays at 2; 99 is brought back to 2 as well, and Left at 0
         // stays at 0.
         m.MoveRight(false);
         m.MoveTo(99, false);
         m.MoveHome(false);
         m.MoveLeft(false);
         return false;
       },
       false, L"ab", 0, 0},
      {"Select All then typing replaces everything", {}, L"old account",
       [](TextEditModel& m) {
         m.SelectAll();
         return m.Insert(L"demo");
       },
       true, L"demo", 4, 4},
      {"Backspace takes the selection alone", {}, L"abcdef",
       [](TextEditModel& m) {
         // Only "bcd" goes; the a before the selection stays.
         m.MoveTo(1, false);
         m.MoveTo(4, true);
         return m.Backspace();
       },
       true, L"aef", 1, 1},
      {"Delete takes the selection alone", {}, L"abcdef",
       [](TextEditModel& m) {
         // Selected backwards, with the caret at 1 and the anchor at 4: the same characters go as
         // for a forward selection.
         m.MoveTo(4, false);
         m.MoveTo(1, true);
         return m.Delete();
       },
       true, L"aef", 1, 1},
      {"a word is selected whole", {}, L"Hill Town Store",
       [](TextEditModel& m) {
         // Position 7 lies inside "Town", which runs from 5 to 9; the spaces around it are left
         // out and the caret lands at the word's end.
         m.SelectWordAt(7);
         return false;
       },
       false, L"Hill Town Store", 9, 5},
      {"at the end the last word is selected", {}, L"Hill Town",
       [](TextEditModel& m) {
         // 9 is the text's length, with no character after it, so the word that ends there is
         // taken.
         m.SelectWordAt(9);
         return false;
       },
       false, L"Hill Town", 9, 5},

      // Chinese: one position per character, whatever its UTF-8 length.
      {"Chinese: Left moves by whole characters", {}, L"北京东路店",
       [](TextEditModel& m) {
         m.MoveLeft(false);
         m.MoveLeft(false);
         return m.Insert(L"南");
       },
       true, L"北京东南路店", 4, 4},
      {"Chinese: Backspace takes one whole character", {}, L"上海徐汇店",
       [](TextEditModel& m) {
         m.MoveTo(2, false);
         return m.Backspace();
       },
       true, L"上徐汇店", 1, 1},
      {"Chinese: Shift+Home selects whole characters", {}, L"门店A1巡检",
       [](TextEditModel& m) {
         // The caret goes to 5, before the last of six characters, and Shift+Home selects the five
         // before it.
         m.MoveLeft(false);
         m.MoveHome(true);
         return m.Insert(L"检");
       },
       true, L"检检", 1, 1},
      {"Chinese: the length counts characters", Limited(4), L"北京东",
       [](TextEditModel& m) { return m.Insert(L"路店"); }, true, L"北京东路", 4, 4},

      // The box's rules.
      {"the length limit cuts a paste", Limited(5), L"ab",
       [](TextEditModel& m) {
         // Two of the five places are taken, so the first three characters of the paste fit and
         // the rest is dropped.
         m.MoveHome(false);
         return m.Insert(L"12345");
       },
       true, L"123ab", 3, 3},
      {"a full box takes nothing at the caret", Limited(3), L"abc",
       [](TextEditModel& m) {
         m.MoveTo(1, false);
         return m.Insert(L"x");
       },
       false, L"abc", 1, 1},
      {"a full box takes typing over a selection", Limited(3), L"abc",
       [](TextEditModel& m) {
         // The selected b gives up its place before the limit is applied, so one character fits.
         m.MoveTo(1, false);
         m.MoveTo(2, true);
         return m.Insert(L"x");
       },
       true, L"axc", 2, 2},
      {"digits only keeps the digits of a paste", Digits(0), L"", [](TextEditModel& m) { return m.Insert(L"1a2-3"); },
       true, L"123", 3, 3},
      {"a letter in a digits-only box changes nothing", Digits(0), L"12",
       [](TextEditModel& m) { return m.Insert(L"x"); }, false, L"12", 2, 2},
      {"a digit in the middle beyond the largest value is refused", Digits(500), L"45",
       [](TextEditModel& m) {
         // Would make 945, above 500; the text and the caret stay as they were.
         m.MoveHome(false);
         return m.Insert(L"9");
       },
       false, L"45", 0, 0},
      {"a digit in the middle within the largest value is taken", Digits(500), L"45",
       [](TextEditModel& m) {
         m.MoveTo(1, false);
         return m.Insert(L"0");
       },
       true, L"405", 2, 2},
      {"typing over a selection is judged by the whole new value", Digits(500), L"999",
       [](TextEditModel& m) {
         // Code may set a value above the limit, as 999 here; the typed 5 replaces all of it and
         // is judged alone.
         m.SelectAll();
         return m.Insert(L"5");
       },
       true, L"5", 1, 1},
      {"the allowed set and the refused characters hold", Allowing(L"0123456789.:", L":"), L"",
       [](TextEditModel& m) { return m.Insert(L"1.5:x2"); }, true, L"1.52", 4, 4},
      {"read-only: nothing typed is taken", ReadOnly(), L"fixed",
       [](TextEditModel& m) {
         // Each call must return false for the next to run, so all four are tried; the selection
         // from 0 to 5 outlasts them.
         m.SelectAll();
         return m.Insert(L"x") || m.Backspace() || m.Delete() || m.DeleteSelection();
       },
       false, L"fixed", 5, 0},
      {"read-only: the caret moves and selects", ReadOnly(), L"fixed",
       [](TextEditModel& m) {
         m.MoveHome(false);
         m.MoveRight(true);
         return false;
       },
       false, L"fixed", 1, 0},
      {"control characters are never taken", {}, L"a", [](TextEditModel& m) { return m.Insert(L"\t\x01\x7f"); }, false,
       L"a", 1, 1},
      {"one line takes a paste up to its line break", {}, L"",
       [](TextEditModel& m) { return m.Insert(L"first\r\nsecond"); }, true, L"first", 5, 5},
      {"several lines keep a paste's line breaks, each way they are written", MultiLine(), L"",
       [](TextEditModel& m) { return m.Insert(L"one\r\ntwo\rthree\nfour"); }, true, L"one\ntwo\nthree\nfour", 18, 18},
      {"a line break typed in a line's middle splits it", MultiLine(), L"Front door open",
       [](TextEditModel& m) {
         // From 15 to 10, before the space, which therefore begins the second line.
         for (int i = 0; i < 5; ++i) m.MoveLeft(false);
         return m.Insert(L"\n");
       },
       true, L"Front door\n open", 11, 11},
      {"a Backspace after a line break joins the lines", MultiLine(), L"ab\ncd",
       [](TextEditModel& m) {
         // From 5 to 3, just after the break, which counts as one character in the model.
         for (int i = 0; i < 2; ++i) m.MoveLeft(false);
         return m.Backspace();
       },
       true, L"abcd", 2, 2},
      {"line breaks count in the length", MultiLine(4), L"ab",
       [](TextEditModel& m) { return m.Insert(L"\n\nxy"); }, true, L"ab\n\n", 4, 4},
  };
  return cases;
}

TEST(DirectUITextEditModel, StepsGiveTheTextCaretAndSelection) {
  for (const EditCase& c : Cases()) {
    // Names the row in a failure's message, as all rows run in this one test.
    SCOPED_TRACE(c.what);
    TextEditModel model;
    // The rules are set through the reference that Rules() returns.
    model.Rules() = c.rules;
    model.SetText(c.start);
    EXPECT_EQ(c.act(model), c.changed);
    EXPECT_EQ(vexbase::WideToUtf8(model.Text()), vexbase::WideToUtf8(c.text));
    EXPECT_EQ(model.Caret(), c.caret);
    EXPECT_EQ(model.Anchor(), c.anchor);
  }
}

TEST(DirectUITextEditModel, TheSelectedTextAndTheTextBeforeTheCaretAreWholeCharacters) {
  TextEditModel model;
  model.SetText(L"北京Store东路");
  // The caret goes from 9 to 8, then back to 6 with the selection, which holds the e and the
  // character after it.
  model.MoveLeft(false);
  model.MoveLeft(true);
  model.MoveLeft(true);
  EXPECT_EQ(vexbase::WideToUtf8(model.SelectedText()), "e东");
  // The UTF-8 of the text before the caret is a prefix of the whole text's,
  // ending at a character's end.
  const std::string whole = vexbase::WideToUtf8(model.Text());
  // Six characters make 10 bytes here: two of three bytes each and four of one.
  const std::string before = vexbase::WideToUtf8(model.Text().substr(0, model.Caret()));
  EXPECT_EQ(whole.compare(0, before.size(), before), 0);
  EXPECT_EQ(before, "北京Stor");
}

TEST(DirectUITextEditModel, TextWithShowsTheTypingInPlaceOfTheSelection) {
  TextEditModel model;
  model.SetText(L"12.5");
  // Selects "2." so that the dash stands in for both characters.
  model.MoveTo(1, false);
  model.MoveTo(3, true);
  EXPECT_EQ(vexbase::WideToUtf8(model.TextWith(L"-")), "1-5");
  EXPECT_EQ(vexbase::WideToUtf8(model.Text()), "12.5") << "nothing changes";
}

}  // namespace
