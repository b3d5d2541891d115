// The login dialog's keyboard as a user meets it on a second start: the
// remembered account's list lies over the top of the password box, the
// user types the account again (the list stays, offering it) and clicks the
// middle of the password box, where the list has its margin below its row.
// That press took nothing and left the list open, so the password typed
// next went, shown in clear, into the account box.
#include <gtest/gtest.h>

#include <string>

#include "realapp_harness.h"
#include "realapp_login.h"

namespace {

// The account box as drawn, without its outer pixels (the hover border).
realapp::Image AccountBoxPixels(realapp::Session& session, const realapp::Rect& box) {
  return session.screen().Grab(box.Inset(3));
}

TEST(FrontdeskRealAppLoginFocus, TheRememberedAccountRetypedThenAClickIntoThePasswordBoxTakesThePasswordMasked) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session));
  std::string error;
  const std::string account = session.sim().Account(0), password = session.sim().Password(0);
  ASSERT_TRUE(session.SubmitLogin(account, password)) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd")) << "signed in once, so the account is remembered";
  ASSERT_TRUE(session.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg"));
  ASSERT_TRUE(session.DismissUpdateOffer());

  const realapp::Rect accountBox = session.probe().Find("CbAccount").value_or(realapp::Control{}).rect;
  const realapp::Rect passwordBox = session.probe().Find("EditPwd").value_or(realapp::Control{}).rect;
  ASSERT_FALSE(accountBox.Empty());
  ASSERT_FALSE(passwordBox.Empty());
  ASSERT_TRUE(session.Click("CbAccount"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return realapp::AccountRowShown(session); }, 10000)) << "the remembered account's list";
  for (size_t left = session.probe().Text("CbAccount").value_or("").size(); left > 0; --left)
    ASSERT_TRUE(session.screen().Key("BackSpace"));
  ASSERT_TRUE(session.screen().Type(account));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == account; }, 10000));
  // Its rows are built anew after each key and laid out on the next pass.
  ASSERT_TRUE(realapp::WaitUntil([&] { return realapp::AccountRowShown(session); }, 10000))
      << "the list still offers the account typed; " << session.SaveScreen("no-list");
  const realapp::Image passwordBefore = session.screen().Grab(passwordBox.Inset(3));

  session.screen().Click(passwordBox.CentreX(), passwordBox.CentreY());
  // Typed on even when it failed: what the keys do then is the fault seen.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Find("EditPwd").value_or(realapp::Control{}).focused; },
                                 10000))
      << "the click into the password box took nothing; " << session.SaveScreen("password-click-lost");
  EXPECT_TRUE(realapp::WaitUntil([&] { return !realapp::AccountRowShown(session); }, 10000)) << "the list closes";
  // The account box as the user sees it once the list is gone, then the
  // password typed: the box must not change.
  realapp::Image accountShown;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const realapp::Image now = AccountBoxPixels(session, accountBox);
        const bool settled = !accountShown.Empty() && now.DiffersFrom(accountShown) == 0;
        accountShown = now;
        return settled;
      },
      10000));
  ASSERT_TRUE(session.screen().Type(password));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("EditPwd") == password; }, 10000))
      << "the password box holds \"" << session.probe().Text("EditPwd").value_or("?").size() << "\" characters; "
      << session.SaveScreen("password-lost");
  EXPECT_EQ(session.probe().Text("CbAccount"), account) << "the account box took typing meant for the password";
  EXPECT_EQ(AccountBoxPixels(session, accountBox).DiffersFrom(accountShown), 0u)
      << "the account box shows more than the account; " << session.SaveScreen("account-box-changed");
  EXPECT_GT(session.screen().Grab(passwordBox.Inset(3)).DiffersFrom(passwordBefore), 0u)
      << "the password box shows its masking";
  session.SaveScreen("password-masked");
  ASSERT_TRUE(session.Click("BtnLogin"));
  EXPECT_TRUE(session.WaitForWindow("CMainWnd")) << session.SaveScreen("not-signed-in");
}

}  // namespace
