// A store's channels open below it when the first channel pages of the
// sign-in got no answer (the client asks those pages again), and a store
// opened before its channels arrived shows every one's viewer count once
// they come.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kTreeSignInWaitMs = 60000;
constexpr int kChannelPageService = 14;
constexpr char kChannelPagePath[] = "/FastDevice/flash_channel_list";
// The sign-in asks this many channel pages at once.
constexpr int kPagesAskedAtOnce = 4;
// Harbour City Store 1's twelve channels carry this many names.
constexpr size_t kStoreChannelNames = 9;

// The texts of the channel rows shown ("Entrance[0 people]", or "Entrance"
// while its viewer count has not come).
std::set<std::string> ShownChannelRows(realapp::Session& session) { return session.ShownTexts("employee"); }

bool EveryRowShowsItsCount(const std::set<std::string>& rows) {
  if (rows.size() < kStoreChannelNames) return false;
  for (const std::string& row : rows) {
    if (row.find('[') == std::string::npos) return false;
  }
  return true;
}

std::string Joined(const std::set<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "\"" + text + "\" ";
  return joined;
}

// Starts the client at its login dialog, puts `fault` on the channel
// pages and signs in through the dialog.
void SignInWithChannelPageFault(realapp::Session& session, Json::Value fault) {
  realapp::Session::Options options;
  options.signIn = false;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kTreeSignInWaitMs));
  ASSERT_TRUE(session.DismissUpdateOffer());
  fault["service"] = kChannelPageService;
  fault["method"] = "GET";
  fault["path"] = kChannelPagePath;
  ASSERT_TRUE(session.sim().Command("/fault", fault));
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(), session.sim().Password())) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kTreeSignInWaitMs));
}

TEST(FrontdeskRealAppTree, AStoresChannelsOpenBelowItWhenTheFirstChannelPagesOfTheSignInWereDropped) {
  realapp::Session session;
  // Every page asked first loses its connection before an answer, as
  // requests that time out on a loaded machine do.
  Json::Value dropped(Json::objectValue);
  dropped["kind"] = "close";
  dropped["times"] = kPagesAskedAtOnce;
  ASSERT_NO_FATAL_FAILURE(SignInWithChannelPageFault(session, dropped));
  ASSERT_TRUE(session.DismissAnnouncement());

  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Entrance[", &problem))
      << problem << "; " << session.SaveScreen("no-channels");
  EXPECT_GT(session.sim().JournalFor(kChannelPageService, kChannelPagePath).size(), 0u) << "a page answered";
}

TEST(FrontdeskRealAppTree, AStoreOpenedBeforeItsChannelsArrivedShowsTheirViewerCountsWhenTheyCome) {
  realapp::Session session;
  // The channel pages' answers are held until the store is open (the
  // announcement comes after the channels, once they are released).
  Json::Value held(Json::objectValue);
  held["kind"] = "delay";
  held["delay_ms"] = 600000;
  ASSERT_NO_FATAL_FAILURE(SignInWithChannelPageFault(session, held));
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session, "East region", "Harbour City", "Harbour City Store 1", &problem)) << problem;
  ASSERT_FALSE(session.probe().FindText("Entrance").has_value()) << "the channels came before the store opened";

  ASSERT_TRUE(session.sim().Command("/clear"));
  ASSERT_TRUE(session.sim().Command("/release"));
  // Every row, also while the announcement that comes with the channels is
  // still open: the counts that arrive with it are not held back by it.
  EXPECT_TRUE(realapp::WaitUntil([&] { return EveryRowShowsItsCount(ShownChannelRows(session)); }, kTreeSignInWaitMs))
      << "the rows' viewer counts: " << Joined(ShownChannelRows(session)) << session.SaveScreen("no-viewers");
}

}  // namespace
