// The real client under Xvfb against the simulator: the blacklist page of
// the app centre, opened by clicks, over a world whose blacklisted persons
// all arrived long ago. The week the page opens on holds no arrival, and
// the page says so ("no data"), never that no blacklist was set up.
#include <gtest/gtest.h>
#include <json/json.h>
#include <vexor/testsupport/temp_dir.h>

#include <fstream>
#include <string>

#include "realapp_harness.h"
#include "sim_start.h"

namespace {

constexpr int kFaceListWaitMs = 30000;

class FrontdeskRealAppFaceList : public ::testing::Test {
 protected:
  // The demonstration world without its arrivals of the last days: the
  // persons stay on the blacklist through their older arrivals.
  std::string WorldWithoutRecentArrivals() {
    Json::Value world;
    std::ifstream in(cloudsim::testing::WorldFile("demo"));
    in >> world;
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& arrival : world["faces"]["arrivals"]) {
      if (!arrival.isMember("time_offset") && !arrival.isMember("days_back")) kept.append(arrival);
    }
    world["faces"]["arrivals"] = kept;
    const std::string path = temp_.File("world.json");
    std::ofstream out(path);
    out << Json::writeString(Json::StreamWriterBuilder(), world);
    return out.good() && !kept.empty() ? path : std::string();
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
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceList"));
  ASSERT_TRUE(session_.Click("BtnFaceList"));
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

}  // namespace
