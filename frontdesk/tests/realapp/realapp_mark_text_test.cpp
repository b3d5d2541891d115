// The text of a picture mark mended as a user mends it, in the real
// client's marking dialog opened from a live camera's event snapshot: a
// word mistyped, the caret moved back into it and the missing letter
// typed there, shows the very pixels the right text typed straight
// (Ctrl+A, then typed over) shows in the same box; the mark then goes
// onto the picture. A box grown by its text keeps its frame around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kMarkSignInWaitMs = 60000;
constexpr int kSettledMs = 1500;
// The box's dashed frame is black.
constexpr int kFrameLuma = 40;

std::optional<realapp::Control> InMarkDialog(realapp::Session& session, const std::string& name) {
  for (const realapp::Control& control : session.probe().Controls("CPicMarkDlg")) {
    if (control.name == name && control.visible && !control.rect.Empty()) return control;
  }
  return std::nullopt;
}

// The area once it has stayed the same for a while (the keys typed have
// all been drawn).
realapp::Image Settled(realapp::Session& session, const realapp::Rect& area) {
  realapp::Image last = session.screen().Grab(area);
  auto since = std::chrono::steady_clock::now();
  realapp::WaitUntil(
      [&] {
        const realapp::Image now = session.screen().Grab(area);
        if (now.DiffersFrom(last) != 0) since = std::chrono::steady_clock::now();
        last = now;
        return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(kSettledMs);
      },
      20000);
  return last;
}

// Signed in, a live camera's event snapshot opened in the marking dialog
// with its text tool chosen; `pic` the picture's area.
void OpenTheMarkTextTool(realapp::Session& session, realapp::Rect* pic) {
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kMarkSignInWaitMs)) << "signed in by hand-over";
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session, &problem)) << problem;
  ASSERT_TRUE(session.Click("BtnVideoCreateEvent"));
  ASSERT_TRUE(session.WaitForWindow("CSnapShotDlg", 30000)) << "the snapshot dialog in event mode";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("CSnapShotDlg", "BtnMark"); }, 20000));
  ASSERT_TRUE(session.WaitForWindow("CPicMarkDlg", 30000)) << "the marking dialog";
  ASSERT_TRUE(realapp::WaitUntil([&] { return InMarkDialog(session, "Pic").has_value(); }, 10000));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("CPicMarkDlg", "BtnText"); }, 10000));
  *pic = InMarkDialog(session, "Pic")->rect;
}

// The white box's extent in `image` (-1 for all when there is none).
realapp::Rect WhiteBoxIn(const realapp::Image& image) {
  realapp::Rect box{-1, -1, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != 0xFFFFFF) continue;
      if (box.left < 0 || x < box.left) box.left = x;
      if (box.top < 0) box.top = y;
      box.right = std::max<int>(box.right, x + 1);
      box.bottom = y + 1;
    }
  }
  return box;
}

TEST(FrontdeskRealAppMarkText, AMarkTextMendedInItsMiddleShowsWhatTheRightTextTypedStraightShows) {
  realapp::Session session;
  realapp::Rect pic;
  ASSERT_NO_FATAL_FAILURE(OpenTheMarkTextTool(session, &pic));

  // The box opens where the picture is clicked, and grows to its right
  // and down as it is typed into.
  const int x = pic.left + 60, y = pic.top + 60;
  const realapp::Rect box{x - 4, y - 4, x + 260, y + 60};
  const realapp::Image untouched = Settled(session, box);
  session.screen().Click(x, y);
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(box).DiffersFrom(untouched) > 100; }, 10000))
      << "no text box opened; " << session.SaveScreen("no-box");

  ASSERT_TRUE(session.screen().Type("Exit blcked"));
  const realapp::Image mistyped = Settled(session, box);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(session.screen().Key("Left"));
  ASSERT_TRUE(session.screen().Type("o"));
  ASSERT_TRUE(session.screen().Key("End"));
  const realapp::Image mended = Settled(session, box);
  EXPECT_GT(mended.DiffersFrom(mistyped), 0u) << "the mending shows";
  session.SaveScreen("mended");

  ASSERT_TRUE(session.screen().Key("a", true));
  ASSERT_TRUE(session.screen().Type("Exit blocked"));
  ASSERT_TRUE(session.screen().Key("End"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(box).DiffersFrom(mended) == 0; }, 15000))
      << "the mended text is not \"Exit blocked\" typed straight; " << session.SaveScreen("typed-straight");

  // Another tool's press on the picture ends the text: it becomes a mark.
  ASSERT_TRUE(session.ClickIn("CPicMarkDlg", "BtnEllipse"));
  session.screen().Click(pic.right - 40, pic.bottom - 40);
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(box).DiffersFrom(untouched) > 100; }, 10000))
      << "the mark stays on the picture; " << session.SaveScreen("no-mark");
  ASSERT_TRUE(session.ClickIn("CPicMarkDlg", "BtnCancel"));
}

// A box grown by what is typed into it keeps its dashed frame around it:
// the frame's dashes stand just right of the box as it is now.
TEST(FrontdeskRealAppMarkText, ABoxThatGrowsWithItsTextKeepsItsFrameAroundIt) {
  realapp::Session session;
  realapp::Rect pic;
  ASSERT_NO_FATAL_FAILURE(OpenTheMarkTextTool(session, &pic));
  const int x = pic.left + 60, y = pic.top + 60;
  const realapp::Rect area{x - 10, y - 10, std::min(pic.right, x + 400), std::min(pic.bottom, y + 160)};
  const realapp::Image untouched = Settled(session, area);
  session.screen().Click(x, y);
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(area).DiffersFrom(untouched) > 100; }, 10000))
      << "no text box opened; " << session.SaveScreen("no-box");
  const realapp::Rect opened = WhiteBoxIn(Settled(session, area));
  ASSERT_TRUE(session.screen().Type("Exit blocked by boxes"));
  const realapp::Image typed = Settled(session, area);
  const realapp::Rect box = WhiteBoxIn(typed);
  const std::string screen = session.SaveScreen("grown");
  ASSERT_GT(box.right, opened.right) << "the box grew; " << screen;
  // Dashes darker than anything the picture had there.
  int dashes = 0;
  for (int column = box.right; column < box.right + 4 && column < typed.width; ++column) {
    for (int row = std::max(box.top, 0); row < box.bottom; ++row) {
      if (typed.LumaAt(column, row) < kFrameLuma && untouched.LumaAt(column, row) >= kFrameLuma) ++dashes;
    }
  }
  EXPECT_GT(dashes, 2) << "no frame right of the box at x " << area.left + box.right << "; " << screen;
  ASSERT_TRUE(session.ClickIn("CPicMarkDlg", "BtnCancel"));
}

}  // namespace
