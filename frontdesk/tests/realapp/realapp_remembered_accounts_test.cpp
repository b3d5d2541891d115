// Two remembered accounts in the real client's login dialog: the first one
// signed in comes up after a restart; the cross beside the account box,
// with another remembered account typed over the one picked, removes the
// account the box shows, and after a restart the other is still offered.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_login.h"

namespace {

TEST(FrontdeskRealAppRememberedAccounts, TheCrossRemovesTheAccountTheBoxShowsNotTheOnePickedBefore) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session));
  std::string error;
  const std::string first = session.sim().Account(0), second = session.sim().Account(1);
  ASSERT_TRUE(session.SubmitLogin(first, session.sim().Password(0))) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd")) << "the first account signed in, so it is remembered";
  ASSERT_TRUE(session.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg"));
  ASSERT_TRUE(session.DismissUpdateOffer());
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == first; }, 10000));
  ASSERT_TRUE(session.SubmitLogin(second, session.sim().Password(1))) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd")) << "the second account signed in";
  ASSERT_TRUE(session.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg"));
  ASSERT_TRUE(session.DismissUpdateOffer());
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == first; }, 10000))
      << "the first remembered account comes up picked";

  // The second account typed over the first, then the cross.
  ASSERT_TRUE(session.Click("CbAccount"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return realapp::AccountRowShown(session, 1); }, 10000)) << "both accounts offered";
  ASSERT_TRUE(session.screen().Key("a", true));
  ASSERT_TRUE(session.screen().Type(second));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == second; }, 10000));
  ASSERT_TRUE(session.Click("BtnClearAccount"));
  ASSERT_TRUE(session.WaitForWindow("CClearAccountDlg")) << "the removal is asked about";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("CClearAccountDlg", "BtnOk"); }, 10000));
  // The box takes typing again once the question is answered and the
  // account removed.
  ASSERT_TRUE(session.TypeInto("CbAccount", "")) << session.Problem();

  ASSERT_TRUE(session.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg"));
  ASSERT_TRUE(session.DismissUpdateOffer());
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == first; }, 10000))
      << "the account not removed is still remembered; " << session.SaveScreen("first-gone");
  ASSERT_TRUE(session.Click("CbAccount"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return realapp::AccountRowShown(session, 0); }, 10000));
  EXPECT_FALSE(realapp::AccountRowShown(session, 1)) << "the removed account is offered no more; " << session.SaveScreen("two-rows");
}

}  // namespace
