#pragma once
// The arithmetic of the standard-picture viewer's preview: fitting a
// picture into the preview area, zooming about the centre within
// [min(0.5, fit), max(2.0, fit)], and dragging with at least 50 pixels
// kept inside the area. Pure functions; the viewer places the preview.
#include <vexor/win32/win_types.h>

namespace inspection {

struct PreviewFit {
  RECT rect{};
  float fitScale = 1.0f;  // shown width / natural width
};

// Natural size (a picture that cannot be loaded is 550 x 350) into the
// area: scaled down with its aspect kept when larger, centred.
PreviewFit FitPreview(int naturalWidth, int naturalHeight, const RECT& area);
// The scale after one wheel step from the current one.
float NextZoomScale(float current, float fitScale, bool zoomIn);
// The rectangle grown or shrunk about its centre to the scaled size.
RECT ZoomedRect(const RECT& current, int naturalWidth, int naturalHeight, float scale);
// The rectangle at drag start moved by (dx, dy), at least 50 pixels of it
// left inside the area on each axis.
RECT DraggedRect(const RECT& start, int dx, int dy, const RECT& area);

constexpr int kUnloadablePictureWidth = 550;
constexpr int kUnloadablePictureHeight = 350;
constexpr int kDragKeepPixels = 50;

}  // namespace inspection
