// Recording what the RTMP source plays from a private nginx fed by an
// ffmpeg publish, with decoders built from the stream's headers as the
// player builds them, through the player's side of recording.
#include <chrono>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "IQZMediaSource.h"
#include "nginx_rtmp_server.h"
#include "playercore/IAudioDecoder.h"
#include "playercore/IVideoDecoder.h"
#include "record/PlayerRecording.h"
#include "record_fixture.h"

namespace recordtest {
namespace {

constexpr size_t kFramesBeforeStart = 30;
// Counts every frame fed, including the 30 before the start, so 45 follow it.
constexpr size_t kFramesToRecord = 75;

// Owns the server, the source and one decoder per track. The raw pointers are fixture members so
// that TearDown releases them even when an ASSERT leaves the test early.
class RtmpSourceRecord : public RecordTest {
 protected:
  void SetUp() override {
    if (!server_.Start()) GTEST_SKIP() << server_.error();
    ASSERT_TRUE(server_.Publish("cam")) << server_.error();
  }
  void TearDown() override {
    // The source is closed before the decoders go. After a skipped SetUp all three pointers are
    // still null.
    if (source_) closeMediaSource(source_);
    delete video_;
    delete audio_;
  }
  // A header replaces the decoder of its track, as the player does.
  void TakeHeader(const QZMediaSample& sample) {
    const QZMediaTrackInfo& info = *sample.trackInfo;
    if (info.trackType == QZ_TRACK_VIDEO) {
      delete video_;
      // Cleared before the creation, because a failed ASSERT returns from here and TearDown would
      // otherwise delete the old decoder a second time.
      video_ = nullptr;
      ASSERT_TRUE(CreateVideoDecoder(&video_, AV_CODEC_ID_H264));
      ASSERT_TRUE(video_->InitWithExtradata(info.extraData, static_cast<int32_t>(info.extraSize)));
      video_->readyFlag = 1;
    } else {
      delete audio_;
      audio_ = nullptr;
      ASSERT_TRUE(CreateAACDecoder(&audio_));
      ASSERT_TRUE(audio_->InitWithHeader(&info));
      audio_->readyFlag = 1;
      // Kept because each later audio sample is fed together with this format.
      format_ = RecordAudioFormat{static_cast<int32_t>(info.sampleRate), info.channels, info.sampleBits};
    }
  }

  rtmptest::NginxRtmpServer server_;
  IQZMediaSource* source_ = nullptr;
  IVideoDecoder* video_ = nullptr;
  IAudioDecoder* audio_ = nullptr;
  RecordAudioFormat format_{};
};

// One loop plays the part of the player's threads, taking at most one sample per track in each
// round. Headers go to TakeHeader, video frames are decoded, fed and copied into `fed`, and the
// copies are later compared with the file.
TEST_F(RtmpSourceRecord, RecordsTheStreamFromTheCachedKeyFrameOn) {
  const std::string url = server_.Url("cam");
  MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, url.c_str(), nullptr, nullptr};
  ASSERT_TRUE(openMediaSource(&param, &source_));
  source_->open();
  source_->run();

  CMediaCache cache;
  PlayerRecording recording(&cache);
  const std::atomic<bool> playing{true};
  std::vector<MediaPacket> fed;
  size_t startKey = 0;
  // Ends the loop if the stream stalls; the check of fed.size() then fails instead of the test
  // hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fed.size() < kFramesToRecord && std::chrono::steady_clock::now() < deadline) {
    bool idle = true;
    QZMediaSample sample{};
    if (source_->getSample(QZ_TRACK_VIDEO, &sample) == 0) {
      idle = false;
      if (sample.flags & SAMPLE_FLAG_MEDIA_HEADER) {
        // An ASSERT inside TakeHeader returns only from TakeHeader, so this wrapper is what ends
        // the test.
        ASSERT_NO_FATAL_FAILURE(TakeHeader(sample));
      } else if (video_) {
        video_->PushEncodedFrame(sample.data, static_cast<int32_t>(sample.size));
        recording.FeedVideo(sample, video_, nullptr, false, playing);
        MediaPacket packet{true, sample.timestamp, (sample.flags & SAMPLE_FLAG_KEY_FRAME) != 0,
                           std::vector<uint8_t>(sample.data, sample.data + sample.size)};
        // Follows the newest key frame until the recording starts. With keys at 0 and 25, a start
        // after 30 frames leaves startKey at 25, and the file should hold 75 - 25 = 50 frames.
        if (packet.key && !recording.recording()) startKey = fed.size();
        fed.push_back(std::move(packet));
        // True for one frame only, so the audio header must have arrived by the 30th video frame
        // for the recording to start.
        if (fed.size() == kFramesBeforeStart && audio_) {
          RecordingChoice choice;
          choice.audioFromStream = audio_->readyFlag == 1;
          choice.videoDecoder = video_;
          recording.Start(Target().c_str(), choice);
        }
      }
    }
    if (source_->getSample(QZ_TRACK_AUDIO, &sample) == 0) {
      idle = false;
      if (sample.flags & SAMPLE_FLAG_MEDIA_HEADER)
        ASSERT_NO_FATAL_FAILURE(TakeHeader(sample));
      else
        recording.FeedAudio(sample, audio_, format_, QZ_AUDIO_CODEC_AAC);
    }
    // Sleeps only when neither track had a sample, so waiting frames are taken without delay.
    if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(fed.size(), kFramesToRecord);
  ASSERT_TRUE(recording.recording());
  recording.Stop();

  const Mp4Report report = ReadMp4(Target());
  const StreamReport* v = report.video();
  const StreamReport* a = report.audio();
  ASSERT_TRUE(v && a);
  EXPECT_EQ(v->codecId, AV_CODEC_ID_H264);
  EXPECT_EQ(v->width, 160);
  ASSERT_EQ(v->payloads.size(), fed.size() - startKey) << "from the key frame the cache held";
  // Equal bytes show that the video was stored as it came and not encoded again. The size check
  // above keeps the index inside `fed`.
  for (size_t i = 0; i < v->payloads.size(); ++i) EXPECT_EQ(v->payloads[i], fed[startKey + i].data) << i;
  EXPECT_TRUE(v->keys.front());
  // The file's time starts at its first frame, whatever timestamp the stream gave that frame.
  EXPECT_EQ(v->pts.front(), 0);
  EXPECT_TRUE(std::is_sorted(v->pts.begin(), v->pts.end()));
  EXPECT_EQ(a->codecId, AV_CODEC_ID_AAC);
  EXPECT_EQ(a->sampleRate, 44100);
  // At 1024 samples a frame, 51 AAC frames are about 1.2 s of sound.
  EXPECT_GT(a->payloads.size(), 50u);
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

}  // namespace
}  // namespace recordtest
