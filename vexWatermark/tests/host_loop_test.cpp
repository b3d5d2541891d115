// The host loop end to end on generated H.264 and H.265 streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ostream>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/log.h>
}

#include "vexor/testsupport/temp_dir.h"
#include "watermark_host.h"

namespace watermark_test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 20;
constexpr int kGop = 10;
constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;
constexpr int kPosX = 32;
constexpr int kPosY = 48;
// The queue bounds of the plug-in.
constexpr size_t kMaxInputFrames = 64;
constexpr size_t kMaxOutputPackets = 64;
// Decoded pictures waiting for the overlay and the encoder.
constexpr size_t kMaxPictures = 8;

struct StreamCase {
  const char* name;
  VideoCodec codec;
  int32_t codecCode;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class WatermarkHostLoopTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(WatermarkHostLoopTest, ReencodesEveryFrameWithTheWatermarkAndItsTimeAndKeyFlag) {
  vextest::TempDir folder;
  const std::vector<AccessUnit> units = MakeGreyStream(folder.path(), GetParam().codec, kWidth, kHeight, kFrames, kGop);
  ASSERT_EQ(units.size(), static_cast<size_t>(kFrames));
  const std::string image = folder.File("red.png");
  ASSERT_TRUE(MakePng(image, "red", kImageWidth, kImageHeight));

  Host host(GetParam().codecCode);
  const WaterMarkParam param = ImageParam(image, kImageWidth, kImageHeight, 0, 0, kPosX, kPosY);
  ASSERT_TRUE(host.PushAll(units, [&](int) { return param; }));
  ASSERT_TRUE(host.WaitForPackets(units.size()));

  const std::vector<OutputPacket>& packets = host.packets();
  ASSERT_EQ(packets.size(), units.size());
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(packets[i].pts, PtsOf(i)) << i;
    EXPECT_EQ((packets[i].flags & AV_PKT_FLAG_KEY) != 0, units[i].key) << i;
  }
  const std::vector<Picture> pictures = DecodeH264(packets);
  ASSERT_EQ(pictures.size(), units.size());
  for (const Picture& picture : pictures) {
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    EXPECT_EQ(RegionMismatch(picture, kPosX, kPosY, kImageWidth, kImageHeight, RedYuv()), "");
    // Grey on every side of the cut-out.
    EXPECT_EQ(RegionMismatch(picture, 0, 0, kWidth, kPosY, GreyYuv()), "");
    EXPECT_EQ(RegionMismatch(picture, 0, kPosY + kImageHeight, kWidth, kHeight - kPosY - kImageHeight, GreyYuv()),
              "");
    EXPECT_EQ(RegionMismatch(picture, 0, kPosY, kPosX, kImageHeight, GreyYuv()), "");
    EXPECT_EQ(RegionMismatch(picture, kPosX + kImageWidth, kPosY, kWidth - kPosX - kImageWidth, kImageHeight,
                             GreyYuv()),
              "");
  }
  // The start event came before the callback was registered.
  EXPECT_EQ(host.events().Count(kWaterMarkStarted), 0);
  EXPECT_EQ(host.events().Count(kWaterMarkFrameDropped), 0);
  host.Finish();
  // Once from stop, once from destruction.
  EXPECT_EQ(host.events().Count(kWaterMarkStopped), 2);
}

INSTANTIATE_TEST_SUITE_P(Codecs, WatermarkHostLoopTest,
                         ::testing::Values(StreamCase{"H264", VideoCodec::kH264, 1},
                                           StreamCase{"H265", VideoCodec::kH265, 2}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

class WatermarkHostLoopEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    units_ = MakeGreyStream(folder_.path(), VideoCodec::kH264, 160, 120, 10, 5);
    ASSERT_EQ(units_.size(), 10u);
    image_ = folder_.File("red.png");
    ASSERT_TRUE(MakePng(image_, "red", 16, 16));
  }
  WaterMarkParam Param() const { return ImageParam(image_, 16, 16, 0, 0, 8, 8); }
  // Pushes frame after frame without collecting until the plug-in refuses
  // for good (every queue full); how many it took.
  size_t PushUntilRefusedForGood(Host& host, const std::vector<AccessUnit>& units) const {
    size_t taken = 0;
    while (taken < units.size() &&
           vextest::WaitUntil([&] { return host.Push(units[taken], PtsOf(static_cast<int>(taken)), Param()) == 0; },
                              2000))
      ++taken;
    return taken;
  }

  vextest::TempDir folder_;
  std::vector<AccessUnit> units_;
  std::string image_;
};

TEST_F(WatermarkHostLoopEdgeTest, AnUnknownCodecIsRefusedAndLeavesNoDecoder) {
  Host host(1);
  EXPECT_EQ(host.plugin().initDecoder(3), -1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(host.Push(units_[i], PtsOf(i), Param()), 0);
  // Each frame is dropped with an event; none stalls the queue.
  ASSERT_TRUE(vextest::WaitUntil([&] { return host.events().Count(kWaterMarkFrameDropped) == 3; }, 30000));
  host.Collect();
  EXPECT_TRUE(host.packets().empty());
  EXPECT_EQ(host.plugin().initDecoder(1), 1);
  ASSERT_EQ(host.Push(units_[0], PtsOf(0), Param()), 0);
  ASSERT_TRUE(host.WaitForPackets(1));
  EXPECT_EQ(host.packets()[0].pts, PtsOf(0));
}

TEST_F(WatermarkHostLoopEdgeTest, AFrameWithoutBytesIsRefused) {
  Host host(1);
  WaterMarkVideoFrame empty{};
  EXPECT_EQ(host.plugin().pushFrame(WaterMarkFrame{Param(), nullptr}), kWaterMarkPushBadFrame);
  EXPECT_EQ(host.plugin().pushFrame(WaterMarkFrame{Param(), &empty}), kWaterMarkPushBadFrame);
  std::vector<uint8_t> bytes = units_[0].bytes;
  WaterMarkVideoFrame sized{};
  sized.data = bytes.data();
  for (int32_t size : {0, -1}) {
    sized.size = size;
    EXPECT_EQ(host.plugin().pushFrame(WaterMarkFrame{Param(), &sized}), kWaterMarkPushBadFrame) << size;
  }
  // Nothing of them was queued: the first packet is the next good frame's.
  ASSERT_EQ(host.Push(units_[0], PtsOf(7), Param()), 0);
  ASSERT_TRUE(host.WaitForPackets(1));
  EXPECT_EQ(host.packets()[0].pts, PtsOf(7));
}

TEST_F(WatermarkHostLoopEdgeTest, ClearDropsQueuedFramesAndANewDecoderStartsAfresh) {
  Host host(1);
  host.plugin().stop();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(host.Push(units_[i], PtsOf(100 + i), Param()), 0);
  EXPECT_EQ(host.plugin().clear(), 1);
  EXPECT_EQ(host.plugin().getPacket(), nullptr);
  ASSERT_EQ(host.plugin().initDecoder(1), 1);
  host.plugin().start();
  ASSERT_TRUE(host.PushAll(units_, [&](int) { return Param(); }));
  ASSERT_TRUE(host.WaitForPackets(units_.size()));
  // Only the frames pushed after clear came out.
  ASSERT_EQ(host.packets().size(), units_.size());
  for (size_t i = 0; i < units_.size(); ++i) EXPECT_EQ(host.packets()[i].pts, PtsOf(static_cast<int>(i)));
}

TEST_F(WatermarkHostLoopEdgeTest, AFullInputQueueRefusesFramesInsteadOfGrowing) {
  Host host(1);
  host.plugin().stop();
  for (size_t i = 0; i < kMaxInputFrames; ++i) ASSERT_EQ(host.Push(units_[i % units_.size()], 0, Param()), 0) << i;
  EXPECT_EQ(host.Push(units_[0], 0, Param()), kWaterMarkPushQueueFull);
  host.plugin().clear();
  EXPECT_EQ(host.Push(units_[0], 0, Param()), 0);
}

TEST_F(WatermarkHostLoopEdgeTest, UncollectedPacketsHoldTheWorkerBackAndNothingIsLost) {
  const std::vector<AccessUnit> units = MakeGreyStream(folder_.path(), VideoCodec::kH264, 64, 48, 140, 30);
  ASSERT_EQ(units.size(), 140u);
  Host host(1);
  const size_t taken = PushUntilRefusedForGood(host, units);
  // Every queue full, at most one frame in each worker's hands.
  EXPECT_GE(taken, kMaxInputFrames + kMaxPictures + kMaxOutputPackets);
  EXPECT_LE(taken, kMaxInputFrames + kMaxPictures + kMaxOutputPackets + 2);
  ASSERT_TRUE(host.WaitForPackets(taken));
  for (size_t i = 0; i < taken; ++i) EXPECT_EQ(host.packets()[i].pts, PtsOf(static_cast<int>(i))) << i;
}

// The pictures the software encoder encoded, as its closing summary
// ("frame I:3 ...", "frame P:61 ...") counts them.
std::atomic<int> g_encodedPictures{0};

void CountEncodedPictures(void*, int, const char* format, va_list args) {
  char line[512];
  va_list copy;
  va_copy(copy, args);
  std::vsnprintf(line, sizeof line, format, copy);
  va_end(copy);
  char kind = 0;
  int count = 0;
  if (std::sscanf(line, "frame %c:%d", &kind, &count) == 2) g_encodedPictures += count;
}

// A host clearing while the workers are far behind (every queue full, as on
// a busy machine when a composition is cancelled) wants nothing more of
// them: the pictures still queued are not encoded (at 1080p on a busy
// machine each takes seconds, and the host waits in clear).
TEST_F(WatermarkHostLoopEdgeTest, ClearWithEveryQueueFullEncodesNothingMore) {
  const std::vector<AccessUnit> units = MakeGreyStream(folder_.path(), VideoCodec::kH264, 64, 48, 140, 30);
  ASSERT_EQ(units.size(), 140u);
  g_encodedPictures = 0;
  av_log_set_callback(CountEncodedPictures);
  {
    Host host(1);
    const size_t taken = PushUntilRefusedForGood(host, units);
    ASSERT_GE(taken, kMaxInputFrames + kMaxPictures + kMaxOutputPackets) << "the queues did not fill";
    EXPECT_EQ(host.plugin().clear(), 1);
  }
  av_log_set_callback(av_log_default_callback);
  EXPECT_GE(g_encodedPictures.load(), static_cast<int>(kMaxOutputPackets)) << "the encoder's summary was read";
  EXPECT_LE(g_encodedPictures.load(), static_cast<int>(kMaxOutputPackets) + 1)
      << "clear encoded the pictures still queued";
}

// A host stopping while the workers are far behind (the input queue full,
// as on a busy machine): stop works through every frame it was given.
TEST_F(WatermarkHostLoopEdgeTest, StopWithTheInputQueueFullStillHandsOutEveryFrame) {
  const std::vector<AccessUnit> units = MakeGreyStream(folder_.path(), VideoCodec::kH264, 64, 48, 140, 30);
  ASSERT_EQ(units.size(), 140u);
  Host host(1);
  // Pushed without collecting until the first refusal: the input queue is
  // full then, whatever the workers have done meanwhile.
  size_t taken = 0;
  while (taken < units.size() && host.Push(units[taken], PtsOf(static_cast<int>(taken)), Param()) == 0) ++taken;
  ASSERT_LT(taken, units.size()) << "the input queue never filled";
  ASSERT_GE(taken, kMaxInputFrames);
  EXPECT_EQ(host.plugin().stop(), -1);
  host.Collect();
  ASSERT_EQ(host.packets().size(), taken);
  for (size_t i = 0; i < taken; ++i) EXPECT_EQ(host.packets()[i].pts, PtsOf(static_cast<int>(i))) << i;
  EXPECT_EQ(DecodeH264(host.packets()).size(), taken);
}

TEST_F(WatermarkHostLoopEdgeTest, APacketStaysValidUntilTheNextOneAcrossStop) {
  Host host(1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(host.Push(units_[i], PtsOf(i), Param()), 0);
  const AVPacket* first = nullptr;
  ASSERT_TRUE(vextest::WaitUntil([&] { return (first = host.plugin().getPacket()) != nullptr; }, 30000));
  const std::vector<uint8_t> firstBytes(first->data, first->data + first->size);
  EXPECT_EQ(host.plugin().stop(), -1);
  EXPECT_EQ(host.events().Count(kWaterMarkStopped), 1);
  EXPECT_EQ(first->pts, PtsOf(0));
  EXPECT_EQ(std::vector<uint8_t>(first->data, first->data + first->size), firstBytes);
  // What stop drained out is still collected; an empty answer then keeps
  // the packet handed out last.
  const AVPacket* last = first;
  while (const AVPacket* next = host.plugin().getPacket()) last = next;
  const std::vector<uint8_t> lastBytes(last->data, last->data + last->size);
  const int64_t lastPts = last->pts;
  EXPECT_EQ(host.plugin().getPacket(), nullptr);
  EXPECT_EQ(last->pts, lastPts);
  EXPECT_EQ(std::vector<uint8_t>(last->data, last->data + last->size), lastBytes);
}

TEST_F(WatermarkHostLoopEdgeTest, PicturesTheDecoderHoldsBackComeOutAtStopWithTheirOwnTimes) {
  constexpr int kBFrameFrames = 12;
  const std::vector<AccessUnit> units = MakeGreyStream(folder_.path(), VideoCodec::kH264, 160, 120, kBFrameFrames, 12, 2);
  ASSERT_EQ(units.size(), static_cast<size_t>(kBFrameFrames));
  std::vector<OutputPacket> input;
  for (const AccessUnit& unit : units) input.push_back({unit.bytes, 0, 0});
  // As many pictures as libavcodec's decoder keeps back for reordering.
  const size_t heldBack = units.size() - DecodeH264(input, false).size();
  ASSERT_GT(heldBack, 0u);

  Host host(1);
  ASSERT_TRUE(host.PushAll(units, [&](int) { return Param(); }));
  // Every frame consumed: all but the held-back pictures are out.
  ASSERT_TRUE(host.WaitForPackets(units.size() - heldBack));
  host.plugin().stop();
  host.Collect();
  ASSERT_EQ(host.packets().size(), units.size());
  std::vector<int64_t> times;
  for (const OutputPacket& packet : host.packets()) times.push_back(packet.pts);
  std::sort(times.begin(), times.end());
  for (int i = 0; i < kBFrameFrames; ++i) EXPECT_EQ(times[i], PtsOf(i)) << i;
  EXPECT_EQ(DecodeH264(host.packets()).size(), units.size());
}

TEST_F(WatermarkHostLoopEdgeTest, AFrameThatFailsToDecodeIsDroppedAndTheFramesBehindItGoOn) {
  Host host(1);
  const AccessUnit junk{{1, 2, 3, 4, 5, 6, 7, 8}, false};
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(host.Push(units_[i], PtsOf(i), Param()), 0);
    if (i == 4) {
      ASSERT_EQ(host.Push(junk, 99999, Param()), 0);
    }
  }
  ASSERT_TRUE(host.WaitForPackets(units_.size()));
  EXPECT_EQ(host.events().Count(kWaterMarkFrameDropped), 1);
  ASSERT_EQ(host.packets().size(), units_.size());
  for (size_t i = 0; i < units_.size(); ++i) EXPECT_EQ(host.packets()[i].pts, PtsOf(static_cast<int>(i))) << i;
}

TEST(WatermarkInstance, DestroyingAnInstanceNeverStartedNotifiesStop) {
  EventRecorder events;
  IVEXWaterMarks* plugin = nullptr;
  ASSERT_TRUE(CreateVexWaterMarkInstance(&plugin));
  plugin->setCallback(&events);
  IVEXWaterMarks* kept = plugin;
  DestroyVexWaterMarkInstance(&plugin);
  // The caller's pointer is the caller's to clear.
  EXPECT_EQ(plugin, kept);
  EXPECT_EQ(events.Codes(), std::vector<int32_t>{kWaterMarkStopped});
}

}  // namespace
}  // namespace watermark_test
