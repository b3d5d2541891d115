#pragma once
// The state and operations every renderer shares: its lock, the window and
// its registration, the display device name, the picture geometry, the
// detached flag, rotation, zoom and aspect mode.
//
// The lock belongs to this base alone: it lives as long as the renderer
// object, so a renderer's own Uninit (which may run several times) never
// frees it, and destruction frees it exactly once, after the window has been
// unregistered under the registry's lock and this one.
#include "ZoomState.h"
#include "mediakit/vex_mutex.h"
#include "videorender/IVideoRender.h"

namespace VEX_Common_Player {

class VideoRenderBase : public IVideoRender {
 public:
  int SetWindow(HWND window, int option) override;
  int SetDisplayDevice(const char* name) override;
  int SetVideoFormat(int width, int height, int formatCode) override;
  int Detach() override;
  void SetRotation(float degrees) override;
  void SetScale(int x, int y, float operation) override;
  void SetRatio(int mode) override;

  // For tests and diagnostics.
  bool IsDetached();
  ZoomState Zoom();
  bool ApplyPending();

 protected:
  explicit VideoRenderBase(float zoomCeiling);
  // Unregisters every window entry naming this renderer. Derived
  // destructors release their own resources first.
  ~VideoRenderBase() override;
  // Back to the state of a new renderer's view: no measured size, no
  // rotation, stretch mode, no pending changes, no zoom.
  void ResetView();
  // Before a presentation that stretches a w x h source over `dest`: in
  // keep-aspect mode `dest` is inset to the picture's aspect (the window
  // erased to black when the mode just changed); in stretch mode a zoomed
  // picture's part of the source is the answer, else the whole source.
  RECT InsetOrZoom(RECT& dest, int sourceWidth, int sourceHeight);
  // Called under the lock when SetRotation stored a new value.
  virtual void RotationChanged() {}

  vex_CMutex mutex_;
  HWND window_ = nullptr;
  int option_ = 0;
  const char* displayDevice_ = nullptr;
  int videoWidth_ = 0;
  int videoHeight_ = 0;
  int formatCode_ = kVideoFormatYuv420p;
  bool detached_ = false;
  float rotation_ = 0;
  ZoomState zoom_;
  int ratioMode_ = kRatioStretch;
  bool ratioChanged_ = false;
  bool applyTransform_ = false;
  int measuredWidth_ = 0;
  int measuredHeight_ = 0;

 private:
  const float zoomCeiling_;
};

}  // namespace VEX_Common_Player
