/*
 * Computes pixel rectangles and scales for a picture shown inside an area, keeping no state
 * between calls. FitPreview gives the first rectangle together with the scale it stands for.
 * NextZoomScale takes that scale as one of its bounds, and ZoomedRect turns its result into a new
 * rectangle, while DraggedRect works from a rectangle saved by the caller.
 */
#include "inspection/standard_pics/standard_pic_geometry.h"

#include <algorithm>

namespace inspection {

PreviewFit FitPreview(int naturalWidth, int naturalHeight, const RECT& area) {
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  if (naturalWidth <= 0 || naturalHeight <= 0) {
    naturalWidth = kUnloadablePictureWidth;
    naturalHeight = kUnloadablePictureHeight;
  }
  int width = naturalWidth;
  int height = naturalHeight;
  // The larger ratio fits both sides: 1000 x 500 in 400 x 300 gives 2.5 and 1.67, so the picture
  // becomes 400 x 200. An empty area skips this, which avoids dividing by zero.
  if ((width > areaWidth || height > areaHeight) && areaWidth > 0 && areaHeight > 0) {
    const float scale = std::max(static_cast<float>(width) / static_cast<float>(areaWidth),
                                 static_cast<float>(height) / static_cast<float>(areaHeight));
    width = static_cast<int>(static_cast<float>(naturalWidth) / scale);
    height = static_cast<int>(static_cast<float>(naturalHeight) / scale);
  }
  PreviewFit fit;
  fit.rect.left = area.left + (areaWidth - width) / 2;
  fit.rect.top = area.top + (areaHeight - height) / 2;
  fit.rect.right = fit.rect.left + width;
  fit.rect.bottom = fit.rect.top + height;
  fit.fitScale = static_cast<float>(width) / static_cast<float>(naturalWidth);
  return fit;
}

float NextZoomScale(float current, float fitScale, bool zoomIn) {
  float scale = current + (zoomIn ? 0.1f : -0.1f);
  // With fitScale 0.2, a step down from 0.25 gives 0.15 and is raised to 0.2; with fitScale 1.0
  // the floor is 0.5.
  if (scale < 0.5f && fitScale > scale) {
    scale = fitScale > 0.5f ? 0.5f : fitScale;
  } else if (scale > 2.0f && fitScale < scale) {
    scale = fitScale < 2.0f ? 2.0f : fitScale;
  }
  return scale;
}

RECT ZoomedRect(const RECT& current, int naturalWidth, int naturalHeight, float scale) {
  const int width = static_cast<int>(static_cast<float>(naturalWidth) * scale);
  const int height = static_cast<int>(static_cast<float>(naturalHeight) * scale);
  // Half the growth goes to each side: from 400 to 440 wide, dx is 20. Shrinking makes it
  // negative.
  const int dx = (current.left - current.right + width) / 2;
  const int dy = (current.top - current.bottom + height) / 2;
  return RECT{current.left - dx, current.top - dy, current.right + dx, current.bottom + dy};
}

RECT DraggedRect(const RECT& start, int dx, int dy, const RECT& area) {
  RECT rect{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
  auto shift = [](LONG& low, LONG& high, LONG areaLow, LONG areaHigh) {
    if (high < areaLow + kDragKeepPixels) {
      // With areaLow 0 and high at 30, by is 20 and high lands on 50; moving both edges keeps the
      // size.
      const LONG by = areaLow + kDragKeepPixels - high;
      low += by;
      high += by;
    } else if (low > areaHigh - kDragKeepPixels) {
      const LONG by = low - (areaHigh - kDragKeepPixels);
      low -= by;
      high -= by;
    }
  };
  shift(rect.left, rect.right, area.left, area.right);
  shift(rect.top, rect.bottom, area.top, area.bottom);
  return rect;
}

}  // namespace inspection
