/*
 * Creates and destroys the encoders behind their interface pointers. A create call needs a slot
 * that holds null and fills it only with an encoder that opened; a destroy call nulls the slot, so
 * repeating it returns false. Video creation tries hardware first while hardwareEncoderEnabled is
 * set, then software.
 */
#include <atomic>

#include "CAACEncoder.h"
#include "CVideoEncoder.h"

namespace {

// Cleared by the first failure of the hardware encoder, for the process.
std::atomic<bool> hardwareEncoderEnabled{true};

template <typename Encoder>
bool DestroyAndClear(Encoder** encoder) {
  if (!encoder || !*encoder) return false;
  delete *encoder;
  *encoder = nullptr;
  return true;
}

}  // namespace

// The unnamed parameters are ignored; only the rate and the channel count reach the encoder.
bool CreateAACEncoder(IAudioEncoder** out, int32_t sampleRate, int32_t, int32_t channels, int32_t) {
  if (!out || *out) return false;
  auto* encoder = new CAACEncoder(sampleRate, channels);
  // Opening happens in the constructor, so a failure shows only here.
  if (!encoder->IsOpen()) {
    delete encoder;
    return false;
  }
  *out = encoder;
  return true;
}

bool CreateVideoEncoder(IVideoEncoder** out, AVCodecContext* settings, int32_t sourceBitRate) {
  if (!out || *out || !settings) return false;
  if (hardwareEncoderEnabled) {
    auto* hardware = new CNvVideoEncoder();
    if (hardware->InitCtx(settings, sourceBitRate)) {
      *out = hardware;
      return true;
    }
    hardwareEncoderEnabled = false;
    delete hardware;
  }
  auto* software = new CVideoEncoder();
  if (software->InitCtx(settings, sourceBitRate)) {
    *out = software;
    return true;
  }
  delete software;
  return false;
}

bool HardwareVideoEncoderEnabled() { return hardwareEncoderEnabled; }

bool DestroyEncoder(IAudioEncoder** encoder) { return DestroyAndClear(encoder); }

bool DestroyEncoder(IVideoEncoder** encoder) { return DestroyAndClear(encoder); }
