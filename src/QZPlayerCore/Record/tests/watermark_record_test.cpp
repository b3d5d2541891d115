// A watermarked recording: the pictures the overlay drew on are encoded
// again and recorded in place of the player's encoded video.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "playercore/IAudioDecoder.h"
#include "playercore/IVideoDecoder.h"
#include "record/PlayerRecording.h"
#include "record_fixture.h"
#include "videorender/VideoWaterMark.h"

namespace recordtest {
namespace {

using VEX_Common_Player::CreateVideoWaterMark;
using VEX_Common_Player::DestroyVideoWaterMark;
using VEX_Common_Player::IVideoProcess;
using VEX_Common_Player::WaterMarkSettings;

class WatermarkRecordTest : public RecordTest {
 protected:
  void SetUp() override {
    // Made for 1920x1080: opaque white over the top-left quarter, clear elsewhere.
    const std::string image =
        Make("-f lavfi -i 'color=c=white:s=960x540,format=rgba[a];color=c=black@0.0:s=960x540,format=rgba[b];"
             "color=c=black@0.0:s=1920x540,format=rgba[c];[a][b]hstack[top];[top][c]vstack' -frames:v 1",
             "logo.png");
    ASSERT_TRUE(CreateVideoWaterMark(&overlay_));
    WaterMarkSettings settings{};
    std::snprintf(settings.imagePath, sizeof(settings.imagePath), "%s", image.c_str());
    ASSERT_EQ(overlay_->SetParam(0, &settings), 0);
  }
  void TearDown() override {
    DestroyVideoWaterMark(&overlay_);
    delete video_;
    delete audio_;
  }

  // Plays the file's packets through a watermarked recording as the player
  // does: at their times, audio as it comes, each video frame with its
  // watermarked picture; the recording is stopped at the end. Fed faster
  // than it plays, the audio that arrives while the recorder's encoder makes
  // its first key picture would depend on how busy the machine is.
  void RecordWatermarked(SourceFile& source) {
    ASSERT_TRUE(CreateVideoDecoderFromParameters(&video_, source.video()));
    ASSERT_TRUE(CreateAudioDecoderFromParameters(&audio_, source.audio()));
    video_->readyFlag = 1;
    audio_->readyFlag = 1;
    CMediaCache cache;
    PlayerRecording recording(&cache);
    RecordingChoice choice;
    choice.audioFromStream = true;
    choice.watermark = true;
    choice.videoDecoder = video_;
    recording.Start(Target().c_str(), choice);
    const std::atomic<bool> playing{true};
    bool keySeen = false;
    const auto begin = std::chrono::steady_clock::now();
    for (const MediaPacket& packet : source.Packets()) {
      std::this_thread::sleep_until(begin + std::chrono::milliseconds(packet.timestamp));
      const QZMediaSample sample = SampleOf(packet);
      if (!packet.video) {
        if (keySeen) sourceAudio_.push_back(packet.data);
        recording.FeedAudio(sample, audio_, RecordAudioFormat{44100, 1, 16}, QZ_AUDIO_CODEC_AAC);
        continue;
      }
      keySeen = true;
      sourceVideo_.push_back(packet.data);
      AVFrame* decoded = nullptr;
      AVFrame* marked = nullptr;
      if (!video_->PushEncodedFrame(sample.data, static_cast<int32_t>(sample.size)) ||
          !video_->GetDecodedFrame(&decoded) || !decoded)
        continue;
      decoded->pts = packet.timestamp;
      ASSERT_GE(overlay_->Process(decoded, &marked), 0);
      RecordPicture picture{};
      for (int i = 0; i < 3; ++i) {
        picture.planes[i] = marked->data[i];
        picture.lineSizes[i] = marked->linesize[i];
      }
      picture.timestamp = packet.timestamp;
      recording.FeedVideo(sample, video_, &picture, false, playing);
      ++pictures_;
    }
    recording.Stop();
  }

  static size_t Bytes(const std::vector<std::vector<uint8_t>>& payloads) {
    size_t bytes = 0;
    for (const std::vector<uint8_t>& payload : payloads) bytes += payload.size();
    return bytes;
  }

  IVideoProcess* overlay_ = nullptr;
  IVideoDecoder* video_ = nullptr;
  IAudioDecoder* audio_ = nullptr;
  std::vector<std::vector<uint8_t>> sourceVideo_;
  std::vector<std::vector<uint8_t>> sourceAudio_;
  size_t pictures_ = 0;
};

TEST_F(WatermarkRecordTest, TheFileHoldsTheReencodedWatermarkedPicturesAndTheAudioUnchanged) {
  SourceFile source(Make("-f lavfi -i color=c=black:s=320x240:r=25 -f lavfi -i sine=sample_rate=44100 -t 2 "
                         "-c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -c:a aac -f flv",
                         "clip.flv"));
  ASSERT_NO_FATAL_FAILURE(RecordWatermarked(source));
  ASSERT_GT(pictures_, 40u);
  const Mp4Report report = ReadMp4(Target());
  const StreamReport* v = report.video();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->codecId, AV_CODEC_ID_H264);
  EXPECT_EQ(v->width, 320);
  EXPECT_EQ(v->payloads.size(), pictures_) << "every picture, those still queued at stop included";
  EXPECT_EQ(v->pts.front(), 0);
  EXPECT_TRUE(v->keys.front());
  for (const std::vector<uint8_t>& payload : v->payloads)
    EXPECT_EQ(std::find(sourceVideo_.begin(), sourceVideo_.end(), payload), sourceVideo_.end())
        << "the player's encoded frames never reach the file";
  EXPECT_GT(FirstPictureLuma(Target(), 40, 30), 200) << "the watermark, top left";
  EXPECT_LT(FirstPictureLuma(Target(), 280, 200), 40) << "the black picture elsewhere";
  const StreamReport* a = report.audio();
  ASSERT_NE(a, nullptr);
  // Audio is recorded from the target's first (re-encoded) key frame on,
  // each frame as it came.
  ASSERT_GT(a->payloads.size(), sourceAudio_.size() / 2);
  EXPECT_TRUE(std::search(sourceAudio_.begin(), sourceAudio_.end(), a->payloads.begin(), a->payloads.end()) !=
              sourceAudio_.end())
      << "audio reaches the file unchanged and in order";
}

// A detailed picture re-encoded takes about the bits the camera gave it,
// not the several times as many that a quality bound alone would spend.
TEST_F(WatermarkRecordTest, TheReencodedVideoKeepsToTheSourcesBitRate) {
  SourceFile source(Make("-f lavfi -i testsrc2=s=320x240:r=25,noise=alls=30:allf=t -f lavfi "
                         "-i sine=sample_rate=44100 -t 3 -c:v libx264 -b:v 300k -maxrate 300k -bufsize 300k -bf 0 "
                         "-g 25 -pix_fmt yuv420p -c:a aac -f flv",
                         "detailed.flv"));
  ASSERT_NO_FATAL_FAILURE(RecordWatermarked(source));
  const Mp4Report report = ReadMp4(Target());
  const StreamReport* v = report.video();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->payloads.size(), pictures_);
  const double ratio = static_cast<double>(Bytes(v->payloads)) / static_cast<double>(Bytes(sourceVideo_));
  EXPECT_GT(ratio, 0.5) << "of the source's bytes";
  EXPECT_LT(ratio, 1.5) << "of the source's bytes";
}

}  // namespace
}  // namespace recordtest
