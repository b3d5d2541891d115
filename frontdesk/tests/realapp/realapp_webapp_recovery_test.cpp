// The event centre's page comes back by itself: the web process drawing it
// is killed, or the portal answers errors for a while, and the event host
// loads the page again until the portal draws it (the simulator's journal
// shows the page's table, the screen shows it inside the control).
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kRecoveryWebsiteService = 9;
// Generous: a loaded machine starts a web process and draws slowly, and
// the host pauses between its tries.
constexpr int kRecoveryPageWaitMs = 90000;

struct RecoveryCase {
  bool english;
  const char* title;  // the event centre's table
};

void PrintTo(const RecoveryCase& c, std::ostream* out) { *out << (c.english ? "English" : "Chinese"); }

class FrontdeskRealAppWebAppRecovery : public ::testing::TestWithParam<RecoveryCase> {
 protected:
  void SignIn() {
    realapp::Session::Options options;
    options.english = GetParam().english;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", 60000)) << "signed in by hand-over";
  }
  void OpenEventCentre() {
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnEventCenter"));
    ASSERT_TRUE(session_.Click("BtnEventCenter"));
  }
  // How often the page reported drawing the event centre's table so far.
  size_t TablesDrawn() {
    size_t drawn = 0;
    for (const Json::Value& event : session_.sim().JournalFor(kRecoveryWebsiteService, "/portal/event"))
      if (realapp::RequestValue(event, "kind") == "table" && realapp::RequestValue(event, "title") == GetParam().title)
        ++drawn;
    return drawn;
  }
  void ExpectTheTableDrawnAfter(size_t before, const std::string& what) {
    ASSERT_TRUE(realapp::WaitUntil([&] { return TablesDrawn() > before; }, kRecoveryPageWaitMs))
        << what << ": the event centre was not drawn again (" << session_.SaveScreen("not-drawn") << ")";
    ASSERT_TRUE(session_.WaitForControl("webAppDlg"));
    const realapp::Rect area = session_.probe().Find("webAppDlg")->rect;
    EXPECT_TRUE(realapp::WaitUntil(
        [&] { return realapp::ShowsTableOnWhite(session_.screen().Grab(area)); },
        30000))
        << what << ": the table on white (" << session_.SaveScreen("not-shown") << ")";
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppWebAppRecovery, AKilledWebProcessIsFollowedByThePageDrawnAgain) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ASSERT_NO_FATAL_FAILURE(OpenEventCentre());
  ASSERT_NO_FATAL_FAILURE(ExpectTheTableDrawnAfter(0, "opened"));
  pid_t host = -1;
  pid_t web = -1;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        host = realapp::DescendantProcess(session_.client().Pid(), "evhost");
        web = host > 0 ? realapp::DescendantProcess(host, "WebKitWebProcess") : -1;
        return web > 0;
      },
      30000))
      << "the event host " << host << " has no web process";
  const size_t before = TablesDrawn();
  ASSERT_EQ(kill(web, SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(ExpectTheTableDrawnAfter(before, "the web process killed"));
  EXPECT_EQ(realapp::DescendantProcess(session_.client().Pid(), "evhost"), host) << "the same event host";
  EXPECT_NE(realapp::DescendantProcess(host, "WebKitWebProcess"), web) << "a new web process";
}

TEST_P(FrontdeskRealAppWebAppRecovery, APortalAnsweringErrorsAtFirstIsDrawnOnceItAnswers) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  // The portal's page answers two errors before it answers the page.
  Json::Value fault(Json::objectValue);
  fault["service"] = kRecoveryWebsiteService;
  fault["method"] = "GET";
  fault["path"] = "/portal/";
  fault["kind"] = "html404";
  fault["times"] = 2;
  ASSERT_TRUE(session_.sim().Command("/fault", fault));
  ASSERT_NO_FATAL_FAILURE(OpenEventCentre());
  ASSERT_NO_FATAL_FAILURE(ExpectTheTableDrawnAfter(0, "the portal answering again"));
  size_t errors = 0;
  for (const Json::Value& entry : session_.sim().JournalFor(kRecoveryWebsiteService, "/portal/"))
    if (entry["status"].asInt() == 404) ++errors;
  EXPECT_EQ(errors, 2u) << "the page was asked for while the portal answered errors";
}

INSTANTIATE_TEST_SUITE_P(Languages, FrontdeskRealAppWebAppRecovery,
                         ::testing::Values(RecoveryCase{true, "Event centre"}, RecoveryCase{false, "事件中心"}),
                         [](const auto& info) { return std::string(info.param.english ? "English" : "Chinese"); });

}  // namespace
