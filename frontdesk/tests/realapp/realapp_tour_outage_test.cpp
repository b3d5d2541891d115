// The tour list of the real client when the service failed to give the
// user's tour groups at sign-in (every ask of the group list loses its
// connection, as when the service went down right after the sign-in): the
// tab shows no group while the service fails, and once it answers again
// the groups show when the user opens the tab, where they stayed missing
// until the next sign-in.
#include <gtest/gtest.h>
#include <json/json.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr char kTourGroupsPath[] = "/Round/groups";
constexpr char kTourGroup[] = "Opening round";  // a tour group of the world's first account
constexpr int kTourGroupsWaitMs = 30000;

bool TourGroupShows(realapp::Session& session) {
  const std::optional<realapp::Control> group = session.probe().FindText(kTourGroup);
  return group && group->visible && !group->rect.Empty();
}

TEST(FrontdeskRealAppTourOutage, GroupsTheServiceFailedToListAtSignInShowOnTheirTabOnceItAnswers) {
  realapp::Session session;
  Json::Value dropped(Json::objectValue);
  dropped["kind"] = "close";
  dropped["times"] = -1;
  std::string problem;
  ASSERT_TRUE(realapp::SignInWithFault(session, kTourGroupsPath, dropped, &problem)) << problem;
  ASSERT_TRUE(session.DismissAnnouncement());
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !session.sim().JournalFor(realapp::kSignInService, kTourGroupsPath).empty(); }, kTourGroupsWaitMs))
      << "the group list asked for";
  ASSERT_TRUE(session.Click("BtnPollList"));
  EXPECT_FALSE(realapp::WaitUntil([&] { return TourGroupShows(session); }, 3000))
      << "no group while the service fails; " << session.SaveScreen("groups-without-service");

  ASSERT_TRUE(session.sim().Command("/clear", Json::Value(Json::objectValue))) << "the service answers again";
  ASSERT_TRUE(session.Click("BtnDefaultList"));
  ASSERT_TRUE(session.Click("BtnPollList"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return TourGroupShows(session); }, kTourGroupsWaitMs))
      << "the groups show; " << session.SaveScreen("no-groups");
  session.SaveScreen("groups-back");
}

}  // namespace
