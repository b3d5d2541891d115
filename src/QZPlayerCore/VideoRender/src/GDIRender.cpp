/*
 * Draws pictures without a graphics device: RenderV2 measures the window, Convert scales the
 * picture into bitmap_ at that size, and DrawBitmap stretches the bitmap into the window. The
 * scaler is kept between pictures and belongs to one measured size, so a size change must drop it
 * first. RenderImmediately also keeps the picture, which Flush draws again. Methods call each
 * other with mutex_ held, so it has to be re-entrant.
 */
#include "GDIRender.h"

#include <new>

extern "C" {
#include <libswscale/swscale.h>
}

#include "WindowPixels.h"
#include "mediakit/vex_log.h"
#include "vexor/win32/windows.h"

namespace VEX_Common_Player {
namespace {

AVPixelFormat SourceFormat(int formatCode) {
  return formatCode == kVideoFormatNv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
}

}  // namespace

CGDIRender::CGDIRender() : VideoRenderBase(kZoomCeiling) {}

CGDIRender::~CGDIRender() {
  vex_AutoMutex guard(&mutex_);
  retained_.Free();
  Uninit();
}

// 1920 stays 1920, but 1918 gives (479 - 1) * 4 = 1912. Sizes 5 to 7 give 0 and 1 to 3 give -4,
// which RenderV2 refuses.
int CGDIRender::MeasureDimension(int value) { return value % 4 == 0 ? value : (value / 4 - 1) * 4; }

int CGDIRender::Init() {
  vex_AutoMutex guard(&mutex_);
  retained_.Free();
  Uninit();
  ResetView();
  return 0;
}

int CGDIRender::Uninit() {
  vex_AutoMutex guard(&mutex_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  return 0;
}

// Init drops the scaler and the kept picture, which belong to the old format.
int CGDIRender::SetVideoFormat(int width, int height, int formatCode) {
  VideoRenderBase::SetVideoFormat(width, height, formatCode);
  return Init();
}

int CGDIRender::RenderV2(VideoPicture* picture) {
  if (!picture || !picture->planes[0]) return 0;
  vex_AutoMutex guard(&mutex_);
  if (detached_) return 0;
  if (!HasVisibleStyle(window_)) {
    VEX_WARNING("window visible unable hwnd= %x", VexHandleValue(window_));
    return 1;
  }
  client_ = ClientRectOf(window_);
  const int width = MeasureDimension(client_.right - client_.left);
  const int height = MeasureDimension(client_.bottom - client_.top);
  const bool sizeChanged = width != measuredWidth_ || height != measuredHeight_;
  // Stored even when unusable: after a window shrinks to nothing and returns to its old size, the
  // size counts as changed and the scaler is made anew.
  measuredWidth_ = width;
  measuredHeight_ = height;
  if (width <= 0 || height <= 0) {
    VEX_WARNING("window resolution illegal %dX%d", width, height);
    return 1;
  }
  if (sizeChanged) Uninit();
  const int converted = Convert(picture);
  return converted == 0 ? DrawBitmap() : converted;
}

int CGDIRender::Convert(VideoPicture* picture) {
  if (videoWidth_ <= 0 || videoHeight_ <= 0) return 1;
  const AVPixelFormat format = SourceFormat(picture->formatCode);
  if (!scaler_) {
    scaler_ = sws_getContext(videoWidth_, videoHeight_, format, measuredWidth_, measuredHeight_, AV_PIX_FMT_BGRA,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return 1;
  }
  const size_t pixels = static_cast<size_t>(measuredWidth_) * static_cast<size_t>(measuredHeight_);
  // The bitmap only grows. Rows are packed at measuredWidth_, so spare pixels at the end are not
  // used.
  if (bitmap_.size() < pixels) {
    try {
      bitmap_.resize(pixels);
    } catch (const std::bad_alloc&) {
      bitmap_.clear();
      return 2;
    }
  }
  const uint8_t* planes[3] = {picture->planes[0], picture->planes[1], picture->planes[2]};
  int lineSizes[3] = {picture->lineSizes[0], picture->lineSizes[1], picture->lineSizes[2]};
  if (rotation_ == 180) {
    // Reading the planes bottom-up turns the picture upside down.
    const int chromaRows = (videoHeight_ + 1) / 2;
    // With 1080 rows the luma starts at row 1079 and chroma at row 539, and negative line sizes
    // walk upwards. Only the local arrays change, so the picture that RenderImmediately keeps
    // stays upright.
    const int rows[3] = {videoHeight_, chromaRows, chromaRows};
    for (int plane = 0; plane < 3; ++plane) {
      if (!planes[plane]) continue;
      planes[plane] += static_cast<ptrdiff_t>(rows[plane] - 1) * lineSizes[plane];
      lineSizes[plane] = -lineSizes[plane];
    }
  }
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(bitmap_.data())};
  const int outLineSizes[1] = {measuredWidth_ * 4};
  if (sws_scale(scaler_, planes, lineSizes, 0, videoHeight_, out, outLineSizes) <= 0) return 4;
  return 0;
}

int CGDIRender::DrawBitmap() {
  // A copy, so client_ keeps the measured area.
  RECT dest = client_;
  const RECT source = InsetOrZoom(dest, measuredWidth_, measuredHeight_);
  const PixelPicture bitmap{bitmap_.data(), measuredWidth_, measuredHeight_, measuredWidth_};
  return StretchToWindow(window_, bitmap, source, dest) ? 0 : 1;
}

int CGDIRender::RenderImmediately(VideoPicture* picture) {
  if (!picture) return 0;
  // The result is dropped on purpose of the contract: a picture that could not be drawn, say in a
  // hidden window, is still kept for a later Flush.
  RenderV2(picture);
  vex_AutoMutex guard(&mutex_);
  retained_.Keep(*picture, videoHeight_);
  return 0;
}

int CGDIRender::Flush() {
  vex_AutoMutex guard(&mutex_);
  if (VideoPicture* last = retained_.Get()) RenderV2(last);
  return 0;
}

int CGDIRender::GetCurrentVideoData(VideoPicture* out) {
  vex_AutoMutex guard(&mutex_);
  return retained_.CopyTo(out);
}

}  // namespace VEX_Common_Player
