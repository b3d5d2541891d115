// A library with the buffer manager built in, exporting only one C entry, as
// the media libraries do.
#include "MediaBufferManagerFactory.h"

extern "C" __attribute__((visibility("default"))) IQZMediaBufferManager* vexmediabuffer_probe_create() {
  return VEX_Common_HLS::MakeMediaBufferManager().release();
}
