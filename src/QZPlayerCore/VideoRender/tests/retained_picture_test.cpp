/*
 * Checks how the last picture is kept for redrawing. A picture that carries a decoder frame is
 * held by taking a reference on its buffers, while one with plain planes is copied, so in both
 * cases the caller may drop or change its own afterwards. The first two tests look at the retained
 * picture directly, and the last goes through the renderer and reads the window.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "D3DTransRender.h"
#include "RetainedPicture.h"
#include "render_fixture.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

// A decoded-looking 4:2:0 frame of one colour, with buffers of its own.
AVFrame* SolidFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  AVFrame* frame = av_frame_alloc();
  frame->format = 0;  // AV_PIX_FMT_YUV420P
  frame->width = width;
  frame->height = height;
  // The format and size must be set first, since they decide how large the buffers are. On failure
  // the frame is freed and callers get null.
  if (av_frame_get_buffer(frame, 0) < 0) {
    av_frame_free(&frame);
    return nullptr;
  }
  const uint8_t values[3] = {y, u, v};
  for (int plane = 0; plane < 3; ++plane) {
    const int rows = plane == 0 ? height : height / 2;
    // Filling linesize bytes per row also covers the padding past the visible width.
    std::memset(frame->data[plane], values[plane], static_cast<size_t>(frame->linesize[plane]) * rows);
  }
  return frame;
}

// Only pointers are copied, so the frame must outlive the picture. Setting the frame member is
// what sets this apart from YuvPicture::View, whose planes end up copied.
VideoPicture PictureOf(AVFrame* frame) {
  VideoPicture picture;
  for (int plane = 0; plane < 3; ++plane) {
    picture.planes[plane] = frame->data[plane];
    picture.lineSizes[plane] = frame->linesize[plane];
  }
  picture.frame = frame;
  return picture;
}

TEST(VideoRenderRetained, ADecodedFrameIsKeptByReferenceAndOutlivesTheDecodersOwn) {
  AVFrame* frame = SolidFrame(64, 32, 81, 90, 240);
  ASSERT_NE(frame, nullptr);
  RetainedPicture retained;
  retained.Keep(PictureOf(frame), 32);
  ASSERT_NE(retained.Get(), nullptr);
  EXPECT_EQ(retained.Get()->planes[0], frame->data[0]) << "the planes are the frame's, not a copy";
  // One reference belongs to the frame and one to the retained picture; a deep copy would leave
  // the count at 1.
  EXPECT_EQ(av_buffer_get_ref_count(frame->buf[0]), 2) << "the retained picture holds a reference";

  // av_frame_free sets the frame pointer to null, so the plane address is saved for the comparison
  // further down.
  const uint8_t* shared = frame->data[0];
  av_frame_free(&frame);
  std::vector<uint8_t> y(64 * 32), u(32 * 16), v(32 * 16);
  VideoPicture out;
  out.planes[0] = y.data();
  out.planes[1] = u.data();
  out.planes[2] = v.data();
  // The target planes are sized by the test beforehand: 64x32 for luma and 32x16 for each chroma
  // plane. First and last samples are checked to show that whole planes arrive.
  ASSERT_EQ(retained.CopyTo(&out), 0);
  EXPECT_EQ(y[0], 81);
  EXPECT_EQ(y[64 * 32 - 1], 81);
  EXPECT_EQ(u[0], 90);
  EXPECT_EQ(v[32 * 16 - 1], 240);
  EXPECT_EQ(retained.Get()->planes[0], shared) << "still the buffer the decoder let go";
  retained.Free();
  EXPECT_TRUE(retained.Empty());
}

TEST(VideoRenderRetained, PlanesOfOtherMemoryAreCopied) {
  YuvPicture solid = YuvPicture::Solid(64, 32, 81, 90, 240);
  RetainedPicture retained;
  retained.Keep(solid.View(), 32);
  ASSERT_NE(retained.Get(), nullptr);
  EXPECT_NE(retained.Get()->planes[0], solid.y.data());
  EXPECT_EQ(retained.Get()->frame, nullptr);
  // Overwrites the source in place after Keep; a retained picture that shared this memory would
  // now read 16.
  solid.y.assign(solid.y.size(), 16);
  EXPECT_EQ(retained.Get()->planes[0][0], 81) << "a copy: the caller may change its planes";
}

class VideoRenderRetainedDraw : public RenderTest {};

TEST_F(VideoRenderRetainedDraw, TheRendererRedrawsTheFrameAfterTheDecoderDroppedIt) {
  const HWND window = MakeWindow(64, 32);
  CD3DTransRender render;
  render.SetWindow(window, 0);
  render.SetVideoFormat(64, 32, kVideoFormatYuv420p);
  AVFrame* frame = SolidFrame(64, 32, 81, 90, 240);  // red
  ASSERT_NE(frame, nullptr);
  VideoPicture picture = PictureOf(frame);
  ASSERT_EQ(render.RenderImmediately(&picture), 0);
  // Drops the decoder's reference before the redraw, so Flush has to work from what the renderer
  // kept.
  av_frame_free(&frame);
  YuvPicture blue = YuvPicture::Solid(64, 32, 41, 240, 110);
  VideoPicture other = blue.View();
  render.SetRatio(kRatioStretch);
  ASSERT_EQ(render.Flush(), 0) << "redraws the retained frame";
  EXPECT_TRUE(NearColour(PixelAt(window, 32, 16), kRed));
  // A new picture replaces the retained one, and this time its planes are ordinary memory without
  // a frame.
  ASSERT_EQ(render.RenderImmediately(&other), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 32, 16), kBlue));
}

}  // namespace
}  // namespace videorender_test
