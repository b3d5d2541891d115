#pragma once
// The player's audio output. The audio thread creates one renderer, gives it
// the window and the PCM format, sets the volume, plays it and writes PCM
// chunks; a feeder thread of the renderer copies the queued PCM to the audio
// output in halves of 125 ms and plays silence when less than a half waits.
//
//   Open()               0 open, 1 failed (no window, unusable format, no
//                        output device); a failed renderer stays closed
//   Close()              0; stops the feeder first
//   SetFormat(format)    keeps the format, then Open's result
//   SetWindow(window)    0; a window is required before opening
//   Play()               starts the feeder and the output; 0
//   Stop()               stops the output, then the feeder (joined); 0
//   Write(pcm, length)   0 the chunk was queued whole, 1 no room (nothing
//                        taken: the caller retries later)
//   SetVolume(percent)   0; 0-100 percent, above 100 is full volume
//   GetVolume()          the volume in percent
//   SetRoomSignal(room)  0; after a Write answered 1, `room` (not owned;
//                        null takes it back) is set once the feeder has
//                        taken PCM from the queue, or the renderer stops or
//                        closes, so the refused writer waits on it rather
//                        than retrying on a timer. Once the call returns the
//                        old event is set no more.
// On a closed renderer every operation but Open, Close, SetFormat,
// SetWindow, SetRoomSignal and the reserved slots 1, 5, 7 and 8 answers
// kAudioRenderClosed.
#include <cstdint>

#include "vexor/win32/win_types.h"

namespace VEX_Common_Player {
class vex_CEvent;
}

constexpr int32_t kAudioRenderClosed = 4096;

// The PCM format the audio thread hands to SetFormat.
struct AudioRenderFormat {
  uint32_t sampleRate;  // Hz
  uint16_t channels;
  uint16_t bitsPerSample;  // 8 or 16
};
static_assert(sizeof(AudioRenderFormat) == 8);

class IAudioRender {
 public:
  virtual ~IAudioRender() = default;
  virtual int32_t Open() = 0;
  virtual int32_t Close() = 0;
  virtual int32_t SetFormat(const AudioRenderFormat* format) = 0;
  virtual int32_t SetWindow(HWND window) = 0;
  virtual int32_t Play() = 0;
  virtual int32_t Reserved1() = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t Write(const void* pcm, uint32_t length) = 0;
  virtual int32_t Reserved2() = 0;
  virtual int32_t Reserved3(int32_t ignored) = 0;
  virtual int32_t Reserved4(int32_t ignored) = 0;
  virtual int32_t Reserved5(int32_t ignored) = 0;
  virtual int32_t Reserved6() = 0;
  virtual int32_t SetVolume(uint8_t percent) = 0;
  virtual int32_t GetVolume() = 0;
  virtual int32_t Reserved7() = 0;
  virtual int32_t Reserved8(int32_t ignored) = 0;
  virtual int32_t SetRoomSignal(VEX_Common_Player::vex_CEvent* room) = 0;
};

// False when *out is already set; else stores a new, closed renderer.
bool CreateAudioRender(IAudioRender** out);
// False when *renderer is null; else deletes it and clears the pointer.
bool DestroyAudioRender(IAudioRender** renderer);
