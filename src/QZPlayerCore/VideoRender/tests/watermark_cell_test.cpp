// The watermark laid over a picture at the size a window shows it looks as
// the picture with the mark burnt in at its own size does, and a snapshot
// of a picture shown so gets the mark at the picture's size.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

#include "D3DTransRender.h"
#include "RowPaths.h"
#include "VideoWaterMark.h"
#include "render_fixture.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

constexpr int kWidth = 1920, kHeight = 1080;

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

FramePtr FrameOf(const YuvPicture& picture) {
  FramePtr frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = picture.width;
  frame->height = picture.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  const std::vector<uint8_t>* planes[3] = {&picture.y, &picture.u, &picture.v};
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? picture.width : picture.width / 2;
    const int rows = plane == 0 ? picture.height : picture.height / 2;
    for (int row = 0; row < rows; ++row) {
      std::memcpy(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane],
                  planes[plane]->data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                  static_cast<size_t>(width));
    }
  }
  return frame;
}

VideoPicture ViewOf(const AVFrame& frame) {
  VideoPicture view;
  for (int plane = 0; plane < 3; ++plane) {
    view.planes[plane] = frame.data[plane];
    view.lineSizes[plane] = frame.linesize[plane];
  }
  return view;
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return largest;
}

class WatermarkAtCellSizeTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Colours, and an opacity that changes from pixel to pixel, in stripes
    // with clear gaps between them, as the client's tiled text has.
    image_ = temp_.File("mark.png");
    ASSERT_TRUE(WriteLavfiImage(
        "testsrc2=s=1920x1080,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(mod(X+2*Y,97),40),mod(3*X+Y,256),0)'",
        image_));
    picture_ = YuvPicture::FromLavfi("testsrc=s=1920x1080:r=25", kWidth, kHeight);
    ASSERT_FALSE(picture_.empty());
    overlay_ = NewWatermarkOverlay(image_);
    ASSERT_NE(overlay_, nullptr);
  }
  void TearDown() override {
    DestroyVideoWaterMark(&overlay_);
    RenderTest::TearDown();
  }
  // The picture with the mark burnt in by the overlay's filter graph,
  // valid until the overlay's next picture.
  AVFrame* Burnt() {
    FramePtr in = FrameOf(picture_);
    AVFrame* out = nullptr;
    if (!in || overlay_->Process(in.get(), &out) < 0) return nullptr;
    return out;
  }
  // A window of the cell's size showing `view` through its own renderer.
  HWND Shown(int width, int height, VideoPicture view) {
    const HWND window = MakeWindow(width, height);
    renders_.push_back(std::make_unique<CD3DTransRender>());
    renders_.back()->SetWindow(window, 0);
    renders_.back()->SetVideoFormat(kWidth, kHeight, kVideoFormatYuv420p);
    EXPECT_EQ(renders_.back()->RenderImmediately(&view), 0);
    return window;
  }

  std::string image_;
  YuvPicture picture_;
  IVideoProcess* overlay_ = nullptr;
  std::vector<std::unique_ptr<CD3DTransRender>> renders_;
};

TEST_F(WatermarkAtCellSizeTest, AWindowShowsTheMarkAsOnThePictureItWasBurntInto) {
  FramePtr plain = FrameOf(picture_);
  ASSERT_TRUE(plain);
  const std::shared_ptr<const WatermarkImage> image = overlay_->ImageFor(*plain);
  ASSERT_NE(image, nullptr);
  AVFrame* burnt = Burnt();
  ASSERT_NE(burnt, nullptr);
  // A quarter cell, an odd-sized one, and nearly the whole picture, by the
  // widest row paths and by those of a processor without AVX-512.
  for (const int bits : {512, 128}) {
    const ScopedRowVectorLimit limit(bits);
    for (const auto& [width, height] : {std::pair{480, 270}, {643, 359}, {1901, 1003}}) {
      VideoPicture laid = ViewOf(*plain);
      laid.watermark = image.get();
      const HWND before = Shown(width, height, ViewOf(*burnt));
      const HWND now = Shown(width, height, laid);
      const HWND unmarked = Shown(width, height, ViewOf(*plain));
      int largest = 0, marked = 0;
      for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 3) {
          largest = std::max(largest, ChannelDifference(PixelAt(before, x, y), PixelAt(now, x, y)));
          if (ChannelDifference(PixelAt(before, x, y), PixelAt(unmarked, x, y)) > 8) ++marked;
        }
      }
      EXPECT_LE(largest, 1) << width << "x" << height << " (vectors of " << bits
                            << " bits): the mark laid over the cell differs from the one burnt in";
      EXPECT_GT(marked, (width / 3) * (height / 3) / 10) << width << "x" << height << ": the mark shows";
    }
  }
}

TEST_F(WatermarkAtCellSizeTest, ASnapshotOfAPictureShownWithTheMarkGetsItAtThePictureSize) {
  FramePtr plain = FrameOf(picture_);
  ASSERT_TRUE(plain);
  const std::shared_ptr<const WatermarkImage> image = overlay_->ImageFor(*plain);
  ASSERT_NE(image, nullptr);
  VideoPicture laid = ViewOf(*plain);
  laid.watermark = image.get();
  Shown(480, 270, laid);
  // What the player's snapshot does: the shown picture's planes, then the
  // mark it was shown with, at the picture's size.
  FramePtr copy = FrameOf(YuvPicture::Solid(kWidth, kHeight, 0, 0, 0));
  ASSERT_TRUE(copy);
  VideoPicture saved = ViewOf(*copy);
  ASSERT_EQ(renders_.back()->GetCurrentVideoData(&saved), 0);
  ASSERT_EQ(saved.watermark, image.get()) << "the shown picture names its mark";
  BurnWatermark(*saved.watermark, copy->data, copy->linesize);
  AVFrame* burnt = Burnt();
  ASSERT_NE(burnt, nullptr);
  int largest = 0, marked = 0;
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? kWidth : kWidth / 2, rows = plane == 0 ? kHeight : kHeight / 2;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        const int got = copy->data[plane][y * copy->linesize[plane] + x];
        largest = std::max(largest, std::abs(got - burnt->data[plane][y * burnt->linesize[plane] + x]));
        if (std::abs(got - plain->data[plane][y * plain->linesize[plane] + x]) > 8) ++marked;
      }
    }
  }
  EXPECT_LE(largest, 1) << "the snapshot's mark differs from the one the overlay burns in";
  EXPECT_GT(marked, kWidth * kHeight / 10) << "the snapshot carries the mark";
}

TEST_F(WatermarkAtCellSizeTest, PlayersOfOneImageAndSizeShareIt) {
  FramePtr plain = FrameOf(picture_);
  ASSERT_TRUE(plain);
  IVideoProcess* second = NewWatermarkOverlay(image_);
  ASSERT_NE(second, nullptr);
  const auto first = overlay_->ImageFor(*plain);
  EXPECT_EQ(second->ImageFor(*plain), first) << "one image in memory for both";
  FramePtr small = FrameOf(YuvPicture::Solid(640, 360, 16, 128, 128));
  const auto other = second->ImageFor(*small);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->width, 640) << "made for the picture's size";
  EXPECT_NE(other, first);
  DestroyVideoWaterMark(&second);
}

}  // namespace
}  // namespace videorender_test
