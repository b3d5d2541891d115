/*
 * Derives a display scale in percent from the width of the primary monitor's work area and applies
 * it to numbers, rectangles and sizes. SetAdaptDPI has to turn adaptation on before SetScale,
 * which otherwise stores 100.
 */
#include "vexor/directui/dpi_manager.h"

namespace DirectUICore {

namespace {

constexpr int kAdaptMinWidth = 2560;

int WorkAreaWidth() {
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 0;
  return work.right - work.left;
}

}  // namespace

DpiManager* DpiManager::GetInstance() {
  static DpiManager instance;
  return &instance;
}

bool DpiManager::SetAdaptDPI() {
  adapt_ = WorkAreaWidth() >= kAdaptMinWidth;
  if (!adapt_) scale_ = 100;
  return adapt_;
}

int DpiManager::GetMainMonitorDPI() const {
  const int width = WorkAreaWidth();
  if (width <= 1920) return 96;
  // Rounds to the nearest multiple of 24: a width of 2560 gives 128, plus 12 is 140, and 140 / 24
  // * 24 yields 120.
  const int dpi = (96 * width / 1920 + 12) / 24 * 24;
  return dpi < 96 ? 96 : dpi;
}

void DpiManager::SetScale(int dpi) {
  if (dpi <= 0) return;
  scale_ = adapt_ ? dpi * 100 / 96 : 100;
}

int DpiManager::ScaleInt(int value) const { return adapt_ ? value * scale_ / 100 : value; }

RECT DpiManager::ScaleRect(RECT rc) const {
  return RECT{ScaleInt(rc.left), ScaleInt(rc.top), ScaleInt(rc.right), ScaleInt(rc.bottom)};
}

SIZE DpiManager::ScaleSize(SIZE size) const { return SIZE{ScaleInt(size.cx), ScaleInt(size.cy)}; }

void DpiManager::Reset() {
  adapt_ = false;
  scale_ = 100;
}

}  // namespace DirectUICore
