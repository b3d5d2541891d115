// The activity reports of viewed windows, with the player module on the
// bed answering the reporter's questions from its facade: a viewing ended
// through the module's stop reaches the simulator's activity log with the
// seconds the facade played and the tour's stream statistic.
#include <gtest/gtest.h>
#include <json/json.h>

#include <apigate/apigate.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "activity/act_journal_support.h"
#include "activity/act_report.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"
#include "sim_start.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr int kActivityService = 16;
constexpr const char* kActivityPath = "/act/log/add";
constexpr int32_t kServerAhead = 100;  // server clock minus local clock
constexpr uint32_t kViewedWnd = 0x20001;
constexpr int32_t kViewedSeconds = 30;

struct ViewedCase {
  const char* name;
  int32_t state;
  int64_t position;   // the record's start for a playback, else 0
  int32_t playingMs;  // what the facade reports
  int64_t statistic;
  const char* operation;
  int played;  // seconds in the report
  int flow;
  int function;
};

void PrintTo(const ViewedCase& c, std::ostream* out) { *out << c.name; }

class QzSdkActivityTest : public ::testing::TestWithParam<ViewedCase> {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    bed_ = std::make_unique<playerbed::PlayerBed>();
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::PlainSmallWorld(), &error);
    ASSERT_TRUE(sim_) << error;
    ASSERT_NO_FATAL_FAILURE(actjournal::SignInSmallWorld());
  }
  void TearDown() override {
    Sdk_Free();
    bed_.reset();  // the module ends the process's reporter
    sim_.reset();
  }
  int64_t NowSeconds() { return bed_->loop().clock().WallTimeMs() / 1000; }
  // Signs the reporter in with the server's clock ahead; its first tick
  // follows at once.
  void Activate(CActReport& reporter) {
    reporter.SetServerTime(static_cast<int32_t>(NowSeconds() + kServerAhead));
    const uint64_t before = reporter.CompletedTicks();
    reporter.ReportLast(true);
    ASSERT_TRUE(actjournal::WaitFor([&] { return reporter.CompletedTicks() > before; }));
  }
  // The records the activity log received, once the final report's body
  // was answered.
  std::vector<Json::Value> Logged() {
    EXPECT_TRUE(actjournal::WaitFor([&] {
      const auto entries = sim_->JournalFor(kActivityService, kActivityPath);
      return !entries.empty() && entries.back().answerStatus != 0;
    }));
    std::vector<Json::Value> records;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kActivityService, kActivityPath)) {
      Json::Value list;
      EXPECT_TRUE(Json::Reader().parse(entry.request.Value("data"), list)) << entry.request.Value("data");
      for (const Json::Value& record : list) records.push_back(record);
    }
    return records;
  }

  std::unique_ptr<playerbed::PlayerBed> bed_;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

TEST_P(QzSdkActivityTest, AViewingStoppedThroughTheModuleIsReportedWithWhatTheFacadePlayed) {
  const ViewedCase c = GetParam();
  CQzSdk& module = bed_->module();
  PlayWndInfo window = playertest::Window(kViewedWnd, "AQID", "viewed", c.state);
  window.nChannelIndex = 2;
  window.nDeviceAutoId = 7;
  window.llPlayTime = c.position;
  bed_->AddPlaying(window);
  playerbed::FakeElement element;
  element.playingMs = c.playingMs;
  element.statistic = c.statistic;
  bed_->native().PutElement(NativeKeyOf(window), element);

  CActReport& reporter = *CActReport::GetInstance();
  Activate(reporter);
  // The viewing entry the module's play start gives the reporter.
  ActivityEntry viewing;
  viewing.kind = kActViewing;
  viewing.key = static_cast<int32_t>(kViewedWnd);
  viewing.channelId = window.nChannelIndex;
  viewing.deviceAutoId = window.nDeviceAutoId;
  viewing.mediaTime = static_cast<int32_t>(c.position);
  viewing.tickCount = 1;
  viewing.player = &module.ActPlayerInfo();
  const int64_t start = NowSeconds();
  reporter.AddPlayReport(viewing);
  bed_->loop().clock().AdvanceMs(kViewedSeconds * 1000);
  ASSERT_EQ(module.StopPlayerWindow(WindowHandle(kViewedWnd), 0), 0);
  reporter.ReportLast(false);

  const std::vector<Json::Value> records = Logged();
  ASSERT_EQ(records.size(), 3u) << "sign-in, viewing, final sign-in";
  const Json::Value& view = records[1];
  EXPECT_EQ(view["operation"].asString(), c.operation);
  EXPECT_EQ(view["is_finished"].asInt(), 1);
  EXPECT_EQ(view["device_auto_id"].asInt(), 7);
  EXPECT_EQ(view["channel_id"].asInt(), 2);
  EXPECT_EQ(view["start_time"].asString(), actjournal::TimeText(start + kServerAhead));
  EXPECT_EQ(view["end_time"].asString(), actjournal::TimeText(start + kViewedSeconds + kServerAhead));
  const int64_t mediaStart = c.position != 0 ? c.position : start + kServerAhead;
  EXPECT_EQ(view["download_start_time"].asString(), actjournal::TimeText(mediaStart));
  EXPECT_EQ(view["download_end_time"].asString(), actjournal::TimeText(mediaStart + c.played));
  EXPECT_EQ(view.get("flow", 0).asInt(), c.flow);
  EXPECT_EQ(view.get("function", 0).asInt(), c.function);
  EXPECT_EQ(bed_->native().CallsOf("stopPlay").size(), 1u) << "the module stopped the player after asking it";
}

// The facade counts milliseconds; the report counts started seconds.
INSTANTIATE_TEST_SUITE_P(
    Windows, QzSdkActivityTest,
    ::testing::Values(ViewedCase{"Live", em_RVC, 0, 27'400, 0, "view", 28, 0, 0},
                      ViewedCase{"Playback", em_Playback, 1'600'000'000, 29'000, 0, "view_record", 30, 0, 0},
                      ViewedCase{"Tour", em_GroupTour, 0, 12'000, 4096, "view", 13, 4096, CQzSdk::kTourControlAppId}),
    [](const ::testing::TestParamInfo<ViewedCase>& info) { return std::string(info.param.name); });

}  // namespace
