#pragma once
// A source of window pixels for the bitmap writer; the window capture reads
// the window layer's pixel buffer through one.
#include <cstdint>

#include "corekit/export.h"

class COREKIT_API IWindowPixelSource {
 public:
  virtual ~IWindowPixelSource() = default;
  // The size, fixed when the source was made (frame included).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Copies Width() * Height() pixels, rows top-down, each 0xAARRGGBB, into
  // `out`; false when the window can no longer be read.
  virtual bool ReadPixels(uint32_t* out) const = 0;
};

// Writes `source` as a 24-bit bottom-up bitmap file (UTF-8 path), replacing
// any file of that name. False when the source cannot be read, is empty or
// too large for the format, or the file cannot be written.
COREKIT_API bool WriteBitmapFile(const IWindowPixelSource& source, const char* path);
