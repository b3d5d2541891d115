/*
 * Plays an animation from one picture that holds its frames side by side. PlayAnimation starts a
 * timer at the paint manager, each tick in DoEvent moves frame_ on, and PaintStatusImage cuts that
 * frame out of the strip, so frame_ links the timer to the drawing. After the last frame the
 * animation starts over or stops, depending on loop_.
 */
#include "vexor/directui/animation.h"

#include "attributes.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/image_descriptor.h"
#include "vexor/gfx/image_draw.h"

namespace DirectUICore {

using namespace detail;

LPCWSTR CAnimationUI::GetClass() const { return L"AnimationUI"; }

void* CAnimationUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Animation") ? this : CControlUI::GetInterface(name);
}

void CAnimationUI::DoInit() {
  if (autoPlay_) PlayAnimation();
}

void CAnimationUI::PlayAnimation() {
  frame_ = 0;
  // Without a manager, or when the timer cannot be set, playing_ is false and the first frame
  // stands still.
  playing_ = manager_ && manager_->SetTimer(this, kFrameTimerId, elapseMs_);
  Invalidate();
}

void CAnimationUI::StopAnimation() {
  if (manager_) manager_->KillTimer(this, kFrameTimerId);
  playing_ = false;
  Invalidate();
}

void CAnimationUI::DoEvent(TEventUI& event) {
  if (event.type == UIEVENT_TIMER && event.wParam == kFrameTimerId) {
    if (frame_ + 1 < frames_) {
      ++frame_;
    } else if (loop_) {
      frame_ = 0;
    } else {
      // frame_ is not reset, so a finished animation keeps showing its last frame.
      StopAnimation();
    }
    Invalidate();
    return;
  }
  CControlUI::DoEvent(event);
}

void CAnimationUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"image" || n == L"bkimage") {
    SetImage(value);
  } else if (n == L"frames" || n == L"framecount") {
    SetFrameCount(ParseInt(value));
  } else if (n == L"elapse") {
    SetElapse(static_cast<UINT>(ParseInt(value)));
  } else if (n == L"loop") {
    SetLoop(ParseBool(value));
  } else if (n == L"autoplay") {
    autoPlay_ = ParseBool(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CAnimationUI::PaintStatusImage(vexgfx::DrawContext& dc) {
  if (image_.empty()) return;
  auto descriptor = vexgfx::ParseImageDescriptor(ToUtf8(image_));
  if (!descriptor) return;
  int32_t width = 0, height = 0;
  if (!CPaintManagerUI::Images().ImageSize(descriptor->file, &width, &height) || width <= 0) return;
  // A 300 pixel strip of 3 frames gives 100 to 200 for frame 1; columns left over by the division
  // are not drawn.
  const int frameWidth = width / frames_;
  descriptor->source = vexgfx::Rect{frame_ * frameWidth, 0, (frame_ + 1) * frameWidth, height};
  vexgfx::DrawImage(dc, CPaintManagerUI::Images(), ToGfx(rcItem_), *descriptor);
}

}  // namespace DirectUICore
