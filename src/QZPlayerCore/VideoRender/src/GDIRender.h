#pragma once
// The renderer without a graphics device: each picture is scaled and
// converted in software (swscale) to a 32-bit bitmap of the window's
// measured size and stretched into the window's pixel buffer; zoom, pan and
// the aspect mode choose the source and destination rectangles. It keeps the
// last picture for redraws and screenshots.
#include <cstdint>
#include <vector>

#include "RetainedPicture.h"
#include "VideoRenderBase.h"

struct SwsContext;

namespace VEX_Common_Player {

class CGDIRender final : public VideoRenderBase {
 public:
  static constexpr float kZoomCeiling = 2.0f;

  CGDIRender();
  ~CGDIRender() override;

  int Init() override;
  int Uninit() override;
  int SetDisplayDevice(const char*) override { return 0; }
  int SetVideoFormat(int width, int height, int formatCode) override;
  int RenderImmediately(VideoPicture* picture) override;
  int Flush() override;
  int GetCurrentVideoData(VideoPicture* out) override;

  // 0 drawn or detached; 1 not drawable; else the conversion's code.
  int RenderV2(VideoPicture* picture);

  // A client dimension as this renderer uses it: a multiple of 4 stays,
  // any other value v becomes (v / 4 - 1) * 4.
  static int MeasureDimension(int value);

 private:
  int Convert(VideoPicture* picture);
  int DrawBitmap();

  SwsContext* scaler_ = nullptr;
  std::vector<uint32_t> bitmap_;
  RECT client_{};
  RetainedPicture retained_;
};

}  // namespace VEX_Common_Player
