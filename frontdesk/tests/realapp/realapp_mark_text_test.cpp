// The text of a picture mark mended as a user mends it, in the real
// client's marking dialog opened from a live camera's event snapshot: a
// word mistyped, the caret moved back into it and the missing letter
// typed there, shows the very pixels the right text typed straight
// (Ctrl+A, then typed over) shows in the same box; the mark then goes
// onto the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kMarkSignInWaitMs = 60000;
constexpr int kSettledMs = 1500;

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

TEST(FrontdeskRealAppMarkText, AMarkTextMendedInItsMiddleShowsWhatTheRightTextTypedStraightShows) {
  realapp::Session session;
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

  // The box opens where the picture is clicked, and grows to its right
  // and down as it is typed into.
  const realapp::Rect pic = InMarkDialog(session, "Pic")->rect;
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

}  // namespace
