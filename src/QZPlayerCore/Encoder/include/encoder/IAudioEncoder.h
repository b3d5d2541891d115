#pragma once
// The recorders' AAC encoder: signed 16-bit interleaved PCM in, AAC-LC
// frames in ADTS form out.
//
//   Open(rate, _, channels, _)  false when already open, or when the rate is
//                               not an AAC rate or the encoder refuses
//   Process(pcm, length, out, frames, bytes)
//       Queues the PCM behind what earlier calls left (less than a frame)
//       and encodes every whole frame. `out` receives the ADTS frames the
//       encoder completed, *frames their count and *bytes their total size.
//       The encoder holds one frame back: the first call's frame comes out
//       with the second, and the very first frame out is the encoder's
//       priming frame, the PrimingSamples() before the first input sample.
//       Room: MaxOutputBytes() per whole frame of input.
//       pcm null with length 0 ends the stream: the partial frame and the
//       frames held back come out (room for three frames), and the encoder
//       takes nothing more.
//       False, with nothing taken, when the encoder is not open (also after
//       a failed Open), after the end, for a null pcm with a length, or for
//       more than kMaxProcessInputBytes at once.
//   Finish()  true; the recorders call it before destroying the encoder
//   Close()   releases the encoder; true
#include <cstdint>

class IAudioEncoder {
 public:
  // The longest PCM one Process call takes (the recorders pass at most one
  // 4096-byte G.711 payload decoded, or one decoded and converted frame).
  static constexpr uint32_t kMaxProcessInputBytes = 16384;

  virtual ~IAudioEncoder() = default;
  virtual bool InitBuffer() = 0;
  virtual bool Close() = 0;
  virtual bool Finish() = 0;
  virtual bool Open(int32_t sampleRate, int32_t ignored, int32_t channels, int32_t ignored2) = 0;
  virtual bool Process(const void* pcm, uint32_t length, uint8_t* out, int32_t* frames, int32_t* bytes) = 0;
  // Samples of all channels together in one frame of input.
  virtual uint32_t InputSamples() const = 0;
  // The largest ADTS frame, header included.
  virtual uint32_t MaxOutputBytes() const = 0;
  // Samples per channel of the priming frame.
  virtual uint32_t PrimingSamples() const = 0;
};

// False when *out is already set or the encoder does not open for these
// parameters (nothing is stored then); else stores an open encoder.
bool CreateAACEncoder(IAudioEncoder** out, int32_t sampleRate, int32_t ignored, int32_t channels, int32_t ignored2);
// False when *encoder is null; else deletes it and clears the pointer.
bool DestroyEncoder(IAudioEncoder** encoder);
