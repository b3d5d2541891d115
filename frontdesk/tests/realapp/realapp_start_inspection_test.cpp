// The live page's "evaluation" item in the real client answers over its
// text as over its tick-box icon: the pointer over the text lights the icon,
// and a click on the text does what a click on the icon does (with no
// camera in the selected cell, the notice that asks for one).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kInspectionSignInWaitMs = 60000;
constexpr char kNoLiveVideoNotice[] = "The currently selected window non real-time video playback";

bool NoticeShows(realapp::Session& session) {
  const std::optional<realapp::Control> note = session.probe().FindText(kNoLiveVideoNotice);
  return note && note->visible && !note->rect.Empty();
}

// Closes the notice as a user does.
bool CloseNotice(realapp::Session& session) {
  for (const realapp::Control& control : session.probe().Controls("CMessageBoxDlg")) {
    if (control.visible && (control.name == "OK_Center" || control.name == "OK") && !control.rect.Empty()) {
      session.screen().Click(control.rect.CentreX(), control.rect.CentreY());
      return realapp::WaitUntil([&] { return !NoticeShows(session); }, 10000);
    }
  }
  return false;
}

TEST(FrontdeskRealAppStartInspection, TheItemsTextLightsAndClicksItsIconAsTheIconDoes) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kInspectionSignInWaitMs)) << "signed in by hand-over";
  ASSERT_TRUE(session.WaitForControl("LblVideoStartCheck"));
  ASSERT_EQ(session.probe().Text("LblVideoStartCheck").value_or(""), "evaluation");
  const realapp::Rect icon = session.probe().Find("BtnVideoStartCheck").value().rect;
  const realapp::Rect text = session.probe().Find("LblVideoStartCheck").value().rect;

  // The icon alone answers: the notice.
  ASSERT_TRUE(session.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return NoticeShows(session); }, 10000))
      << "a click on the icon answers; " << session.SaveScreen("icon-no-answer");
  ASSERT_TRUE(CloseNotice(session));

  // The pointer away, then over the text: the icon lights up.
  session.screen().Move(text.right + 200, text.CentreY());
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session.screen().Moves(icon, 300); }, 5000));
  const realapp::Image plain = session.screen().Grab(icon);
  session.screen().Move(text.CentreX(), text.CentreY());
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(icon).DiffersFrom(plain) > 20; }, 5000))
      << "the pointer over the text lights the icon; " << session.SaveScreen("text-hover-no-light");
  session.SaveScreen("text-hovered");

  // A click on the text (its middle, well away from the icon) answers as
  // the icon's click does.
  session.screen().Click(text.CentreX(), text.CentreY());
  EXPECT_TRUE(realapp::WaitUntil([&] { return NoticeShows(session); }, 10000))
      << "a click on the text answers; " << session.SaveScreen("text-no-answer");
  session.SaveScreen("text-clicked");
}

}  // namespace
