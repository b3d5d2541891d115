// The player end to end: the FFmpeg stream source reading HLS from the
// simulator's media server, pictures drawn into a headless window whose
// pixels are read, sound captured by the null audio sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <future>

#include "VexMSFrom.h"
#include "cloudsim/media_server.h"
#include "player_fixture.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/windows.h"

namespace playertest {
namespace {

using cloudsim::MediaServer;

// The two colours differ by 192 in red (0x20 against 0xE0), far beyond the tolerance of 24 used
// below, so one cannot pass for the other, nor can a black window pass for either.
constexpr uint32_t kBlue = 0x2060C0;
constexpr uint32_t kOrange = 0xE08020;

// Holds one server, window, source and player for a test. The usual path is to make a clip in
// dir_, open a source on its URL, then let Play() build the player and run it. Tests that must
// change the configuration or set parameters before the start go through Play()'s steps
// themselves.
class PlayerHls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    window_ = MakeVideoWindow(320, 240);
    ASSERT_NE(window_, nullptr);
    log_.expectedUser = &user_;
  }
  // The player goes first, because its workers pull from the source, draw into the window and
  // notify log_. The server stops last, after its reader is closed. This also runs after a failed
  // assertion, so player_ and source_ may still be null here.
  void TearDown() override {
    destroyMediaPlayerInstance(&player_);
    closeMediaSource(source_);
    DestroyWindow(window_);
    destroyMediaPlayerResource();
    server_.Stop();
  }

  // Returns void because the ASSERT macros require it; a failure ends this helper and is recorded
  // against the test.
  void OpenSource(const std::string& url, int32_t type = MEDIA_SOURCE_TYPE_STREAM) {
    MediaSourceOpenParam param{type, url.c_str(), nullptr, nullptr};
    ASSERT_TRUE(openMediaSource(&param, &source_));
    ASSERT_EQ(source_->open(), 0);
    ASSERT_EQ(source_->run(), 0);
  }
  // An audio-only source without a file yet, open and running; null when
  // it could not be made.
  static IQZMediaSource* OpenAudioSource() {
    IQZMediaSource* source = nullptr;
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_AUDIO, nullptr, nullptr, nullptr};
    if (!openMediaSource(&param, &source)) return nullptr;
    // The caller gets either a running source, which it must close itself, or null; a source that
    // opens but does not run is closed here.
    if (source->open() == 0 && source->run() == 0) return source;
    closeMediaSource(source);
    return nullptr;
  }
  // Needs source_ open already. The window is set before run(), so the first picture has somewhere
  // to go.
  void Play() {
    FillConfig(&config_, source_, &log_, &user_);
    ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
    ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
    ASSERT_EQ(player_->run(), 0);
  }
  // Looks at the centre of the 320 x 240 window. The tolerance leaves room for what lossy coding
  // and colour conversion change.
  bool ShowsColour(uint32_t rgb) {
    return vextest::WaitUntil([&] { return NearColour(PixelAt(window_, 160, 120), rgb, 24); }, 20000);
  }
  // A screenshot of what the player shows, and its size once written.
  bool ScreenshotSize(const std::string& path, int* width, int* height) {
    ::unlink(path.c_str());
    VmpScreenshot record{path.c_str(), nullptr, nullptr};
    if (player_->getParam(VMP_PID_SCREENSHOT, &record) != 0) return false;
    // The file is polled until ffprobe can read a size from it. Removing the old file first keeps
    // an earlier screenshot from answering in its place.
    return vextest::WaitUntil([&] { return ProbeSize(path, width, height); }, 10000);
  }

  // Declared before server_, which is built from its path; members go in reverse order, so the
  // directory outlasts the server. audio_ is likewise in place before SetUp, and so before a test
  // creates a player.
  vextest::TempDir dir_;
  MediaServer server_{dir_.path()};
  CapturedAudio audio_;
  NoticeLog log_;
  // Its address is what identifies the host in notices; the number is not compared.
  int user_ = 33;
  HWND window_ = nullptr;
  IQZMediaSource* source_ = nullptr;
  MediaPlayerConfig config_{};
  IQZMediaPlayer* player_ = nullptr;
};

TEST_F(PlayerHls, PlaysIntoTheWindowWithSoundAndItsStatusNotifications) {
  ASSERT_TRUE(MakeColourClip(dir_.File("s0.ts"), kBlue, 320, 240, 6.0));
  server_.AddPlaylist("live.m3u8", {{"s0.ts", 6.0}});
  OpenSource(server_.Url("live.m3u8"));
  Play();
  ASSERT_TRUE(ShowsColour(kBlue)) << "pixel " << std::hex << PixelAt(window_, 160, 120);
  ASSERT_TRUE(log_.WaitFor(VMP_STATUS_STARTED)) << log_.Describe();
  // 8000 bytes are 4000 samples, half a second if the sink runs at the clip's 8 kHz mono.
  EXPECT_GT(audio_.Sounding(), 8000u) << "the tone reached the sink";

  EXPECT_EQ(log_.FirstText(VMP_STATUS_VIDEO_HEADER), "0") << "H.264";
  EXPECT_EQ(log_.FirstText(VMP_STATUS_FIRST_PICTURE), "320:240");
  EXPECT_EQ(log_.Count(VMP_STATUS_RECORD_READY), 1u);
  EXPECT_EQ(log_.FirstText(VMP_STATUS_RECORD_READY), "player open record function");
  EXPECT_EQ(log_.Count(VMP_STATUS_STARTED), 1u);
  const std::vector<Notice> notices = log_.Notices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front().code, VMP_STATUS_VIDEO_HEADER) << "the header comes before any picture";
  EXPECT_EQ(log_.wrongUser.load(), 0);
  int playing = 0;
  EXPECT_EQ(player_->getParam(VMP_PID_PLAYING_TIME, &playing), 0);
  // Read straight after STARTED without further waiting, so that notice must not come before three
  // seconds have been played.
  EXPECT_GE(playing, 3000);
}

TEST_F(PlayerHls, AWatermarkWhoseImageIsMissingShowsThePicturesAndMarksThemOnceItIsWritten) {
  // Long enough that pictures are still playing after the image has been made by a separate ffmpeg
  // run.
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kBlue, 320, 240, 20.0));
  OpenSource(server_.Url("a.ts"));
  const std::string image = dir_.File("watermark.png");
  FillConfig(&config_, source_, &log_, &user_);
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  // Set before run(), while no file exists at the path: the player must accept the name and look
  // for the image later.
  ASSERT_EQ(player_->setParam(VMP_PID_WATERMARK_IMAGE, const_cast<char*>(image.c_str())), 0);
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(ShowsColour(kBlue)) << "no image: the pictures show unmarked, pixel " << std::hex
                                  << PixelAt(window_, 160, 120);
  // Made for 1920 x 1080: opaque red on the left half, clear on the right;
  // written aside and renamed, as the client does.
  const std::string aside = dir_.File("watermark.tmp.png");
  ASSERT_TRUE(Ffmpeg("-f lavfi -i \"color=c=red:s=960x1080,format=rgba[a];color=c=black@0.0:s=960x1080,format=rgba[b];"
                     "[a][b]hstack\" -frames:v 1",
                     aside));
  // A rename within one directory replaces the name in a single step, so the player cannot load a
  // half-written image.
  ASSERT_EQ(std::rename(aside.c_str(), image.c_str()), 0);
  // The 1920-wide image is scaled to 320, a sixth, so its edge at 960 falls at x = 160. Thus x =
  // 80 lies in the red half and x = 240 in the clear one.
  EXPECT_TRUE(vextest::WaitUntil([&] { return NearColour(PixelAt(window_, 80, 120), 0xFF0000, 40); }, 20000))
      << "marked once the image is there, pixel " << std::hex << PixelAt(window_, 80, 120);
  EXPECT_TRUE(NearColour(PixelAt(window_, 240, 120), kBlue, 24)) << "the clear half shows the picture";
}

TEST_F(PlayerHls, ScreenshotsHaveThePictureSizeAndNeedAPicture) {
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kOrange, 320, 240, 4.0));
  OpenSource(server_.Url("a.ts"));
  FillConfig(&config_, source_, &log_, &user_);
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  VmpScreenshot early{dir_.File("early.jpg").c_str(), nullptr, nullptr};
  // Asked before the player has a window or runs, so it must fail at once; the same request is
  // repeated below when a picture is known to be shown.
  EXPECT_EQ(player_->getParam(VMP_PID_SCREENSHOT, &early), VMP_RESULT_FAIL) << "nothing shown yet";
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(ShowsColour(kOrange));
  int width = 0, height = 0;
  ASSERT_TRUE(ScreenshotSize(dir_.File("shot.jpg"), &width, &height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
}

TEST_F(PlayerHls, RecordsWhatItPlaysIntoAnMp4File) {
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kOrange, 320, 240, 6.0));
  OpenSource(server_.Url("a.ts"));
  Play();
  ASSERT_TRUE(ShowsColour(kOrange));
  const std::string file = dir_.File("record.mp4");
  int flag = 1;
  EXPECT_EQ(player_->setParam(VMP_PID_RECORD, &flag), 0) << "1 does nothing";
  // Giving the file name is what starts the recording; the flag set to 0 further down ends it.
  ASSERT_EQ(player_->setParam(VMP_PID_RECORD_FILE, const_cast<char*>(file.c_str())), 0);
  int playing = 0;
  player_->getParam(VMP_PID_PLAYING_TIME, &playing);
  // The recording starts mid-play, so its length is measured from here: a start at 800 ms waits
  // until the playing time passes 2300.
  const int started = playing;
  ASSERT_TRUE(vextest::WaitUntil([&] {
    player_->getParam(VMP_PID_PLAYING_TIME, &playing);
    return playing > started + 1500;
  }, 10000));
  flag = 0;
  ASSERT_EQ(player_->setParam(VMP_PID_RECORD, &flag), 0);
  int width = 0, height = 0;
  // Probed without waiting: setting the flag to 0 must have completed the file before it returned,
  // as ffprobe needs a finished MP4 to read the size.
  ASSERT_TRUE(ProbeSize(file, &width, &height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
}

// The server dies mid-stream and comes back with the stream at another
// picture size: the repeated header reaches the player, which draws at the
// new size.
TEST_F(PlayerHls, AReconnectAtANewPictureSizeIsDrawnAtThatSize) {
  ASSERT_TRUE(MakeColourClip(dir_.File("live.ts"), kBlue, 320, 240, 6.0));
  ASSERT_TRUE(MakeColourClip(dir_.File("next.ts"), kOrange, 640, 360, 6.0));
  const std::string first = vextest::ReadFile(dir_.File("live.ts"));
  server_.SetFault(MediaServer::Fault::CloseMidStream);
  // Half the bytes of a six-second clip hold roughly three seconds, enough to show blue before the
  // connection breaks.
  server_.SetCloseAfterBytes(first.size() / 2);
  OpenSource(server_.Url("live.ts"));
  Play();
  ASSERT_TRUE(ShowsColour(kBlue));
  // The file is swapped while the fault is still on. Were the fault cleared first, a reconnect
  // could fetch the whole blue clip and orange might not appear.
  ASSERT_EQ(std::rename(dir_.File("next.ts").c_str(), dir_.File("live.ts").c_str()), 0);
  server_.SetFault(MediaServer::Fault::None);
  ASSERT_TRUE(ShowsColour(kOrange)) << "the stream after the reconnect is drawn";
  int width = 0, height = 0;
  ASSERT_TRUE(ScreenshotSize(dir_.File("after.jpg"), &width, &height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  // At least two, not exactly two: the server may cut more than one connection before the fault is
  // cleared.
  EXPECT_GE(log_.Count(VMP_STATUS_VIDEO_HEADER), 2u) << "the second connection's header reached the player";
}

// Stop joins both workers: afterwards the player pulls nothing more, and a
// player destroyed while it plays does the same before its objects go.
TEST_F(PlayerHls, StoppedAndDestroyedPlayersPullNothingMore) {
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kBlue, 320, 240, 6.0));
  OpenSource(server_.Url("a.ts"));
  // Static because the replacement function below must be a plain function pointer, and a lambda
  // with captures does not convert to one. They are reset by hand, since statics keep their values
  // when the test is repeated in one process.
  static std::atomic<int> pulls{0};
  static std::atomic<bool> gone{false};
  static std::atomic<int> pullsWhenGone{0};
  pulls = 0;
  gone = false;
  pullsWhenGone = 0;
  FillConfig(&config_, source_, &log_, &user_);
  // Replaced after FillConfig and before the player is created; sourceFuncs points at this
  // storage, so the player is given the counting version.
  config_.funcsStorage.getSample = [](void* user, int32_t track, QZMediaSample* out) -> int32_t {
    pulls.fetch_add(1);
    if (gone.load()) pullsWhenGone.fetch_add(1);
    return static_cast<IQZMediaSource*>(user)->getSample(track, out);
  };
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(ShowsColour(kBlue));
  ASSERT_EQ(player_->stop(), 0);
  // A baseline for the restart: more than ten further pulls show that a stopped player can run
  // again.
  const int afterStop = pulls.load();
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return pulls.load() > afterStop + 10; }));
  EXPECT_EQ(player_->stop(), 0);
  EXPECT_EQ(player_->stop(), 0) << "a second stop has nothing to join";
  const int afterSecondStop = pulls.load();
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return pulls.load() > afterSecondStop + 10; }));
  // Destroyed while running, with no stop() before it, so the destroy call has to end the workers
  // itself.
  destroyMediaPlayerInstance(&player_);
  // Set only once destroy has returned, so a pull counted from here on would come from a worker
  // that outlived its player.
  gone = true;
  EXPECT_EQ(player_, nullptr);
  closeMediaSource(source_);
  // Keeps TearDown from closing the same source again.
  source_ = nullptr;
  EXPECT_EQ(pullsWhenGone.load(), 0);
}

// Fields not set here stay zero. A URL longer than the buffer is cut, and the text is terminated
// in either case.
VexMSFrom FromUrl(const std::string& url, int32_t playSecond) {
  VexMSFrom from{};
  from._play_s = playSecond;
  std::snprintf(from._url, sizeof from._url, "%s", url.c_str());
  return from;
}

// An audio link alone: the audio-only player on its own clock reports the
// start, asks for the next file, reports positions and the end.
TEST_F(PlayerHls, TheAudioOnlyPlayerPlaysAFileOnItsOwnClock) {
  ASSERT_TRUE(MakeToneClip(dir_.File("tone.mp3"), 3.0));
  OpenSource("", MEDIA_SOURCE_TYPE_AUDIO);
  VexMSFrom from = FromUrl(server_.Url("tone.mp3"), 0);
  // The file goes straight to the source, before a player exists; the later tests hand it to the
  // player instead.
  ASSERT_EQ(source_->setParam(VMS_PID_MEDIA_SOURCE_FROM, &from), 0);
  FillConfig(&config_, source_, &log_, &user_, VMP_TYPE_AUDIO_ONLY);
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  VmpScreenshot record{dir_.File("x.jpg").c_str(), nullptr, nullptr};
  // An audio-only player does not know this id at all, unlike a video player with no picture yet,
  // which answers VMP_RESULT_FAIL.
  EXPECT_EQ(player_->getParam(VMP_PID_SCREENSHOT, &record), VMP_RESULT_UNKNOWN_ID);
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  EXPECT_EQ(player_->run(), 0) << "running already: nothing happens";
  ASSERT_TRUE(log_.WaitFor(VMP_STATUS_AUDIO_END)) << log_.Describe();
  EXPECT_EQ(log_.FirstText(VMP_STATUS_FIRST_PICTURE), "start audio play");
  EXPECT_EQ(log_.Count(VMP_STATUS_NEED_URL), 1u);
  EXPECT_EQ(log_.FirstText(VMP_STATUS_NEED_URL), "need append new url");
  EXPECT_GE(log_.Count(VMP_STATUS_POSITION), 1u);
  EXPECT_GT(audio_.Sounding(), 16000u);
  int written = 0;
  EXPECT_EQ(player_->getParam(VMP_PID_PLAYING_TIME, &written), 0);
  // The tone lasts 3000 ms; the bound leaves room for what is not yet counted when the end is
  // reported.
  EXPECT_GT(written, 2000);
}

// An audio link played in step with a video channel: the audio-only player
// follows the video player's clock, takes its file through the player, and
// reports no end and no positions of its own.
TEST_F(PlayerHls, ALinkedAudioOnlyPlayerFollowsTheVideoPlayer) {
  ASSERT_TRUE(MakeColourClip(dir_.File("v.ts"), kBlue, 320, 240, 6.0));
  ASSERT_TRUE(MakeToneClip(dir_.File("tone.mp3"), 3.0));
  OpenSource(server_.Url("v.ts"));
  Play();
  IQZMediaSource* audioSource = OpenAudioSource();
  ASSERT_NE(audioSource, nullptr);
  NoticeLog audioLog;
  // Has an address of its own, so a notice delivered with the video player's user would be counted
  // in wrongUser.
  int audioUser = 44;
  audioLog.expectedUser = &audioUser;
  // The function table lies inside this object, so it is declared ahead of the player and outlives
  // its use.
  MediaPlayerConfig audioConfig{};
  FillConfig(&audioConfig, audioSource, &audioLog, &audioUser, VMP_TYPE_AUDIO_ONLY);
  IQZMediaPlayer* audioPlayer = nullptr;
  ASSERT_TRUE(createMediaPlayerInstance(&audioConfig, &audioPlayer));
  ASSERT_EQ(audioPlayer->setParam(VMP_PID_WINDOW, window_), 0);
  // The link is made on both sides: the video player receives the audio player, and the audio
  // player receives null.
  ASSERT_EQ(player_->setParam(VMP_PID_ATTACH_PLAYER, audioPlayer), 0);
  ASSERT_EQ(audioPlayer->setParam(VMP_PID_ATTACH_PLAYER, nullptr), 0);
  VexMSFrom from = FromUrl(server_.Url("tone.mp3"), 0);
  ASSERT_EQ(audioPlayer->setParam(VMP_PID_MEDIA_SOURCE_FROM, &from), 0);
  // The player holds one file at a time. It is not running yet, so the first has not gone to the
  // source and a second is turned away.
  EXPECT_EQ(audioPlayer->setParam(VMP_PID_MEDIA_SOURCE_FROM, &from), VMP_RESULT_PENDING) << "one is pending";
  ASSERT_EQ(audioPlayer->run(), 0);
  int written = 0;
  EXPECT_TRUE(vextest::WaitUntil([&] {
    audioPlayer->getParam(VMP_PID_PLAYING_TIME, &written);
    return written > 1000;
  }, 20000)) << audioLog.Describe();
  // Over a second has been played by now, so the held file has been passed on and the place is
  // free again.
  EXPECT_EQ(audioPlayer->setParam(VMP_PID_MEDIA_SOURCE_FROM, &from), 0) << "the first went to the source";
  EXPECT_EQ(audioLog.FirstText(VMP_STATUS_FIRST_PICTURE), "start audio play");
  EXPECT_EQ(audioLog.Count(VMP_STATUS_POSITION), 0u) << "positions need the player's own clock";
  EXPECT_EQ(audioLog.wrongUser.load(), 0);
  EXPECT_TRUE(ShowsColour(kBlue));
  // Undone on both sides before the audio player is destroyed, so the video player is not left
  // linked to an object that is gone.
  EXPECT_EQ(player_->setParam(VMP_PID_DETACH_PLAYER, nullptr), 0);
  EXPECT_EQ(audioPlayer->setParam(VMP_PID_DETACH_PLAYER, nullptr), 0);
  destroyMediaPlayerInstance(&audioPlayer);
  closeMediaSource(audioSource);
}

// The host appends a file to an audio-only player that plays alone: the
// player hands it to its idle source, so the file is heard to its end.
TEST_F(PlayerHls, AnAudioOnlyPlayerAloneHandsTheFileItIsAppendedToItsSource) {
  ASSERT_TRUE(MakeToneClip(dir_.File("tone.mp3"), 3.0));
  OpenSource("", MEDIA_SOURCE_TYPE_AUDIO);
  FillConfig(&config_, source_, &log_, &user_, VMP_TYPE_AUDIO_ONLY);
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  VexMSFrom from = FromUrl(server_.Url("tone.mp3"), 0);
  // Given to the player before it runs, with the source still empty. Reaching the end notice
  // proves that the file got from one to the other.
  ASSERT_EQ(player_->setParam(VMP_PID_MEDIA_SOURCE_FROM, &from), 0);
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(log_.WaitFor(VMP_STATUS_AUDIO_END)) << log_.Describe();
  EXPECT_GT(audio_.Sounding(), 16000u);
  EXPECT_EQ(player_->setParam(VMP_PID_MEDIA_SOURCE_FROM, &from), 0) << "the first went to the source";
}

// With its sound off an audio-only player plays on in silence, and its
// playing time tells how far it came, alone as linked to a video player.
TEST_F(PlayerHls, AMutedAudioOnlyPlayerStillReportsHowFarItPlayed) {
  ASSERT_TRUE(MakeColourClip(dir_.File("v.ts"), kBlue, 320, 240, 8.0));
  ASSERT_TRUE(MakeToneClip(dir_.File("tone.mp3"), 3.0));
  OpenSource(server_.Url("v.ts"));
  Play();
  int32_t off = 0;
  // The video player's tone goes to the same tap as the audio player's, so it must be silent too
  // or the comparison of sounding bytes below would fail.
  ASSERT_EQ(player_->setParam(VMP_PID_AUDIO_ENABLE, &off), 0);
  ASSERT_TRUE(ShowsColour(kBlue));
  // Each pass builds a fresh source and player, so nothing played alone carries over into the
  // linked case.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked" : "alone");
    IQZMediaSource* audioSource = OpenAudioSource();
    ASSERT_NE(audioSource, nullptr);
    NoticeLog audioLog;
    MediaPlayerConfig audioConfig{};
    FillConfig(&audioConfig, audioSource, &audioLog, &user_, VMP_TYPE_AUDIO_ONLY);
    IQZMediaPlayer* audioPlayer = nullptr;
    ASSERT_TRUE(createMediaPlayerInstance(&audioConfig, &audioPlayer));
    ASSERT_EQ(audioPlayer->setParam(VMP_PID_WINDOW, window_), 0);
    ASSERT_EQ(audioPlayer->setParam(VMP_PID_AUDIO_ENABLE, &off), 0);
    if (linked) {
      ASSERT_EQ(player_->setParam(VMP_PID_ATTACH_PLAYER, audioPlayer), 0);
      ASSERT_EQ(audioPlayer->setParam(VMP_PID_ATTACH_PLAYER, nullptr), 0);
    }
    VexMSFrom from = FromUrl(server_.Url("tone.mp3"), 0);
    ASSERT_EQ(audioPlayer->setParam(VMP_PID_MEDIA_SOURCE_FROM, &from), 0);
    // The video player may have sounded before it was muted, so the check is for no increase
    // rather than for zero.
    const size_t soundingBefore = audio_.Sounding();
    ASSERT_EQ(audioPlayer->run(), 0);
    int written = 0;
    EXPECT_TRUE(vextest::WaitUntil([&] {
      audioPlayer->getParam(VMP_PID_PLAYING_TIME, &written);
      return written > 2000;
    }, 20000)) << written << " ms; " << audioLog.Describe();
    EXPECT_EQ(audio_.Sounding(), soundingBefore) << "nothing was heard";
    if (linked) {
      EXPECT_EQ(player_->setParam(VMP_PID_DETACH_PLAYER, nullptr), 0);
      EXPECT_EQ(audioPlayer->setParam(VMP_PID_DETACH_PLAYER, nullptr), 0);
    }
    destroyMediaPlayerInstance(&audioPlayer);
    closeMediaSource(audioSource);
  }
}

// Speed factor 4 with a well-filled source: one picture in four is shown.
TEST_F(PlayerHls, SpeedFourPresentsOnePictureInFour) {
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kBlue, 320, 240, 8.0));
  OpenSource(server_.Url("a.ts"));
  static std::atomic<int> videoPulls{0};
  videoPulls = 0;
  FillConfig(&config_, source_, &log_, &user_);
  config_.funcsStorage.getSample = [](void* user, int32_t track, QZMediaSample* out) -> int32_t {
    const int32_t result = static_cast<IQZMediaSource*>(user)->getSample(track, out);
    // Counts only pulls that delivered video data; failed and empty answers would inflate the
    // number that presentations are compared with.
    if (result == 0 && track == QZ_TRACK_VIDEO && out->size > 0) videoPulls.fetch_add(1);
    return result;
  };
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(ShowsColour(kBlue));
  // The parameter is a power of two: 2 gives a factor of 4.
  int exponent = 2;
  ASSERT_EQ(player_->setParam(VMP_PID_PLAYER_SPEED, &exponent), 0);
  const int pullsBefore = videoPulls.load();
  const int presentsBefore = vexwin32::headless::PresentCount(window_);
  // More than 60 pulls make the ratio steady enough to judge.
  ASSERT_TRUE(vextest::WaitUntil([&] { return videoPulls.load() > pullsBefore + 60; }, 20000));
  const int pulled = videoPulls.load() - pullsBefore;
  const int presented = vexwin32::headless::PresentCount(window_) - presentsBefore;
  // The bounds lie a factor of two to either side of one in four. For 64 pictures pulled, 16 are
  // expected, and 9 to 31 pass.
  EXPECT_GT(presented, pulled / 8) << presented << " of " << pulled;
  EXPECT_LT(presented, pulled / 2) << presented << " of " << pulled;
}

// The one-minute buffer replays what was shown, reporting its position,
// and live pictures come back when the replay stops.
TEST_F(PlayerHls, TheOneMinuteBufferReplaysAndLiveComesBack) {
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kBlue, 320, 240, 12.0));
  OpenSource(server_.Url("a.ts"));
  FillConfig(&config_, source_, &log_, &user_);
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  int on = 1;
  EXPECT_EQ(player_->setParam(VMP_PID_MIN_PLAY, &on), 0) << "without a buffer nothing happens";
  // Switched on before run(), so there are recorded pictures to replay by the time STARTED
  // arrives.
  ASSERT_EQ(player_->setParam(VMP_PID_MIN_PLAY_BUFFER, &on), 0);
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  ASSERT_TRUE(log_.WaitFor(VMP_STATUS_STARTED)) << log_.Describe();
  ASSERT_EQ(player_->setParam(VMP_PID_MIN_PLAY, &on), 0);
  ASSERT_TRUE(log_.WaitFor(VMP_STATUS_REPLAY_POSITION, 25)) << log_.Describe();
  int duration = 0;
  EXPECT_EQ(player_->getParam(VMP_PID_MIN_PLAY_DURATION, &duration), 0);
  EXPECT_GE(duration, 2) << "seconds of recorded video under replay";
  int off = 0;
  ASSERT_EQ(player_->setParam(VMP_PID_MIN_PLAY, &off), 0);
  // Counted after the replay is switched off. The check at the end allows one more, for a notice
  // that was already on its way.
  const size_t replayed = log_.Count(VMP_STATUS_REPLAY_POSITION);
  const int presents = vexwin32::headless::PresentCount(window_);
  // More than 25 new presentations, about a second of the clip, give a replay that had not ended
  // time to show itself in the count.
  ASSERT_TRUE(vextest::WaitUntil([&] { return vexwin32::headless::PresentCount(window_) > presents + 25; }, 20000));
  EXPECT_LE(log_.Count(VMP_STATUS_REPLAY_POSITION), replayed + 1) << "live pictures are not replayed ones";
}

// A host that answers a notice by changing parameters from another thread
// and waiting for it: no notice comes while the player holds a lock that
// such a call needs.
class ParameterSettingHost : public NoticeLog {
 public:
  // Records the notice as the base does, then sets parameters while the notifying thread waits
  // inside this call. If that thread held a lock the setters need, they could not finish and the
  // wait would run out. Notices that come before a player is set are only recorded.
  void OnPlayerNotify(void* user, int32_t code, const char* text) override {
    NoticeLog::OnPlayerNotify(user, code, text);
    IQZMediaPlayer* target = player.load();
    if (target == nullptr) return;
    // Another thread is needed: a lock that its owner may take twice would let the same calls
    // through on the notifying thread. The future's destructor waits for the task, so the task
    // does not outlast this call.
    auto done = std::async(std::launch::async, [target] {
      int volume = 40;
      target->setParam(VMP_PID_AUDIO_VOLUME, &volume);
      target->setParam(VMP_PID_TEXT, const_cast<char*>("DISPLAY1"));
      int ratio = 1;
      target->setParam(VMP_PID_WINDOW_RATIO, &ratio);
    });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) blocked.fetch_add(1);
  }
  // Atomic because the test sets it on its own thread while notices may read it on the player's.
  std::atomic<IQZMediaPlayer*> player{nullptr};
  std::atomic<int> blocked{0};
};

TEST_F(PlayerHls, NoNoticeIsMadeUnderALockTheHostNeeds) {
  ASSERT_TRUE(MakeColourClip(dir_.File("a.ts"), kBlue, 320, 240, 6.0));
  OpenSource(server_.Url("a.ts"));
  ParameterSettingHost host;
  host.expectedUser = &user_;
  FillConfig(&config_, source_, &host, &user_);
  ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
  // Set between creation and run(), so the notices of the running player find it.
  host.player = player_;
  ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
  ASSERT_EQ(player_->run(), 0);
  // Allows more time than the default, since each notice holds its thread until the parameters are
  // set.
  ASSERT_TRUE(host.WaitFor(VMP_STATUS_STARTED, 1, 30000)) << host.Describe();
  EXPECT_EQ(host.blocked.load(), 0);
  // The host is local to this test and is gone before TearDown, so the player that calls it must
  // be destroyed here.
  destroyMediaPlayerInstance(&player_);
}

}  // namespace
}  // namespace playertest
