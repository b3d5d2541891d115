#pragma once
// Zoom and pan of a renderer, the same in every renderer: scales (1.0 = no
// zoom), translations as fractions of the window's width and height, and the
// pixel offsets of the zoomed picture, driven by SetScale's operations at a
// window point. Not locked: the renderer holds its own lock around it.
#include "vexor/win32/win_types.h"

namespace VEX_Common_Player {

struct ZoomState {
  float anchorX = 0, anchorY = 0;
  float scaleX = 1, scaleY = 1;
  float savedTransX = 0, savedTransY = 0;
  float transX = 0, transY = 0;
  float offsetX = 0, offsetY = 0;
  float savedOffsetX = 0, savedOffsetY = 0;

  void Reset() { *this = ZoomState{}; }
  bool IsIdentity() const { return scaleX == 1 && scaleY == 1 && transX == 0 && transY == 0; }

  // Runs one SetScale operation in a window of width x height client pixels
  // with the renderer's zoom ceiling. True when the result is to be applied
  // (the renderer then sets its apply-transform flag). Operation 0 resets the
  // zoom; the renderer also sets its aspect mode to stretch.
  bool Operate(int x, int y, float operation, int width, int height, float ceiling);

  // Keeps the picture's edges from leaving the window's: |translation| is at
  // most |scale - 1| / 2.
  void ClampTranslation();

  // The part of a w x h source picture that a zoomed window shows (the
  // translations are clamped first).
  RECT SourceWindow(int w, int h);

 private:
  void Drag(int x, int y, int width, int height);
  bool ZoomOut(int x, int y, int width, int height);
  bool ZoomIn(int x, int y, int width, int height, float ceiling);
};

// The keep-aspect step of the renderers that inset their destination: in
// mode kRatioKeepAspect the destination shrinks to the picture's aspect and
// the zoom is reset (after `blank` ran when the mode just changed); a mode
// change back to stretch resets the zoom. Clears `ratioChanged`. True exactly
// in keep-aspect mode (then no zoomed source window applies).
template <typename Blank>
bool KeepAspectInset(RECT& dest, int videoWidth, int videoHeight, int mode, bool& ratioChanged, ZoomState& zoom,
                     Blank blank);

void InsetToAspect(RECT& dest, int videoWidth, int videoHeight);

template <typename Blank>
bool KeepAspectInset(RECT& dest, int videoWidth, int videoHeight, int mode, bool& ratioChanged, ZoomState& zoom,
                     Blank blank) {
  const bool keep = mode == 1;
  if (keep) {
    if (ratioChanged) blank();
    zoom.Reset();
    InsetToAspect(dest, videoWidth, videoHeight);
  } else if (ratioChanged && mode == 0) {
    zoom.Reset();
  }
  ratioChanged = false;
  return keep;
}

}  // namespace VEX_Common_Player
