// The real client started from a program folder that lacks its helper
// vexord: at its start it cannot hand the clean-up of its log folder to the
// helper and says so in a plain box without title that names the helper,
// tells the user to reinstall and holds the error number; the user presses
// OK and signs in as usual.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kStartWaitMs = 60000;

TEST(FrontdeskRealAppLaunch, AHelperThatCannotStartIsToldByNameInAPlainBoxAndTheLoginGoesOn) {
  realapp::Session session;
  realapp::Session::Options options;
  options.signIn = false;
  options.program = session.ProgramFolderWithout("vexord");
  ASSERT_FALSE(options.program.empty()) << "no program folder of the test's own";
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kStartWaitMs));
  ASSERT_TRUE(session.DismissUpdateOffer());
  ASSERT_TRUE(session.WaitForWindow("CMessageBoxDlg", 20000)) << "the box of the helper that did not start";
  ASSERT_TRUE(session.WaitForControl("note"));
  EXPECT_EQ(session.probe().Text("note").value_or(""),
            "The helper program vexord could not be started. Please reinstall the client. Error number: " +
                std::to_string(ENOENT));
  EXPECT_EQ(session.probe().Text("title").value_or("?"), "");
  const realapp::Control note = session.probe().Find("note").value_or(realapp::Control{});
  ASSERT_EQ(session.screen().TopWindowAt(note.rect.left + 4, note.rect.CentreY()), note.window) << "the box is on top";
  EXPECT_GT(session.screen().Grab(note.rect).DistinctColours(), 1u) << "the message is drawn";
  session.SaveScreen("helper-box");

  realapp::Control ok;
  for (const realapp::Control& control : session.probe().Controls("CMessageBoxDlg")) {
    if ((control.name == "OK" || control.name == "OK_Center") && control.visible) ok = control;
  }
  ASSERT_FALSE(ok.rect.Empty()) << "the box's OK button";
  session.screen().Click(ok.rect.CentreX(), ok.rect.CentreY());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> box = session.probe().Window("CMessageBoxDlg");
        return !box || !box->visible;
      },
      10000))
      << "OK closes the box";
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(), session.sim().Password())) << session.Problem();
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> main = session.probe().Window("CMainWnd");
        return main && main->visible;
      },
      kStartWaitMs))
      << "signed in after the box";
  session.SaveScreen("signed-in");
}

}  // namespace
