/*
 * Hands H.264 access units to a renderer that decodes them itself, and checks what it presents.
 * Small streams are encoded with the ffmpeg program and cut into units; each unit goes in through
 * RenderImmediately, and Flush then puts the latest picture into the window, where pixels are
 * sampled. The fixture selects software surfaces before each test and sets the Vaapi backend again
 * afterwards. One test works on the surface pool directly, and the last one shows the same limit
 * reached through the decoder.
 */
#include "DXVARender.h"

#include <sys/stat.h>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "SurfacePool.h"
#include "jpeg_reader.h"
#include "render_fixture.h"
#include "vexor/base/debug_output.h"
#include "videorender/DxvaBackend.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

// Compared with a tolerance of 0, whereas colours that went through the encoder are allowed 8.
constexpr uint32_t kBox = 0xEEE322;

// Access units of an H.264 stream the ffmpeg program encodes from a lavfi
// graph (one per frame, each starting with its delimiter).
std::vector<std::vector<uint8_t>> EncodeH264(const std::string& graph, int frames, const std::string& folder,
                                             int references = 1) {
  // The name is appended directly, so the folder must end in a separator. A second call with the
  // same folder overwrites the file. When ffmpeg fails the result is empty, which callers catch by
  // checking the number of units.
  const std::string out = folder + "stream.h264";
  const int status = RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-frames:v",
                                 std::to_string(frames), "-vf", "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p",
                                 "-c:v", "libx264", "-bf", "0", "-refs", std::to_string(references), "-x264-params", "aud=1",
                                 "-f", "h264", out});
  const std::string bytes = vextest::ReadFile(out);
  std::vector<std::vector<uint8_t>> units;
  if (status != 0) return units;
  // The length is given because the literal starts with zero bytes and would otherwise be taken as
  // empty. The final 9 is the NAL type of an access unit delimiter, which aud=1 puts before every
  // frame.
  static const std::string kDelimiter("\0\0\0\1\x09", 5);
  for (size_t at = bytes.find(kDelimiter); at != std::string::npos;) {
    // Searching from one byte further on avoids finding the same delimiter again. The last unit
    // has no successor and runs to the end of the file.
    const size_t next = bytes.find(kDelimiter, at + 1);
    const std::string unit = bytes.substr(at, next == std::string::npos ? std::string::npos : next - at);
    units.emplace_back(unit.begin(), unit.end());
    at = next;
  }
  return units;
}

// The sample points into the vector, which must outlive it. The byte count goes in through
// lineSizes[0]; the renderer writes the coded size back into lineSizes[1] and [2].
VideoPicture SampleOf(std::vector<uint8_t>& unit) {
  VideoPicture sample;
  sample.planes[0] = unit.data();
  sample.lineSizes[0] = static_cast<int32_t>(unit.size());
  return sample;
}

// An overlay SEI alone: one box at (0.25, 0.25) of half the picture's size.
std::vector<uint8_t> OverlaySeiSample() {
  SeiOverlayInfo info{};
  info.count = 1;
  info.boxes[0] = SeiOverlayBox{0.25f, 0.25f, 0.5f, 0.5f, {}};
  static const uint8_t kUuid[16] = {0x9a, 0xf1, 0x7e, 0x04, 0x41, 0xd1, 0x4f, 0x7c,
                                    0x97, 0xc1, 0x43, 0x26, 0x4f, 0x99, 0xaf, 0x5a};
  std::vector<uint8_t> payload(kUuid, kUuid + 16);
  // The record is sent as its bytes lie in memory, with the whole box array, so the reader must
  // use the same struct layout.
  const auto* record = reinterpret_cast<const uint8_t*>(&info);
  payload.insert(payload.end(), record, record + sizeof(info));
  // A start code, NAL type 6 for SEI, and payload type 5 for unregistered user data, which begins
  // with a 16-byte UUID.
  std::vector<uint8_t> sample{0, 0, 1, 6, 5};
  // The size is written as a run of 255s and a remainder below 255: 300 becomes 255, 45. An exact
  // multiple still needs the closing byte, so 510 becomes 255, 255, 0.
  for (size_t size = payload.size(); ; size -= 255) {
    sample.push_back(static_cast<uint8_t>(std::min<size_t>(size, 255)));
    if (size < 255) break;
  }
  int zeros = 0;
  for (uint8_t byte : payload) {
    // Two zeros followed by a byte of 3 or less could be read as a start code, so 0 0 1 is sent as
    // 0 0 3 1. The count restarts after the inserted byte.
    if (zeros == 2 && byte <= 3) {
      sample.push_back(3);  // emulation prevention
      zeros = 0;
    }
    sample.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  // The stop bit and the zeros that fill up the last byte.
  sample.push_back(0x80);
  return sample;
}

class VideoRenderDxvaTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    UseDxvaBackend(DxvaBackendKind::SoftwareSurfaces);
  }
  // The renderer goes first, while the backend it was made with is still selected and before the
  // base fixture tears down.
  void TearDown() override {
    render_.reset();
    UseDxvaBackend(DxvaBackendKind::Vaapi);
    RenderTest::TearDown();
  }
  // No video format is set, as the size is read from the stream. Only a test that calls Init
  // before the first sample has to give one.
  CDXVARender& Make(HWND window) {
    render_ = std::make_unique<CDXVARender>();
    render_->SetWindow(window, 0);
    return *render_;
  }
  std::unique_ptr<CDXVARender> render_;
};

TEST_F(VideoRenderDxvaTest, WithoutAnAcceleratorTheSetUpFailsSoThePlayerDecodesInSoftware) {
  struct stat info {};
  if (stat("/dev/dri", &info) == 0) GTEST_SKIP() << "this machine has a render device";
  // Overrides the software surfaces that SetUp selected; without a render device this backend
  // cannot be set up.
  UseDxvaBackend(DxvaBackendKind::Vaapi);
  auto units = EncodeH264("color=c=red:s=64x48,format=rgb24", 1, temp_.path());
  ASSERT_EQ(units.size(), 1u);
  Make(MakeWindow(64, 48));
  VideoPicture sample = SampleOf(units[0]);
  EXPECT_EQ(render_->RenderImmediately(&sample), 2);
  EXPECT_EQ(sample.lineSizes[1], 64) << "the coded size was read first";
}

TEST_F(VideoRenderDxvaTest, AFirstSampleWithoutASequenceParameterSetCreatesNothing) {
  Make(MakeWindow(64, 48));
  // A lone IDR slice: nothing in it gives the picture size, so lineSizes[1] stays 0 and there is
  // no picture to hand out.
  std::vector<uint8_t> slice{0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33};
  VideoPicture sample = SampleOf(slice);
  EXPECT_EQ(render_->RenderImmediately(&sample), 2);
  EXPECT_EQ(sample.lineSizes[1], 0);
  EXPECT_EQ(render_->Flush(), 0);
  EXPECT_EQ(render_->GetCurrentVideoData(nullptr), 1);
}

TEST_F(VideoRenderDxvaTest, DecodedPicturesArePresentedUprightAndUpsideDown) {
  auto units = EncodeH264(
      "color=c=red:s=64x32,format=rgb24[a];color=c=blue:s=64x32,format=rgb24[b];[a][b]vstack", 2, temp_.path());
  ASSERT_EQ(units.size(), 2u);
  const HWND window = MakeWindow(128, 128);
  Make(window);
  VideoPicture first = SampleOf(units[0]);
  ASSERT_EQ(render_->RenderImmediately(&first), 0);
  EXPECT_EQ(first.lineSizes[1], 64);
  EXPECT_EQ(first.lineSizes[2], 64);
  ASSERT_EQ(render_->Flush(), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 64, 20), kRed, 8));
  EXPECT_TRUE(NearColour(PixelAt(window, 64, 108), kBlue, 8));
  // The second Flush presents the picture already decoded, now turned, without another sample.
  render_->SetRotation(180);
  ASSERT_EQ(render_->Flush(), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 64, 20), kBlue, 8));
  EXPECT_TRUE(NearColour(PixelAt(window, 64, 108), kRed, 8));
}

TEST_F(VideoRenderDxvaTest, KeepAspectPresentsAWidePictureIntoTheMiddleBand) {
  auto units = EncodeH264("color=c=red:s=800x400,format=rgb24", 1, temp_.path());
  ASSERT_EQ(units.size(), 1u);
  const HWND window = MakeWindow(400, 400);
  Make(window);
  VideoPicture sample = SampleOf(units[0]);
  ASSERT_EQ(render_->RenderImmediately(&sample), 0);
  // Set after decoding, the ratio applies at the next Flush: 800x400 becomes 400x200 in rows 100
  // to 299.
  render_->SetRatio(kRatioKeepAspect);
  ASSERT_EQ(render_->Flush(), 0);
  for (const auto& [y, colour] : {std::pair{50, kBlack}, {99, kBlack}, {100, kRed}, {299, kRed}, {300, kBlack}}) {
    EXPECT_TRUE(NearColour(PixelAt(window, 200, y), colour, 8)) << "row " << y;
  }
}

TEST_F(VideoRenderDxvaTest, AnOverlaySeiAloneIsNotDecodedAndItsBoxesAreDrawnOnce) {
  auto units = EncodeH264("color=c=blue:s=64x64,format=rgb24", 2, temp_.path());
  ASSERT_EQ(units.size(), 2u);
  const HWND window = MakeWindow(64, 64);
  Make(window);
  VideoPicture first = SampleOf(units[0]);
  ASSERT_EQ(render_->RenderImmediately(&first), 0);
  std::vector<uint8_t> sei = OverlaySeiSample();
  VideoPicture overlay = SampleOf(sei);
  // The 1 says that no picture was decoded. The boxes wait for the next Flush and are gone after
  // it.
  EXPECT_EQ(render_->RenderImmediately(&overlay), 1);
  ASSERT_EQ(render_->Flush(), 0);
  // The box runs from 0.25 * 64 = 16 to 48 both ways, so column 16 is its left edge and row 48 its
  // bottom one.
  EXPECT_TRUE(NearColour(PixelAt(window, 16, 30), kBox, 0)) << "the box's left edge";
  EXPECT_TRUE(NearColour(PixelAt(window, 30, 48), kBox, 0)) << "its bottom edge";
  EXPECT_TRUE(NearColour(PixelAt(window, 30, 30), kBlue, 8)) << "inside the box the picture";
  ASSERT_EQ(render_->Flush(), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 16, 30), kBlue, 8)) << "drawn once";
}

TEST_F(VideoRenderDxvaTest, BeforeAnyPictureAFlushPresentsBlackAndTheSnapshotThenIsThatPicture) {
  auto units = EncodeH264("color=c=red:s=64x48,format=rgb24", 1, temp_.path());
  ASSERT_EQ(units.size(), 1u);
  const HWND window = MakeWindow(64, 48);
  Make(window);
  VideoPicture snapshot;
  snapshot.snapshotPath = nullptr;
  EXPECT_EQ(render_->GetCurrentVideoData(&snapshot), 1);
  const std::string path = temp_.File("dxva.jpg");
  snapshot.snapshotPath = path.c_str();
  EXPECT_EQ(render_->GetCurrentVideoData(&snapshot), 1) << "nothing presented yet";
  // No sample has come yet to give the size, so it is set by hand before Init.
  render_->SetVideoFormat(64, 48, kVideoFormatNv12);
  ASSERT_EQ(render_->Init(), 0);
  ASSERT_EQ(render_->Flush(), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 10, 10), kBlack, 0));
  VideoPicture sample = SampleOf(units[0]);
  ASSERT_EQ(render_->RenderImmediately(&sample), 0);
  ASSERT_EQ(render_->Flush(), 0);
  ASSERT_EQ(render_->GetCurrentVideoData(&snapshot), 0);
  const DecodedPicture jpeg = DecodeJpeg(path);
  EXPECT_EQ(jpeg.width, 64);
  EXPECT_EQ(jpeg.height, 48);
  // Red has a V of about 240, while black and blue stay at 128 or below, so this tells the decoded
  // picture from the black one presented before.
  EXPECT_GT(jpeg.V(30, 20), 200) << "red";
}

TEST(VideoRenderSurfacePool, WithEverySurfaceInUseTheRequestFailsUntilOneIsReleased) {
  auto pool = SurfacePool::Create(4, AV_PIX_FMT_YUV420P, 64, 64);
  ASSERT_NE(pool, nullptr);
  std::vector<AVFrame*> frames;
  for (int i = 0; i < 5; ++i) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = frame->height = 64;
    frames.push_back(frame);
  }
  for (int i = 0; i < 4; ++i) ASSERT_EQ(pool->GetBuffer(frames[static_cast<size_t>(i)]), 0);
  std::set<uint8_t*> distinct;
  for (int i = 0; i < 4; ++i) distinct.insert(frames[static_cast<size_t>(i)]->data[0]);
  // Four different data pointers: no surface was handed out twice.
  EXPECT_EQ(distinct.size(), 4u);
  vexbase::DebugOutputCapture log;
  EXPECT_EQ(pool->GetBuffer(frames[4]), AVERROR(ENOMEM));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("No free DXVA2 surface!"), std::string::npos);
  uint8_t* released = frames[2]->data[0];
  // Dropping the frame's reference is what returns the surface to the pool.
  av_frame_unref(frames[2]);
  EXPECT_EQ(pool->InUse(), 3);
  ASSERT_EQ(pool->GetBuffer(frames[4]), 0);
  EXPECT_EQ(frames[4]->data[0], released) << "the one free surface";
  AVFrame* other = av_frame_alloc();
  other->format = AV_PIX_FMT_NV12;
  other->width = other->height = 64;
  // All four surfaces are in use again here, yet the answer is not ENOMEM, so the format is
  // checked before a free surface is looked for.
  EXPECT_EQ(pool->GetBuffer(other), -1) << "another format";
  av_frame_free(&other);
  // The pool goes while four frames still hold its surfaces; freeing those frames afterwards must
  // work without it.
  pool.reset();
  for (AVFrame*& frame : frames) av_frame_free(&frame);
}

TEST_F(VideoRenderDxvaTest, ADecoderThatHoldsMoreThanFourPicturesRunsOutOfSurfaces) {
  // Six reference pictures in the decoder's memory, and the pool has four.
  auto units = EncodeH264("testsrc2=s=64x64,format=rgb24", 10, temp_.path(), 6);
  ASSERT_EQ(units.size(), 10u);
  Make(MakeWindow(64, 64));
  vexbase::DebugOutputCapture log;
  int decoded = 0;
  for (auto& unit : units) {
    VideoPicture sample = SampleOf(unit);
    // A failed unit does not end the loop; only those that returned 0 are counted.
    decoded += render_->RenderImmediately(&sample) == 0;
  }
  bool exhausted = false;
  for (const std::string& line : log.Lines()) exhausted |= line.find("No free DXVA2 surface!") != std::string::npos;
  EXPECT_TRUE(exhausted);
  EXPECT_LT(decoded, 10);
}

}  // namespace
}  // namespace videorender_test
