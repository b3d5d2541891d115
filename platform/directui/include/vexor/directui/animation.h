#pragma once
// A frame-strip animation: the picture holds `frames` frames side by side;
// while playing, a control timer shows the next frame every `elapse` ms
// (looping, or stopping on the last frame).
#include "vexor/directui/control.h"

namespace DirectUICore {

class DUI_API CAnimationUI : public CControlUI {
 public:
  static constexpr UINT kFrameTimerId = 0x0A11;

  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  void SetImage(const UIString& file) { image_ = file; Invalidate(); }
  UIString GetImage() const { return image_; }
  void SetFrameCount(int frames) { frames_ = frames > 0 ? frames : 1; }
  int GetFrameCount() const { return frames_; }
  void SetElapse(UINT ms) { elapseMs_ = ms > 0 ? ms : 1; }
  UINT GetElapse() const { return elapseMs_; }
  void SetLoop(bool on) { loop_ = on; }
  int GetCurrentFrame() const { return frame_; }
  bool IsPlaying() const { return playing_; }
  void PlayAnimation();
  void StopAnimation();

  void DoInit() override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintStatusImage(vexgfx::DrawContext& dc) override;

 private:
  UIString image_;
  int frames_ = 1;
  UINT elapseMs_ = 100;
  bool loop_ = true;
  bool autoPlay_ = false;
  int frame_ = 0;
  bool playing_ = false;
};

}  // namespace DirectUICore
