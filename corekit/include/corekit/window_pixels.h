#pragma once
// How corekit reads a window's pixels for a bitmap capture without linking
// the window layer: that layer installs a provider mapping the window handle
// to a pixel source.
#include <cstdint>
#include <memory>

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

// Returns the pixel source of `window`, or null for an unknown window.
// Called on the capturing thread.
using WindowPixelSourceProvider = std::unique_ptr<IWindowPixelSource> (*)(const void* window);

// Installs the provider for the process (null removes it).
COREKIT_API void SetWindowPixelSourceProvider(WindowPixelSourceProvider provider);

// Writes `source` as a 24-bit bottom-up bitmap file (UTF-8 path), replacing
// any file of that name. False when the source cannot be read, is empty or
// too large for the format, or the file cannot be written.
COREKIT_API bool WriteBitmapFile(const IWindowPixelSource& source, const char* path);
