#pragma once
// Walks a connection through the media clip: which frame is next, when it is
// due on the clock, and its sequence numbers and timestamp. Frame sequences
// count every frame of the connection; audio-video sequences count each
// track on its own; both keep counting across seeks.
#include <cstdint>

#include "cloudsim/stream/stream_media.h"
#include "cloudsim/stream/stream_messages.h"

namespace cloudsim::stream {

class MediaPump {
 public:
  MediaPump(const StreamMedia& media, bool pace, bool loop) : media_(&media), pace_(pace), loop_(loop) {}

  // The clip the next Start plays (it outlives the pump).
  void Select(const StreamMedia& media) { media_ = &media; }

  // Plays from clip position offsetMs, backed up to the key picture at or
  // before it. Frame timestamps are timestampBaseMs plus the clip position;
  // playing stops after limitMs of media (0: no limit).
  void Start(uint64_t nowMs, uint32_t offsetMs, uint32_t timestampBaseMs, uint64_t limitMs = 0);
  void Stop() { active_ = false; }
  bool active() const { return active_; }

  // The next frame when it is due at nowMs.
  const MediaFrame* Next(uint64_t nowMs, FrameHead* head);
  // Milliseconds from nowMs until the next frame falls due (0: due now,
  // unpaced media is always due); -1 when no frame will come.
  int64_t DueInMs(uint64_t nowMs) const;
  // The head of a key picture of `size` bytes that is never sent: it takes
  // the next sequence numbers, so the clip's frames number on after it.
  FrameHead PhantomPicture(uint32_t size);

 private:
  uint64_t Elapsed() const;

  const StreamMedia* media_;
  bool pace_;
  bool loop_;
  bool active_ = false;
  size_t index_ = 0;
  uint64_t passes_ = 0;
  uint32_t startClipMs_ = 0;
  uint64_t startClockMs_ = 0;
  uint32_t timestampBase_ = 0;
  uint64_t limitMs_ = 0;
  uint32_t frameSequence_ = 0;
  uint32_t videoSequence_ = 0;
  uint32_t audioSequence_ = 0;
};

uint8_t FrameVideoCodec(VideoCodec codec);

}  // namespace cloudsim::stream
