// The player command thread end to end: the facade over the real media
// libraries plays GB28181 links and their audio links from the simulator's
// media server into a headless window, driven only through posted commands;
// the open events reach a module of the driver window on the GUI thread
// (this test's thread) with the window they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "QZNativeSDK.h"
#include "cloudsim/media_server.h"
#include "hub_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/play/player_module.h"
#include "player_fixture.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

constexpr uint32_t kBlue = 0x2060C0;

// Player tasks and the events' first word carry a window as 32 bits, so handles are cut to that
// size before they are compared.
uint32_t HandleOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

size_t Count(vexbase::DebugOutputCapture& capture, const std::string& text) {
  const std::vector<std::string> lines = capture.Lines();
  // Compares whole lines, so `text` must include the closing line break, unlike the endings given
  // to FacadeSaid.
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

// A line of the facade's own log ends with `text`.
bool FacadeSaid(vexbase::DebugOutputCapture& capture, const std::string& text) {
  const std::vector<std::string> lines = capture.Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
  });
}

// The "entry" lines of the command thread, in the order they were written.
std::vector<std::string> EntryLines(vexbase::DebugOutputCapture& capture) {
  std::vector<std::string> entries;
  for (const std::string& line : capture.Lines()) {
    // The prefix is 24 characters and " entry\n" is 7, which leaves the command's name:
    // "PlayerModule::DispEvent Pause entry\n" has 36 characters, and the 5 from position 24 are
    // "Pause".
    if (line.rfind("PlayerModule::DispEvent ", 0) == 0 && line.find(" entry\n") != std::string::npos)
      entries.push_back(line.substr(24, line.size() - 24 - 7));
  }
  return entries;
}

class PlayerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(CreateQZNativeSDKInstance(&sdk_));
    hubtest::JoinDriver(&probe_);
    window_ = playertest::MakeVideoWindow(320, 240);
    ASSERT_TRUE(playertest::MakeColourClip(dir_.File("blue.ts"), kBlue, 320, 240, 8.0));
  }
  void TearDown() override {
    // The module goes first because its thread works with the SDK instance and the window released
    // below. A test that has already reset it loses nothing here.
    module_.reset();
    DestroyQZNativeSDKInstance(&sdk_);
    DestroyWindow(window_);
    server_.Stop();
  }

  PlayerTask TaskFor(const std::string& source, const std::string& audio = "") {
    PlayerTask task;
    task.window = HandleOf(window_);
    task.sdk = sdk_;
    task.playMode = kPlayModeGbLink;
    // snprintf cuts a URL that is too long for the field and still terminates it. Without `audio`
    // the task keeps the audioUrl it was constructed with.
    std::snprintf(task.sourceUrl, sizeof task.sourceUrl, "%s", server_.Url(source).c_str());
    if (!audio.empty()) std::snprintf(task.audioUrl, sizeof task.audioUrl, "%s", server_.Url(audio).c_str());
    return task;
  }
  // The task is passed by pointer and is often a temporary that ends with this call, so the
  // pointer is no use to the command thread later.
  void Post(int32_t command, const PlayerTask& task) { module_->PostCommand(command, &gb_, &task); }
  size_t EventsOf(int id) {
    size_t count = 0;
    // The first word of an event names its window. Counting by window as well as id covers every
    // start in window_, whichever device channel it was for.
    for (const hubtest::ProbeCall& call : probe_.Calls()) count += call.id == id && static_cast<uint32_t>(call.firstWord) == HandleOf(window_);
    return count;
  }
  bool Shows(uint32_t colour) {
    // Samples the middle of the 320 x 240 window and allows a difference of 24, since decoded
    // video does not give back the exact colour.
    return vextest::WaitUntil(
        [&] { return playertest::NearColour(playertest::PixelAt(window_, 160, 120), colour, 24); }, 20000);
  }
  bool StateBecomes(int32_t state) {
    return hubtest::PumpUntil([&] { return module_->StateOf(gb_) == state; }, 20000);
  }

  vextest::TempDir dir_;
  // Built from dir_'s path, so dir_ must stay declared before it. The clips that tests write into
  // that folder are the ones the server hands out.
  cloudsim::MediaServer server_{dir_.path()};
  playertest::CapturedAudio audio_;
  hubtest::ProbeModule probe_{{EV_PLAYER_2940, EV_PLAYER_2941}};
  IQZNativeSDK* sdk_ = nullptr;
  HWND window_ = nullptr;
  const DeviceChannel gb_{"gb-51", 1, QZ_LINK_GB28181};
  // Same device and channel as gb_, with only the link type different: the audio link is looked up
  // as a player of its own.
  const DeviceChannel audioLink_{"gb-51", 1, QZ_LINK_AUDIO};
  std::unique_ptr<PlayerModule> module_ = std::make_unique<PlayerModule>();
};

TEST_F(PlayerCommands, StartPauseResumeAppendReplaceAndStopRunInOrderOnRealLinks) {
  ASSERT_TRUE(playertest::MakeToneClip(dir_.File("tone.mp3"), 6.0));
  ASSERT_TRUE(playertest::MakeToneClip(dir_.File("tone2.mp3"), 6.0));
  vexbase::DebugOutputCapture capture;

  PlayerTask start = TaskFor("blue.ts", "tone.mp3");
  start.audioStartSeconds = 2;
  Post(PlayerModule::kStartPlayer, start);
  // Waiting for exactly one event before looking at the state gives the later count of 2 a known
  // starting point.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return EventsOf(EV_PLAYER_2940) == 1; }, 20000));
  ASSERT_TRUE(StateBecomes(PlayerModule::kPlaying));
  ASSERT_TRUE(Shows(kBlue));
  EXPECT_NE(sdk_->getMediaPlayer(&audioLink_), nullptr) << "the audio link is open beside the video link";
  // The task gives the audio start in seconds and the facade logs milliseconds: 2 becomes 2000,
  // and the append below turns 1 into 1000.
  EXPECT_TRUE(FacadeSaid(capture, "appendLink VexMSFrom _url:" + server_.Url("tone.mp3") + ", _seek_ms:2000"));
  // The probe notes the thread that called it. It has to be this one, although the command ran on
  // the module's own thread.
  for (const hubtest::ProbeCall& call : probe_.Calls()) EXPECT_EQ(call.threadId, GetCurrentThreadId());

  Post(PlayerModule::kPause, start);
  ASSERT_TRUE(StateBecomes(PlayerModule::kPaused));
  // Full screen and volume are taken from the queue and dropped; a start of
  // the paused window only resumes it.
  Post(PlayerModule::kSetFullScreen, start);
  Post(PlayerModule::kSetPlayVolume, start);
  Post(PlayerModule::kStartPlayer, start);
  ASSERT_TRUE(StateBecomes(PlayerModule::kPlaying));
  const int32_t resumedAt = sdk_->getPlayingTime(&gb_);
  EXPECT_TRUE(vextest::WaitUntil([&] { return sdk_->getPlayingTime(&gb_) > resumedAt + 500; }, 20000))
      << "the clock moves again";

  PlayerTask append = TaskFor("blue.ts", "tone2.mp3");
  append.audioStartSeconds = 1;
  Post(PlayerModule::kAppendPlay, append);
  EXPECT_TRUE(vextest::WaitUntil(
      [&] { return FacadeSaid(capture, "appendLink VexMSFrom _url:" + server_.Url("tone2.mp3") + ", _seek_ms:1000"); },
      20000));

  // Replaced at play time 3 s and speed level 3, which is eight times the
  // clock's speed.
  PlayerTask replace = TaskFor("blue.ts", "tone2.mp3");
  replace.startSeconds = 3;
  replace.speedLevel = 3;
  Post(PlayerModule::kReplacePlay, replace);
  EXPECT_TRUE(vextest::WaitUntil(
      [&] { return FacadeSaid(capture, "controlLink player_speed=3 clock_speed=8.0 !"); }, 20000));
  // Checked without waiting: the replaceLink line has to be written before the controlLink line
  // that was just awaited.
  EXPECT_TRUE(FacadeSaid(capture, "replaceLink url=" + server_.Url("blue.ts") + " time=3 s !"));

  Post(PlayerModule::kStop, replace);
  // Stop is only queued, so the links may be checked for absence once this wait has returned.
  EXPECT_TRUE(module_->WaitStopped(gb_));
  EXPECT_EQ(module_->StateOf(gb_), PlayerModule::kStopped);
  EXPECT_EQ(sdk_->getMediaPlayer(&gb_), nullptr) << "the link is gone";
  EXPECT_EQ(sdk_->getMediaPlayer(&audioLink_), nullptr) << "and its audio link";

  // A stopped window is neither paused nor stopped again; a start opens it
  // anew.
  Post(PlayerModule::kPause, start);
  Post(PlayerModule::kStop, start);
  Post(PlayerModule::kStartPlayer, start);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return EventsOf(EV_PLAYER_2940) == 2; }, 20000));
  ASSERT_TRUE(StateBecomes(PlayerModule::kPlaying));
  EXPECT_TRUE(Shows(kBlue));
  Post(PlayerModule::kStop, start);
  EXPECT_TRUE(module_->WaitStopped(gb_));
  EXPECT_EQ(EventsOf(EV_PLAYER_2941), 0u);

  // Entry lines are written for each command taken from the queue, including the ones without
  // effect: the dropped full screen and volume, and the second Pause and Stop on a stopped window.
  const std::vector<std::string> expected = {"StartPlayer", "Pause",      "SetFullScreen", "SetPlayVolume",
                                             "StartPlayer", "appendPlay", "ReplacePlay",   "Stop",
                                             "Pause",       "Stop",       "StartPlayer",   "Stop"};
  EXPECT_EQ(EntryLines(capture), expected);
  // Three starts but two opens: the start of the paused window resumed it and opened nothing.
  EXPECT_EQ(Count(capture, "player_open out\n"), 2u);
  // The last command may still be finishing when WaitStopped returns, so its out line is waited
  // for.
  EXPECT_TRUE(vextest::WaitUntil([&] { return Count(capture, "PlayerModule::DispEvent out\n") == expected.size(); }))
      << "each command ends with its out line";
}

TEST_F(PlayerCommands, ALinkOnlyStartPlaysMutedAndAFailedOpenReports2941AndLeavesNothing) {
  Post(PlayerModule::kStartPlayer, TaskFor("blue.ts"));
  ASSERT_TRUE(StateBecomes(PlayerModule::kPlaying));
  ASSERT_TRUE(Shows(kBlue));
  Post(PlayerModule::kStop, TaskFor("blue.ts"));
  EXPECT_TRUE(module_->WaitStopped(gb_));

  // A device stream with an audio link, but no network to reach the
  // device: the start fails when the audio link is open already; the
  // start was told as the open began, and its failure follows.
  const DeviceChannel other{"gb-51-other", 2, 1};
  PlayerTask failing = TaskFor("blue.ts", "tone.mp3");
  failing.playMode = 0;
  module_->PostCommand(PlayerModule::kStartPlayer, &other, &failing);
  // Searches by id alone, as this is the only failing start in the test.
  ASSERT_TRUE(hubtest::PumpUntil([&] {
    for (const hubtest::ProbeCall& call : probe_.Calls())
      if (call.id == EV_PLAYER_2941) return true;
    return false;
  }, 20000));
  // A failed start leaves no window entry at all, whereas a stopped one stays known as kStopped.
  EXPECT_EQ(module_->StateOf(other), PlayerModule::kNoWindow);
  const DeviceChannel otherAudio{"gb-51-other", 2, QZ_LINK_AUDIO};
  EXPECT_EQ(sdk_->getMediaPlayer(&otherAudio), nullptr) << "the audio link opened for it was closed";
  EXPECT_EQ(sdk_->getMediaPlayer(&other), nullptr);
  // Both starts used the same window, so the count holds one for the clip that played and one for
  // the start that failed.
  EXPECT_EQ(EventsOf(EV_PLAYER_2940), 2u) << "each start is told as its open begins";
  const std::vector<int> ids = probe_.Ids();
  ASSERT_GE(ids.size(), 2u);
  // The last two events prove the order: the start is told first and the failure after it.
  EXPECT_EQ(ids[ids.size() - 2], EV_PLAYER_2940);
  EXPECT_EQ(ids.back(), EV_PLAYER_2941);
}

TEST_F(PlayerCommands, WaitStoppedReturnsAtOnceWithoutAWindowAndGivesUpAtItsBound) {
  EXPECT_TRUE(module_->WaitStopped(gb_)) << "nothing plays";
  Post(PlayerModule::kStartPlayer, TaskFor("blue.ts"));
  ASSERT_TRUE(StateBecomes(PlayerModule::kPlaying));
  Post(PlayerModule::kPause, TaskFor("blue.ts"));
  ASSERT_TRUE(StateBecomes(PlayerModule::kPaused));
  {
    // No stop was posted: the wait ends when the manual clock has passed
    // its bound.
    vextest::ScopedManualClock clock;
    std::atomic<bool> returned{false};
    // Nobody else moves the manual clock, so this thread does: 100 ms of clock time for about 2 ms
    // of real time, which passes the 3000 ms bound after some 30 steps.
    std::thread mover([&] {
      while (!returned) {
        clock->AdvanceMs(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    EXPECT_FALSE(module_->WaitStopped(gb_, 3000));
    // Must be set before the join, or the mover would loop forever. The join in turn must come
    // before the scope ends, because the mover still uses `clock`.
    returned = true;
    mover.join();
  }
  // Giving up changes nothing: the window is still paused and a later Stop works as usual, now on
  // the normal clock again.
  EXPECT_EQ(module_->StateOf(gb_), PlayerModule::kPaused);
  Post(PlayerModule::kStop, TaskFor("blue.ts"));
  EXPECT_TRUE(module_->WaitStopped(gb_));
  EXPECT_EQ(sdk_->getMediaPlayer(&gb_), nullptr);
}

TEST_F(PlayerCommands, TeardownJoinsTheThreadAndDropsWhatNeverRan) {
  vexbase::DebugOutputCapture capture;
  // Fifty commands 10 ms apart would need about half a second, and the reset follows at once, so
  // most are still queued when the thread is joined.
  for (int i = 0; i < 50; ++i) Post(PlayerModule::kSetPlayVolume, TaskFor("blue.ts"));
  module_.reset();
  const size_t ran = EntryLines(capture).size();
  EXPECT_LT(ran, 50u) << "commands are 10 ms apart, so the stop comes before the last";
  std::this_thread::yield();
  // The same count after the join shows that no thread is left to write another entry line.
  EXPECT_EQ(EntryLines(capture).size(), ran) << "nothing runs after the teardown";
}

}  // namespace
