// The real client under Xvfb against the simulator's demonstration world,
// signed in through its login dialog: with "Open the last videos again at
// start" on, a camera that played when the client ended is offered again
// at the next sign-in, when the service's announcement pop-up comes too.
// The question is not hidden behind the announcement: its OK button is the
// window on top where it is drawn, the user answers it and the camera plays
// again, and the announcement is shown after it all the same.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kRestoreSignInWaitMs = 60000;

class FrontdeskRealAppRestoreQuestion : public ::testing::Test {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.signIn = false;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
  }

  bool WindowShown(const std::string& windowClass) {
    return session_.probe().Window(windowClass).value_or(realapp::Control{}).visible;
  }

  void SignInAtTheLoginDialog() {
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kRestoreSignInWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer());
    ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kRestoreSignInWaitMs));
  }

  // The settings dialog from the title menu, "Open the last videos again at
  // start" ticked on its other-settings tab, then OK.
  void ReopenLastVideosAtStart() {
    ASSERT_TRUE(session_.OpenSettingsFromMenu()) << "the settings dialog; " << session_.SaveScreen("no-settings");
    ASSERT_TRUE(session_.ClickUntilShown("BtnParamSet", "CbxVedioTrade")) << "the other settings";
    if (!session_.probe().Find("CbxVedioTrade")->selected) {
      ASSERT_TRUE(session_.Click("CbxVedioTrade"));
    }
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("CbxVedioTrade")->selected; }, 5000));
    ASSERT_TRUE(session_.ClickIn("CCfgContainerDlg", "BtnApply"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CCfgContainerDlg"); }, 10000));
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppRestoreQuestion, TheRestoreQuestionIsOnTopOfTheAnnouncementAndAnsweredPlaysTheCameraAgain) {
  ASSERT_NO_FATAL_FAILURE(SignInAtTheLoginDialog());
  // The first sign-in's announcement, closed as a user closes it.
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("UpdatePopupDlg"); }, 30000)) << "the announcement";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickIn("UpdatePopupDlg", "close"); }, 10000));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !WindowShown("UpdatePopupDlg"); }, 10000));
  ASSERT_NO_FATAL_FAILURE(ReopenLastVideosAtStart());
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
  // The client ends, as at a shutdown, and starts again at its login dialog.
  std::string error;
  ASSERT_TRUE(session_.RestartClient(false, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(SignInAtTheLoginDialog());
  ASSERT_TRUE(realapp::WaitUntil([&] { return WindowShown("CMessageBoxDlg"); }, 30000))
      << "the restore question; " << session_.SaveScreen("no-question");
  // The announcement's answer has come by the time the live grid shows the
  // store list; the question stays on top of whatever came.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !session_.sim().JournalFor(16, "/common/log/bulletin/popup").empty(); }, 30000));
  std::optional<realapp::Control> ok;
  const auto okOnTop = [&] {
    ok = session_.probe().Find("OK");
    const uint32_t question = session_.probe().Window("CMessageBoxDlg").value_or(realapp::Control{}).window;
    return ok && ok->visible && session_.screen().TopWindowAt(ok->rect.CentreX(), ok->rect.CentreY()) == question;
  };
  ASSERT_TRUE(realapp::WaitUntil(okOnTop, 15000)) << "the question's OK button on top; "
                                                  << session_.SaveScreen("question-covered");
  // Still on top a moment later, once the announcement had its time to come.
  realapp::WaitUntil([&] { return WindowShown("UpdatePopupDlg"); }, 3000);
  ASSERT_TRUE(okOnTop()) << "the question's OK button covered; " << session_.SaveScreen("question-covered-later");
  session_.SaveScreen("question");
  const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect.Inset(8);
  session_.screen().Click(ok->rect.CentreX(), ok->rect.CentreY());
  ASSERT_TRUE(realapp::WaitUntil([&] { return !WindowShown("CMessageBoxDlg"); }, 10000)) << "the question answered";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Moves(cell, 1500); }, 30000))
      << "the camera plays again in its cell; " << session_.SaveScreen("not-restored");
  EXPECT_TRUE(realapp::WaitUntil([&] { return WindowShown("UpdatePopupDlg"); }, 30000))
      << "the announcement after the question; " << session_.SaveScreen("no-announcement");
}

}  // namespace
