// The real client keeps a window it owns above its owner: signed in through
// its login dialog with a weak password, the reminder it opens over the main
// window is transient for the main window, and when another program raises
// the main window (as a window manager does when the user clicks it), the
// reminder comes back on top instead of staying hidden behind the window it
// holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_outside_x11.h"

namespace {

constexpr int kOwnedSignInWaitMs = 60000;
constexpr int kWeakPasswordAccount = 2;  // the demonstration world's clerk

TEST(FrontdeskRealAppOwnedWindows, TheWeakPasswordReminderStaysAboveTheMainWindowRaisedFromOutside) {
  realapp::Session session;
  realapp::Session::Options options;
  options.signIn = false;  // the reminder follows a sign-in of the user's own
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kOwnedSignInWaitMs));
  ASSERT_TRUE(session.DismissUpdateOffer());
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(kWeakPasswordAccount),
                                  session.sim().Password(kWeakPasswordAccount)))
      << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kOwnedSignInWaitMs)) << "signed in";
  ASSERT_TRUE(session.WaitForWindow("CModifyTipDlg", 30000)) << "the weak-password reminder";
  const realapp::Control main = session.probe().Window("CMainWnd").value();
  const realapp::Control reminder = session.probe().Window("CModifyTipDlg").value();

  realapp::OutsideClient outside;
  ASSERT_TRUE(outside.Open(session.x().Display(), &error)) << error;
  const std::optional<realapp::OutsideView> mainView = outside.View(main.window);
  const std::optional<realapp::OutsideView> reminderView = outside.View(reminder.window);
  ASSERT_TRUE(mainView && reminderView);
  EXPECT_EQ(outside.TransientFor(reminderView->xid), mainView->xid) << "the reminder names its owner";

  // The reminder's middle shows the reminder or the password-level tip the
  // sign-in puts over it, never the main window.
  const int x = reminder.rect.CentreX(), y = reminder.rect.CentreY();
  const auto reminderOnTop = [&] {
    const uint32_t top = session.screen().TopWindowAt(x, y);
    return top != 0 && top != main.window;
  };
  ASSERT_TRUE(realapp::WaitUntil(reminderOnTop, 10000)) << "the reminder opens on top; "
                                                         << session.SaveScreen("reminder-not-on-top");
  for (int raise = 0; raise < 3; ++raise) {
    SCOPED_TRACE(raise);
    ASSERT_TRUE(outside.Raise(mainView->xid));
    EXPECT_TRUE(realapp::WaitUntil(reminderOnTop, 5000))
        << "the reminder is above the raised main window again; " << session.SaveScreen("reminder-behind");
  }
  session.SaveScreen("reminder-above-raised-main");
}

}  // namespace
