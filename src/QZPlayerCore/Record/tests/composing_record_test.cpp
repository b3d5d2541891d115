// What every recorder composing its own file does alike.
#include <algorithm>
#include <cstdint>

#include "record_fixture.h"

namespace recordtest {
namespace {

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct RecorderCase {
  const char* name;
  RecorderFactory create;
};

// Each test here runs once per recorder factory, so an expectation may only hold what all three
// recorders share.
class ComposingRecord : public RecordTest, public ::testing::WithParamInterface<RecorderCase> {
 protected:
  // The recorder comes back with its target set and no audio or decoder configured; the test feeds
  // and closes it.
  std::unique_ptr<CRecord> VideoOnly() {
    std::unique_ptr<CRecord> recorder = Create(GetParam().create);
    SetFile(*recorder, Target());
    SetInt(*recorder, VMR_PID_MEDIA_KINDS, 1);
    return recorder;
  }
};

// A source that jumps back by 10 s and forward by 20 s: the file's clock
// goes on by 1 ms at each jump.
TEST_P(ComposingRecord, TimestampJumpsContinueByOneMillisecond) {
  std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  ASSERT_EQ(video.size(), 50u);
  // Both loops reach the end, so frames from 35 on carry -10000 + 30000, which is 20 s ahead of
  // the source's first clock.
  for (size_t i = 20; i < video.size(); ++i) video[i].timestamp -= 10000;
  for (size_t i = 35; i < video.size(); ++i) video[i].timestamp += 30000;
  std::unique_ptr<CRecord> recorder = VideoOnly();
  for (const MediaPacket& packet : video) {
    QZMediaSample sample = SampleOf(packet);
    recorder->addSample(RECORD_TRACK_VIDEO, &sample);
  }
  EXPECT_EQ(recorder->close(), 0);
  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  // Fifty frames have 49 steps. Step 19 lies between frames 19 and 20, step 34 between frames 34
  // and 35; the others keep the 40 ms of 25 frames per second.
  std::vector<int64_t> expected(49, 40);
  expected[19] = 1;
  expected[34] = 1;
  EXPECT_EQ(report.video()->pts.front(), 0);
  EXPECT_EQ(Steps(report.video()->pts), expected);
}

// The recording stops while the frames are still queued: they are all
// written before the file is closed.
TEST_P(ComposingRecord, FramesStillQueuedAtStopAreWritten) {
  const std::string clip = Make(
      "-f lavfi -i testsrc=size=160x120:rate=25 -t 10 -c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -f mpegts",
      "long.ts");
  const std::vector<MediaPacket> video = VideoOf(clip);
  ASSERT_EQ(video.size(), 250u);
  std::unique_ptr<CRecord> recorder = VideoOnly();
  const std::vector<int32_t> results = Feed(*recorder, video, {});
  // Every frame must be accepted as queued, otherwise the count of 250 in the file would not show
  // that close() writes out what is waiting.
  EXPECT_EQ(std::count(results.begin(), results.end(), RECORD_QUEUED), 250);
  EXPECT_EQ(recorder->close(), 0);
  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  EXPECT_EQ(report.video()->pts.size(), 250u);
  // Ten seconds at 25 frames per second: the last of 250 frames starts at 249 * 40 = 9960 ms.
  EXPECT_EQ(report.video()->pts.back(), 249 * 40);
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

TEST_P(ComposingRecord, NullSamplesAndFramesBeforeTheFirstKeyFrameAreRefused) {
  std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  std::unique_ptr<CRecord> recorder = VideoOnly();
  EXPECT_EQ(recorder->addSample(RECORD_TRACK_VIDEO, nullptr), RECORD_NULL_SAMPLE);
  EXPECT_EQ(recorder->setParam(VMR_PID_FILE, nullptr), VMR_E_FAIL);
  // The second frame of the clip has to be a non-key frame for this refusal.
  QZMediaSample second = SampleOf(video[1]);
  EXPECT_EQ(recorder->addSample(RECORD_TRACK_VIDEO, &second), RECORD_BEFORE_KEY_FRAME);
  // Nothing was accepted, so close() reports 1 and leaves no file behind, not even an empty one.
  EXPECT_EQ(recorder->close(), 1) << "no video stream";
  EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Recorders, ComposingRecord,
                         ::testing::Values(RecorderCase{"DeviceStream", CreateMediaRecord},
                                           RecorderCase{"Described", CreateRtmpRecord},
                                           RecorderCase{"Attach", CreateAttachRecord}),
                         [](const ::testing::TestParamInfo<RecorderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace recordtest
