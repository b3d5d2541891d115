/*
 * Keeps the view settings that callers change and a presentation later reads. The setters store
 * their values under the renderer's mutex; SetScale and SetRatio also leave a pending flag,
 * because the change only takes effect when InsetOrZoom works out the rectangles for the next
 * picture. Where the registry's lock and the renderer's are both held, the registry's is taken
 * first.
 */
#include "VideoRenderBase.h"

#include "WindowPixels.h"
#include "videorender/RenderWindowRegistry.h"

namespace VEX_Common_Player {

VideoRenderBase::VideoRenderBase(float zoomCeiling) : zoomCeiling_(zoomCeiling) {}

VideoRenderBase::~VideoRenderBase() {
  RenderWindowRegistry* registry = RenderWindowRegistry::GetInstance();
  vex_AutoMutex registryGuard(&registry->Lock());
  vex_AutoMutex guard(&mutex_);
  // A detached renderer's old window names the newer renderer and stays; an
  // entry a detached renderer made for another window goes with it.
  registry->Forget(this);
}

RECT VideoRenderBase::InsetOrZoom(RECT& dest, int sourceWidth, int sourceHeight) {
  // Takes no lock itself although it reads and changes the shared view state. When the inset
  // applies, the whole source is shown and a pending zoom stays pending. In the other case a
  // pending change goes through SourceWindow once even if the zoom is back at identity, and the
  // flag is then cleared.
  const bool inset = KeepAspectInset(dest, videoWidth_, videoHeight_, ratioMode_, ratioChanged_, zoom_,
                                     [this] { FillWindow(window_, 0xFF000000u); });
  if (inset || (!applyTransform_ && zoom_.IsIdentity())) return RECT{0, 0, sourceWidth, sourceHeight};
  applyTransform_ = false;
  return zoom_.SourceWindow(sourceWidth, sourceHeight);
}

void VideoRenderBase::ResetView() {
  measuredWidth_ = measuredHeight_ = 0;
  rotation_ = 0;
  ratioMode_ = kRatioStretch;
  ratioChanged_ = false;
  applyTransform_ = false;
  zoom_.Reset();
}

int VideoRenderBase::SetWindow(HWND window, int option) {
  // Registration comes before this renderer's mutex is taken, which keeps to the destructor's
  // order of registry first, renderer second.
  RenderWindowRegistry::GetInstance()->Register(window, this);
  vex_AutoMutex guard(&mutex_);
  window_ = window;
  option_ = option;
  return 0;
}

int VideoRenderBase::SetDisplayDevice(const char* name) {
  if (!name) return 1;
  vex_AutoMutex guard(&mutex_);
  // Only the pointer is kept, so the caller's string has to stay valid as long as the renderer may
  // read it.
  displayDevice_ = name;
  return 0;
}

int VideoRenderBase::SetVideoFormat(int width, int height, int formatCode) {
  vex_AutoMutex guard(&mutex_);
  videoWidth_ = width;
  videoHeight_ = height;
  formatCode_ = formatCode;
  return 0;
}

int VideoRenderBase::Detach() {
  vex_AutoMutex guard(&mutex_);
  detached_ = true;
  return 0;
}

void VideoRenderBase::SetRotation(float degrees) {
  vex_AutoMutex guard(&mutex_);
  if (degrees == rotation_) return;
  rotation_ = degrees;
  RotationChanged();
}

void VideoRenderBase::SetScale(int x, int y, float operation) {
  vex_AutoMutex guard(&mutex_);
  // Resetting the zoom also leaves keep-aspect mode, without marking the ratio as changed.
  if (operation == kZoomReset) ratioMode_ = kRatioStretch;
  if (zoom_.Operate(x, y, operation, measuredWidth_, measuredHeight_, zoomCeiling_)) applyTransform_ = true;
}

void VideoRenderBase::SetRatio(int mode) {
  vex_AutoMutex guard(&mutex_);
  // Setting the same mode again must not raise the flag, which would have the window erased for
  // nothing.
  if (mode == ratioMode_) return;
  ratioMode_ = mode;
  ratioChanged_ = true;
}

bool VideoRenderBase::IsDetached() {
  vex_AutoMutex guard(&mutex_);
  return detached_;
}

ZoomState VideoRenderBase::Zoom() {
  vex_AutoMutex guard(&mutex_);
  return zoom_;
}

bool VideoRenderBase::ApplyPending() {
  vex_AutoMutex guard(&mutex_);
  return applyTransform_;
}

}  // namespace VEX_Common_Player
