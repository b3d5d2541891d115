// The main window's tabs are drawn in the window's own font whichever
// applications the account has: the app centre's pages, built into the
// main window when the account's applications come, declare fonts of their
// own under the ids the window's layout uses, and once made the tabs'
// texts smaller for an account with applications than for one without.
#include <gtest/gtest.h>

#include <string>

#include "realapp_harness.h"

namespace {

// The demonstration world's accounts: the first has the app centre's
// applications, the store clerk none.
constexpr int kAccountWithApplications = 0;
constexpr int kClerk = 2;

// The height of the light (text) pixels in a picture of a dark tab.
int TextHeight(const realapp::Image& tab) {
  const auto [first, last] = tab.RowsOfInk(120, true);
  return first < 0 ? 0 : last - first + 1;
}

// Signs `account` in and gives the height of the Playback tab's text once
// the account's applications (if any) have their pages.
int PlaybackTabTextHeight(int account, bool hasApplications) {
  realapp::Session session;
  realapp::Session::Options options;
  options.account = account;
  std::string error;
  EXPECT_TRUE(session.Start(options, &error)) << error;
  EXPECT_TRUE(session.WaitForWindow("CMainWnd", 60000)) << "signed in by hand-over";
  if (hasApplications) {
    EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Find("CashOverlayPage").has_value(); }, 60000))
        << "the app centre's pages were not built";
  }
  const realapp::Rect tab = session.probe().Find("BtnRecordReplay").value_or(realapp::Control{}).rect.Inset(2);
  EXPECT_FALSE(tab.Empty());
  if (tab.Empty()) return 0;
  int height = 0;
  realapp::WaitUntil(
      [&] {
        height = TextHeight(session.screen().Grab(tab));
        return height > 0;
      },
      10000);
  return height;
}

TEST(FrontdeskRealAppTitleFonts, TheTabsKeepTheWindowsFontWhenTheApplicationsPagesAreBuilt) {
  const int withApplications = PlaybackTabTextHeight(kAccountWithApplications, true);
  const int without = PlaybackTabTextHeight(kClerk, false);
  ASSERT_GT(without, 0);
  EXPECT_EQ(withApplications, without) << "the Playback tab's text is drawn smaller for an account with applications";
}

}  // namespace
