// The multi-line edit box in its own child window: typing, the line
// messages, and its change notices to itself and to its parent.
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui_driver.h"
#include "vexor/directui/multiline_edit.h"

namespace {

// Records the reflected commands it gets and colours itself.
class RecordingEdit : public DirectUICore::CMultiLineEditWnd {
 public:
  // Notification codes in the order they arrived, kept so the whole sequence can be compared, not
  // just a count.
  std::vector<WORD> reflected;
  // Width in pixels the box takes on each EN_CHANGE; 0 leaves its size alone.
  int growTo = 0;

 protected:
  // Commands are recorded and still passed on to the base class; only the colour message is
  // answered here and goes no further.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == OCM_COMMAND) reflected.push_back(HIWORD(wParam));
    // Grows on a change, as a box that fits its text does.
    if (msg == OCM_COMMAND && HIWORD(wParam) == EN_CHANGE && growTo > 0) {
      // GetWindowRect answers in screen coordinates while MoveWindow wants the parent's, so only
      // the height is taken from it and the position 10,10 is repeated from Create.
      RECT box{};
      GetWindowRect(hwnd_, &box);
      MoveWindow(hwnd_, 10, 10, growTo, box.bottom - box.top, TRUE);
    }
    if (msg == OCM_CTLCOLOREDIT) {
      // The message carries a pointer to the colours, and the handler answers by writing through
      // it. The value is opaque green, which the pixel checks below look for.
      auto* colors = reinterpret_cast<DirectUICore::EditColors*>(lParam);
      colors->background = 0xFF00FF00;
      return 0;
    }
    return CMultiLineEditWnd::HandleMessage(msg, wParam, lParam);
  }
};

// Global because a window procedure has no object to keep it in; a test that compares it must
// clear it first.
std::vector<WORD> g_parentCommands;

LRESULT CALLBACK EditParentProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_parentCommands.push_back(HIWORD(wParam));
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class is registered on the first call only, since registering the same name again would
// fail. Returns null if registration or creation failed; otherwise the caller destroys the window,
// which takes the edit's child window with it.
HWND EditParent() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = EditParentProcedure;
    wc.lpszClassName = L"MultiLineEditParent";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? CreateWindowExW(0, L"MultiLineEditParent", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr)
                    : nullptr;
}

using DirectUIMultiLineEditTest = directui_test::UiTest;

TEST_F(DirectUIMultiLineEditTest, TypedLinesAreReadBackAndEachChangeIsReported) {
  g_parentCommands.clear();
  const HWND parent = EditParent();
  ASSERT_NE(parent, nullptr);
  RecordingEdit edit;
  ASSERT_NE(edit.Create(parent, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 10, 10, 100, 60), nullptr);
  // Seven of these characters change the text: a, b, Return, c, d, X and the backspace that takes
  // X away again.
  vexwin32::headless::InjectText(edit.GetHWND(), L"ab\rcdX\b\x02");
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(edit.SendMessage(EM_GETLINECOUNT), 2);
  EXPECT_EQ(edit.Text(), L"ab\r\ncd") << "backspace removed X, a control character nothing";
  // The line break counts as two characters: 2 + 2 + 2.
  EXPECT_EQ(GetWindowTextLengthW(edit.GetHWND()), 6);

  wchar_t line[8] = {};
  const WORD capacity = 1;
  // EM_GETLINE reads the buffer's capacity from its first WORD before writing the line over it.
  // With room for 1, "cd" comes back as "c".
  std::memcpy(line, &capacity, sizeof(capacity));
  EXPECT_EQ(edit.SendMessage(EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 1) << "cut to the capacity";
  EXPECT_EQ(line[0], L'c');
  EXPECT_EQ(edit.SendMessage(EM_GETLINE, 5, reinterpret_cast<LPARAM>(line)), 0) << "no such line";

  // Seven typed characters changed the text (the control character did not).
  std::vector<WORD> expected;
  // Each change gives EN_UPDATE first, then EN_CHANGE, so 14 codes are expected, both in the box
  // and in its parent.
  for (int change = 0; change < 7; ++change) expected.insert(expected.end(), {EN_UPDATE, EN_CHANGE});
  EXPECT_EQ(edit.reflected, expected);
  EXPECT_EQ(g_parentCommands, expected);

  // The first two take d and c, the third the line break itself.
  vexwin32::headless::InjectText(edit.GetHWND(), L"\b\b\b");
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(edit.Text(), L"ab") << "a backspace on an empty last line removes it";

  SetWindowTextW(edit.GetHWND(), L"one\r\ntwo\nthree");
  EXPECT_EQ(edit.Lines(), (std::vector<std::wstring>{L"one", L"two", L"three"}));
  vexwin32::headless::PumpUntilIdle();
  VexPixelBuffer pixels{};
  ASSERT_TRUE(VexGetWindowPixels(edit.GetHWND(), &pixels));
  // The bottom right pixel, which three short lines leave uncovered, so it shows the bare
  // background.
  EXPECT_EQ(pixels.pixels[pixels.width * (pixels.height - 1) + pixels.width - 1], 0xFF00FF00u)
      << "painted in the colours it gave itself";
  DestroyWindow(parent);
}

TEST_F(DirectUIMultiLineEditTest, TheTextIsEditedAtTheCaretLineBreaksAndAll) {
  const HWND parent = EditParent();
  ASSERT_NE(parent, nullptr);
  RecordingEdit edit;
  ASSERT_NE(edit.Create(parent, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 10, 10, 200, 80), nullptr);
  SetFocus(edit.GetHWND());
  // Both helpers pump until idle, so the text can be checked right after they return.
  const auto type = [&](const std::wstring& text) {
    vexwin32::headless::InjectText(edit.GetHWND(), text);
    vexwin32::headless::PumpUntilIdle();
  };
  const auto key = [&](UINT vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      vexwin32::headless::InjectKey(edit.GetHWND(), vk, true);
      vexwin32::headless::InjectKey(edit.GetHWND(), vk, false);
    }
    vexwin32::headless::PumpUntilIdle();
  };
  // The caret ends after "shut"; Up, End and Left bring it before the r of "dor", where the o
  // makes "door".
  type(L"Back dor\rshut");
  key(VK_UP);
  key(VK_END);
  key(VK_LEFT);
  type(L"o");
  EXPECT_EQ(edit.Text(), L"Back door\r\nshut") << "Up went to the first line, the o in its middle";
  key(VK_HOME);
  type(L"\r");
  EXPECT_EQ(edit.Lines(), (std::vector<std::wstring>{L"", L"Back door", L"shut"})) << "Return splits at the caret";
  // Takes back the break just typed, leaving "Back door" and "shut"; End then puts the caret right
  // before the remaining break for Delete to remove.
  type(L"\b");
  key(VK_END);
  key(VK_DELETE);
  EXPECT_EQ(edit.Lines(), (std::vector<std::wstring>{L"Back doorshut"})) << "Delete joins the next line";
  type(L"\x01" L"Open");
  EXPECT_EQ(edit.Text(), L"Open") << "Ctrl+A, then the typing replaced it all";
  DestroyWindow(parent);
}

TEST_F(DirectUIMultiLineEditTest, ABoxThatGrowsStillShowsTheLinesAtTheCaret) {
  const HWND parent = EditParent();
  ASSERT_NE(parent, nullptr);
  RecordingEdit edit;
  ASSERT_NE(edit.Create(parent, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 10, 10, 60, 40), nullptr);
  SetFocus(edit.GetHWND());
  // Each round adds 28 characters, so the loop stops at 616, far more than a box of 60 by 40 can
  // show at once.
  std::wstring text;
  while (text.size() < 600) text += L"the back door was left open ";
  vexwin32::headless::InjectText(edit.GetHWND(), text);
  vexwin32::headless::PumpUntilIdle();
  // Wider, as a box grows with what is typed into it: fewer lines.
  edit.growTo = 240;
  // This one character brings the EN_CHANGE that widens the box from 60 to 240 while it is
  // scrolled down to the caret. The text wraps into fewer lines, so the old scroll position could
  // lie beyond the last of them.
  vexwin32::headless::InjectText(edit.GetHWND(), L"x");
  vexwin32::headless::PumpUntilIdle();
  VexPixelBuffer pixels{};
  ASSERT_TRUE(VexGetWindowPixels(edit.GetHWND(), &pixels));
  // Counts every pixel that differs from the green background; an empty box would give next to
  // none.
  size_t ink = 0;
  for (int32_t i = 0; i < pixels.width * pixels.height; ++i) ink += pixels.pixels[i] != 0xFF00FF00u;
  EXPECT_GT(ink, 50u) << "the lines at the caret, not an empty box scrolled past the text";
  DestroyWindow(parent);
}

}  // namespace
