// Links through the facade: a GB28181 link and an audio link played from
// the simulator's media server by libQZHLSSource's sources into
// libQZMediaPlayer's players; snapshots and a local recording of a link,
// and the kind rules of the link operations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "QZMediaPlayer.h"
#include "VexMSFrom.h"
#include "cloudsim/media_server.h"
#include "facade_fixture.h"
#include "player_fixture.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace facadetest {
namespace {

// The two clip colours differ by 160 in their highest and lowest bytes (0x20 against 0xC0), far
// beyond the tolerance of 24 that Shows passes, so a leftover blue picture does not count as red.
constexpr uint32_t kBlue = 0x2060C0;
constexpr uint32_t kRed = 0xC03020;
constexpr int32_t kSourceError = 400;

// Searches only the lines captured so far and does not wait, so the text must have been logged by
// the time this is called.
bool Logged(vexbase::DebugOutputCapture& capture, const std::string& text) {
  for (const std::string& line : capture.Lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Each test writes its clips into dir_, which server_ serves, and plays them through a facade of
// its own into window_; results are read from the window's pixels, the captured sound and the
// recorded events.
class FacadeLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(CreateQZNativeSDKInstance(&sdk_));
    sdk_->setCallback(&events_);
    window_ = playertest::MakeVideoWindow(320, 240);
  }
  void TearDown() override {
    // The recorder is detached before the facade ends. The window and the server outlive the
    // facade, which draws into the one and reads from the other.
    sdk_->setCallback(nullptr);
    DestroyQZNativeSDKInstance(&sdk_);
    DestroyWindow(window_);
    server_.Stop();
  }
  // Polls the centre pixel of the 320 by 240 window for up to 20 seconds, since the picture
  // arrives some time after the link starts.
  bool Shows(uint32_t colour) {
    return vextest::WaitUntil([&] { return playertest::NearColour(playertest::PixelAt(window_, 160, 120), colour, 24); },
                              20000);
  }
  bool ShowsBlue() { return Shows(kBlue); }
  // A failed ASSERT in here returns only from this helper; the calling test goes on to its next
  // line with the failure recorded.
  void OpenGbLink(const std::string& path) {
    const std::string url = server_.Url(path);
    const PlayOption option{nullptr, 0, 1};
    ASSERT_TRUE(sdk_->openLink(&gb_, &url, window_, &option));
    ASSERT_TRUE(sdk_->playLink(&gb_));
  }

  vextest::TempDir dir_;
  // Built from dir_.path(), so dir_ has to stay declared above it.
  cloudsim::MediaServer server_{dir_.path()};
  playertest::CapturedAudio audio_;
  SdkEvents events_;
  IQZNativeSDK* sdk_ = nullptr;
  HWND window_ = nullptr;
  const DeviceChannel gb_{"gb-link", 1, QZ_LINK_GB28181};
  const DeviceChannel audioLink_{"audio-link", 1, QZ_LINK_AUDIO};
};

TEST_F(FacadeLinks, AGbLinkPlaysItsAddressIntoTheWindowAndIsSnapshotAndRecorded) {
  ASSERT_TRUE(playertest::MakeColourClip(dir_.File("s0.ts"), kBlue, 320, 240, 8.0));
  OpenGbLink("s0.ts");
  ASSERT_TRUE(ShowsBlue()) << events_.Describe();
  EXPECT_TRUE(events_.WaitFor(EventKind::Player, VMP_STATUS_FIRST_PICTURE, gb_.serial));
  EXPECT_TRUE(sdk_->enableAudio(&gb_));
  EXPECT_TRUE(vextest::WaitUntil([&] { return audio_.Sounding() > 4000; }, 20000)) << "the link's tone is heard";

  const std::string shot = dir_.File("shot.jpg");
  VmpScreenshot request{shot.c_str(), nullptr, nullptr};
  ASSERT_TRUE(sdk_->getScreenShot(&gb_, &request));
  int width = 0, height = 0;
  // Polled rather than probed once, so the test does not depend on the file being complete when
  // getScreenShot returns.
  EXPECT_TRUE(vextest::WaitUntil([&] { return playertest::ProbeSize(shot, &width, &height); }, 10000));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);

  const std::string record = dir_.File("record.mp4");
  ASSERT_TRUE(sdk_->startRecord(&gb_, record.c_str()));
  const int32_t started = sdk_->getPlayingTime(&gb_);
  // Lets playback advance while recording so that the file has content: if started is 1000, the
  // wait ends once the playing time passes 2500.
  ASSERT_TRUE(vextest::WaitUntil([&] { return sdk_->getPlayingTime(&gb_) > started + 1500; }, 10000));
  ASSERT_TRUE(sdk_->stopRecord(&gb_));
  // Cleared so that the 320 checked below comes from the recording and not from the snapshot probe
  // above.
  width = height = 0;
  EXPECT_TRUE(playertest::ProbeSize(record, &width, &height)) << "libavformat reads the recording";
  EXPECT_EQ(width, 320);

  // The refused stopPlay must leave the link intact, which the player still being there shows;
  // after stopLink the player is gone.
  EXPECT_FALSE(sdk_->stopPlay(&gb_)) << "a link ends only with stopLink";
  EXPECT_NE(sdk_->getMediaPlayer(&gb_), nullptr);
  EXPECT_TRUE(sdk_->stopLink(&gb_));
  EXPECT_EQ(sdk_->getMediaPlayer(&gb_), nullptr);
}

// A replaced GB28181 link (another record's address from the same session)
// plays the new address in the same window.
TEST_F(FacadeLinks, AReplacedGbLinkPlaysItsNewAddress) {
  ASSERT_TRUE(playertest::MakeColourClip(dir_.File("s0.ts"), kBlue, 320, 240, 8.0));
  ASSERT_TRUE(playertest::MakeColourClip(dir_.File("s1.ts"), kRed, 320, 240, 8.0));
  OpenGbLink("s0.ts");
  ASSERT_TRUE(ShowsBlue()) << events_.Describe();

  VexMSFrom from{};
  // snprintf bounds the copy to the _url array and terminates it; an address longer than the array
  // would be cut short.
  std::snprintf(from._url, sizeof from._url, "%s", server_.Url("s1.ts").c_str());
  // The link is neither stopped nor reopened: replaceLink alone has to bring the red clip into the
  // window that was showing blue.
  ASSERT_TRUE(sdk_->replaceLink(&gb_, &from));
  EXPECT_TRUE(Shows(kRed)) << events_.Describe();
  EXPECT_TRUE(sdk_->stopLink(&gb_));
}

TEST_F(FacadeLinks, ALinkWhoseAddressFailsReportsState400) {
  // Set before the link opens so that its first request already fails. OpenGbLink still expects
  // openLink and playLink to succeed, because the failure is reported later, as a NetState event.
  server_.SetFault(cloudsim::MediaServer::Fault::NotFound);
  OpenGbLink("missing.ts");
  EXPECT_TRUE(events_.WaitFor(EventKind::NetState, kSourceError, gb_.serial)) << events_.Describe();
  EXPECT_TRUE(sdk_->stopLink(&gb_));
}

// An audio link attached to a video link: the audio-only player follows the
// video player's clock and hands the recording it was given to its source.
TEST_F(FacadeLinks, AnAudioLinkAttachedToAVideoLinkPlaysTheRecordingItIsHanded) {
  ASSERT_TRUE(playertest::MakeColourClip(dir_.File("v.ts"), kBlue, 320, 240, 8.0));
  ASSERT_TRUE(playertest::MakeToneClip(dir_.File("tone.mp3"), 6.0));
  OpenGbLink("v.ts");
  ASSERT_TRUE(ShowsBlue());
  // The recording comes from appendLink further down, and seekLink, not playLink, sets it running.
  const std::string none;
  ASSERT_TRUE(sdk_->openLink(&audioLink_, &none, window_, nullptr));
  EXPECT_FALSE(sdk_->playLink(&audioLink_)) << "an audio link runs through seekLink";
  ASSERT_TRUE(sdk_->attachSource(&gb_, &audioLink_));
  VexMSFrom from{};
  std::snprintf(from._url, sizeof from._url, "%s", server_.Url("tone.mp3").c_str());
  ASSERT_TRUE(sdk_->appendLink(&audioLink_, &from));
  ASSERT_TRUE(sdk_->seekLink({&audioLink_, 0, 0}));
  // A link starts silent, and its playing time moves all the same.
  EXPECT_TRUE(vextest::WaitUntil([&] { return sdk_->getPlayingTime(&audioLink_) > 1000; }, 20000))
      << events_.Describe();
  // Checked after the playing time has passed 1000 and before enableAudio, so it shows that
  // neither link sounds until it is asked to.
  EXPECT_EQ(audio_.Sounding(), 0u);
  // The video link's sound stays off, so what is heard is the audio link's
  // tone.
  ASSERT_TRUE(sdk_->enableAudio(&audioLink_));
  EXPECT_TRUE(vextest::WaitUntil([&] { return audio_.Sounding() > 8000; }, 20000)) << events_.Describe();
  // A wait of 0 only looks at events already recorded; the audio link has been playing for a while
  // by now, so its first-picture event must be among them.
  EXPECT_TRUE(events_.WaitFor(EventKind::Player, VMP_STATUS_FIRST_PICTURE, audioLink_.serial, 0));
  // Undone in the reverse order of the set-up: detach, then the audio link, then the video link it
  // followed.
  EXPECT_TRUE(sdk_->deattachSource(&gb_, &audioLink_));
  EXPECT_TRUE(sdk_->stopLink(&audioLink_));
  EXPECT_TRUE(sdk_->stopLink(&gb_));
}

// An audio link alone plays on its own clock the recording it is handed,
// to its end.
TEST_F(FacadeLinks, AnAudioLinkAlonePlaysTheRecordingItIsHanded) {
  ASSERT_TRUE(playertest::MakeToneClip(dir_.File("tone.mp3"), 3.0));
  const std::string none;
  ASSERT_TRUE(sdk_->openLink(&audioLink_, &none, window_, nullptr));
  VexMSFrom from{};
  std::snprintf(from._url, sizeof from._url, "%s", server_.Url("tone.mp3").c_str());
  ASSERT_TRUE(sdk_->appendLink(&audioLink_, &from));
  ASSERT_TRUE(sdk_->seekLink({&audioLink_, 0, 0}));
  // Sound is off until this call, and the tone is short, so it follows seekLink directly; a delay
  // here would lower the amount of sound counted at the end.
  ASSERT_TRUE(sdk_->enableAudio(&audioLink_));
  EXPECT_TRUE(events_.WaitFor(EventKind::Player, VMP_STATUS_AUDIO_END, audioLink_.serial)) << events_.Describe();
  EXPECT_GT(audio_.Sounding(), 16000u);
  // Read after the end event but before stopLink, so the playing time must still be available once
  // the recording has run out.
  EXPECT_GT(sdk_->getPlayingTime(&audioLink_), 2000);
  EXPECT_TRUE(sdk_->stopLink(&audioLink_));
}

// Each link operation that names kinds refuses the others before it
// touches anything.
TEST_F(FacadeLinks, LinkOperationsRefuseTheWrongKind) {
  // Starts capturing before the first call, since Logged sees only lines this object has caught.
  vexbase::DebugOutputCapture capture;
  const DeviceChannel device{"device", 1, 0};
  VexMSFrom from{};
  struct Refusal {
    std::function<bool()> call;
    const char* text;
  };
  // Each row pairs a call on a channel of the wrong kind with the line it must log; the lambdas
  // run only in the loop below. For example, the device has kind 0, which is neither 10 nor 2, so
  // seekLink refuses it. No link is opened in this test, so a false result alone could have
  // another cause; the logged text shows that the kind was the reason.
  const Refusal refusals[] = {
      {[&] { return sdk_->playLink(&audioLink_); }, "playLink dc.upload_rate can not be 10"},
      {[&] { return sdk_->seekLink({&device, 0, 0}); }, "seekLink dc.upload_rate must be 10/2"},
      {[&] { return sdk_->appendLink(&gb_, &from); }, "appendLink dc.upload_rate must be 10"},
      {[&] { return sdk_->replaceLink(&audioLink_, &from); }, "replaceLink dc.upload_rate must be 2"},
      {[&] { return sdk_->controlLink({&audioLink_, 1, 2.0f}); }, "controlLink dc.upload_rate must be 2"},
      {[&] { return sdk_->signPlayerTime(&audioLink_, 5); }, "signPlayerTime dc.upload_rate cannot be 10"},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_FALSE(refusal.call()) << refusal.text;
    EXPECT_TRUE(Logged(capture, refusal.text)) << refusal.text;
  }
  EXPECT_FALSE(sdk_->playLive(&gb_)) << "no camera";
}

}  // namespace
}  // namespace facadetest
