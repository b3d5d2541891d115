/*
 * Keeps a renderer's zoom and pan and works out which part of the source picture the window shows.
 * A drag starts with operation 1, which stores the anchor and the current position, and operation
 * 2 measures each move from there; operations 3 and 4 zoom by one step around a point. The state
 * is kept twice, as translations in fractions of the window and as offsets in pixels, and each
 * operation updates both. SourceWindow reads just the scale and the translations, while the
 * offsets serve to find the picture point under the cursor at the next zoom.
 */
#include "ZoomState.h"

#include <algorithm>
#include <cmath>

#include "mediakit/vex_log.h"

namespace VEX_Common_Player {
namespace {

constexpr float kZoomStep = 0.1f;

float ClampedTranslation(float translation, float scale) {
  // At scale 1.5 the limit is 0.5, so a translation of 0.4 becomes 0.25 and one of -0.4 becomes
  // -0.25. At scale 1 nothing but 0 is left.
  const float limit = std::fabs(scale - 1);
  if (std::fabs(translation * 2) <= limit) return translation;
  return std::copysign(limit * 0.5f, translation);
}

}  // namespace

bool ZoomState::Operate(int x, int y, float operation, int width, int height, float ceiling) {
  if (operation == 0) {
    Reset();
    return true;
  }
  // Nothing moves yet, so there is nothing to apply. Later drags start from these saved values,
  // and repeated moves do not add up.
  if (operation == 1) {
    anchorX = static_cast<float>(x);
    anchorY = static_cast<float>(y);
    savedTransX = transX;
    savedTransY = transY;
    savedOffsetX = offsetX;
    savedOffsetY = offsetY;
    return false;
  }
  // Before the renderer has measured its window there is nothing to pan.
  if (width <= 0 || height <= 0) return operation != 2 && operation != 3 && operation != 4;
  if (operation == 2) {
    Drag(x, y, width, height);
    return true;
  }
  if (operation == 3) return ZoomOut(x, y, width, height);
  if (operation == 4) return ZoomIn(x, y, width, height, ceiling);
  // An unknown operation changes nothing but still asks for the transform to be applied.
  return true;
}

void ZoomState::Drag(int x, int y, int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  float dx = static_cast<float>(x) - anchorX;
  float dy = static_cast<float>(y) - anchorY;
  transX = dx / w + savedTransX;
  transY = dy / h + savedTransY;
  // When the picture's edge stops the drag, dx is cut to the distance really moved, so the offset
  // agrees with the translation. In a window 1000 wide at scale 1.5, a drag of 400 from rest gives
  // 0.25 and a dx of 250.
  const float clampedX = ClampedTranslation(transX, scaleX);
  if (clampedX != transX) {
    transX = clampedX;
    dx = w * (transX - savedTransX);
  }
  const float clampedY = ClampedTranslation(transY, scaleY);
  if (clampedY != transY) {
    transY = clampedY;
    dy = h * (transY - savedTransY);
  }
  offsetX = savedOffsetX - dx;
  offsetY = savedOffsetY - dy;
}

bool ZoomState::ZoomOut(int x, int y, int width, int height) {
  const float oldScaleX = scaleX, oldScaleY = scaleY;
  scaleX -= kZoomStep;
  scaleY -= kZoomStep;
  // Already at the lowest scale: it is put back to 1 and the caller has nothing to apply.
  if (scaleX < 1) {
    scaleX = scaleY = 1;
    return false;
  }
  // Unzoomed again, so all pan is dropped, the saved start of a drag included.
  if (scaleX == 1) {
    transX = transY = savedTransX = savedTransY = offsetX = offsetY = 0;
    return true;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The picture point under the cursor, in pixels of the unzoomed window; it needs the scale from
  // before the step.
  const float px = (static_cast<float>(x) + offsetX) / oldScaleX;
  const float py = (static_cast<float>(y) + offsetY) / oldScaleY;
  transX += (px - w / 2) * kZoomStep / w;
  transY += (py - h / 2) * kZoomStep / h;
  // Keeps the zoomed picture covering the window. The upper bound is positive because scales of 1
  // and below have returned above, and std::clamp needs it not to be under the lower one.
  offsetX = std::clamp(scaleX * px - static_cast<float>(x), 0.0f, (scaleX - 1) * w);
  offsetY = std::clamp(py * scaleY - static_cast<float>(y), 0.0f, (scaleY - 1) * h);
  return true;
}

bool ZoomState::ZoomIn(int x, int y, int width, int height, float ceiling) {
  const float oldScaleX = scaleX, oldScaleY = scaleY;
  scaleX += kZoomStep;
  scaleY += kZoomStep;
  // The step that would pass the ceiling stops on it and reports nothing to apply, leaving the pan
  // as it was.
  if (scaleX > ceiling) {
    scaleX = scaleY = ceiling;
    return false;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float px = (static_cast<float>(x) + offsetX) / oldScaleX;
  const float py = (static_cast<float>(y) + offsetY) / oldScaleY;
  transX = static_cast<float>(transX + (w / 2 - px) * 0.1 / w);
  transY = static_cast<float>(transY + (h / 2 - py) * 0.1 / h);
  // Keeps the point under the cursor in place: zooming from 1 to 1.1 at x 750 of 1000 gives an
  // offset of 825 - 750 = 75 and a translation of -0.025.
  offsetX = scaleX * px - static_cast<float>(x);
  offsetY = py * scaleY - static_cast<float>(y);
  return true;
}

void ZoomState::ClampTranslation() {
  transX = ClampedTranslation(transX, scaleX);
  transY = ClampedTranslation(transY, scaleY);
}

RECT ZoomState::SourceWindow(int w, int h) {
  ClampTranslation();
  // Half the visible share of the picture. At scale 2 without pan it is 0.25, so a source 1000
  // wide shows 250 to 750; a positive translation moves that part left. scaleX serves both axes.
  const float half = 1 / (2 * scaleX);
  const float mx = transX / scaleX;
  const float my = transY / scaleX;
  RECT rc{};
  rc.left = static_cast<LONG>((0.5f - mx - half) * static_cast<float>(w));
  rc.right = static_cast<LONG>((0.5f - mx + half) * static_cast<float>(w));
  rc.top = static_cast<LONG>((0.5f - my - half) * static_cast<float>(h));
  rc.bottom = static_cast<LONG>((0.5f - my + half) * static_cast<float>(h));
  VEX_INFO("update_translate left=%d right=%d top=%d bottom=%d", static_cast<int>(rc.left),
           static_cast<int>(rc.right), static_cast<int>(rc.top), static_cast<int>(rc.bottom));
  return rc;
}

void InsetToAspect(RECT& dest, int videoWidth, int videoHeight) {
  // Without a picture size or a destination area there is no aspect to keep, and `dest` stays as
  // it is.
  if (videoWidth <= 0 || videoHeight <= 0) return;
  const int width = dest.right - dest.left;
  const int height = dest.bottom - dest.top;
  if (width <= 0 || height <= 0) return;
  const float aspect = static_cast<float>(videoWidth) / static_cast<float>(videoHeight);
  if (aspect > static_cast<float>(width) / static_cast<float>(height)) {
    // The picture is wider than the destination, so bars go above and below: 1000 x 500 in 800 x
    // 600 needs 400 rows, and 100 are taken off at each end.
    const int d = static_cast<int>(static_cast<float>(height) - static_cast<float>(width) / aspect) / 2;
    dest.top += d;
    dest.bottom -= d;
  } else {
    // Otherwise the bars go left and right; with equal aspects d is 0.
    const int d = static_cast<int>(static_cast<float>(width) - aspect * static_cast<float>(height)) / 2;
    dest.left += d;
    dest.right -= d;
  }
}

}  // namespace VEX_Common_Player
