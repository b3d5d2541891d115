// A page the user opens right after signing in stays open when the sign-in's
// business-account answer comes later: the answer opens the live view only
// while the user has not gone elsewhere. The service holds that answer
// while the user clicks Playback, then gives it; the screen must still show
// Playback. Both sign-in routes: the login dialog and the hand-over.
#include <gtest/gtest.h>

#include <cloudsim/services.h>
#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kChosenPageSignInWaitMs = 60000;
constexpr char kHeldBusinessAccountPath[] = "/billing/account/payment_deadline";
// The client notes each business-account answer its main window takes.
constexpr char kBusinessAccountTaken[] = "[OnBusinessAccount]";
// The selected main tab's underline.
constexpr uint32_t kTabUnderline = 0xFF860D;

struct SignInRoute {
  const char* name;
  bool handOver;  // the launcher's sign-in, else the user's in the login dialog
};

class FrontdeskRealAppSignInPage : public ::testing::TestWithParam<SignInRoute> {
 protected:
  // The next answer of that request waits until the test releases it.
  bool Hold(int service, const char* path) {
    Json::Value fault(Json::objectValue);
    fault["service"] = service;
    fault["method"] = "GET";
    fault["path"] = path;
    fault["kind"] = "delay";
    fault["delay_ms"] = 600000;
    fault["times"] = 1;
    return session_.sim().Command("/fault", fault);
  }

  void SignIn() {
    realapp::Session::Options options;
    options.signIn = false;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kChosenPageSignInWaitMs));
    // The sign-in of the world's billed user asks for its business
    // account, whose answer is held.
    ASSERT_TRUE(Hold(cloudsim::kStandardService, kHeldBusinessAccountPath));
    if (GetParam().handOver) {
      ASSERT_TRUE(session_.RestartClient(true, &error)) << error;
    } else {
      ASSERT_TRUE(session_.DismissUpdateOffer()) << "the world's newer client is offered and cancelled";
      ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    }
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kChosenPageSignInWaitMs)) << "signed in";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return !session_.sim().JournalFor(cloudsim::kStandardService, kHeldBusinessAccountPath).empty(); },
        kChosenPageSignInWaitMs))
        << "the business account is asked for and held";
    // The announcement of a sign-in of the user's own comes a while after
    // the main window; closed first, it does not cover the tabs the test
    // reads.
    if (!GetParam().handOver) {
      ASSERT_TRUE(session_.DismissAnnouncement()) << session_.SaveScreen("no-announcement");
    }
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppSignInPage, PlaybackClickedBeforeTheBusinessAccountAnswerStaysShown) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ASSERT_TRUE(session_.client().LogLines(kBusinessAccountTaken).empty()) << "the answer is still held";

  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("scale1")) << "the playback page";
  const std::optional<realapp::Control> main = session_.probe().Window("CMainWnd");
  const std::optional<realapp::Control> playbackTab = session_.probe().Find("BtnRecordReplay");
  const std::optional<realapp::Control> liveTab = session_.probe().Find("BtnRealVideo");
  const std::optional<realapp::Control> downloadTab = session_.probe().Find("BtnDownload");
  const std::optional<realapp::Control> timeline = session_.probe().Find("scale1");
  ASSERT_TRUE(main && playbackTab && liveTab && downloadTab && timeline);
  // What the user sees of the playback page: the selected tab's orange
  // underline below Playback and not below Live, and the timeline where
  // the live page has its black video cells.
  const auto playbackShown = [&] {
    realapp::Screen& screen = session_.screen();
    return screen.Grab(playbackTab->rect).Share(kTabUnderline, 24) > 0.02 &&
           screen.Grab(liveTab->rect).Share(kTabUnderline, 24) < 0.005 &&
           screen.Grab(timeline->rect).Share(0x000000, 8) < 0.2;
  };
  // The pointer leaves the tabs, so that none shows its hover colour.
  session_.screen().Move(main->rect.CentreX(), main->rect.top + 4);
  ASSERT_TRUE(realapp::WaitUntil(playbackShown, 10000)) << session_.SaveScreen("no-playback");
  const realapp::Image download = session_.screen().Grab(downloadTab->rect);
  session_.SaveScreen("playback-clicked");

  ASSERT_TRUE(session_.sim().Command("/release"));
  ASSERT_TRUE(
      realapp::WaitUntil([&] { return !session_.client().LogLines(kBusinessAccountTaken).empty(); }, kChosenPageSignInWaitMs))
      << "the main window took the business account; " << session_.SaveScreen("no-answer");
  // The pointer over the Download tab lights its text; that paint comes
  // after the answer's, so once it shows, whatever the answer changed on
  // screen shows too.
  session_.screen().Move(downloadTab->rect.CentreX(), downloadTab->rect.CentreY());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.screen().Grab(downloadTab->rect).DiffersFrom(download) > 0; }, 10000))
      << "the Download tab lights under the pointer; " << session_.SaveScreen("no-hover");
  EXPECT_TRUE(playbackShown()) << "Playback is still shown; " << session_.SaveScreen("after-the-answer");
}

INSTANTIATE_TEST_SUITE_P(Routes, FrontdeskRealAppSignInPage,
                         ::testing::Values(SignInRoute{"Password", false}, SignInRoute{"HandOver", true}),
                         [](const ::testing::TestParamInfo<SignInRoute>& info) { return std::string(info.param.name); });

}  // namespace
