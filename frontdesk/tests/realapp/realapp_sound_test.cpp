// The operator's tools on a playing camera in the real client, over the
// demonstration world: its sound switched on from the cell's menu plays
// through the process's sound output (on the test's X server the null
// sink, whose counts the probe reads) at the volume the bar's slider sets,
// also switched on before the camera's capabilities came from the service;
// the PTZ pad of the PTZ camera reaches the service, pressed even before the
// camera's capabilities came from it; a local recording of a
// camera while many cells play keeps the camera's frame rate and size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "realapp_card_records.h"
#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kSoundSignInWaitMs = 60000;
constexpr int kBaseServiceJournal = 14;  // the simulator's base web service
constexpr char kPtzCamera[] = "50001";   // the first camera, "Fmix-K", turns
constexpr int kSilentAttenuation = -10000;
constexpr uint64_t kRecordedPictures = 200;  // eight seconds of a 25 fps camera

// What the probe says the process's null sinks were given.
struct SoundCounts {
  long soundWrites = -1;
  long writes = -1;
  long attenuation = 0;
};

class FrontdeskRealAppOperatorTools : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kSoundSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  SoundCounts Sound() {
    SoundCounts counts;
    std::istringstream answer(session_.probe().Request("sound"));
    std::string ok;
    answer >> ok >> counts.soundWrites >> counts.writes >> counts.attenuation;
    return counts;
  }

  // Picks "Sound on" from the first cell's menu; the counts once the
  // camera's sound reached the output, checked audible and not refused.
  SoundCounts SwitchSoundOnInFirstCell(const std::string& shot) {
    SoundCounts on;
    EXPECT_TRUE(realapp::PickFromCellMenu(session_, "VideoWnd0", "menu_change_sound")) << "the cell's \"Sound on\"";
    EXPECT_TRUE(realapp::WaitUntil([&] { return (on = Sound()).soundWrites > 20; }, 30000))
        << "the camera's sound reaches the output: " << on.soundWrites << " of " << on.writes << " writes; "
        << session_.SaveScreen(shot);
    EXPECT_GT(on.attenuation, kSilentAttenuation) << "audible";
    EXPECT_FALSE(session_.probe().Window("CMessageBoxDlg").value_or(realapp::Control{}).visible)
        << "a refusal: " << session_.SaveScreen(shot + "-refused");
    return on;
  }

  // The device tree down to the first store's channels: the chain's group
  // (its second row, once the list has loaded), the region, the city and
  // the store, whose double click lists its channels.
  void OpenTheFirstStore() {
    ASSERT_TRUE(session_.OpenChainGroup()) << "the chain's group in the device tree";
    for (const char* group : {"East region", "Harbour City"}) ASSERT_TRUE(session_.ClickText(group)) << group;
    ASSERT_TRUE(session_.DoubleClickText("Harbour City Store 1")) << "the store's row";
  }

  // The store's channel rows (its device rows down to the next group's
  // row), top to bottom, once the store lists every channel its label
  // counts ("Harbour City Store 1  11/12": 12); empty until then. Not told
  // by their viewer counts ("Entrance[0 people]"): those come a channel at
  // a time after the list, and on a loaded machine some never do.
  std::vector<realapp::Control> ChannelRows() {
    const std::vector<realapp::Control> controls = session_.probe().Controls("CMainWnd");
    std::optional<realapp::Control> store;
    for (const realapp::Control& control : controls) {
      if (control.visible && control.name == "GroupName" && control.text.rfind("Harbour City Store 1 ", 0) == 0)
        store = control;
    }
    const size_t slash = store ? store->text.rfind('/') : std::string::npos;
    if (slash == std::string::npos) return {};
    const size_t channels = std::strtoul(store->text.c_str() + slash + 1, nullptr, 10);
    // The store's own rows end at the next group's row.
    int end = std::numeric_limits<int>::max();
    for (const realapp::Control& control : controls) {
      if (control.visible && control.name == "GroupName" && control.rect.top > store->rect.top)
        end = std::min(end, control.rect.top);
    }
    std::vector<realapp::Control> rows;
    for (const realapp::Control& control : controls) {
      if (control.visible && control.name == "employee" && control.rect.top > store->rect.top &&
          control.rect.top < end)
        rows.push_back(control);
    }
    if (rows.size() != channels) return {};
    std::sort(rows.begin(), rows.end(),
              [](const realapp::Control& a, const realapp::Control& b) { return a.rect.top < b.rect.top; });
    return rows;
  }

  // Selects `cell` and double-clicks the store's channel row `row` (from 0)
  // into it; waits for its picture.
  void PlayChannelInCell(size_t row, const std::string& cell) {
    std::vector<realapp::Control> rows;
    ASSERT_TRUE(realapp::WaitUntil([&] { return (rows = ChannelRows()).size() > row; }, 60000))
        << "channel row " << row << " of the first store; " << session_.SaveScreen("no-channel-rows");
    ASSERT_TRUE(session_.Click(cell)) << cell;
    const realapp::Rect area = session_.probe().Find(cell)->rect.Inset(4);
    const realapp::Image empty = session_.screen().Grab(area);
    session_.screen().DoubleClick(rows[row].rect.CentreX(), rows[row].rect.CentreY());
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const realapp::Image picture = session_.screen().Grab(area);
          return picture.DiffersFrom(empty) > picture.pixels.size() / 4 && picture.DistinctColours() > 100;
        },
        60000))
        << "no picture in " << cell << "; " << session_.SaveScreen("no-picture");
  }

  // Shows the PTZ pad beside the playing cell and, once the pad stands
  // where it is laid out, holds its up button down as a user does; the
  // journal's PTZ moves that reached the service while it was held (up to
  // 30 s), then the button is released.
  std::vector<Json::Value> HoldPadUp() {
    if (!session_.probe().Find("BtnVideoUp").value_or(realapp::Control{}).visible) {
      EXPECT_TRUE(session_.Click("BtnShowRight"));
      EXPECT_TRUE(session_.WaitForControl("BtnVideoUp", 30000)) << "the PTZ pad";
    }
    realapp::Rect up{};
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const realapp::Rect last = up;
          up = session_.probe().Find("BtnVideoUp").value_or(realapp::Control{}).rect;
          return !up.Empty() && up.Text() == last.Text();
        },
        30000))
        << "the PTZ pad laid out";
    EXPECT_TRUE(session_.sim().ClearJournal());
    session_.screen().Move(up.CentreX(), up.CentreY());
    session_.screen().Press(1);
    std::vector<Json::Value> starts;
    realapp::WaitUntil(
        [&] { return !(starts = session_.sim().JournalFor(kBaseServiceJournal, "/ptz/ptz_start")).empty(); }, 30000);
    session_.screen().Release(1);
    return starts;
  }

  // The simulator's fault that holds the cameras' capabilities back for
  // eight seconds, as a loaded service does.
  static Json::Value SlowCapabilities() {
    Json::Value slow(Json::objectValue);
    slow["service"] = kBaseServiceJournal;
    slow["method"] = "GET";
    slow["path"] = "/device/device_model_list";
    slow["kind"] = "delay";
    slow["delay_ms"] = 8000;
    return slow;
  }

  std::string ClientLog() {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(session_.client().DataFolder() + "log/", ec)) {
      std::ifstream file(entry.path());
      text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
  }

  // The local recordings in `folder`.
  static std::vector<std::string> RecordingsIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() == ".mp4") files.push_back(entry.path().string());
    }
    return files;
  }

  uint64_t DecodedInFirstCell() {
    const std::vector<realapp::PictureCount> counts = session_.probe().Pictures();
    return counts.empty() ? 0 : counts.front().decoded;
  }

  static std::string Run(const std::string& command) { return realapp::CommandOutput(command); }

  // One value of ffprobe's "key=value" lines; "" when missing.
  static std::string Probed(const std::string& report, const std::string& key) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
  }

  // Before the simulator starts (SetUp), so no earlier than it reads its
  // world.
  const std::time_t simStarted_ = std::time(nullptr);
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppOperatorTools, SoundSwitchedOnFromTheCellsMenuPlaysAtTheVolumeTheBarSets) {
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstStore());
  ASSERT_NO_FATAL_FAILURE(PlayChannelInCell(0, "VideoWnd0"));
  // A cell starts muted: nothing is played.
  EXPECT_FALSE(realapp::WaitUntil([&] { return Sound().soundWrites > 0; }, 2000)) << "a muted cell plays sound";
  const SoundCounts on = SwitchSoundOnInFirstCell("sound-on");
  ASSERT_FALSE(HasFailure());
  // The log's writer thread gets to the line when a loaded machine lets it.
  EXPECT_TRUE(realapp::WaitUntil([&] { return ClientLog().find("through the null sink") != std::string::npos; }, 30000))
      << "the log names the output";

  // The bar's slider, enabled now, at a fifth of its way: 20 %, -13.98 dB.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("VolumnSlider").value_or(realapp::Control{}).enabled; },
                                 30000))
      << "the volume slider";
  const realapp::Rect slider = session_.probe().Find("VolumnSlider")->rect;
  session_.screen().Click(slider.left + slider.Width() / 5, slider.CentreY());
  SoundCounts quieter;
  EXPECT_TRUE(realapp::WaitUntil([&] { return (quieter = Sound()).attenuation < on.attenuation - 300; }, 30000))
      << "the volume applied: " << on.attenuation << " then " << quieter.attenuation;
  EXPECT_GT(quieter.attenuation, kSilentAttenuation);
  const long before = quieter.soundWrites;
  EXPECT_TRUE(realapp::WaitUntil([&] { return Sound().soundWrites > before + 8; }, 30000)) << "and it keeps playing";
}

// Sound switched on while the camera's capabilities are still on their way
// from a loaded service plays, as it does once they came.
TEST_F(FrontdeskRealAppOperatorTools, SoundSwitchedOnBeforeTheCapabilitiesArrivePlays) {
  ASSERT_TRUE(session_.sim().Command("/fault", SlowCapabilities()));
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstStore());
  ASSERT_NO_FATAL_FAILURE(PlayChannelInCell(0, "VideoWnd0"));
  SwitchSoundOnInFirstCell("sound-early");
}

TEST_F(FrontdeskRealAppOperatorTools, ThePtzPadOfThePtzCameraReachesTheService) {
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstStore());
  ASSERT_NO_FATAL_FAILURE(PlayChannelInCell(0, "VideoWnd0"));
  // Held like a user's press, then released: the move and, half a second
  // after the release, the stop.
  const std::vector<Json::Value> starts = HoldPadUp();
  ASSERT_FALSE(starts.empty()) << "no PTZ move reached the service; " << session_.SaveScreen("ptz-refused");
  std::vector<Json::Value> stops;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !(stops = session_.sim().JournalFor(kBaseServiceJournal, "/ptz/ptz_stop")).empty(); }, 30000))
      << "the stop after the release";
  const auto value = [](const Json::Value& entry, const std::string& name) {
    for (const Json::Value& pair : entry["query"]) {
      if (pair[0].asString() == name) return pair[1].asString();
    }
    return std::string();
  };
  EXPECT_EQ(value(starts.front(), "device_auto_id"), kPtzCamera);
  EXPECT_EQ(value(starts.front(), "type"), "1") << "up";
  EXPECT_EQ(starts.front()["status"].asInt(), 200);
  EXPECT_EQ(value(stops.front(), "device_auto_id"), kPtzCamera);
  EXPECT_FALSE(session_.probe().Window("CMessageBoxDlg").value_or(realapp::Control{}).visible)
      << "a refusal: " << session_.SaveScreen("ptz-notice");
}

// The pad pressed while the camera's capabilities are still on their way
// from the service (a loaded service answers late) still moves the camera.
TEST_F(FrontdeskRealAppOperatorTools, ThePtzPadPressedBeforeTheCapabilitiesArriveReachesTheService) {
  ASSERT_TRUE(session_.sim().Command("/fault", SlowCapabilities()));
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstStore());
  ASSERT_NO_FATAL_FAILURE(PlayChannelInCell(0, "VideoWnd0"));
  EXPECT_FALSE(HoldPadUp().empty()) << "no PTZ move reached the service; " << session_.SaveScreen("ptz-early");
  EXPECT_FALSE(session_.probe().Window("CMessageBoxDlg").value_or(realapp::Control{}).visible)
      << "a refusal: " << session_.SaveScreen("ptz-early-notice");
}

// Six cells play, so the watermark overlay sheds load on the screen; the
// recording of one of them still holds every picture of the camera, at its
// frame rate and about its bit rate.
TEST_F(FrontdeskRealAppOperatorTools, ALocalRecordingWhileSixCellsPlayKeepsTheCamerasFrameRateAndSize) {
  ASSERT_TRUE(session_.PickSplit(9)) << session_.Problem();
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstStore());
  for (size_t cell = 0; cell < 6; ++cell) {
    ASSERT_NO_FATAL_FAILURE(PlayChannelInCell(cell, "VideoWnd" + std::to_string(cell)));
  }
  ASSERT_TRUE(session_.Click("VideoWnd0"));
  if (!session_.probe().Find("BtnRecordVideo").value_or(realapp::Control{}).visible) {
    ASSERT_TRUE(session_.Click("BtnShowRight"));
    ASSERT_TRUE(session_.WaitForControl("BtnRecordVideo", 10000)) << "the video actions";
  }
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account() + "/recordsave/";
  ASSERT_TRUE(session_.Click("BtnRecordVideo"));
  // Eight seconds of the camera's stream, counted in the pictures the first
  // cell (the first window given pictures) decodes once the recording's
  // file is there, however long a loaded machine takes to bring them.
  ASSERT_TRUE(realapp::WaitUntil([&] { return !RecordingsIn(folder).empty(); }, 30000)) << "no recording in " << folder;
  const uint64_t recorded = DecodedInFirstCell();
  ASSERT_TRUE(realapp::WaitUntil([&] { return DecodedInFirstCell() >= recorded + kRecordedPictures; }, 120000))
      << "the first cell's pictures: " << DecodedInFirstCell() - recorded;
  ASSERT_TRUE(session_.Click("BtnRecordVideo")) << "stop";
  std::string file;
  std::string report;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<std::string> files = RecordingsIn(folder);
        if (files.empty()) return false;
        file = files.back();
        report = Run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                     "stream=width,height,r_frame_rate,nb_read_frames,duration,bit_rate -of default=noprint_wrappers=1 '" +
                     file + "' 2>&1");
        return !Probed(report, "nb_read_frames").empty() && Probed(report, "duration") != "N/A";
      },
      30000))
      << "no finished recording in " << folder << ": " << report;
  EXPECT_EQ(Probed(report, "r_frame_rate"), "25/1") << report;
  const double duration = std::stod(Probed(report, "duration"));
  const long frames = std::stol(Probed(report, "nb_read_frames"));
  // The recording starts at a key picture, before its file appeared or
  // after: it holds most of those eight seconds at least.
  EXPECT_GT(duration, 6.0) << report;
  EXPECT_NEAR(static_cast<double>(frames), duration * 25, 3) << "every picture of the camera: " << report;
  // The camera's clip of that picture size, as the simulator made it.
  const std::string clip = session_.sim().Ready()["device_chain"]["media_folder"].asString();
  std::string source;
  std::error_code ec;
  const std::string size = "-" + Probed(report, "width") + "x" + Probed(report, "height") + "-25fps-";
  for (const auto& entry : std::filesystem::directory_iterator(clip, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find("h264" + size) == 0 && entry.path().extension() == ".h264") source = entry.path().string();
  }
  ASSERT_FALSE(source.empty()) << "the camera's clip" << size << " in " << clip;
  const double sourceBits = static_cast<double>(std::filesystem::file_size(source)) * 8;
  const double sourceSeconds = std::stod(Run("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of "
                                             "default=noprint_wrappers=1:nokey=1 '" + source + "'")) / 25;
  const double ratio = std::stod(Probed(report, "bit_rate")) / (sourceBits / sourceSeconds);
  EXPECT_LT(ratio, 1.4) << "of the camera's bit rate: " << report;
  EXPECT_GT(ratio, 0.6) << "of the camera's bit rate: " << report;
}

// The seconds of the card's record the device test plays: at 1X its first
// pictures, three steady seconds and the sound switched on, then at 4X
// until the play time shows that pace, each step bounded.
constexpr int kDevicePlaySeconds = 300;
// How far the play time may run ahead of a pace's bound: the record's
// start at a key picture and the whole seconds the play time shows.
constexpr int kPaceSlackSeconds = 5;
// How far past any 2X pace the play time is to get at 4X.
constexpr int kAheadOf2XSeconds = 12;
// The seconds of the record the play time is watched over at 4X: an 8X
// play gets ten seconds past the 4X bound within them.
constexpr int kWatchedAt4XSeconds = 40;
constexpr int kFourTimesWaitMs = 90000;

// On the playback page a camera's record on the device (the Local
// source) plays with its sound from the bar's sound button, and at 4X:
// the speed button says so and the play time runs faster than 2X could
// take it and no faster than 4X, where at 1X it ran one second a second
// at most.
TEST_F(FrontdeskRealAppOperatorTools, ADeviceRecordSoundsFromTheBarAndPlayedAt4XItsTimeRunsFourTimesAsFast) {
  // Wide enough for the whole bar of play controls.
  if (session_.probe().Find("BtnMax").value_or(realapp::Control{}).visible) {
    ASSERT_TRUE(session_.Click("BtnMax"));
  }
  ASSERT_TRUE(session_.Click("BtnRecordReplay"));
  ASSERT_TRUE(session_.WaitForControl("ReplayWnd1")) << "the playback page";
  ASSERT_TRUE(session_.ClickUntilShown("BtnReVideoSource", "Local_Source"));
  ASSERT_TRUE(session_.Click("Local_Source"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnReVideoSource").value_or("") == "Local"; }, 5000));
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstStore());
  ASSERT_NO_FATAL_FAILURE(PlayChannelInCell(0, "ReplayWnd1"));
  // A normal record of the card about a quarter of an hour ago: one played
  // from inside a motion-detection stretch plays the motion list, whose
  // speed cannot change.
  std::string problem;
  const std::optional<std::time_t> normal = realapp::NormalCardRecordTime(
      std::atoll(kPtzCamera), std::time(nullptr) - 900, kDevicePlaySeconds, simStarted_, &problem);
  ASSERT_TRUE(normal) << problem;
  const int target = realapp::LocalDaySeconds(*normal);
  // The timeline dragged until that time lies near its middle, then
  // double-clicked where the pointer's time tip shows it.
  const realapp::Rect scale = session_.probe().Find("scale1")->rect;
  const auto centreTime = [&] { return realapp::DaySeconds(session_.probe().Text("BtnReplayTime").value_or("")); };
  const auto fromTarget = [&] { return realapp::DaySecondsAfter(target, centreTime()); };
  // Each drag starts a little beside the last one's start, so two presses
  // at one place are never taken for a double click (which plays there),
  // and the next starts once the middle shows where the last one took it.
  for (int step = 0; step < 40 && std::abs(fromTarget()) > 3600; ++step) {
    const int towards = fromTarget() > 0 ? 1 : -1;  // dragged right, the middle goes back in time
    const int x = scale.CentreX() + (step % 2 == 0 ? -10 : 10);
    const int before = centreTime();
    session_.screen().Move(x, scale.CentreY());
    session_.screen().Press(1);
    for (int moved = 1; moved <= 4; ++moved) session_.screen().Move(x + towards * moved * 2, scale.CentreY());
    session_.screen().Release(1);
    ASSERT_TRUE(realapp::WaitUntil([&] { return centreTime() != before; }, 15000))
        << "the timeline's middle after a drag: " << before << "; " << session_.SaveScreen("timeline-drag");
  }
  ASSERT_LE(std::abs(fromTarget()), 3600) << "the timeline's middle: " << centreTime() << " for " << target;
  const std::optional<int> clicked = realapp::DoubleClickTimelineAt(session_, "scale1", target, &problem);
  ASSERT_TRUE(clicked) << problem << "; " << session_.SaveScreen("timeline-tip");
  const auto clickedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("BtnReSpeed").value_or(realapp::Control{}).visible; },
                                 30000))
      << "the record plays; " << session_.SaveScreen("no-record");
  // The play time, in seconds of the record after the second clicked, and
  // the moment after its probe call: a client starved of the processor
  // shows its time late, never early, so a bound taken at that moment is
  // one the time cannot pass at a slower pace under any load.
  struct Reading {
    std::chrono::steady_clock::time_point at;
    int played = 0;
  };
  const auto reading = [&] {
    const int shown = centreTime();
    return Reading{std::chrono::steady_clock::now(), realapp::DaySecondsAfter(*clicked, shown)};
  };
  const auto secondsAfter = [](std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  // At 1X the record plays from the clicked second on, no faster than the
  // wall's clock.
  const auto within1X = [&](const Reading& now) {
    return now.played >= 0 && now.played <= secondsAfter(clickedAt, now.at) + kPaceSlackSeconds;
  };
  // The play time comes from the record once its first pictures played
  // (until then it shows the timeline's middle, which may run too): three
  // steady seconds of it.
  int steady = 0;
  std::string seen;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const Reading from = reading();
        realapp::WaitUntil([] { return false; }, 1000);
        const Reading to = reading();
        const double pace = (to.played - from.played) / secondsAfter(from.at, to.at);
        seen += std::to_string(to.played) + " ";
        steady = within1X(from) && within1X(to) && pace > 0.5 && pace < 2 ? steady + 1 : 0;
        return steady >= 3;
      },
      60000))
      << "the play time runs at 1X from the second clicked (" << *clicked << "): " << seen
      << session_.SaveScreen("play-time");
  EXPECT_EQ(session_.probe().Text("BtnReSpeed").value_or(""), "1X");
  // The bar's sound button plays the record's sound, and its slider wakes.
  ASSERT_EQ(Sound().soundWrites, 0) << "a playback starts muted";
  ASSERT_TRUE(session_.Click("BtnReplaySpeak"));
  SoundCounts sounding;
  EXPECT_TRUE(realapp::WaitUntil([&] { return (sounding = Sound()).soundWrites > 8; }, 30000))
      << "the record's sound: " << sounding.soundWrites << " of " << sounding.writes << " writes";
  EXPECT_TRUE(session_.probe().Find("ReplayVolumnSlider").value_or(realapp::Control{}).enabled) << "the volume slider";
  ASSERT_TRUE(session_.ClickUntilShown("BtnReSpeed", "respeed_4_1"));
  const Reading atTheAsk = reading();
  EXPECT_TRUE(within1X(atTheAsk)) << "the play time at 1X: " << atTheAsk.played << " s after "
                                  << secondsAfter(clickedAt, atTheAsk.at) << " s";
  // From the click on 4X on, a record at 2X would show at most two seconds
  // a second more; at 4X the time gets well past that, and never past four
  // seconds a second more from the most the 1X play could show when 4X was
  // asked (a record at 8X gets there). The play time is watched until it
  // ran well past the 2X bound and over kWatchedAt4XSeconds of the record.
  const auto askedAt = std::chrono::steady_clock::now();
  const double playedWhenAsked = secondsAfter(clickedAt, askedAt);
  ASSERT_TRUE(session_.Click("respeed_4_1"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnReSpeed").value_or("") == "4X"; }, 30000))
      << "the speed button; " << session_.SaveScreen("speed-label");
  const auto aheadOfPace = [&](const Reading& now, int speed, int slackSeconds) {
    return now.played - (playedWhenAsked + speed * secondsAfter(askedAt, now.at) + slackSeconds);
  };
  double mostAheadOf2X = -1e9;
  double mostAheadOf4X = -1e9;
  std::string shown4X;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const Reading now = reading();
        shown4X += std::to_string(now.played) + " ";
        mostAheadOf2X = std::max(mostAheadOf2X, aheadOfPace(now, 2, kPaceSlackSeconds));
        mostAheadOf4X = std::max(mostAheadOf4X, aheadOfPace(now, 4, 2 * kPaceSlackSeconds));
        if (mostAheadOf4X > 0) return true;
        return mostAheadOf2X >= kAheadOf2XSeconds && now.played - playedWhenAsked >= kWatchedAt4XSeconds;
      },
      kFourTimesWaitMs))
      << "the play time at 4X: at most " << mostAheadOf2X << " s past a 2X pace; " << shown4X
      << session_.SaveScreen("at-4x");
  EXPECT_LE(mostAheadOf4X, 0) << "the play time at 4X ran " << mostAheadOf4X << " s past a 4X pace: " << shown4X
                              << session_.SaveScreen("past-4x");
}

}  // namespace
