/*
 * Runs grey pictures through a watermark overlay and probes single pixels to see whether the mark
 * lies where it should. The test image is red on its left half and clear on its right, so at any
 * size a quarter of the width should read red and three quarters should read the grey below.
 * Further tests hold live renderers to see when the overlay withholds pictures, and change the
 * image path to see how it copes with a missing file or a path full of filter syntax. Output
 * frames stay with the overlay and are read before its next picture.
 */
#include "VideoWaterMark.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

#include "GDIRender.h"
#include "render_fixture.h"
#include "vexor/base/debug_output.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

// A grey planar 4:2:0 picture without a timestamp.
AVFrame* GreyFrame(int width, int height) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame, 0) < 0) return frame;
  // Whole strides are filled, alignment padding included, so one call covers a plane. The halved
  // chroma heights are exact because the tests use even heights.
  memset(frame->data[0], 126, static_cast<size_t>(frame->linesize[0]) * static_cast<size_t>(height));
  memset(frame->data[1], 128, static_cast<size_t>(frame->linesize[1]) * static_cast<size_t>(height / 2));
  memset(frame->data[2], 128, static_cast<size_t>(frame->linesize[2]) * static_cast<size_t>(height / 2));
  return frame;
}

class VideoRenderWaterMarkTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A 1920 x 1080 watermark: opaque red on the left half, clear on the right.
    image_ = temp_.File("logo.png");
    // The two 960-wide halves are stacked side by side to make 1920. Format rgba keeps the alpha
    // that makes the right half clear.
    ASSERT_TRUE(WriteLavfiImage(
        "color=c=red:s=960x1080,format=rgba[a];color=c=black@0.0:s=960x1080,format=rgba[b];[a][b]hstack[out0]", image_));
    overlay_ = NewWatermarkOverlay(image_);
    ASSERT_NE(overlay_, nullptr);
  }
  void TearDown() override {
    DestroyVideoWaterMark(&overlay_);
    // The renderers draw into windows made by the base fixture, so they go before its TearDown.
    renders_.clear();
    RenderTest::TearDown();
  }
  // Processes one grey picture; its result, with *out set on success.
  int ProcessGrey(int width, int height, AVFrame** out) {
    // The input is released before the caller looks at *out, so the result must not depend on the
    // caller's frame. The tests do not free *out, which the overlay keeps.
    AVFrame* in = GreyFrame(width, height);
    const int result = overlay_->Process(in, out);
    av_frame_free(&in);
    return result;
  }

  std::string image_;
  IVideoProcess* overlay_ = nullptr;
  // Renderers kept alive for the length of a test; how many have a window decides whether pictures
  // are withheld.
  std::vector<std::unique_ptr<CGDIRender>> renders_;
};

TEST_F(VideoRenderWaterMarkTest, TheImageIsStretchedOverOtherSizesAndUsedAsItIsAt1080p) {
  for (const auto& [width, height] : {std::pair{1280, 720}, {1920, 1080}}) {
    // A new overlay for each size, so nothing prepared for the first size can affect the second.
    // The resolution switch within one overlay has its own test.
    IVideoProcess* overlay = NewWatermarkOverlay(image_);
    ASSERT_NE(overlay, nullptr);
    AVFrame* in = GreyFrame(width, height);
    AVFrame* out = nullptr;
    ASSERT_GE(overlay->Process(in, &out), 0) << width;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, width);
    EXPECT_EQ(out->format, AV_PIX_FMT_YUV420P) << "the pictures keep their format";
    const int row = height / 2;
    EXPECT_NEAR(out->data[0][row * out->linesize[0] + width / 4], 81, 3) << "red over the left half";
    // Chroma has half the resolution, so column width / 8 here is luma column width / 4. Red in
    // video range is Y 81 and Cr 240.
    EXPECT_NEAR(out->data[2][(row / 2) * out->linesize[2] + width / 8], 240, 3);
    EXPECT_NEAR(out->data[0][row * out->linesize[0] + width * 3 / 4], 126, 2) << "the picture shows through";
    av_frame_free(&in);
    DestroyVideoWaterMark(&overlay);
    // Destroying takes the address of the pointer, and the overlay must count as empty afterwards.
    EXPECT_TRUE(IsVideoWaterMarkEmpty(&overlay));
  }
  EXPECT_NE(CVideoWaterMark::GraphDescription("/x.png", 1280, 720).find(",scale=1280:720[wm]"), std::string::npos);
  EXPECT_EQ(CVideoWaterMark::GraphDescription("/x.png", 1920, 1080).find("scale"), std::string::npos);
}

// A camera that switches its resolution midway, and back: each picture
// comes out whole in its own size, marked over all of it. The pictures are
// shared, as a decoder's are (it keeps a reference of its own), so the
// overlay cannot mark them in place.
TEST_F(VideoRenderWaterMarkTest, PicturesOfANewResolutionComeOutInTheirOwnSizeMarkedAllOver) {
  for (const auto& [width, height] : {std::pair{1920, 1080}, {1280, 720}, {1920, 1080}}) {
    AVFrame* in = GreyFrame(width, height);
    // The second reference makes the buffers shared and so not writable in place. Both references
    // are released before the assertions, so a failed check does not leak them.
    AVFrame* decoderHeld = av_frame_clone(in);
    AVFrame* out = nullptr;
    const int result = overlay_->Process(in, &out);
    av_frame_free(&in);
    av_frame_free(&decoderHeld);
    ASSERT_GE(result, 0) << width;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, width);
    EXPECT_EQ(out->height, height);
    // Three quarters down is row 810 of 1080, below the 720 rows of the picture before it. A mark
    // or picture still at the old size would be missing there.
    const int row = height * 3 / 4;
    EXPECT_NEAR(out->data[0][row * out->linesize[0] + width / 4], 81, 3) << "red low on the left of " << width;
    EXPECT_NEAR(out->data[0][row * out->linesize[0] + width * 3 / 4], 126, 2) << "grey low on the right of " << width;
  }
}

TEST_F(VideoRenderWaterMarkTest, WithSixWindowsRenderingEverySecondPictureIsWithheld) {
  for (int i = 0; i < 6; ++i) {
    renders_.push_back(std::make_unique<CGDIRender>());
    renders_.back()->SetWindow(MakeWindow(16, 16), 0);
  }
  std::vector<bool> shown;
  for (int picture = 1; picture <= 6; ++picture) {
    AVFrame* out = nullptr;
    // A withheld picture shows as a negative result from Process.
    shown.push_back(ProcessGrey(320, 180, &out) >= 0);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false}));
  // Two pictures in a row are needed as proof: if every second one were still withheld, one of
  // these two would fail.
  renders_.pop_back();
  AVFrame* out = nullptr;
  EXPECT_GE(ProcessGrey(320, 180, &out), 0);
  EXPECT_GE(ProcessGrey(320, 180, &out), 0) << "five windows: every picture";
}

// A recording is encoded from the processed pictures: while it takes them,
// six windows rendering withhold none.
TEST_F(VideoRenderWaterMarkTest, WhileToldToKeepEveryPictureSixWindowsRenderingWithholdNone) {
  for (int i = 0; i < 6; ++i) {
    renders_.push_back(std::make_unique<CGDIRender>());
    renders_.back()->SetWindow(MakeWindow(16, 16), 0);
  }
  overlay_->KeepEveryPicture(true);
  for (int picture = 1; picture <= 4; ++picture) {
    AVFrame* out = nullptr;
    EXPECT_GE(ProcessGrey(320, 180, &out), 0) << "picture " << picture;
  }
  overlay_->KeepEveryPicture(false);
  std::vector<bool> shown;
  for (int picture = 1; picture <= 2; ++picture) {
    AVFrame* out = nullptr;
    shown.push_back(ProcessGrey(320, 180, &out) >= 0);
  }
  // Which of the two is withheld depends on where the alternation stands after the recording, so
  // only the count is checked.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 1) << "shedding again once the recording ended";
}

TEST_F(VideoRenderWaterMarkTest, AMissingImageLetsPicturesPassUnmarkedUntilItAppears) {
  const std::string later = temp_.File("later.png");
  WaterMarkSettings settings{};
  snprintf(settings.imagePath, sizeof(settings.imagePath), "%s", later.c_str());
  // Points the existing overlay at a path where no file exists yet.
  overlay_->SetParam(0, &settings);
  vexbase::DebugOutputCapture log;
  const auto reports = [&log] {
    size_t count = 0;
    for (const std::string& line : log.Lines()) count += line.find("CVideoWaterMark") != std::string::npos;
    return count;
  };
  size_t afterFirst = 0;
  for (int picture = 0; picture < 3; ++picture) {
    AVFrame* out = nullptr;
    ASSERT_GE(ProcessGrey(320, 180, &out), 0) << "picture " << picture;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 320);
    EXPECT_NEAR(out->data[0][90 * out->linesize[0] + 80], 126, 2) << "shown as decoded";
    // The count after the first picture is the reference: the next two meet the same missing file
    // and must add no line.
    if (picture == 0) afterFirst = reports();
  }
  EXPECT_GT(afterFirst, 0u) << "the failure is told";
  EXPECT_EQ(reports(), afterFirst) << "once";
  // Moves the image to the awaited path without another SetParam, so the overlay has to find it on
  // its own at the next picture.
  ASSERT_EQ(std::rename(image_.c_str(), later.c_str()), 0);
  AVFrame* out = nullptr;
  ASSERT_GE(ProcessGrey(320, 180, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->data[0][90 * out->linesize[0] + 80], 81, 3) << "marked once the image is there";
  EXPECT_NEAR(out->data[0][90 * out->linesize[0] + 240], 126, 2);
}

TEST_F(VideoRenderWaterMarkTest, APathCannotAddFiltersAndBackslashesBecomeSlashes) {
  // Taken unescaped, this path would close the image source and add a filter that fills the
  // picture with blue.
  const std::string hostile = image_ + "[wm];[in]drawbox=c=blue:t=fill[in2];[in2][wm]overlay[out]";
  EXPECT_EQ(CVideoWaterMark::GraphDescription(hostile.c_str(), 1920, 1080).find("drawbox=c=blue:t"),
            std::string::npos)
      << "every special character of the path is escaped";
  WaterMarkSettings settings{};
  snprintf(settings.imagePath, sizeof(settings.imagePath), "%s", hostile.c_str());
  overlay_->SetParam(0, &settings);
  AVFrame* out = nullptr;
  ASSERT_GE(ProcessGrey(320, 180, &out), 0) << "no such file: the picture passes";
  // The probe is the centre of the 320 x 180 picture. Blue has a video-range luma of about 41, far
  // from the grey's 126.
  EXPECT_NEAR(out->data[0][90 * out->linesize[0] + 160], 126, 2) << "and no blue box either";
  const std::string windows = CVideoWaterMark::GraphDescription("C:\\wm\\logo.png", 640, 360);
  // The check starts after the drive letter's colon, because a colon is special in a filter
  // description and gets escaped.
  EXPECT_NE(windows.find("/wm/logo.png"), std::string::npos) << windows;
  EXPECT_EQ(windows.find("\\w"), std::string::npos) << windows;
}

}  // namespace
}  // namespace videorender_test
