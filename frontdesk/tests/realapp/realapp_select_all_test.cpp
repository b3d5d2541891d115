// The real client's login dialog: Ctrl+A in the account field and in the
// password field selects what was typed there, and what the user types next
// replaces it, so the corrected account and password sign in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

// Bounds both slow waits: the login dialog coming up and the main window after the sign-in.
constexpr int kSelectAllWaitMs = 60000;

TEST(FrontdeskRealAppSelectAll, CtrlAReplacesATypedAccountAndPasswordAndTheLoginGoesOn) {
  realapp::Session session;
  realapp::Session::Options options;
  // Without the hand-over sign-in the client stops at its login dialog, where the test types the
  // account itself.
  options.signIn = false;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kSelectAllWaitMs));
  ASSERT_TRUE(session.DismissUpdateOffer());

  const std::string account = session.sim().Account();
  ASSERT_TRUE(session.TypeInto("CbAccount", "somebody-else"));
  // The whole text must be in before the reference picture, or letters drawn late would count as
  // the selection.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == "somebody-else"; }, 10000));
  const realapp::Rect field = session.probe().Find("CbAccount").value_or(realapp::Control{}).rect;
  const realapp::Image typed = session.screen().Grab(field);
  ASSERT_TRUE(session.screen().Key("a", true));
  // More than 200 pixels must differ, so a change of a few pixels does not pass for a selection.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(field).DiffersFrom(typed) > 200; }, 10000))
      << "the selection is drawn";
  session.SaveScreen("account-selected");
  ASSERT_TRUE(session.TypeInto("CbAccount", account, false));
  // Equality matters: text added to an unselected "somebody-else" would still contain the account.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == account; }, 10000))
      << "the account replaced the selected text: " << session.probe().Text("CbAccount").value_or("");

  ASSERT_TRUE(session.TypeInto("EditPwd", "not-the-password"));
  // No check follows here; the sign-in is the proof, as a password added to "not-the-password"
  // would be refused.
  ASSERT_TRUE(session.screen().Key("a", true));
  ASSERT_TRUE(session.TypeInto("EditPwd", session.sim().Password(), false));
  ASSERT_TRUE(session.Click("BtnLogin"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> main = session.probe().Window("CMainWnd");
        return main && main->visible;
      },
      kSelectAllWaitMs))
      << "signed in with the account and password typed over the selections";
  session.SaveScreen("signed-in");
}

}  // namespace
