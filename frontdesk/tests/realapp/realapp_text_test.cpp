// The real client under Xvfb against the simulator's demonstration world:
// a message box raised in the running client shows its whole text, as do
// a pushed message's prompt and the boxes raised on purpose through the
// probe; the bar's digital zoom reads as on only while it is on. The
// client runs with the toolkit's record of cut texts on (VEXOR_TEXT_CUTS=1),
// and the screen must show the text's full width in the box.
#include <gtest/gtest.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/font.h>
#include <vexor/gfx/text_format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kBoxShowMs = 15000;
// The message box's text colour on its white face.
constexpr uint32_t kBoxFace = 0xFFFFFF;
// The client's accent: the bar's switches are marked with it while on.
constexpr uint32_t kBarAccent = 0xFF860D;
// The box's text: the client's own font for it (its layout's default).
const vexgfx::Font kBoxNoteFont{"微软雅黑", 13};

// Columns and bands of rows of a picture that hold any pixel other than
// the face colour.
struct NoteInk {
  int left = -1;
  int right = -1;
  int lines = 0;
};

NoteInk InkOf(const realapp::Image& image) {
  NoteInk ink;
  bool inLine = false;
  for (int y = 0; y < image.height; ++y) {
    bool inked = false;
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == kBoxFace) continue;
      inked = true;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x + 1 > ink.right) ink.right = x + 1;
    }
    if (inked && !inLine) ++ink.lines;
    inLine = inked;
  }
  return ink;
}

class FrontdeskRealAppText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    realapp::Session::Options options;
    options.textCuts = true;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("VideoLayout"));
  }

  std::vector<realapp::TextCut> CutsIn(const std::string& windowClass) {
    std::vector<realapp::TextCut> found;
    for (const realapp::TextCut& cut : session_.probe().TextCuts()) {
      if (cut.windowClass == windowClass) found.push_back(cut);
    }
    return found;
  }

  realapp::Session session_;
};

// Recording with no live video in the selected cell raises a notice
// longer than the box's layout is wide ("The currently selected window non
// real-time video playback, please choose again!", or the refusal of the
// demonstration account): the screen shows it on as many lines as the
// text needs at the note's width, a one-line text at its whole width, and
// the toolkit reports nothing of the box cut.
TEST_F(FrontdeskRealAppText, ALongNoticeShowsItsWholeTextInTheBox) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnShowRight", "BtnRecordVideo"));
  ASSERT_TRUE(session_.Click("BtnRecordVideo"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> box = session_.probe().Window("CMessageBoxDlg");
        return box && box->visible;
      },
      kBoxShowMs));
  const std::string text = session_.probe().Text("note").value_or("");
  ASSERT_GT(text.size(), 70u) << text;
  const std::optional<realapp::Control> note = session_.probe().Find("note");
  ASSERT_TRUE(note && note->visible);
  const realapp::Rect inside = note->rect;
  NoteInk ink;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        ink = InkOf(session_.screen().Grab(inside));
        return ink.lines > 0;
      },
      kBoxShowMs))
      << "the box's note shows no text";

  const vexgfx::Rect unbounded{0, 0, 10000, 1000};
  const int lineHeight =
      vexgfx::MeasureText("Ag", unbounded, vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, kBoxNoteFont).Height();
  const int wholeWidth =
      vexgfx::MeasureText(text, unbounded, vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, kBoxNoteFont).Width();
  const int wrappedHeight = vexgfx::MeasureText(text, vexgfx::Rect{0, 0, inside.Width(), 1000},
                                                vexgfx::DT_WORDBREAK | vexgfx::DT_NOPREFIX, kBoxNoteFont)
                                .Height();
  const int lines = (wrappedHeight + lineHeight / 2) / lineHeight;
  EXPECT_GT(inside.Width(), 340) << "the box did not widen for its text";
  EXPECT_EQ(ink.lines, lines) << "the note " << inside.Text() << " shows " << ink.lines << " lines of \"" << text << "\"";
  if (lines == 1) {
    EXPECT_NEAR(ink.right - ink.left, wholeWidth, 4) << "the note " << inside.Text() << " shows a part of its text";
  }

  std::printf("the box: %s\n", session_.SaveScreen("long-notice").c_str());
  const std::optional<realapp::Control> box = session_.probe().Window("CMessageBoxDlg");
  ASSERT_TRUE(box);
  EXPECT_LE(box->rect.right, session_.screen().Width());
  EXPECT_LE(box->rect.bottom, session_.screen().Height());
  for (const realapp::TextCut& cut : CutsIn("CMessageBoxDlg")) ADD_FAILURE() << cut.Describe();
  EXPECT_TRUE(session_.Click("OK_Center"));
}

// A pushed message of many lines and a box of the longest text the
// language file holds, raised in the running client: each shows its whole
// text (nothing of their windows is recorded cut) and stays on the screen.
TEST_F(FrontdeskRealAppText, RaisedBoxesShowTheirWholeText) {
  struct Raised {
    const char* kind;
    const char* windowClass;
    const char* seen;  // the start of a text the box shows
  };
  // The prompt shows the message's time above its text.
  const Raised raised[] = {
      {"prompt", "UIAppWindow", "2026-12-17 09:30"},
      {"notify1", "CMessageBoxDlg", "The outside area"},
      {"idle1", "CMSGBoxDlg", "The outside area"},
  };
  for (const Raised& box : raised) {
    SCOPED_TRACE(box.kind);
    std::string error;
    ASSERT_TRUE(session_.probe().Raise(box.kind, "STRING_DRAW_TIPS2", &error)) << error;
    std::optional<realapp::Control> shown;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          shown = session_.probe().FindText(box.seen);
          return shown && shown->visible;
        },
        kBoxShowMs));
    // The paint that drew the box has recorded what it cut.
    realapp::WaitUntil([&] { return session_.screen().GrabAll().DistinctColours() > 16; }, kBoxShowMs);
    std::printf("the box: %s\n", session_.SaveScreen(std::string("raised-") + box.kind).c_str());
    for (const realapp::TextCut& cut : CutsIn(box.windowClass)) ADD_FAILURE() << cut.Describe();
    const std::optional<realapp::Control> window = session_.probe().Window(box.windowClass);
    ASSERT_TRUE(window);
    EXPECT_LE(window->rect.right, session_.screen().Width());
    EXPECT_LE(window->rect.bottom, session_.screen().Height());
    ASSERT_TRUE(session_.Click("BtnClose"));
    EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.probe().FindText(box.seen).has_value(); }, kBoxShowMs));
  }
  std::string error;
  EXPECT_FALSE(session_.probe().Raise("nobox", "STRING_TIP", &error));
  EXPECT_FALSE(session_.probe().Raise("notify0", "STRING_NO_SUCH_TEXT", &error));
}

// The split buttons that the bar's split button opens: each is 30 pixels
// wide, and a word would not fit one; the toolkit cuts none of their texts.
TEST_F(FrontdeskRealAppText, TheSplitButtonsShowNoTextCut) {
  const std::vector<std::string> splits = {"BtnOneScreen",     "BtnFourScreen",       "BtnNineScreen",
                                           "BtnSixteenScreen", "BtnTwentyFiveScreen", "BtnCustomScreen"};
  ASSERT_TRUE(session_.ClickUntilShown("BtnChangeSCreen", "BtnCustomScreen"));
  for (const std::string& name : splits) {
    const std::optional<realapp::Control> button = session_.probe().Find(name);
    ASSERT_TRUE(button && button->visible) << name;
  }
  // Painted once shown: the cut texts are recorded as they are drawn.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> button = session_.probe().Find("BtnCustomScreen");
        return button && session_.screen().Grab(button->rect).DistinctColours() > 2;
      },
      kBoxShowMs))
      << "the split buttons are not painted";
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMainWnd", splits)) ADD_FAILURE() << cut.Describe();
  std::printf("splits: %s\n", session_.SaveScreen("splits").c_str());
}

// Digital zoom starts off: its button shows no accent under its word; a
// click turns it on and the accent bar shows; a second click, off again.
TEST_F(FrontdeskRealAppText, TheDigitalZoomButtonReadsAsOnOnlyWhileOn) {
  const std::optional<realapp::Control> button = session_.probe().Find("BtnWindowScale");
  ASSERT_TRUE(button && button->visible);
  const realapp::Rect underline{button->rect.left, button->rect.bottom - 4, button->rect.right, button->rect.bottom};
  const auto accentPixels = [&] {
    const realapp::Image image = session_.screen().Grab(underline);
    size_t count = 0;
    for (uint32_t pixel : image.pixels) count += pixel == kBarAccent ? 1 : 0;
    return count;
  };
  // The pointer off the button, so no hover look; the bar painted (its word
  // shows on the face) before its underline is looked at.
  session_.screen().Move(0, session_.screen().Height() - 1);
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(button->rect).DistinctColours() > 2; }, kBoxShowMs))
      << "the bar is not painted";
  EXPECT_EQ(accentPixels(), 0u) << "accent pixels under the button while zoom is off";
  ASSERT_TRUE(session_.Click("BtnWindowScale"));
  session_.screen().Move(0, session_.screen().Height() - 1);
  EXPECT_TRUE(realapp::WaitUntil([&] { return accentPixels() > static_cast<size_t>(button->rect.Width()); }, kBoxShowMs))
      << "no accent bar once zoom is on";
  std::printf("zoom on: %s\n", session_.SaveScreen("zoom-on").c_str());
  ASSERT_TRUE(session_.Click("BtnWindowScale"));
  session_.screen().Move(0, session_.screen().Height() - 1);
  EXPECT_TRUE(realapp::WaitUntil([&] { return accentPixels() == 0; }, kBoxShowMs)) << "the accent stays once off";
}

}  // namespace
