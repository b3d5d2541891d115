// The activity reporter on a manual clock, signed in through the real
// web-API client against the simulator: what it reports is read back from
// the simulator's journal.
#include <gtest/gtest.h>
#include <json/json.h>

#include <apigate/apigate.h>
#include <apigate/result_ids.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "act_journal_support.h"
#include "activity/act_report.h"
#include "hub_test_support.h"
#include "sim_start.h"
#include "vexor/base/clock.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr int kStandard = 16;
constexpr int kMarking = 20;
constexpr const char* kReportPath = "/act/log/add";
constexpr const char* kSecondPath = "/dianjian/users/act/add";
constexpr int32_t kOffset = 100;  // server clock minus local clock
constexpr int32_t kWindow = 0x10001;

using actjournal::WaitFor;

// The process clock of these tests: a manual clock whose wall time can also
// be set back or forward on its own, as a user may set the computer's clock.
class TestClock final : public vexbase::IClock {
 public:
  TestClock() : manual_(vexbase::SystemClock().MonotonicMs(), vexbase::SystemClock().WallTimeMs()) {}
  uint64_t MonotonicMs() override { return manual_.MonotonicMs(); }
  int64_t WallTimeMs() override { return manual_.WallTimeMs() + wallShiftMs_.load(); }
  void SleepMs(uint32_t ms) override { manual_.SleepMs(ms); }
  void AdvanceMs(uint64_t ms) { manual_.AdvanceMs(ms); }
  void ShiftWallSeconds(int64_t seconds) { wallShiftMs_ += seconds * 1000; }
  int Sleepers() { return manual_.Sleepers(); }
  int32_t NowSeconds() { return static_cast<int32_t>(WallTimeMs() / 1000); }

 private:
  vexbase::ManualClock manual_;
  std::atomic<int64_t> wallShiftMs_{0};
};

// A player module that answers for one window.
class FakePlayer final : public IActPlayerInfo {
 public:
  int GetPlayingTime(int32_t window, int* isLive) override {
    *isLive = live;
    return window == kWindow ? played.load() : -1;
  }
  int GetStreamStatistic(int32_t window, int* functionOut) override {
    *functionOut = window == kWindow ? function : -1;
    return flow;
  }
  std::atomic<int> played{0};
  int live = 1;
  int function = 0;
  int flow = 0;
};

// A player whose reading waits until the test lets it go: the tick that
// reads it is held in the middle of its work.
class HeldPlayer final : public IActPlayerInfo {
 public:
  int GetPlayingTime(int32_t, int* isLive) override {
    *isLive = 1;
    ++readings;
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 300;
  }
  int GetStreamStatistic(int32_t, int* functionOut) override {
    *functionOut = 0;
    return 0;
  }
  std::atomic<int> readings{0};
  std::atomic<bool> released{false};
};

constexpr int kGbHost = 0;  // the GB28181 service is served on the domain service's host
constexpr char kGbDevice[] = "Gb34020000001320000005";

// A kept stream of the small world's GB28181 device: a live play, or (key
// 1) a download, with the keep-alive address its answer gave.
GB28181Session Session(int32_t key, const char* serial, int32_t storeId, int domainPort = 0) {
  GB28181Session session{};
  session.hPlayWnd = key;
  std::strncpy(session.achDeviceSn, serial, sizeof session.achDeviceSn - 1);
  std::strncpy(session.achSn, kGbDevice, sizeof session.achSn - 1);
  session.dwChannelId = 1;
  session.dwStoreId = storeId;
  if (key == 1) {
    session.nRate = 1;
    session.tStart = 1700000000;
  }
  std::snprintf(session.achKeepAliveUrl, sizeof session.achKeepAliveUrl, "127.0.0.1:%d/media_keep_alive?sn=%s",
                domainPort, kGbDevice);
  return session;
}

ActivityEntry Entry(int32_t kind, int32_t key, IActPlayerInfo* player = nullptr) {
  ActivityEntry entry;
  entry.kind = kind;
  entry.key = key;
  entry.channelId = 2;
  entry.deviceAutoId = 7;
  entry.tickCount = 1;
  entry.player = player;
  return entry;
}

class HubletActReport : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    vexbase::SetClock(&clock_);
    std::string error;
    // Plain http: the media servers' keep-alive is plain http.
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::PlainSmallWorld(), &error);
    ASSERT_TRUE(sim_) << error;
    ASSERT_NO_FATAL_FAILURE(actjournal::SignInSmallWorld());
    report_ = std::make_unique<CActReport>();
  }
  void TearDown() override {
    if (report_) {
      // The worker may sleep on the manual clock: stop it, then let it see
      // the stop.
      report_.reset();
    }
    Sdk_Free();
    sim_.reset();
    vexbase::SetClock(nullptr);
    // Threads of other libraries that sleep on the manual clock go back to
    // the system clock once woken.
    for (int i = 0; i < 100 && clock_.Sleepers() > 0; ++i) clock_.AdvanceMs(1000);
  }

  // Signs the reporter in with the server clock kOffset seconds ahead; the
  // wake event gives the first active tick at once.
  void Activate() {
    serverLogin_ = clock_.NowSeconds() + kOffset;
    report_->SetServerTime(serverLogin_);
    const uint64_t before = report_->CompletedTicks();
    report_->ReportLast(true);
    ASSERT_TRUE(WaitFor([&] { return report_->CompletedTicks() > before; }));
  }
  // Runs `count` worker ticks of one second each.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      const uint64_t before = report_->CompletedTicks();
      clock_.AdvanceMs(1000);
      report_->Nudge();
      ASSERT_TRUE(WaitFor([&] { return report_->CompletedTicks() > before; })) << "tick " << i;
    }
  }
  // Every record sent to `path` so far, in order, once at least `atLeast`
  // bodies arrived.
  std::vector<Json::Value> Sent(int service, const char* path, size_t atLeast = 1) {
    std::vector<Json::Value> records;
    // An entry is journaled before it is answered.
    const bool arrived = WaitFor([&] {
      const auto entries = sim_->JournalFor(service, path);
      return entries.size() >= atLeast && entries.back().answerStatus != 0;
    });
    EXPECT_TRUE(arrived) << path;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(service, path)) {
      Json::Value list;
      EXPECT_TRUE(Json::Reader().parse(entry.request.Value("data"), list)) << entry.request.Value("data");
      EXPECT_EQ(entry.answerStatus, 200);
      for (const Json::Value& record : list) records.push_back(record);
    }
    return records;
  }
  size_t Answered(int service, const char* path) {
    const auto entries = sim_->JournalFor(service, path);
    return std::count_if(entries.begin(), entries.end(), [](const auto& entry) { return entry.answerStatus != 0; });
  }
  size_t Bodies(int service = kStandard, const char* path = kReportPath) {
    return sim_->JournalFor(service, path).size();
  }
  static std::vector<std::string> Operations(const std::vector<Json::Value>& records) {
    std::vector<std::string> names;
    for (const Json::Value& record : records) names.push_back(record.get("operation", "-").asString());
    return names;
  }

  // Never destroyed: threads of other libraries may still sleep on it.
  TestClock& clock_ = *new TestClock;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  std::unique_ptr<CActReport> report_;
  int32_t serverLogin_ = 0;
};

// The batch rhythm is the process's (one for the client): its 300th tick
// is counted from the first tick of a process no earlier test ticked in.
TEST_F(HubletActReport, NothingIsSentBeforeTheServerTimeAndTheSignInWaitsForThe300thTick) {
  hubtest::InFreshProcess([&] {
    report_->AddDownloadReport({5, 2, 7, 0, 0, 1000, 2000});
    Tick(5);
    EXPECT_EQ(report_->PendingCount(), 1u) << "queued, though idle";
    Activate();
    EXPECT_EQ(report_->PendingCount(), 2u) << "the sign-in record is queued at the first active tick";
    Tick(298);
    EXPECT_EQ(Bodies(), 0u);
    Tick();
    const auto records = Sent(kStandard, kReportPath);
    ASSERT_EQ(Operations(records), (std::vector<std::string>{"download", "login"}));
    EXPECT_EQ(records[1]["is_finished"].asInt(), 0);
    EXPECT_EQ(records[1]["start_time"].asString(), actjournal::TimeText(serverLogin_));
    EXPECT_EQ(records[0]["download_start_time"].asString(), actjournal::TimeText(1000));
    EXPECT_EQ(records[0]["download_end_time"].asString(), actjournal::TimeText(2000));
    EXPECT_FALSE(records[0].isMember("login_time")) << "no sign-in was reported before it";
    const std::string mac = records[1].get("mac", "").asString();
    EXPECT_TRUE(mac.empty() || std::regex_match(mac, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}"))) << mac;
    EXPECT_EQ(report_->PendingCount(), 0u);
  });
}

TEST_F(HubletActReport, TenPendingRecordsGoAtTheNextTickAndTheFinalReportAtOnce) {
  Activate();
  for (int i = 0; i < 9; ++i) report_->AddDownloadReport({5, 2, 7, 0, 0, 1000 + i, 2000 + i});
  Tick();
  auto records = Sent(kStandard, kReportPath);
  ASSERT_EQ(records.size(), 10u);
  EXPECT_EQ(records[0]["operation"].asString(), "login");
  ActivityEntry dialog = Entry(kActSnapshot, 33);
  dialog.channelId = dialog.deviceAutoId = 0;  // the dialog carries no device
  report_->AddActReport(0, dialog);
  clock_.ShiftWallSeconds(5);
  report_->AddActReport(1, dialog);
  dialog.key = 34;
  report_->AddActReport(0, dialog);
  report_->AddActReport(2, dialog);  // ends without a report
  report_->ReportLast(false);
  records = Sent(kStandard, kReportPath, 2);
  ASSERT_EQ(records.size(), 12u);
  EXPECT_EQ(records[10]["operation"].asString(), "screenshot");
  EXPECT_EQ(records[10]["is_finished"].asInt(), 1);
  EXPECT_EQ(records[10]["start_time"].asString(), actjournal::TimeText(clock_.NowSeconds() - 5 + kOffset));
  EXPECT_EQ(records[10]["end_time"].asString(), actjournal::TimeText(clock_.NowSeconds() + kOffset));
  EXPECT_EQ(records[10]["login_time"].asString(), records[0]["start_time"].asString());
  EXPECT_EQ(records[11]["operation"].asString(), "login");
  EXPECT_EQ(records[11]["is_finished"].asInt(), 1);
  EXPECT_EQ(records[11]["end_time"].asString(), actjournal::TimeText(clock_.NowSeconds() + kOffset));
  // The worker ends; later events stay queued.
  ASSERT_TRUE(WaitFor([&] { return report_->RunState() == -1; }));
  report_->AddDownloadReport({5, 2, 7, 0, 0, 1, 2});
  EXPECT_EQ(report_->PendingCount(), 1u);
  EXPECT_EQ(Bodies(), 2u);
}

TEST_F(HubletActReport, ViewingIsReportedEvery300TicksAndWhenItStops) {
  FakePlayer player;
  player.flow = 64;
  Activate();
  const int32_t start = clock_.NowSeconds();
  report_->AddPlayReport(Entry(kActViewing, kWindow, &player));
  player.played = 1;
  Tick(299);
  EXPECT_EQ(Sent(kStandard, kReportPath).size(), 1u) << "the 300th tick sent the sign-in record alone";
  EXPECT_EQ(report_->PendingCount(), 0u);
  player.played = 300;
  Tick();
  EXPECT_EQ(report_->PendingCount(), 2u) << "the next sign-in record and the interim viewing record";
  clock_.ShiftWallSeconds(20);
  player.played = 320;
  report_->AddPlayReport(Entry(kActViewingStop, kWindow));
  report_->ReportLast(false);
  const auto records = Sent(kStandard, kReportPath, 2);
  ASSERT_EQ(Operations(records), (std::vector<std::string>{"login", "login", "view", "view", "login"}));
  const Json::Value& interim = records[2];
  EXPECT_EQ(interim["is_finished"].asInt(), 0);
  EXPECT_EQ(interim["start_time"].asString(), actjournal::TimeText(start + kOffset));
  EXPECT_EQ(interim["download_start_time"].asString(), actjournal::TimeText(start + kOffset)) << "live: the clock time";
  EXPECT_EQ(interim["download_end_time"].asString(), actjournal::TimeText(start + kOffset + 300));
  EXPECT_EQ(interim["flow"].asInt(), 64);
  const Json::Value& last = records[3];
  EXPECT_EQ(last["is_finished"].asInt(), 1);
  EXPECT_EQ(last["end_time"].asString(), actjournal::TimeText(clock_.NowSeconds() + kOffset));
  EXPECT_EQ(last["download_end_time"].asString(), actjournal::TimeText(start + kOffset + 320));
  EXPECT_EQ(last["device_auto_id"].asInt(), 7);
  EXPECT_EQ(last["channel_id"].asInt(), 2);
}

// The tests step the worker by its count of ticks: a tick counts once all
// it queued is there to be read.
TEST_F(HubletActReport, ATickIsCountedOnceItsRecordsAreQueued) {
  HeldPlayer player;
  Activate();
  report_->AddPlayReport(Entry(kActViewing, kWindow, &player));
  Tick(299);
  ASSERT_EQ(player.readings, 0) << "the viewing is read at its 300th tick";
  const uint64_t before = report_->CompletedTicks();
  clock_.AdvanceMs(1000);
  report_->Nudge();
  ASSERT_TRUE(WaitFor([&] { return player.readings > 0; }));
  EXPECT_EQ(report_->CompletedTicks(), before) << "the tick is still reading the player";
  player.released = true;
  ASSERT_TRUE(WaitFor([&] { return report_->CompletedTicks() > before; }));
  EXPECT_EQ(report_->PendingCount(), 2u) << "the next sign-in record and the interim viewing record";
  report_->AddPlayReport(Entry(kActViewingStop, kWindow));
}

TEST_F(HubletActReport, PlaybackRecordingAndAnUnknownWindow) {
  FakePlayer player;
  player.live = 0;
  player.played = 42;
  Activate();
  ActivityEntry playback = Entry(kActViewing, kWindow, &player);
  playback.mediaTime = 1600000000;  // the record's position
  report_->AddPlayReport(playback);
  report_->AddPlayReport(Entry(kActViewing, kWindow + 1, &player));  // a window the player does not know
  report_->AddRecordReport(Entry(kActRecording, kWindow));
  const int32_t start = clock_.NowSeconds();
  clock_.ShiftWallSeconds(30);
  report_->AddPlayReport(Entry(kActViewingStop, kWindow + 1));
  report_->AddPlayReport(Entry(kActViewingStop, kWindow));
  report_->AddRecordReport(Entry(kActRecordingStop, kWindow));
  report_->AddPlayReport(Entry(kActViewingStop, kWindow + 1));  // gone already
  report_->ReportLast(false);
  const auto records = Sent(kStandard, kReportPath);
  ASSERT_EQ(Operations(records), (std::vector<std::string>{"login", "view_record", "record_video", "login"}));
  EXPECT_EQ(records[1]["download_start_time"].asString(), actjournal::TimeText(1600000000)) << "no offset for a record";
  EXPECT_EQ(records[1]["download_end_time"].asString(), actjournal::TimeText(1600000042));
  EXPECT_EQ(records[2]["start_time"].asString(), actjournal::TimeText(start + kOffset));
  EXPECT_EQ(records[2]["download_start_time"].asString(), actjournal::TimeText(start + kOffset));
  EXPECT_EQ(records[2]["download_end_time"].asString(), actjournal::TimeText(start + kOffset + 30));
}

TEST_F(HubletActReport, MinimisingReportsEachViewingOnceAndRestoringStartsItAgain) {
  FakePlayer player;
  player.played = 10;
  Activate();
  report_->AddPlayReport(Entry(kActViewing, kWindow, &player));
  report_->AddActReportEx(true);
  report_->AddActReportEx(true);  // no change: nothing more
  EXPECT_EQ(report_->PendingCount(), 2u);
  Tick(400);
  EXPECT_EQ(report_->PendingCount(), 1u) << "flushed at the 300th tick; the sign-in record of the 301st waits";
  const size_t sentWhileMinimised = Sent(kStandard, kReportPath).size();
  EXPECT_EQ(sentWhileMinimised, 2u) << "no interim viewing while minimised";
  const int32_t restored = clock_.NowSeconds();
  report_->AddActReportEx(false);
  clock_.ShiftWallSeconds(7);
  report_->AddPlayReport(Entry(kActViewingStop, kWindow));
  report_->ReportLast(false);
  const auto records = Sent(kStandard, kReportPath, 2);
  ASSERT_EQ(Operations(records), (std::vector<std::string>{"login", "view", "login", "view", "login"}));
  EXPECT_EQ(records[1]["is_finished"].asInt(), 0);
  EXPECT_EQ(records[3]["start_time"].asString(), actjournal::TimeText(restored + kOffset)) << "a new start time";
}

TEST_F(HubletActReport, TheSecondEndpointGetsEachViewingPeriodOfTheCompany) {
  FakePlayer player;
  player.played = 10;
  Activate();
  report_->SetQuellinFlag(true);
  const int32_t start = clock_.NowSeconds();
  report_->AddPlayReport(Entry(kActViewing, kWindow, &player));
  report_->AddPlayReport(Entry(kActViewing, kWindow + 2, &player));
  clock_.ShiftWallSeconds(60);
  report_->AddPlayReport(Entry(kActViewingStop, kWindow + 2));
  EXPECT_EQ(Bodies(kMarking, kSecondPath), 0u) << "a viewing is still open";
  report_->AddPlayReport(Entry(kActViewingStop, kWindow));
  auto periods = Sent(kMarking, kSecondPath);
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0]["operation"].asString(), "view");
  EXPECT_EQ(periods[0]["is_finished"].asInt(), 1);
  EXPECT_EQ(periods[0]["start_time"].asString(), actjournal::TimeText(start + kOffset));
  EXPECT_EQ(periods[0]["end_time"].asString(), actjournal::TimeText(start + 60 + kOffset));
  // Minimising closes an open period, restoring opens the next one.
  report_->AddPlayReport(Entry(kActViewing, kWindow, &player));
  clock_.ShiftWallSeconds(5);
  report_->AddActReportEx(true);
  periods = Sent(kMarking, kSecondPath, 2);
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_EQ(periods[1]["end_time"].asString(), actjournal::TimeText(start + 65 + kOffset));
  report_->AddActReportEx(false);
  clock_.ShiftWallSeconds(3);
  report_->AddPlayReport(Entry(kActViewingStop, kWindow));
  periods = Sent(kMarking, kSecondPath, 3);
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods[2]["start_time"].asString(), actjournal::TimeText(start + 65 + kOffset));
  EXPECT_EQ(periods[2]["end_time"].asString(), actjournal::TimeText(start + 68 + kOffset));
}

struct ClockCase {
  const char* name;
  int64_t shiftSeconds;     // the wall clock moves by this after a good reading
  int64_t thenSeconds;      // and then by this
  bool acceptedAfterShift;  // a record built right after the shift
  bool acceptedAtTheEnd;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class HubletActReportClock : public HubletActReport, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(HubletActReportClock, ARecordIsBuiltOnlyWhileTheClockIsTrusted) {
  const ClockCase& c = GetParam();
  vexbase::DebugOutputCapture debug;
  Activate();
  report_->AddDownloadReport({5, 2, 7, 0, 0, 1, 2});  // a good reading
  const size_t base = report_->PendingCount();
  clock_.ShiftWallSeconds(c.shiftSeconds);
  report_->AddDownloadReport({5, 2, 7, 0, 0, 3, 4});
  EXPECT_EQ(report_->PendingCount(), base + (c.acceptedAfterShift ? 1 : 0));
  clock_.ShiftWallSeconds(c.thenSeconds);
  report_->AddDownloadReport({5, 2, 7, 0, 0, 5, 6});
  const size_t expected = base + (c.acceptedAfterShift ? 1 : 0) + (c.acceptedAtTheEnd ? 1 : 0);
  EXPECT_EQ(report_->PendingCount(), expected);
  size_t errors = 0;
  for (const std::string& line : debug.Lines()) errors += line == "[CActReport::GetCurrentTime] time err \n";
  EXPECT_EQ(errors, (c.acceptedAfterShift ? 0u : 1u) + (c.acceptedAtTheEnd ? 0u : 1u));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, HubletActReportClock,
    ::testing::Values(ClockCase{"steady", 5, 5, true, true},
                      ClockCase{"set_back_a_minute", -60, 30, false, false},
                      ClockCase{"set_back_then_past_the_last_reading", -60, 61, false, true},
                      ClockCase{"ahead_just_under_100_hours", 359999, 0, true, true},
                      ClockCase{"ahead_100_hours_stays_wrong", 360000, 3600, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HubletActReport, ReportsTheServiceRefusedGoWithTheNextBatch) {
  Activate();
  for (int i = 0; i < 9; ++i) report_->AddDownloadReport({5, 2, 7, 0, 0, 1000 + i, 2000 + i});
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", kReportPath}, cloudsim::Fault::Refuse());
  Tick();
  EXPECT_EQ(report_->PendingCount(), 0u) << "handed to the web-API client";
  sim_->ClearScripts();
  report_->ReportLast(false);
  // The final report may go out before the refused attempt has ended; a
  // later report then carries the refused ones. One is asked for each time
  // the one before it was answered, never more: a report asked for at every
  // look would crowd the web-API client and the service for as long as the
  // wait lasts.
  std::vector<Json::Value> records;
  size_t answeredBefore = 0;
  ASSERT_TRUE(WaitFor([&] {
    records.clear();
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kStandard, kReportPath)) {
      Json::Value list;
      Json::Reader().parse(entry.request.Value("data"), list);
      for (const Json::Value& record : list) records.push_back(record);
    }
    if (records.size() >= 11) return true;
    const size_t answered = Answered(kStandard, kReportPath);
    if (answered > answeredBefore) {
      answeredBefore = answered;
      const std::vector<SdkActReportItem> none;
      Sdk_Report_Act(&none);
    }
    return false;
  })) << records.size() << " records in " << Bodies() << " bodies";
  EXPECT_EQ(records.size(), 11u) << "the refused batch and the final record, each once";
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const Json::Value& r) { return r["operation"] == "download"; }), 9);
}

TEST_F(HubletActReport, GbSessionsAreKeptAliveEvery30TicksAndAskedForLossEvery10WithAWarning) {
  const int port = sim_->Port(kGbHost);
  Activate();
  report_->UpdateGbSession(Session(kWindow, "dev-a", 0, port));
  report_->UpdateGbSession(Session(1, "dev-a", 0, port));  // a download of the same device
  report_->UpdateGbSession(Session(kWindow, "dev-a", 0, port));  // replaces, not appended
  ASSERT_EQ(report_->GbSessions().size(), 2u);
  report_->SetGbSessionWarning(Session(1, "dev-a", 302));
  report_->SetGbSessionWarning(Session(1, "dev-b", 9));  // no such session
  Tick(60);
  // An entry is journaled before it is answered.
  ASSERT_TRUE(WaitFor([&] {
    return Answered(kGbHost, "/media_keep_alive") >= 4 && Answered(kGbHost, "/gb28181/device/loss_rate_get") >= 6;
  }));
  std::vector<std::string> beats;
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kGbHost, "/media_keep_alive")) {
    EXPECT_EQ(entry.request.Value("sn"), kGbDevice);
    EXPECT_EQ(entry.answerStatus, 200);
    beats.push_back(entry.request.Value("type") + "/" + entry.request.Value("keep_live"));
  }
  std::sort(beats.begin(), beats.end());
  EXPECT_EQ(beats, (std::vector<std::string>{"download/true", "download/true", "live/true", "live/true"}));
  const auto losses = sim_->JournalFor(kGbHost, "/gb28181/device/loss_rate_get");
  EXPECT_EQ(losses.size(), 6u) << "only the download has a store: no warning, no loss-rate query";
  for (const cloudsim::JournalEntry& entry : losses) EXPECT_EQ(entry.request.Value("store_id"), "302");
  EXPECT_TRUE(sim_->JournalFor(kGbHost, "/gb28181/device/protocol/get").empty())
      << "the reporter's repeated queries skip the protocol check";

  sim_->ClearJournal();
  report_->CloseGbSession("dev-a", true);
  report_->CloseGbSession("dev-a", true);  // none left: nothing sent
  ASSERT_EQ(report_->GbSessions().size(), 1u);
  EXPECT_EQ(report_->GbSessions()[0].hPlayWnd, kWindow) << "the play session stays";
  report_->CloseGbSessionByHandle(kWindow);
  EXPECT_TRUE(report_->GbSessions().empty());
  ASSERT_TRUE(WaitFor([&] {
    return sim_->JournalFor(kGbHost, "/media_keep_alive").size() >= 2 &&
           sim_->JournalFor(kGbHost, "/gb28181/device/close_video").size() >= 2;
  }));
  beats.clear();
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kGbHost, "/media_keep_alive")) {
    beats.push_back(entry.request.Value("type") + "/" + entry.request.Value("keep_live"));
  }
  std::sort(beats.begin(), beats.end());
  EXPECT_EQ(beats, (std::vector<std::string>{"download/false", "live/false"})) << "each closing heartbeat lets go";
  std::vector<std::string> closes;
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kGbHost, "/gb28181/device/close_video")) {
    closes.push_back(entry.request.Value("live"));
  }
  std::sort(closes.begin(), closes.end());
  EXPECT_EQ(closes, (std::vector<std::string>{"1", "3"})) << "the play and the download are closed";
}

}  // namespace
