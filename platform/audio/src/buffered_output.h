#pragma once
// What both back ends share: the lock that guards the play buffer and the
// play position, the wait of the feeder, and the volume.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "clock_wait.h"
#include "play_buffer.h"
#include "vexor/audio/audio_output.h"

namespace vexaudio {

class BufferedOutput : public AudioOutput {
 public:
  void SetAttenuation(int32_t hundredthsDb) override { attenuation_ = hundredthsDb; }
  int32_t Attenuation() override { return attenuation_; }

 protected:
  std::mutex mutex_;
  ClockWait wait_;
  PlayBuffer buffer_;
  AudioFormat format_;
  bool playing_ = false;
  uint64_t played_ = 0;  // bytes into the current play
  std::atomic<int32_t> attenuation_{0};
};

}  // namespace vexaudio
