// What the filter graph lays on the pictures: the moving cut-out, the base
// image scaled to the video, escaped file names, and frames that fail.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"
#include "watermark_host.h"

namespace watermark_test {
namespace {

constexpr int kOverlayWidth = 320;
constexpr int kOverlayHeight = 240;
constexpr int kOverlayFrames = 12;
// Height of one colour band in the two-band picture, and so the distance the crop window moves.
constexpr int kBand = 48;

class WatermarkOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    units_ = MakeGreyStream(folder_.path(), VideoCodec::kH264, kOverlayWidth, kOverlayHeight, kOverlayFrames, 6);
    ASSERT_EQ(units_.size(), static_cast<size_t>(kOverlayFrames));
  }

  // Runs every frame through a fresh host; the decoded output.
  std::vector<Picture> Run(const std::function<WaterMarkParam(int)>& param, const WaterMarkParam* base = nullptr,
                           size_t expectedPackets = kOverlayFrames) {
    // Code 1 selects H.264, the codec SetUp encodes units_ with.
    Host host(1);
    if (base) host.plugin().setParam(*base);
    EXPECT_TRUE(host.PushAll(units_, param));
    // EXPECT and not ASSERT, since gtest's fatal macros need a function that returns void. Run
    // therefore goes on after a failure, and the callers assert the picture count before they
    // index.
    EXPECT_TRUE(host.WaitForPackets(expectedPackets));
    // Copied into the fixture, because the host is destroyed when Run returns.
    packets_ = host.packets();
    dropped_ = host.events().Count(kWaterMarkFrameDropped);
    return DecodeH264(packets_);
  }

  static int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  vextest::TempDir folder_;
  std::vector<AccessUnit> units_;
  std::vector<OutputPacket> packets_;
  int dropped_ = 0;
};

TEST_F(WatermarkOverlayTest, ACropChangeRebuildsTheGraphAndTheFrameNumberDoesNot) {
  const std::string image = folder_.File("bands.png");
  // 64x96 pixels: red in rows 0 to 47, lime in rows 48 to 95.
  ASSERT_TRUE(MakePng(image, "red", 64, 2 * kBand, "lime"));
  vexbase::DebugOutputCapture capture;
  // Frames 0-3 show the red band; from frame 4 the window moves down to the
  // green band; the host's frame number changes on every frame.
  const std::vector<Picture> pictures = Run([&](int index) {
    WaterMarkParam param = ImageParam(image, 64, kBand, 0, index < 4 ? 0 : kBand, 40, 60);
    param.reserved2 = index;
    return param;
  });
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kOverlayFrames));
  for (int i = 0; i < kOverlayFrames; ++i)
    EXPECT_EQ(RegionMismatch(pictures[i], 40, 60, 64, kBand, i < 4 ? RedYuv() : LimeYuv()), "") << i;
  // GraphFits logs this line only when a graph is already built and the parameters differ. Frame 0
  // finds no graph and returns before the message, frame 4 brings the new cropY and logs it, and
  // the changing reserved2 adds nothing, which makes exactly one.
  EXPECT_EQ(Count(capture.Lines(), "need init filter\n"), 1);
}

// The file's real size and the size claimed for it are separate, because the claimed one decides
// whether the image is scaled.
struct BaseCase {
  const char* name;
  int imageWidth, imageHeight;   // the picture file
  int givenWidth, givenHeight;   // what setParam says of it
  bool coversWholePicture;
};

void PrintTo(const BaseCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class WatermarkBaseImageTest : public WatermarkOverlayTest, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(WatermarkBaseImageTest, TheBaseImageIsScaledUnlessItHasTheVideosSize) {
  const BaseCase& c = GetParam();
  const std::string baseImage = folder_.File("base.png");
  ASSERT_TRUE(MakePng(baseImage, "blue", c.imageWidth, c.imageHeight));
  const std::string cutOut = folder_.File("red.png");
  ASSERT_TRUE(MakePng(cutOut, "red", 32, 32));
  const WaterMarkParam base = ImageParam(baseImage, c.givenWidth, c.givenHeight, 0, 0, 0, 0);
  // Frames 0-5 carry only the base image, the rest a cut-out on top of it.
  const std::vector<Picture> pictures = Run(
      [&](int index) { return index < 6 ? WaterMarkParam{} : ImageParam(cutOut, 32, 32, 0, 0, 200, 16); }, &base);
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kOverlayFrames));
  for (int i = 0; i < kOverlayFrames; ++i) {
    const Picture& picture = pictures[i];
    // Columns 0 to 159 are blue in every case, as the file itself is 160 wide.
    EXPECT_EQ(RegionMismatch(picture, 0, 120, 160, 120, BlueYuv()), "") << i;
    // These columns lie to the right of the file's own 160: blue if the image was stretched to
    // 320x240, still the video's grey if it was laid on unscaled.
    EXPECT_EQ(RegionMismatch(picture, 200, 120, 120, 120, c.coversWholePicture ? BlueYuv() : GreyYuv()), "") << i;
    // The cut-out covers columns 200 to 231 and rows 16 to 47, above both regions checked before,
    // so those hold for all frames.
    if (i >= 6) {
      EXPECT_EQ(RegionMismatch(picture, 200, 16, 32, 32, RedYuv()), "") << i;
    }
  }
}

// The file is 160x240 each time and only the claimed size varies. 1920x1080 and 0x0 differ from
// the video's 320x240 and lead to scaling; a claim of 320x240 leaves the image at its real width,
// covering half the picture.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WatermarkBaseImageTest,
    ::testing::Values(BaseCase{"SmallerPictureScaledUp", 160, 240, 1920, 1080, true},
                      BaseCase{"SizeUnknownScaled", 160, 240, 0, 0, true},
                      BaseCase{"VideoSizeLaidOnAsItIs", 160, 240, kOverlayWidth, kOverlayHeight, false}),
    [](const ::testing::TestParamInfo<BaseCase>& info) { return info.param.name; });

TEST_F(WatermarkOverlayTest, AFileNameWithFilterSyntaxStaysOneFileName) {
  const std::string awkward = folder_.File("wm[x];movie=a,b:c='q'.png");
  // The picture is written under a plain name and then renamed, so MakePng never has to deal with
  // the awkward one.
  ASSERT_TRUE(MakePng(folder_.File("plain.png"), "red", 32, 32));
  ASSERT_EQ(std::rename(folder_.File("plain.png").c_str(), awkward.c_str()), 0);
  const std::vector<Picture> pictures = Run([&](int) { return ImageParam(awkward, 32, 32, 0, 0, 100, 100); });
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kOverlayFrames));
  for (const Picture& picture : pictures) EXPECT_EQ(RegionMismatch(picture, 100, 100, 32, 32, RedYuv()), "");
}

TEST_F(WatermarkOverlayTest, ANameThatTriesToAddAFilterOpensNothingElse) {
  const std::string real = folder_.File("red.png");
  ASSERT_TRUE(MakePng(real, "red", 32, 32));
  // Unescaped, this would end the first movie and lay the real file on.
  const std::string injected = folder_.File("none.png[a];movie=") + real + "[wm];[in][wm]overlay=0:0[out];[a]nullsink";
  const int frames = 4;
  Host host(1);
  for (int i = 0; i < frames; ++i)
    ASSERT_EQ(host.Push(units_[i], PtsOf(i), ImageParam(injected, 32, 32, 0, 0, 0, 0)), 0);
  // No file has the whole injected text as its name, so the graph cannot be built and each of the
  // four frames ends in a drop event. The wait is on those events because no packet will arrive to
  // wait for.
  ASSERT_TRUE(vextest::WaitUntil([&] { return host.events().Count(kWaterMarkFrameDropped) == frames; }, 30000));
  host.Collect();
  EXPECT_TRUE(host.packets().empty());
}

TEST_F(WatermarkOverlayTest, AFrameThatFailsIsDroppedAndTheFramesBehindItGoOn) {
  const std::string image = folder_.File("red.png");
  ASSERT_TRUE(MakePng(image, "red", 32, 32));
  const std::string missing = folder_.File("missing.png");
  // Frame 5 alone names the missing file, so 11 packets are expected from 12 frames; waiting for
  // all 12 would run into the timeout.
  constexpr int kFailing = 5;
  // The frame still decodes (later frames refer to it); only its overlay fails.
  const std::vector<Picture> pictures = Run(
      [&](int index) { return ImageParam(index == kFailing ? missing : image, 32, 32, 0, 0, 64, 64); }, nullptr,
      kOverlayFrames - 1);
  EXPECT_EQ(dropped_, 1);
  ASSERT_EQ(packets_.size(), static_cast<size_t>(kOverlayFrames - 1));
  // packet advances only for frames that came out: packet 4 has the time of frame 4, packet 5
  // already that of frame 6.
  for (int i = 0, packet = 0; i < kOverlayFrames; ++i) {
    if (i == kFailing) continue;
    EXPECT_EQ(packets_[packet++].pts, PtsOf(i));
  }
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kOverlayFrames - 1));
  for (const Picture& picture : pictures) EXPECT_EQ(RegionMismatch(picture, 64, 64, 32, 32, RedYuv()), "");
}

}  // namespace
}  // namespace watermark_test
