#pragma once
// Speed and pitch change of 16-bit PCM chunks. The processor keeps its
// state between chunks, so consecutive chunks form one stream. The buffers
// grow to the largest chunk (and the most output) seen, so a decoded frame
// of any size fits and steady play allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

class CSoundTouchWrapper {
 public:
  CSoundTouchWrapper();
  virtual ~CSoundTouchWrapper();
  CSoundTouchWrapper(const CSoundTouchWrapper&) = delete;
  CSoundTouchWrapper& operator=(const CSoundTouchWrapper&) = delete;

  // Runs `bytes` of interleaved signed 16-bit little-endian samples at *data
  // through the processor (tempo x rate, pitch x rate x pitch). On return
  // *data points to the wrapper's output and the result is its byte count:
  // 0 while the processor is still filling, and for unusable arguments.
  // bitsPerSample is not read: samples are always 16-bit.
  int32_t Process(uint8_t** data, int32_t bytes, float rate, float pitch, int32_t bitsPerSample, int32_t channels,
                  int32_t sampleRate);
  // Drops everything the processor holds.
  void Clear();
  // Makes the processor give out what it holds with the next Process.
  void Flush();

 private:
  void Receive(int channels);

  std::unique_ptr<soundtouch::SoundTouch> processor_;
  std::vector<float> input_;
  std::vector<float> received_;
  std::vector<int16_t> output_;
};
