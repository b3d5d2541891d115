// The real client under Xvfb against the simulator: the blacklist page of
// the app centre, opened by clicks. Over a world whose blacklisted persons
// all arrived long ago, the week the page opens on holds no arrival, and
// the page says so ("no data"), never that no blacklist was set up; nor
// does it when the service is out of reach, or when it fails the search
// alone and answers that the blacklist holds persons: the search failed,
// and it says that. Over the demonstration world, its store picker offers the stores
// that recognise faces, and the chosen stores are what the page then asks
// for.
#include <gtest/gtest.h>
#include <json/json.h>
#include <vexor/testsupport/temp_dir.h>

#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kFaceListWaitMs = 30000;
constexpr int kWebsiteService = 9;

class FrontdeskRealAppFaceList : public ::testing::Test {
 protected:
  // The demonstration world without its arrivals of the last days: the
  // persons stay on the blacklist through their older arrivals.
  std::string WorldWithoutRecentArrivals() {
    return realapp::EditedDemoWorld(temp_.File("world.json"), [](Json::Value& world) {
      Json::Value kept(Json::arrayValue);
      for (const Json::Value& arrival : world["faces"]["arrivals"]) {
        if (!arrival.isMember("time_offset") && !arrival.isMember("days_back")) kept.append(arrival);
      }
      world["faces"]["arrivals"] = kept;
    });
  }
  // The client started with `options`, the blacklist page opened from the
  // app centre.
  void OpenTheBlacklistPage(const realapp::Session::Options& options) {
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceList"));
    ASSERT_TRUE(session_.Click("BtnFaceList"));
  }
  // The page over the demonstration world, once it lists the week's arrivals.
  void OpenTheBlacklistPageOnTheWeeksArrivals() {
    ASSERT_NO_FATAL_FAILURE(OpenTheBlacklistPage({}));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts("LbBlackTime").empty(); }, kFaceListWaitMs))
        << "the week's arrivals; " << session_.SaveScreen("face-list-week");
  }
  bool Shown(const std::string& name) {
    const std::optional<realapp::Control> control = session_.probe().Find(name);
    return control && control->visible && !control->rect.Empty();
  }

  vextest::TempDir temp_;
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppFaceList, AWeekWithoutArrivalsShowsNoDataNotTheSetUpGuide) {
  realapp::Session::Options options;
  options.world = WorldWithoutRecentArrivals();
  ASSERT_FALSE(options.world.empty());
  ASSERT_NO_FATAL_FAILURE(OpenTheBlacklistPage(options));
  // The page opens on the last seven days: no arrival there, so it asks
  // whether the blacklist holds anyone and shows one of its two empty views.
  const bool answered =
      realapp::WaitUntil([&] { return Shown("htNoneBlack") || Shown("btnBlackSet"); }, kFaceListWaitMs);
  const std::string screen = session_.SaveScreen("face-list-empty-week");
  ASSERT_TRUE(answered) << "neither empty view came; " << screen;
  EXPECT_TRUE(Shown("htNoneBlack")) << "persons are on the blacklist: no arrival in the range; " << screen;
  EXPECT_FALSE(Shown("btnBlackSet")) << "the set-up guide, as if no blacklist existed; " << screen;
  EXPECT_TRUE(session_.ShownTexts("LbBlackTime").empty()) << "no row listed";
}

TEST_F(FrontdeskRealAppFaceList, TheStorePickerOffersTheFaceStoresAndTheQueryAsksForThem) {
  ASSERT_NO_FATAL_FAILURE(OpenTheBlacklistPageOnTheWeeksArrivals());
  ASSERT_TRUE(session_.ClickUntilShown("btnFaceListStores", "chkEmployee"));
  ASSERT_TRUE(session_.ChooseWholeChainInStorePicker(kFaceListWaitMs)) << session_.SaveScreen("store-picker");
  // The two stores of the world that recognise faces are chosen under the
  // chain, and the page asks for their arrivals alone.
  std::string label;
  const bool chosen = realapp::WaitUntil(
      [&] {
        label = session_.probe().Text("lbFaceListStores").value_or("");
        return !label.empty();
      },
      kFaceListWaitMs);
  const std::string screen = session_.SaveScreen("face-list-stores");
  ASSERT_TRUE(chosen) << "no store was chosen under the chain; " << screen;
  EXPECT_EQ(label, "choose 2 stores now") << screen;
  std::string asked;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<Json::Value> queries = session_.sim().JournalFor(kWebsiteService, "/face/get");
        asked = queries.empty() ? std::string() : realapp::RequestValue(queries.back(), "store_ids");
        return !asked.empty();
      },
      kFaceListWaitMs))
      << "no query for the chosen stores";
  EXPECT_EQ(asked, "2001,2002");
  EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts("LbBlackTime").empty(); }, kFaceListWaitMs))
      << "their arrivals listed; " << session_.SaveScreen("face-list-chosen");
}

TEST_F(FrontdeskRealAppFaceList, ASearchWhileTheServiceIsOutOfReachSaysItFailedNotThatNoBlacklistExists) {
  ASSERT_NO_FATAL_FAILURE(OpenTheBlacklistPageOnTheWeeksArrivals());
  // The face service goes away: its connections are refused, the arrivals'
  // query and the check whether a blacklist exists alike.
  Json::Value down(Json::objectValue);
  down["service"] = kWebsiteService;
  down["method"] = "POST";
  down["path"] = "/face/get";
  down["kind"] = "refuse";
  ASSERT_TRUE(session_.sim().Command("/fault", down));
  auto searchEnabled = [&] { return session_.probe().Find("btnQueryFaceList").value_or(realapp::Control{}).enabled; };
  ASSERT_TRUE(realapp::WaitUntil(searchEnabled, kFaceListWaitMs));
  ASSERT_TRUE(session_.Click("btnQueryFaceList"));
  const bool answered =
      realapp::WaitUntil([&] { return Shown("htNoneBlack") || Shown("btnBlackSet"); }, kFaceListWaitMs);
  const std::string screen = session_.SaveScreen("face-list-service-away");
  ASSERT_TRUE(answered) << "the page never came to an empty view; " << screen;
  EXPECT_FALSE(Shown("btnBlackSet")) << "the set-up guide, as if no blacklist existed; " << screen;
  EXPECT_TRUE(Shown("htNoneBlack")) << screen;
  EXPECT_EQ(session_.probe().Text("lbNoneBlackTip").value_or(""), "Request failed") << screen;
  EXPECT_TRUE(session_.ShownTexts("LbBlackTime").empty()) << "no row of the last answer stays";

  // The service back, the next search lists the week again.
  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_TRUE(realapp::WaitUntil(searchEnabled, kFaceListWaitMs));
  ASSERT_TRUE(session_.Click("btnQueryFaceList"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts("LbBlackTime").empty(); }, kFaceListWaitMs))
      << "the week's arrivals again; " << session_.SaveScreen("face-list-service-back");
}

TEST_F(FrontdeskRealAppFaceList, ASearchTheServiceFailsWhileItsBlacklistAnswersSaysTheSearchFailed) {
  ASSERT_NO_FATAL_FAILURE(OpenTheBlacklistPageOnTheWeeksArrivals());
  // Only the arrivals' query fails, once each way; the check whether a
  // blacklist exists is answered, and says it does.
  struct Case {
    const char* kind;
    int code;
  };
  const Case cases[] = {{"html404", 0}, {"non-json", 0}, {"service-code", 300001}};
  auto searchEnabled = [&] { return session_.probe().Find("btnQueryFaceList").value_or(realapp::Control{}).enabled; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Json::Value fault(Json::objectValue);
    fault["service"] = kWebsiteService;
    fault["method"] = "POST";
    fault["path"] = "/face/get";
    fault["kind"] = c.kind;
    if (c.code != 0) fault["code"] = c.code;
    fault["times"] = 1;
    ASSERT_TRUE(realapp::WaitUntil(searchEnabled, kFaceListWaitMs));
    ASSERT_TRUE(session_.sim().Command("/fault", fault));
    ASSERT_TRUE(session_.Click("btnQueryFaceList"));
    const bool answered = realapp::WaitUntil(
        [&] { return (Shown("htNoneBlack") || Shown("btnBlackSet")) && searchEnabled(); }, kFaceListWaitMs);
    const std::string screen = session_.SaveScreen(std::string("face-list-search-") + c.kind);
    ASSERT_TRUE(answered) << "the page never came to an empty view; " << screen;
    EXPECT_TRUE(Shown("htNoneBlack")) << screen;
    EXPECT_EQ(session_.probe().Text("lbNoneBlackTip").value_or(""), "Request failed")
        << "the range was never searched: no arrival is not known; " << screen;
    // The next search is answered and lists the week again.
    ASSERT_TRUE(session_.Click("btnQueryFaceList"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.ShownTexts("LbBlackTime").empty(); }, kFaceListWaitMs))
        << "the week's arrivals again; " << session_.SaveScreen(std::string("face-list-back-") + c.kind);
  }
}

}  // namespace
