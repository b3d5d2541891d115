// A library with the buffer manager built in, exporting only one C entry, as
// the media libraries do.
#include "QZMediaBufferManager.h"

extern "C" __attribute__((visibility("default"))) IQZMediaBufferManager* vexmediabuffer_probe_create() {
  return new VEX_Common_HLS::QZMediaBufferManager();
}
