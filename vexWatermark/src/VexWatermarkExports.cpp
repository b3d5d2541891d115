// The plug-in's two exports; everything else in the library stays hidden.
#include <new>

#include "CVexWatermark.h"
#include "vexwatermark/IVEXWaterMarks.h"

extern "C" bool CreateVexWaterMarkInstance(IVEXWaterMarks** out) {
  if (!out) return false;
  auto* instance = new (std::nothrow) vexwatermark::CVexWatermark();
  if (!instance) return false;
  *out = instance;
  return true;
}

extern "C" void DestroyVexWaterMarkInstance(IVEXWaterMarks** instance) {
  if (instance) delete *instance;
}
