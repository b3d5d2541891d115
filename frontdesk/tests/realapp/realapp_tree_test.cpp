// A store's channels open below it when the first channel pages of the
// sign-in got no answer (the client asks those pages again), and a store
// opened before its channels arrived shows every one's viewer count once
// they come.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kTreeSignInWaitMs = 60000;
// The sign-in asks this many channel pages at once.
constexpr int kPagesAskedAtOnce = 4;
// Harbour City Store 1's twelve channels carry this many names.
constexpr size_t kStoreChannelNames = 9;
// The width left of a group row's name that holds its arrow (open or
// closed).
constexpr int kArrowWidth = 30;

realapp::Rect ArrowOf(const realapp::Control& name) {
  return realapp::Rect{name.rect.left - kArrowWidth, name.rect.top, name.rect.left, name.rect.bottom};
}

// The shown group row of that name (its text is the name, three spaces
// and its counts).
std::optional<realapp::Control> GroupRow(realapp::Session& session, const std::string& name) {
  for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
    if (control.name == "GroupName" && control.visible && control.text.rfind(name + "   ", 0) == 0) return control;
  }
  return std::nullopt;
}

// Opens the store by a double click on its row, as OpenDemoStore does, and
// waits until its arrow looks like the open city's above it: with no
// channels yet, the arrow is all that shows the store open.
void OpenStoreWithoutChannels(realapp::Session& session) {
  const char* const store = "Harbour City Store 1";
  ASSERT_TRUE(session.OpenTreePath({"All stores", "East region", "Harbour City", store})) << session.Problem();
  const std::optional<realapp::Control> city = GroupRow(session, "Harbour City");
  const std::optional<realapp::Control> row = GroupRow(session, store);
  ASSERT_TRUE(city && row);
  const realapp::Image open = session.screen().Grab(ArrowOf(*city));
  ASSERT_GT(session.screen().Grab(ArrowOf(*row)).DiffersFrom(open), 0u) << "the store shows closed first";
  ASSERT_TRUE(session.DoubleClickText(store));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(ArrowOf(*row)).DiffersFrom(open) == 0; },
                                 kTreeSignInWaitMs))
      << "the store's arrow open; " << session.SaveScreen("store-not-open");
}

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

TEST(FrontdeskRealAppTree, AStoresChannelsOpenBelowItWhenTheFirstChannelPagesOfTheSignInWereDropped) {
  realapp::Session session;
  // Every page asked first loses its connection before an answer, as
  // requests that time out on a loaded machine do.
  Json::Value dropped(Json::objectValue);
  dropped["kind"] = "close";
  dropped["times"] = kPagesAskedAtOnce;
  std::string problem;
  ASSERT_TRUE(realapp::SignInWithFault(session, realapp::kChannelPagePath, dropped, &problem)) << problem;
  ASSERT_TRUE(session.DismissAnnouncement());

  ASSERT_TRUE(realapp::OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Entrance[", &problem))
      << problem << "; " << session.SaveScreen("no-channels");
  EXPECT_GT(session.sim().JournalFor(realapp::kSignInService, realapp::kChannelPagePath).size(), 0u)
      << "a page answered";
}

TEST(FrontdeskRealAppTree, AStoreOpenedBeforeItsChannelsArrivedShowsTheirViewerCountsWhenTheyCome) {
  realapp::Session session;
  // The channel pages' answers are held until the store is open (the
  // announcement comes with the channels, once they are released).
  Json::Value held(Json::objectValue);
  held["kind"] = "delay";
  held["delay_ms"] = 600000;
  std::string problem;
  ASSERT_TRUE(realapp::SignInWithFault(session, realapp::kChannelPagePath, held, &problem)) << problem;
  // The pages are released once the client has taken the double click: a
  // loaded client reads its input after the answers it has waiting, and the
  // announcement that comes with the channels would take the click.
  ASSERT_NO_FATAL_FAILURE(OpenStoreWithoutChannels(session));
  ASSERT_FALSE(session.probe().FindText("Entrance").has_value()) << "the channels came before the store opened";

  ASSERT_TRUE(session.sim().Command("/clear"));
  ASSERT_TRUE(session.sim().Command("/release"));
  // Every row, also while the announcement that comes with the channels is
  // still open: the counts that arrive with it are not held back by it.
  EXPECT_TRUE(realapp::WaitUntil([&] { return EveryRowShowsItsCount(ShownChannelRows(session)); }, kTreeSignInWaitMs))
      << "the rows' viewer counts: " << Joined(ShownChannelRows(session)) << session.SaveScreen("no-viewers");
}

}  // namespace
