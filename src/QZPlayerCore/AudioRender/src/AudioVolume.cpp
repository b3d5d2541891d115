/*
 * Converts volume between percent and hundredths of a decibel, handling zero separately because
 * its logarithm is not finite.
 */
#include "audiorender/AudioVolume.h"

#include <cmath>

#include "vexor/audio/audio_output.h"

int32_t PercentToAttenuation(uint32_t percent) {
  if (percent == 0) return vexaudio::kSilentAttenuation;
  if (percent >= 100) return 0;
  // 50 percent gives log10(0.5) * 2000 = -602.06, truncated to -602.
  return static_cast<int32_t>(std::log10(percent / 100.0) * 20.0 * 100.0);
}

int32_t AttenuationToPercent(int32_t hundredthsDb) {
  if (hundredthsDb == 0) return 100;
  if (hundredthsDb == vexaudio::kSilentAttenuation) return 0;
  return static_cast<int32_t>(std::pow(10.0, hundredthsDb / 100.0 / 20.0) * 100.0);
}
