/*
 * Draws planar 4:2:0 pictures through a software device onto one window. Each picture goes through
 * RenderV2, which measures the window, has DeviceReady create or recheck the device, brings
 * aspect, rotation and zoom up to date, and then uploads, draws and presents. Zeroed measurements
 * are the signal to rebuild: the next picture then sees a changed size. The last picture is
 * retained so that Flush can draw it again.
 */
#include "D3DTransRender.h"

#include "WindowPixels.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_Player {
namespace {

// Serialises device creation among all renderers of the process.
vex_CMutex& DeviceCreationLock() {
  static vex_CMutex lock;
  return lock;
}

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Pictures to let pass per failed set-up before the next try: while no device can be created, 30
// after the first failure, 60 after the second.
constexpr int kPicturesPerFailure = 30;

}  // namespace

CD3DTransRender::CD3DTransRender() : VideoRenderBase(kZoomCeiling) {}

CD3DTransRender::~CD3DTransRender() { Uninit(); }

int CD3DTransRender::Init() {
  {
    vex_AutoMutex guard(&mutex_);
    ResetView();
    rotationX_ = 0;
    rotationChanged_ = false;
  }
  return InitD3DTexture();
}

void CD3DTransRender::ReleaseDevice() { device_.reset(); }

int CD3DTransRender::Uninit() {
  vex_AutoMutex guard(&mutex_);
  ReleaseDevice();
  retained_.Free();
  // The next picture measures the window anew and so creates the device.
  measuredWidth_ = measuredHeight_ = 0;
  return 0;
}

int CD3DTransRender::SetVideoFormat(int width, int height, int formatCode) {
  vex_AutoMutex guard(&mutex_);
  if (width != videoWidth_ || height != videoHeight_ || formatCode != formatCode_) {
    // No drawable window measures 0 x 0, so the next picture counts as a resize and gets a device
    // with textures of the new geometry.
    measuredWidth_ = measuredHeight_ = 0;
  }
  return VideoRenderBase::SetVideoFormat(width, height, formatCode);
}

int CD3DTransRender::InitD3DTexture() {
  ReleaseDevice();
  // Counted as failed in advance; only SetupTexture's success clears it, so each early return
  // leaves the failure standing and the wait in DeviceReady growing.
  ++failures_;
  pictures_ = 0;
  drawFailed_ = false;
  vex_AutoMutex creation(&DeviceCreationLock());
  const RECT client = ClientRectOf(window_);
  VEX_INFO("CreateDevice iAdapter(%d) deviceType(%d) backFormat(%d) depFormat(%d) sampleType(%d)", 0, 1, 22, 75, 0);
  uint32_t result = 0;
  device_ = SoftD3DDevice::Create(window_, client.right - client.left, client.bottom - client.top, &result);
  if (!device_) {
    VEX_INFO("failed to CreateDevice 0x%08X", result);
    return 5;
  }
  return SetupTexture();
}

int CD3DTransRender::SetupTexture() {
  if (!device_) return 1;
  // Draw skips other formats, so the device counts as healthy without textures.
  if (formatCode_ != kVideoFormatYuv420p) {
    failures_ = 0;
    return 0;
  }
  if (!device_->CreateTextures(videoWidth_, videoHeight_)) {
    VEX_INFO("failed to CreateTexture %d 0x%08X", 0, kD3DErrInvalidCall);
    return 7;
  }
  failures_ = 0;
  return 0;
}

bool CD3DTransRender::DeviceReady(bool sizeChanged) {
  if (failures_ == 0 && !drawFailed_ && !sizeChanged) return true;
  // InitD3DTexture zeroes pictures_ and RenderImmediately counts it up, so this wait is measured
  // in pictures, not time; even a resize does not cut it short.
  if (failures_ > 0 && pictures_ < failures_ * kPicturesPerFailure) return false;
  // A missing device is treated like one ready to be created again. Any other loss leaves
  // drawFailed_ set, so the picture is skipped and the next one asks again.
  const uint32_t level = device_ ? device_->TestCooperativeLevel() : kD3DErrDeviceNotReset;
  if (sizeChanged || !device_ || level == kD3DErrDeviceNotReset) {
    InitD3DTexture();
  } else if (level == kD3DOk) {
    // The device is usable: a failed drawing step does not stop the video.
    drawFailed_ = false;
  }
  if (failures_ > 0 || drawFailed_) return false;
  vex_AutoMutex guard(&mutex_);
  // The device may have just been replaced, so a zoom or flip in force is sent to it again.
  if (!zoom_.IsIdentity() || rotationX_ != 0) applyTransform_ = true;
  return true;
}

int CD3DTransRender::RenderV2(VideoPicture* picture) {
  const RECT client = ClientRectOf(window_);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) {
    VEX_WARNING("window resolution illegal %dX%d", width, height);
    return 1;
  }
  bool sizeChanged = false;
  {
    vex_AutoMutex guard(&mutex_);
    // Rounded up to even: 1637 x 895 is kept as 1638 x 896.
    const int evenWidth = (width + 1) & ~1, evenHeight = (height + 1) & ~1;
    sizeChanged = evenWidth != measuredWidth_ || evenHeight != measuredHeight_;
    measuredWidth_ = evenWidth;
    measuredHeight_ = evenHeight;
  }
  if (!DeviceReady(sizeChanged)) return 2;
  vex_AutoMutex guard(&mutex_);
  if (detached_) return 0;
  if (sizeChanged || ratioChanged_) ApplyAspect();
  if (rotationChanged_) {
    ApplyRotation();
    applyTransform_ = true;
  }
  if (applyTransform_) {
    DoTranslate();
    applyTransform_ = false;
  }
  return Draw(picture);
}

// Fits the picture inside the window by shrinking one axis: 1920 x 1080 in 1638 x 896 is narrower
// than the window, so scaleX becomes 1592 / 1638, about 0.97. Keeping the aspect drops the user's
// zoom on a resize too; stretching drops it only when the mode was just set.
void CD3DTransRender::ApplyAspect() {
  if (ratioMode_ == kRatioKeepAspect && videoWidth_ > 0 && videoHeight_ > 0) {
    zoom_.Reset();
    const float aspect = static_cast<float>(videoWidth_) / static_cast<float>(videoHeight_);
    const float w = static_cast<float>(measuredWidth_), h = static_cast<float>(measuredHeight_);
    if (aspect > w / h) {
      zoom_.scaleY = static_cast<float>(static_cast<int>(w / aspect)) / h;
    } else {
      zoom_.scaleX = static_cast<float>(static_cast<int>(aspect * h)) / w;
    }
    applyTransform_ = true;
  } else if (ratioChanged_ && ratioMode_ == kRatioStretch) {
    zoom_.Reset();
    applyTransform_ = true;
  }
  ratioChanged_ = false;
}

void CD3DTransRender::ApplyRotation() {
  // Degrees to radians, 180 giving about 3.1416. Other angles are used up without effect, so 90
  // after 180 leaves the picture upside down.
  if (rotation_ == 180 || rotation_ == 0) rotationX_ = rotation_ * 6.2831855f / 360;
  rotationChanged_ = false;
}

void CD3DTransRender::DoTranslate() {
  if (!device_) return;
  zoom_.ClampTranslation();
  device_->SetTransform(QuadTransform{rotationX_, zoom_.scaleX, zoom_.scaleY, zoom_.transX, zoom_.transY});
  VEX_INFO("SetTransform rotation_x=%.1f m_scale_x=%.1f m_scale_y=%.1f m_trans_x=%.1f m_trans_y=%.1f",
           static_cast<double>(rotationX_), static_cast<double>(zoom_.scaleX), static_cast<double>(zoom_.scaleY),
           static_cast<double>(zoom_.transX), static_cast<double>(zoom_.transY));
}

int CD3DTransRender::Draw(VideoPicture* picture) {
  if (formatCode_ != kVideoFormatYuv420p) return 0;
  const int result = RenderTexYuv420p(picture);
  // Makes the next DeviceReady query the device instead of taking its quick way out.
  if (result != 0) drawFailed_ = true;
  return result;
}

// Runs the steps in the order the device needs, planes going in only after the lock; each failing
// step has its own result code.
int CD3DTransRender::RenderTexYuv420p(VideoPicture* picture) {
  if (!device_ || !picture) return 1;
  uint32_t result = device_->Clear(kOpaqueBlack);
  if (result != kD3DOk) return 2;
  result = device_->LockTextures();
  if (result != kD3DOk) {
    VEX_INFO("failed to LockRect %d 0x%08X", 0, result);
    return 3;
  }
  for (int plane = 0; plane < 3; ++plane) device_->UploadPlane(plane, picture->planes[plane], picture->lineSizes[plane]);
  // Passed on for every picture, null included, so the mark follows the picture being drawn.
  device_->SetWatermark(picture->watermark);
  result = device_->DrawQuad();
  if (result != kD3DOk) {
    VEX_INFO("failed to DrawPrimitive 0x%08X", result);
    return 10;
  }
  result = device_->Present();
  if (result != kD3DOk) {
    VEX_INFO("failed to Present 0x%08X", result);
    return 12;
  }
  return 0;
}

int CD3DTransRender::RenderImmediately(VideoPicture* picture) {
  if (!picture) return 0;
  // The result is dropped on purpose of the flow below: an undrawn picture still counts towards
  // the retry and is still retained for Flush.
  RenderV2(picture);
  ++pictures_;
  vex_AutoMutex guard(&mutex_);
  retained_.Keep(*picture, videoHeight_);
  return 0;
}

int CD3DTransRender::Flush() {
  vex_AutoMutex guard(&mutex_);
  // RenderV2 takes mutex_ again on this thread, so the lock has to be recursive. A redraw does not
  // add to pictures_.
  if (VideoPicture* last = retained_.Get()) RenderV2(last);
  return 0;
}

int CD3DTransRender::GetCurrentVideoData(VideoPicture* out) {
  vex_AutoMutex guard(&mutex_);
  return retained_.CopyTo(out);
}

}  // namespace VEX_Common_Player
