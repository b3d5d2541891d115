#pragma once
// The default renderer for decoded pictures: planar 4:2:0 pictures are
// uploaded into three textures of its (software) device and drawn as one
// quad whose world transform carries zoom, pan, the aspect mode and the
// 180-degree rotation. It keeps the last picture for redraws and
// screenshots, creates its device again after a loss and throttles the
// attempts: after the n-th failed creation in a row, n * 30 pictures pass
// before the next.
#include <memory>

#include "RetainedPicture.h"
#include "SoftD3DDevice.h"
#include "VideoRenderBase.h"

namespace VEX_Common_Player {

class CD3DTransRender final : public VideoRenderBase {
 public:
  static constexpr float kZoomCeiling = 8.0f;

  CD3DTransRender();
  ~CD3DTransRender() override;

  int Init() override;
  int Uninit() override;
  // A new geometry makes the next picture create the device and textures
  // anew, so textures never outgrow the pictures they are filled from.
  int SetVideoFormat(int width, int height, int formatCode) override;
  int RenderImmediately(VideoPicture* picture) override;
  int Flush() override;
  int GetCurrentVideoData(VideoPicture* out) override;

  // 0 drawn or detached; 1 no drawable window; 2 skipped while the device
  // is being recovered; else the drawing step that failed.
  int RenderV2(VideoPicture* picture);

  // For tests: failed initialisations in a row, pictures since the last
  // attempt, whether a device exists.
  int FailureCount() const { return failures_; }
  int PictureCount() const { return pictures_; }
  bool HasDevice() const { return device_ != nullptr; }

 private:
  void RotationChanged() override { rotationChanged_ = true; }
  bool DeviceReady(bool sizeChanged);
  int InitD3DTexture();
  int SetupTexture();
  void ReleaseDevice();
  void ApplyAspect();
  void ApplyRotation();
  void DoTranslate();
  int Draw(VideoPicture* picture);
  int RenderTexYuv420p(VideoPicture* picture);

  std::unique_ptr<SoftD3DDevice> device_;
  int failures_ = 0;
  int pictures_ = 0;
  // A drawing step failed: the next picture checks the device first.
  bool drawFailed_ = false;
  bool rotationChanged_ = false;
  float rotationX_ = 0;
  RetainedPicture retained_;
};

}  // namespace VEX_Common_Player
