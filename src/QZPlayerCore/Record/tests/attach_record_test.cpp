// Recording the video of one player with the audio of an attached
// audio-only player.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "playercore/IAudioDecoder.h"
#include "playercore/IVideoDecoder.h"
#include "record/PlayerRecording.h"
#include "record_fixture.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/scoped_clock.h"

namespace recordtest {
namespace {

// The attached audio-only player as far as recording goes: it keeps the
// recorder its master hands it and feeds its audio as track 4.
class LinkedAudioPlayer : public IAttachedRecordTarget {
 public:
  void SetMasterRecorder(CRecord* recorder) override {
    std::lock_guard<std::mutex> guard(lock_);
    recorder_ = recorder;
  }
  void Play(CMediaCache* masterCache, const MediaPacket& packet, IAudioDecoder* decoder,
            const RecordAudioFormat& format) {
    std::lock_guard<std::mutex> guard(lock_);
    FeedSecondAudio(masterCache, recorder_, SampleOf(packet), decoder, format);
  }
  CRecord* recorder() {
    std::lock_guard<std::mutex> guard(lock_);
    return recorder_;
  }

 private:
  std::mutex lock_;
  CRecord* recorder_ = nullptr;
};

class AttachRecordTest : public RecordTest {
 protected:
  void TearDown() override {
    delete decoder_;
    delete videoDecoder_;
  }
  // The attached player's audio and its decoder, built from the parameters.
  std::vector<MediaPacket> SecondAudio(double seconds, uint32_t start) {
    SourceFile source(Make("-f lavfi -i sine=frequency=440:sample_rate=44100 -t " + std::to_string(seconds) +
                               " -ac 2 -c:a libmp3lame -f mp3",
                           "second.mp3"));
    EXPECT_TRUE(CreateAudioDecoderFromParameters(&decoder_, source.audio()));
    if (decoder_) decoder_->readyFlag = 1;
    std::vector<MediaPacket> packets = source.Packets();
    for (MediaPacket& packet : packets) packet.timestamp += start;
    return packets;
  }
  static float Peak(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
  }

  IAudioDecoder* decoder_ = nullptr;
  IVideoDecoder* videoDecoder_ = nullptr;
};

TEST_F(AttachRecordTest, TheFileCarriesTheLinkedPlayersAudioNotItsOwn) {
  SourceFile clip(Make(kH264Clip, "video.ts"));
  ASSERT_TRUE(CreateVideoDecoderFromParameters(&videoDecoder_, clip.video()));
  videoDecoder_->readyFlag = 1;
  const std::vector<MediaPacket> video = VideoOf(folder_.File("video.ts"));
  const std::vector<MediaPacket> second = SecondAudio(2, 0);
  const std::vector<MediaPacket> own = G711Packets(
      Make("-f lavfi -i sine=sample_rate=8000 -t 2 -c:a pcm_alaw -f alaw", "own.raw"), video[0].timestamp, 320, 8000);

  CMediaCache cache;
  LinkedAudioPlayer linked;
  PlayerRecording recording(&cache);
  RecordingChoice choice;
  choice.attached = &linked;
  recording.Start(Target().c_str(), choice);
  ASSERT_NE(linked.recorder(), nullptr) << "the attach recorder is handed to the linked player";
  const std::atomic<bool> playing{true};
  const RecordAudioFormat secondFormat{44100, 2, 16};
  size_t v = 0;
  size_t s = 0;
  size_t o = 0;
  // Each player on its own clock: a video frame, then the audio due by then.
  for (; v < video.size(); ++v) {
    recording.FeedVideo(SampleOf(video[v]), videoDecoder_, nullptr, false, playing);
    const uint32_t elapsed = video[v].timestamp - video[0].timestamp;
    for (; s < second.size() && second[s].timestamp <= elapsed; ++s) linked.Play(&cache, second[s], decoder_, secondFormat);
    for (; o < own.size() && own[o].timestamp <= video[v].timestamp; ++o)
      recording.FeedAudio(SampleOf(own[o]), nullptr, RecordAudioFormat{8000, 1, 16}, QZ_AUDIO_CODEC_G711A);
  }
  recording.Stop();
  EXPECT_EQ(linked.recorder(), nullptr) << "the linked player lets go at stop";

  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  EXPECT_EQ(report.video()->pts.size(), video.size());
  const StreamReport* audio = report.audio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->codecId, AV_CODEC_ID_AAC);
  EXPECT_EQ(audio->sampleRate, 44100) << "the linked player's format, not the own 8000 Hz";
  EXPECT_EQ(audio->channels, 2);
  EXPECT_NEAR(1024000.0 * static_cast<double>(audio->pts.size()) / 44100, 2000, 250);
  const std::vector<float> samples = DecodedAudio(Target());
  EXPECT_GT(Peak(samples, 44100 / 2, 44100 * 3 / 2), 0.05f) << "the tone (amplitude 1/8)";
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

TEST_F(AttachRecordTest, OwnAudioIsRefused) {
  std::unique_ptr<CRecord> recorder = Create(CreateAttachRecord);
  const std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  QZMediaSample key = SampleOf(video[0]);
  EXPECT_EQ(recorder->addSample(RECORD_TRACK_VIDEO, &key), RECORD_QUEUED);
  EXPECT_EQ(recorder->addSample(RECORD_TRACK_AUDIO, &key), RECORD_BEFORE_KEY_FRAME);
  recorder->close();
}

// A recording with a watermark gets its pictures from its encoder, which
// may open only after the wait for the tracks has run out (the clock is
// moved past it, and the worker is given the time to see it): the file
// still gets its video.
TEST_F(AttachRecordTest, VideoThatComesAfterTheWaitStillMakesTheFile) {
  vextest::ScopedManualClock clock;
  const std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  std::unique_ptr<CRecord> recorder = Create(CreateAttachRecord);
  SetFile(*recorder, Target());
  vexbase::DebugOutputCapture log;
  const auto gaveUp = [&log] {
    for (const std::string& line : log.Lines())
      if (line.find("video Analysis failed") != std::string::npos) return true;
    return false;
  };
  // The clock runs far past the wait while the worker, whenever its thread
  // began, looks at it: without video it either gives up (the fault) or
  // keeps waiting.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!gaveUp() && std::chrono::steady_clock::now() < until) {
    clock->AdvanceMs(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const MediaPacket& frame : video) {
    QZMediaSample sample = SampleOf(frame);
    recorder->addSample(RECORD_TRACK_VIDEO, &sample);
    clock->AdvanceMs(40);
  }
  EXPECT_EQ(recorder->close(), 0);
  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr) << "the file holds the video";
  EXPECT_EQ(report.video()->pts.size(), video.size());
}

struct GapCase {
  const char* name;
  double audioSeconds;  // of the 2 s of video
};

class AttachSilence : public AttachRecordTest, public ::testing::WithParamInterface<GapCase> {};

// Video keeps coming while the attached player is silent (never started,
// or paused): silent AAC frames keep the audio track up with the video.
TEST_P(AttachSilence, SilenceFillsTheAudioTrackUpToTheVideo) {
  vextest::ScopedManualClock clock;
  const std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  std::vector<MediaPacket> second;
  if (GetParam().audioSeconds > 0) second = SecondAudio(GetParam().audioSeconds, video[0].timestamp);
  std::unique_ptr<CRecord> recorder = Create(CreateAttachRecord);
  SetFile(*recorder, Target());
  SetFormat(*recorder, VMR_PID_AUDIO2_FORMAT, 44100, 2);
  if (decoder_) recorder->setParam(VMR_PID_AUDIO2_DECODER, decoder_);
  size_t s = 0;
  for (const MediaPacket& frame : video) {
    for (; s < second.size() && second[s].timestamp <= frame.timestamp; ++s) {
      QZMediaSample sample = SampleOf(second[s]);
      recorder->addSample(RECORD_TRACK_AUDIO2, &sample);
    }
    QZMediaSample sample = SampleOf(frame);
    recorder->addSample(RECORD_TRACK_VIDEO, &sample);
    clock->AdvanceMs(40);
  }
  EXPECT_EQ(recorder->close(), 0);

  const Mp4Report report = ReadMp4(Target());
  const StreamReport* audio = report.audio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->sampleRate, 44100);
  ASSERT_FALSE(audio->pts.empty());
  EXPECT_EQ(audio->pts.front(), 0);
  EXPECT_NEAR(static_cast<double>(audio->pts.back()), static_cast<double>(report.video()->pts.back()), 100);
  const std::vector<float> samples = DecodedAudio(Target());
  const size_t audible = static_cast<size_t>(GetParam().audioSeconds * 44100);
  if (audible > 0) {
    EXPECT_GT(Peak(samples, 0, audible), 0.05f) << "the tone (amplitude 1/8)";
  }
  EXPECT_LT(Peak(samples, audible + 44100 / 2, samples.size()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Gaps, AttachSilence,
                         ::testing::Values(GapCase{"NeverStarted", 0}, GapCase{"PausedAfterPointEight", 0.8}),
                         [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

}  // namespace
}  // namespace recordtest
