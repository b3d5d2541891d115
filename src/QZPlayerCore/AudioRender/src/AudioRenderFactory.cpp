/*
 * Creates and deletes renderers through the caller's pointer, refusing to overwrite one already
 * set.
 */
#include "DSoundRender.h"

bool CreateAudioRender(IAudioRender** out) {
  if (!out || *out) return false;
  *out = new DSoundRender();
  return true;
}

bool DestroyAudioRender(IAudioRender** renderer) {
  if (!renderer || !*renderer) return false;
  delete *renderer;
  *renderer = nullptr;
  return true;
}
