/*
 * Chooses the capture back end from the environment at each call, testing for unset variables
 * before strcmp or std::string sees null.
 */
#include <cstdlib>
#include <cstring>

#include "vexor/audio/audio_capture.h"

namespace vexaudio {

std::unique_ptr<AudioCapture> CreateAudioCapture() {
  const char* kind = std::getenv("VEXOR_AUDIO_CAPTURE");
  if (kind && std::strcmp(kind, "sdl") == 0) return CreateSdlCapture();
  const char* file = std::getenv("VEXOR_AUDIO_CAPTURE_FILE");
  return CreateWavFileCapture(file ? file : "");
}

}  // namespace vexaudio
