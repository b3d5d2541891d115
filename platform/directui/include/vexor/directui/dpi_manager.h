#pragma once
// Scaling for large screens. Scaling is adapted only when the primary work
// area is at least 2560 pixels wide; then sizes from layouts (and those the
// client passes through ScaleInt) grow by the scale, a percentage derived
// from the main monitor's DPI (96 DPI = 100 %). Below that width every
// size stays as written.
#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

class DUI_API DpiManager {
 public:
  static DpiManager* GetInstance();

  // Decides adaptation from the work area; true when scaling is on.
  bool SetAdaptDPI();
  bool IsAdaptDPI() const { return adapt_; }
  // The main monitor's DPI: 96 for work areas up to 1920 pixels wide, else
  // in proportion to the width, rounded to a step of 24 (25 %).
  int GetMainMonitorDPI() const;
  // Sets the scale from a DPI value (96 -> 100).
  void SetScale(int dpi);
  int GetScale() const { return scale_; }
  int ScaleInt(int value) const;
  RECT ScaleRect(RECT rc) const;
  SIZE ScaleSize(SIZE size) const;
  // Back to no scaling (tests, the end of the program).
  void Reset();

 private:
  bool adapt_ = false;
  int scale_ = 100;
};

}  // namespace DirectUICore
