// The client started a second time by the same user on the same data folder
// does not run twice: the second start brings the running client to the
// front and ends; the raised window shows its own pixels, not those of the
// window that covered it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_outside_x11.h"

namespace {

constexpr int kSecondStartSignInWaitMs = 60000;
constexpr int kSecondStartEndsMs = 30000;

class FrontdeskRealAppSecondStart : public ::testing::Test {
 protected:
  // The first client, signed in (its main window) or at its login dialog
  // with the update offer the demonstration world makes over it.
  void StartFirst(bool signIn) {
    realapp::Session::Options options;
    options.signIn = signIn;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    const char* window = signIn ? "CMainWnd" : "CLoginDlg";
    ASSERT_TRUE(session_.WaitForWindow(window, kSecondStartSignInWaitMs));
    mainClass_ = window;
    main_ = session_.probe().Window(window).value();
    ASSERT_TRUE(outside_.Open(session_.x().Display(), &error)) << error;
  }

  // Starts the client again as the same user would (no arguments, the same
  // data and runtime folders) and waits for that start to end.
  void StartAgainAndSeeItEnd() {
    realapp::ClientOptions options;
    options.display = session_.x().Display();
    options.serviceSettings = session_.sim().ClientSettingsFile();
    options.dataFolder = session_.client().DataFolder();
    options.runtimeFolder = session_.client().RuntimeFolder();
    std::string error;
    ASSERT_TRUE(second_.Start(options, &error)) << error;
    EXPECT_TRUE(realapp::WaitUntil([&] { return !second_.Running(); }, kSecondStartEndsMs))
        << "the second start ended; " << session_.SaveScreen("second-start-runs") << "\n"
        << second_.Output();
    EXPECT_TRUE(session_.client().Running()) << "the first client runs on";
  }

  // The running client's main window shows at its middle, whole, and it is
  // the only client window there is (ExpectOneClientWindow).
  void ExpectTheMainWindowInFront(const std::string& shot) {
    const int x = main_.rect.CentreX(), y = main_.rect.CentreY();
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == main_.window; }, 10000))
        << "the main window is in front; " << session_.SaveScreen(shot + "-not-in-front");
    ExpectOneClientWindow(shot);
  }

  void ExpectOneClientWindow(const std::string& shot) {
    const std::optional<realapp::Control> shown = session_.probe().Window(mainClass_);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->rect.Text(), main_.rect.Text()) << "at its size";
    int mainWindows = 0;
    for (const realapp::Control& window : session_.probe().Windows()) {
      if (window.className == "CMainWnd" || window.className == "CLoginDlg") ++mainWindows;
    }
    EXPECT_EQ(mainWindows, 1);
    session_.SaveScreen(shot);
  }

  realapp::Session session_;
  realapp::OutsideClient outside_;
  realapp::Client second_;
  realapp::Control main_;
  std::string mainClass_;
};

TEST_F(FrontdeskRealAppSecondStart, ASecondStartRaisesTheCoveredClientAndEnds) {
  ASSERT_NO_FATAL_FAILURE(StartFirst(true));
  // Where the idle cells are, taken first: from the raise on the test only
  // looks, as a request to the client's probe wakes it to paint.
  const std::vector<realapp::Control> cells = session_.VideoCells();
  ASSERT_FALSE(cells.empty());
  ASSERT_NE(outside_.Cover(main_.rect.Inset(-10)), 0u);
  const int x = main_.rect.CentreX(), y = main_.rect.CentreY();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == 0; }, 5000))
      << "another program's window covers the client";
  StartAgainAndSeeItEnd();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == main_.window; }, 10000))
      << "the main window is in front; " << session_.SaveScreen("covered-client-not-in-front");
  // The cells draw only when a picture comes: they show their own black
  // again, not what covered them.
  const auto coverShows = [&] {
    size_t covered = 0;
    for (const realapp::Control& cell : cells) {
      const realapp::Image shown = session_.screen().Grab(cell.rect.Inset(4));
      covered += static_cast<size_t>(
          std::count(shown.pixels.begin(), shown.pixels.end(), realapp::OutsideClient::kCoverColour));
    }
    return covered;
  };
  EXPECT_TRUE(realapp::WaitUntil([&] { return coverShows() == 0; }, 5000))
      << coverShows() << " pixels of the cells show the covering window; " << session_.SaveScreen("cells-covered");
  ExpectTheMainWindowInFront("covered-client-raised");
}

// At the login dialog with the update offer over it: the second start
// brings both forward, the offer still above the dialog (which it hides).
TEST_F(FrontdeskRealAppSecondStart, ASecondStartAtTheLoginDialogRaisesItWithTheUpdateOfferStillOnTop) {
  ASSERT_NO_FATAL_FAILURE(StartFirst(false));
  ASSERT_TRUE(session_.WaitForWindow("CCheckUpdateDlg", 30000)) << "the update offer";
  const realapp::Control offer = session_.probe().Window("CCheckUpdateDlg").value();
  realapp::Rect both = main_.rect;
  both.left = std::min(both.left, offer.rect.left);
  both.top = std::min(both.top, offer.rect.top);
  both.right = std::max(both.right, offer.rect.right);
  both.bottom = std::max(both.bottom, offer.rect.bottom);
  ASSERT_NE(outside_.Cover(both.Inset(-10)), 0u);
  const int x = offer.rect.CentreX(), y = offer.rect.CentreY();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == 0; }, 5000))
      << "another program's window covers the client";
  StartAgainAndSeeItEnd();
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().TopWindowAt(x, y) == offer.window; }, 10000))
      << "the update offer is in front; " << session_.SaveScreen("offer-not-in-front");
  ExpectOneClientWindow("login-dialog-raised");
}

}  // namespace
