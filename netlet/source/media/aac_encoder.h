#pragma once
// G.711 A-law in, AAC-LC frames with a 7-byte ADTS header out: FFmpeg's
// A-law decoder and its native AAC encoder behind three calls. Encode
// takes any number of A-law bytes and hands back at most one AAC frame;
// frames the encoder finished beyond that are held for the next calls,
// and Drain gives the rest (the samples still buffered included) at the
// end. Every frame comes with the input sample its audio starts at, so the
// caller can time it: the encoder's priming frame starts before sample 0.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace netlet {

// The encoder parameters, in the 16-byte layout callers fill in.
struct AacEncoderParams {
  uint8_t audioCodec;  // 1: G.711 A-law, the only one taken
  uint8_t channels;
  uint8_t padding1[2];
  uint32_t sampleRate;  // 8000 when 0
  uint32_t pcmBitSize;
  uint8_t g726CodeRate;
  uint8_t padding2[3];
};
static_assert(sizeof(AacEncoderParams) == 16);

struct AacFrame {
  uint32_t length = 0;       // bytes placed in the output buffer
  int64_t firstSample = 0;   // input sample (per channel) the frame's audio starts at
};

class G711AacEncoder {
 public:
  // Null when the parameters are not G.711 A-law or FFmpeg cannot set up.
  static std::unique_ptr<G711AacEncoder> Create(const AacEncoderParams& params);
  ~G711AacEncoder();
  G711AacEncoder(const G711AacEncoder&) = delete;
  G711AacEncoder& operator=(const G711AacEncoder&) = delete;

  // Above 0 when a frame was placed in `out` (frame->length then holds its
  // size, 0 when it did not fit `capacity`); 0 while samples are collected
  // for the next frame; below 0 when FFmpeg refused the input.
  int Encode(const uint8_t* in, size_t length, uint8_t* out, size_t capacity, AacFrame* frame);
  // After the last input: one more frame a call, 0 when none is left.
  int Drain(uint8_t* out, size_t capacity, AacFrame* frame);
  int SampleRate() const;

  struct Impl;

 private:
  explicit G711AacEncoder(std::unique_ptr<Impl> impl);
  int Hand(uint8_t* out, size_t capacity, AacFrame* frame);
  std::unique_ptr<Impl> impl_;
};

}  // namespace netlet
