// A store's channels open below it when the first channel pages of the
// sign-in got no answer (the client asks those pages again), and a store
// opened before its channels arrived shows their viewer counts once they
// come.
#include <gtest/gtest.h>

#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kTreeSignInWaitMs = 60000;
constexpr int kChannelPageService = 14;
constexpr char kChannelPagePath[] = "/FastDevice/flash_channel_list";
// The sign-in asks this many channel pages at once.
constexpr int kPagesAskedAtOnce = 4;

TEST(FrontdeskRealAppTree, AStoresChannelsOpenBelowItWhenTheFirstChannelPagesOfTheSignInWereDropped) {
  realapp::Session session;
  realapp::Session::Options options;
  options.signIn = false;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kTreeSignInWaitMs));
  ASSERT_TRUE(session.DismissUpdateOffer());
  // Every page asked first loses its connection before an answer, as
  // requests that time out on a loaded machine do.
  Json::Value dropped(Json::objectValue);
  dropped["service"] = kChannelPageService;
  dropped["method"] = "GET";
  dropped["path"] = kChannelPagePath;
  dropped["kind"] = "close";
  dropped["times"] = kPagesAskedAtOnce;
  ASSERT_TRUE(session.sim().Command("/fault", dropped));
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(), session.sim().Password())) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kTreeSignInWaitMs));
  ASSERT_TRUE(session.DismissAnnouncement());

  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Entrance[", &problem))
      << problem << "; " << session.SaveScreen("no-channels");
  EXPECT_GT(session.sim().JournalFor(kChannelPageService, kChannelPagePath).size(), 0u) << "a page answered";
}

TEST(FrontdeskRealAppTree, AStoreOpenedBeforeItsChannelsArrivedShowsTheirViewerCountsWhenTheyCome) {
  realapp::Session session;
  realapp::Session::Options options;
  options.signIn = false;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kTreeSignInWaitMs));
  ASSERT_TRUE(session.DismissUpdateOffer());
  // The channel pages' answers are held until the store is open.
  Json::Value held(Json::objectValue);
  held["service"] = kChannelPageService;
  held["method"] = "GET";
  held["path"] = kChannelPagePath;
  held["kind"] = "delay";
  held["delay_ms"] = 600000;
  ASSERT_TRUE(session.sim().Command("/fault", held));
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(), session.sim().Password())) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kTreeSignInWaitMs));
  // (The announcement comes after the channels, once they are released.)
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session, "East region", "Harbour City", "Harbour City Store 1", &problem)) << problem;
  ASSERT_FALSE(session.probe().FindText("Entrance").has_value()) << "the channels came before the store opened";

  ASSERT_TRUE(session.sim().Command("/clear"));
  ASSERT_TRUE(session.sim().Command("/release"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().FindText("Entrance[").has_value(); }, kTreeSignInWaitMs))
      << "the channel's viewer count; " << session.SaveScreen("no-viewers");
}

}  // namespace
