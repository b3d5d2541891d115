#pragma once
// The audio clip that a window plays beside its video (StartAudioWindow):
// kept per window until its player starts.
#include <cstddef>
#include <cstdint>

struct AudioPlayInfo {
  char achClipUrl[512];
  int32_t nSeek;
  int32_t nDuration;
  int32_t nClipStartTime;
  int32_t nReserved;
};
static_assert(sizeof(AudioPlayInfo) == 528);
static_assert(offsetof(AudioPlayInfo, nSeek) == 512);
static_assert(offsetof(AudioPlayInfo, nClipStartTime) == 520);
