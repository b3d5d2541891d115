// The player's side of recording: the recorder it chooses, the cached group
// a recording begins with, and when frames reach the recorder.
#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "record/PlayerRecording.h"
#include "record_fixture.h"

namespace recordtest {
namespace {

class PlayerRecordingTest : public RecordTest {
 protected:
  // A device stream: H.264 with G.711 A-law, decoders built from codec ids
  // (none handed here), fed as the player's threads do; the recording
  // starts after `startAfter` video frames.
  void Play(PlayerRecording& recording, size_t startAfter, const std::vector<std::string>& paths, bool replaying) {
    video_ = VideoOf(Make(kH264Clip, "video.ts"));
    audio_ = G711Packets(Make("-f lavfi -i sine=sample_rate=8000 -t 2 -c:a pcm_alaw -f alaw", "audio.raw"),
                         video_[0].timestamp, 320, 8000);
    const std::atomic<bool> playing{true};
    size_t a = 0;
    for (size_t v = 0; v < video_.size(); ++v) {
      if (v == startAfter)
        for (const std::string& path : paths) recording.Start(path.c_str(), RecordingChoice{});
      for (; a < audio_.size() && audio_[a].timestamp <= video_[v].timestamp; ++a)
        recording.FeedAudio(SampleOf(audio_[a]), nullptr, RecordAudioFormat{8000, 1, 16}, QZ_AUDIO_CODEC_G711A);
      recording.FeedVideo(SampleOf(video_[v]), nullptr, nullptr, replaying, playing);
    }
  }

  std::vector<MediaPacket> video_;
  std::vector<MediaPacket> audio_;
};

TEST_F(PlayerRecordingTest, ADeviceStreamIsRecordedFromTheCachedKeyFrameWithItsAudioAsAac) {
  CMediaCache cache;
  PlayerRecording recording(&cache);
  Play(recording, 30, {Target()}, false);
  EXPECT_TRUE(recording.recording());
  recording.Stop();
  EXPECT_FALSE(recording.recording());

  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  // The clip has a key frame every 25 frames: the group from frame 25 on
  // was cached when the recording started at frame 30.
  ASSERT_EQ(report.video()->payloads.size(), video_.size() - 25);
  EXPECT_TRUE(report.video()->keys.front());
  ASSERT_NE(report.audio(), nullptr);
  EXPECT_EQ(report.audio()->codecId, AV_CODEC_ID_AAC) << "G.711 re-encoded by the device-stream recorder";
  EXPECT_NEAR(128.0 * static_cast<double>(report.audio()->pts.size()), 1000, 300) << "the audio of the last second";
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

TEST_F(PlayerRecordingTest, AStartWhileRecordingKeepsTheRecorderAndItsFile) {
  CMediaCache cache;
  PlayerRecording recording(&cache);
  Play(recording, 0, {Target(), folder_.File("other.mp4")}, false);
  recording.Stop();
  ASSERT_NE(ReadMp4(Target()).video(), nullptr);
  EXPECT_EQ(ReadMp4(Target()).video()->pts.size(), video_.size());
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

TEST_F(PlayerRecordingTest, ReplayedFramesAreNotRecorded) {
  CMediaCache cache;
  PlayerRecording recording(&cache);
  Play(recording, 0, {Target()}, true);
  recording.Stop();
  EXPECT_TRUE(Leftovers().empty()) << "no video reached the recorder, so no file is left";
}

TEST_F(PlayerRecordingTest, AStopWithoutARecordingDoesNothing) {
  CMediaCache cache;
  PlayerRecording recording(&cache);
  recording.Stop();
  EXPECT_FALSE(recording.recording());
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace recordtest
