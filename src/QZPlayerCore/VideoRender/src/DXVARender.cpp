/*
 * Turns encoded samples into pictures in a window, in two steps that meet in frame_.
 * RenderImmediately makes the decoder when there is none, for which the sample must hold a
 * sequence parameter set, and leaves the newest picture in frame_. Flush converts that picture
 * into backBuffer_, draws boxes, swaps rows and stretches the result to the window.
 * GetCurrentVideoData reads backBuffer_, so a screenshot needs an earlier Flush. RenderImmediately
 * calls Init, and Init may call Uninit, with mutex_ already held, so the mutex has to be
 * re-entrant.
 */
#include "DXVARender.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "DxvaBackendImpl.h"
#include "JpegFile.h"
#include "WindowPixels.h"
#include "mediakit/vex_log.h"
#include "playercore/spsparser.h"
#include "videorender/LineDrawing.h"
#include "vexor/win32/windows.h"

namespace VEX_Common_Player {
namespace {

// Pixels are 32-bit words with alpha in the top byte, which a little-endian machine stores in the
// BGRA byte order that swscale is asked for.
constexpr uint32_t kDxvaOpaqueBlack = 0xFF000000u;
constexpr uint32_t kBoxPixel = 0xFFEEE322u;
// Used in log messages only; callers see the return codes 1 and 2 instead.
constexpr uint32_t kPresentFailed = 0x88760868;

// CodecInit allocates frame_ empty, so a non-null frame may still hold no picture; a decoded one
// has its first buffer set.
bool HoldsPicture(const AVFrame* frame) { return frame && frame->buf[0]; }

}  // namespace

CDXVARender::CDXVARender() : VideoRenderBase(kZoomCeiling) {}

CDXVARender::~CDXVARender() { Uninit(); }

// A failed set-up is undone at once, so a non-null codec_ after Init means that the backend, the
// opened decoder and both frames exist. RenderImmediately relies on this.
int CDXVARender::Init() {
  vex_AutoMutex guard(&mutex_);
  ResetView();
  const int result = CodecInit();
  if (result != 0) Uninit();
  return result;
}

// Can be called repeatedly: the FFmpeg free functions accept null, and each pointer is null
// afterwards.
int CDXVARender::Uninit() {
  vex_AutoMutex guard(&mutex_);
  av_frame_free(&frame_);
  av_frame_free(&scratch_);
  avcodec_free_context(&codec_);
  backend_.reset();
  sws_freeContext(converter_);
  converter_ = nullptr;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint32_t>().swap(backBuffer_);
  holdsBackBuffer_ = false;
  return 0;
}

int CDXVARender::CodecInit() {
  if (codec_) return 0;
  const AVCodecID id = option_ == 0 ? AV_CODEC_ID_H264 : option_ == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_NONE;
  if (id == AV_CODEC_ID_NONE) return 1;
  const AVCodec* decoder = avcodec_find_decoder(id);
  if (!decoder) {
    VEX_WARNING("codec not found");
    return 1;
  }
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_) {
    VEX_WARNING("avcodec_alloc_context3 failed");
    return 1;
  }
  // With one thread there is no frame threading, which would hold pictures back by some samples.
  codec_->thread_count = 1;
  codec_->coded_width = videoWidth_;
  codec_->coded_height = videoHeight_;
  if (!IsWindow(window_)) {
    VEX_WARNING("failed to CreateDevice 0x%08X", kPresentFailed);
    return 1;
  }
  backend_ = MakeDxvaBackend();
  if (backend_->Setup(codec_, videoWidth_, videoHeight_) != 0) return 1;
  const int opened = avcodec_open2(codec_, decoder, nullptr);
  if (opened < 0) {
    VEX_WARNING("error %x in avcodec_open2", static_cast<unsigned>(opened));
    return 1;
  }
  frame_ = av_frame_alloc();
  scratch_ = av_frame_alloc();
  return frame_ && scratch_ ? 0 : 1;
}

// Changes videoWidth_ and videoHeight_ only when both parsed sizes are positive, so a sample
// without a usable parameter set leaves the old values.
bool CDXVARender::ReadCodedSize(const VideoPicture& sample) {
  const bool isH264 = option_ != 1;
  size_t spsSize = 0;
  uint8_t* sps = nullptr;
  if (find_sps(sample.planes[0], static_cast<size_t>(sample.lineSizes[0]), isH264, &spsSize, &sps) != kSpsFound ||
      !sps) {
    return false;
  }
  int width = 0, height = 0;
  const int parsed = isH264 ? parseH264Sps(sps, spsSize, &width, &height) : parseHevcSps(sps, spsSize, &width, &height);
  // Freed before the result is checked, so that the early return does not leak it.
  freeSps(&sps);
  if (parsed != kSpsParsed || width <= 0 || height <= 0) return false;
  videoWidth_ = width;
  videoHeight_ = height;
  return true;
}

// For an encoded sample planes[0] is the byte stream and lineSizes[0] its length in bytes, not a
// row size.
int CDXVARender::RenderImmediately(VideoPicture* sample) {
  if (!sample || !sample->planes[0] || sample->lineSizes[0] < 1) return 1;
  vex_AutoMutex guard(&mutex_);
  if (detached_) return 0;
  if (!codec_) {
    if (!ReadCodedSize(*sample)) return 2;
    VEX_INFO("sps_width=%d  sps_height=%d", videoWidth_, videoHeight_);
    // The coded size goes back to the caller in the two otherwise unused line sizes.
    sample->lineSizes[1] = videoWidth_;
    sample->lineSizes[2] = videoHeight_;
    // The result can be ignored: a failed Init has run Uninit, which leaves codec_ null for the
    // next check.
    Init();
    if (!codec_) return 2;
  }
  // While boxes wait to be drawn, samples are not searched for new ones and go straight to the
  // decoder; UpdateBackBuffer clears the flag.
  if (!boxFlag_ &&
      parseOverlaySei(sample->planes[0], static_cast<size_t>(sample->lineSizes[0]), &boxes_) == kSeiOverlayOnly) {
    boxFlag_ = true;
    return 1;
  }
  return Decode(*sample);
}

int CDXVARender::Decode(const VideoPicture& sample) {
  AVPacket* packet = av_packet_alloc();
  AVFrame* decoded = av_frame_alloc();
  int result = 1;
  if (packet && decoded) {
    // The packet only borrows the sample's bytes. It has no buffer reference, so the decoder makes
    // its own copy and freeing the packet leaves the sample alone.
    packet->data = sample.planes[0];
    packet->size = sample.lineSizes[0];
    avcodec_send_packet(codec_, packet);
    if (avcodec_receive_frame(codec_, decoded) == 0) {
      // The previous picture stays until a new one has come out.
      av_frame_unref(frame_);
      av_frame_move_ref(frame_, decoded);
      result = 0;
    }
  }
  if (result != 0) VEX_INFO("avcodec_decode_video2 failed!");
  av_frame_free(&decoded);
  av_packet_free(&packet);
  return result;
}

int CDXVARender::Flush() {
  vex_AutoMutex guard(&mutex_);
  if (detached_) return 0;
  if (!HasVisibleStyle(window_)) {
    VEX_WARNING("window visible unable hwnd= %x", VexHandleValue(window_));
    return 0;
  }
  const RECT client = ClientRectOf(window_);
  measuredWidth_ = client.right - client.left;
  measuredHeight_ = client.bottom - client.top;
  if (measuredWidth_ <= 0 || measuredHeight_ <= 0) {
    VEX_WARNING("window resolution illegal %dX%d", measuredWidth_, measuredHeight_);
    return 0;
  }
  // Both exist only after a successful Init; until then there is nothing to present and that
  // counts as success.
  if (!frame_ || !backend_) return 0;
  // 4:2:0 chroma covers two pixels each way, so odd sizes are rounded down: 1081 becomes 1080.
  // Before the first decoded picture the coded size stands in.
  const int width = (HoldsPicture(frame_) ? frame_->width : videoWidth_) & ~1;
  const int height = (HoldsPicture(frame_) ? frame_->height : videoHeight_) & ~1;
  if (width <= 0 || height <= 0) return 0;
  RECT dest = client;
  const RECT source = InsetOrZoom(dest, width, height);
  return RetrieveData(dest, source);
}

int CDXVARender::RetrieveData(const RECT& dest, const RECT& source) {
  backWidth_ = std::max(2, videoWidth_);
  backHeight_ = std::max(2, videoHeight_);
  // Starting from black means that a missing picture or a failed conversion presents black, not
  // the previous picture.
  backBuffer_.assign(static_cast<size_t>(backWidth_) * static_cast<size_t>(backHeight_), kDxvaOpaqueBlack);
  // Set before presenting, so a screenshot can be taken even if the stretch to the window fails.
  holdsBackBuffer_ = true;
  const AVFrame* picture = HoldsPicture(frame_) ? backend_->InMemory(frame_, scratch_) : nullptr;
  if (picture) {
    // The cached context is reused while sizes and format stay the same and replaced when one
    // changes, so the old pointer must not be used after this call.
    converter_ = sws_getCachedContext(converter_, picture->width & ~1, picture->height & ~1,
                                      static_cast<AVPixelFormat>(picture->format), backWidth_, backHeight_,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(backBuffer_.data())};
    const int outLineSizes[1] = {backWidth_ * 4};
    if (converter_) sws_scale(converter_, picture->data, picture->linesize, 0, picture->height & ~1, out, outLineSizes);
  }
  UpdateBackBuffer();
  const PixelPicture back{backBuffer_.data(), backWidth_, backHeight_, backWidth_};
  if (!StretchToWindow(window_, back, source, dest)) {
    VEX_INFO("failed to Present 0x%08X", kPresentFailed);
    return 2;
  }
  return 0;
}

void CDXVARender::UpdateBackBuffer() {
  if (rotation_ != 180 && !boxFlag_) return;
  const uint32_t width = static_cast<uint32_t>(backWidth_), height = static_cast<uint32_t>(backHeight_);
  if (boxFlag_) {
    // Boxes are fractions of the picture. At width 1920, x = 0.5 and w = 0.25 give x0 = 960 and x1
    // = 960 + 480 = 1440.
    for (int i = 0; i < std::min<int>(boxes_.count, kSeiOverlayMaxBoxes); ++i) {
      const SeiOverlayBox& box = boxes_.boxes[i];
      // Negative values become 0 before the cast, as a negative float has no defined unsigned
      // value. The upper limit keeps lines inside the buffer: 1920 becomes 1919.
      const auto clampX = [&](float v) { return std::min(width - 1, static_cast<uint32_t>(std::max(0.0f, v))); };
      const auto clampY = [&](float v) { return std::min(height - 1, static_cast<uint32_t>(std::max(0.0f, v))); };
      const uint32_t x0 = clampX(static_cast<float>(width) * box.x);
      const uint32_t x1 = clampX(static_cast<float>(x0) + static_cast<float>(width) * box.w);
      const uint32_t y0 = clampY(static_cast<float>(height) * box.y);
      const uint32_t y1 = clampY(static_cast<float>(y0) + static_cast<float>(height) * box.h);
      uint32_t* pixels = backBuffer_.data();
      drawLineInRGB(pixels, width, height, x0, y0, x0, y1, kBoxPixel);
      drawLineInRGB(pixels, width, height, x0, y0, x1, y0, kBoxPixel);
      drawLineInRGB(pixels, width, height, x1, y0, x1, y1, kBoxPixel);
      drawLineInRGB(pixels, width, height, x0, y1, x1, y1, kBoxPixel);
    }
    // Each set of boxes is drawn into one back buffer only; the next Flush starts from a fresh
    // one.
    boxFlag_ = false;
  }
  if (rotation_ == 180) {
    // Runs after the boxes are drawn, so they move with the picture. With an odd height the middle
    // row stays in place.
    for (uint32_t row = 0; row < height / 2; ++row) {
      uint32_t* top = backBuffer_.data() + static_cast<size_t>(row) * width;
      uint32_t* bottom = backBuffer_.data() + static_cast<size_t>(height - 1 - row) * width;
      std::swap_ranges(top, top + width, bottom);
    }
  }
}

int CDXVARender::GetCurrentVideoData(VideoPicture* record) {
  if (!record || !record->snapshotPath) return 1;
  vex_AutoMutex guard(&mutex_);
  if (!holdsBackBuffer_) return 1;
  // Planar 4:2:0 needs one and a half bytes per pixel: 1920x1080 has 2073600 luma bytes and two
  // chroma planes of 518400, the second starting at 2592000.
  std::vector<uint8_t> planar(static_cast<size_t>(backWidth_) * static_cast<size_t>(backHeight_) * 3 / 2);
  uint8_t* planes[3] = {planar.data(), planar.data() + backWidth_ * backHeight_,
                        planar.data() + backWidth_ * backHeight_ * 5 / 4};
  int lineSizes[3] = {backWidth_, backWidth_ / 2, backWidth_ / 2};
  SwsContext* toYuv = sws_getContext(backWidth_, backHeight_, AV_PIX_FMT_BGRA, backWidth_, backHeight_,
                                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(backBuffer_.data())};
  const int inLineSizes[1] = {backWidth_ * 4};
  const bool converted = toYuv && sws_scale(toYuv, in, inLineSizes, 0, backHeight_, planes, lineSizes) > 0;
  sws_freeContext(toYuv);
  if (!converted) return 2;
  return WriteJpegFile(record->snapshotPath, planes, lineSizes, backWidth_, backHeight_) == 0 ? 0 : 2;
}

}  // namespace VEX_Common_Player
