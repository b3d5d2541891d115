// A picture drawn band by band while the decoder finishes its rows shows
// exactly the pixels of the same picture drawn whole once decoded: FFmpeg-
// made H.264 decoded twice side by side, one decoder handing its rows to a
// renderer as a player does, the other not, each renderer in a window of
// its own, every window pixel compared after every picture. Streams with
// B-frames hand over no rows and are drawn whole.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "D3DTransRender.h"
#include "render_fixture.h"
#include "test_media.h"
#include "playercore/IVideoDecoder.h"
#include "videorender/BandDrawing.h"
#include "vexor/win32/pixel_buffer.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

struct Clip {
  std::string name;
  int width, height;
  std::string encoding;  // the encoder's options
};

struct BandCase {
  std::string name;
  std::vector<Clip> clips;  // played one after the other, as one stream
  int cellWidth, cellHeight;
  bool bandsExpected;
};

// One decoder and renderer pair: the renderer is made again when the
// pictures change size, as the player does.
class Player {
 public:
  Player(HWND window, bool drawInBands) : window_(window), drawInBands_(drawInBands) {
    CreateVideoDecoder(&decoder_, AV_CODEC_ID_H264);
    if (decoder_) decoder_->Init();
  }
  ~Player() { delete decoder_; }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Decodes and shows one packet; false when no picture came out.
  bool Play(const std::vector<uint8_t>& packet, IVideoProcess* overlay, int zoomStep) {
    IBandDrawing* bands = drawInBands_ && render_ ? BandDrawingOf(render_.get()) : nullptr;
    if (bands) bands->ExpectPicture(mark_.get());
    decoder_->SetBandSink(bands);
    const bool got = decoder_->PushEncodedFrame(packet.data(), static_cast<int32_t>(packet.size()));
    decoder_->SetBandSink(nullptr);
    AVFrame* frame = nullptr;
    if (!got || !decoder_->GetDecodedFrame(&frame)) return false;
    mark_ = overlay->ImageFor(*frame);
    if (!render_ || frame->width != width_ || frame->height != height_) {
      if (render_) banded_ += render_->BandedPictureCount();
      render_ = std::make_unique<CD3DTransRender>();
      render_->SetWindow(window_, 0);
      width_ = frame->width;
      height_ = frame->height;
      render_->SetVideoFormat(width_, height_, kVideoFormatYuv420p);
    }
    if (zoomStep) render_->SetScale(zoomStep * 40, zoomStep * 30, kZoomIn);
    VideoPicture picture;
    for (int plane = 0; plane < 3; ++plane) {
      picture.planes[plane] = frame->data[plane];
      picture.lineSizes[plane] = frame->linesize[plane];
    }
    picture.frame = frame;
    picture.watermark = mark_.get();
    return render_->RenderImmediately(&picture) == 0;
  }
  int Banded() const { return banded_ + (render_ ? render_->BandedPictureCount() : 0); }

 private:
  HWND window_;
  bool drawInBands_;
  IVideoDecoder* decoder_ = nullptr;
  std::unique_ptr<CD3DTransRender> render_;
  std::shared_ptr<const WatermarkImage> mark_;
  int width_ = 0, height_ = 0;
  int banded_ = 0;
};

std::vector<uint32_t> WindowPixels(HWND window) {
  VexPixelBuffer buffer{};
  if (!VexGetWindowPixels(window, &buffer)) return {};
  std::vector<uint32_t> pixels;
  for (int y = 0; y < buffer.height; ++y) {
    const uint32_t* row = buffer.pixels + static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4);
    pixels.insert(pixels.end(), row, row + buffer.width);
  }
  return pixels;
}

class BandDrawingTest : public RenderTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandDrawingTest, EveryPictureShowsThePixelsOfThePictureDrawnWhole) {
  const BandCase& param = GetParam();
  std::vector<std::vector<uint8_t>> packets;
  for (const Clip& clip : param.clips) {
    const std::string file = temp_.File(clip.name + ".h264");
    ASSERT_TRUE(playercore_test::MakeMedia("-f lavfi -i testsrc2=size=" + std::to_string(clip.width) + "x" +
                                               std::to_string(clip.height) +
                                               ":rate=25,noise=alls=12:allf=t -frames:v 12 -pix_fmt yuv420p "
                                               "-c:v libx264 -preset veryfast " +
                                               clip.encoding + " -f h264",
                                           file));
    playercore_test::MediaFile media(file, true);
    ASSERT_TRUE(media.ok()) << clip.name;
    for (std::vector<uint8_t>& packet : media.Packets()) packets.push_back(std::move(packet));
  }
  const std::string image = temp_.File("mark.png");
  ASSERT_TRUE(WriteLavfiImage("testsrc2=s=320x180,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(X+Y,256)'",
                              image));
  IVideoProcess* overlay = NewWatermarkOverlay(image);
  ASSERT_NE(overlay, nullptr);
  const HWND wholeWindow = MakeWindow(param.cellWidth, param.cellHeight);
  const HWND bandWindow = MakeWindow(param.cellWidth, param.cellHeight);
  {
    Player whole(wholeWindow, false);
    Player banded(bandWindow, true);
    int shown = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
      // A zoom on one picture: the next is planned anew.
      const int zoomStep = i == 5 ? 2 : 0;
      const bool wholeShown = whole.Play(packets[i], overlay, zoomStep);
      ASSERT_EQ(banded.Play(packets[i], overlay, zoomStep), wholeShown) << "packet " << i;
      if (!wholeShown) continue;
      ++shown;
      ASSERT_TRUE(WindowPixels(bandWindow) == WindowPixels(wholeWindow)) << "packet " << i << " looks different";
    }
    EXPECT_GE(shown, static_cast<int>(packets.size()) - 3);
    if (param.bandsExpected) {
      // Each clip's first picture and the one after the zoom are drawn whole.
      EXPECT_GE(banded.Banded(), shown - 2 * static_cast<int>(param.clips.size()) - 1);
    } else {
      EXPECT_EQ(banded.Banded(), 0);
    }
  }
  DestroyVideoWaterMark(&overlay);
}

const Clip kPlain{"plain", 642, 362, "-g 25 -bf 0"};

INSTANTIATE_TEST_SUITE_P(
    Streams, BandDrawingTest,
    ::testing::Values(BandCase{"OddSizeIntoASmallerCell", {kPlain}, 500, 301, true},
                      BandCase{"ThreeSlicesEnlarged", {{"slices", 1280, 720, "-g 25 -bf 0 -slices 3"}}, 1711, 963, true},
                      BandCase{"BFramesAreDrawnWhole", {{"bframes", 642, 362, "-g 25 -bf 2"}}, 500, 300, false},
                      BandCase{"ASizeChangeMidStream", {kPlain, {"smaller", 320, 240, "-g 25 -bf 0"}}, 480, 270, true}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

}  // namespace
}  // namespace videorender_test
