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
  const StreamMedia& Selected() const { return *media_; }

  // Plays from clip position offsetMs, backed up to the key picture at or
  // before it. Frame timestamps are timestampBaseMs plus the clip position;
  // playing stops after limitMs of media (0: no limit). A record's frames
  // carry their wall-clock time, recordStartSeconds plus their timestamp's
  // seconds (0: no record, no such time).
  void Start(uint64_t nowMs, uint32_t offsetMs, uint32_t timestampBaseMs, uint64_t limitMs = 0,
             uint32_t recordStartSeconds = 0);
  // From nowMs on the media plays at 2^exponent times its pace, as a
  // camera plays back its record: faster, only key pictures go, at most one
  // every 100 ms (so a decoder keeps up), without sound; slower, every
  // frame, further apart. The timestamps run on at the pace the frames now leave, so a player that
  // follows them keeps up; the wall-clock times tell the record's time.
  void SetSpeed(uint64_t nowMs, int exponent);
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
  // The timestamp of the last frame Next gave (0 before the first).
  uint32_t LastTimestamp() const { return lastTimestamp_; }

 private:
  uint64_t Elapsed() const;
  // Media milliseconds since the speed's anchor as they pass at the speed.
  uint64_t AtSpeed(uint64_t mediaMs) const;
  uint64_t DueAt(uint64_t elapsed) const { return anchorClockMs_ + AtSpeed(elapsed - anchorElapsed_); }
  uint32_t TimestampAt(uint64_t elapsed) const {
    return static_cast<uint32_t>(anchorTimestamp_ + AtSpeed(elapsed - anchorElapsed_));
  }
  // Whether the frame at index_ is left out at this speed.
  bool Skipped(const MediaFrame& frame, uint64_t elapsed) const;

  const StreamMedia* media_;
  bool pace_;
  bool loop_;
  bool active_ = false;
  size_t index_ = 0;
  uint64_t passes_ = 0;
  uint32_t startClipMs_ = 0;
  uint32_t timestampBase_ = 0;
  uint64_t limitMs_ = 0;
  uint32_t recordStartSeconds_ = 0;
  int exponent_ = 0;
  uint64_t anchorClockMs_ = 0;   // when the frame at anchorElapsed_ fell due
  uint64_t anchorElapsed_ = 0;   // media milliseconds since Start
  uint64_t anchorTimestamp_ = 0;  // the timestamp it carried
  bool sentAtSpeed_ = false;     // a frame went since the speed's anchor
  uint32_t lastTimestamp_ = 0;
  uint32_t frameSequence_ = 0;
  uint32_t videoSequence_ = 0;
  uint32_t audioSequence_ = 0;
};

uint8_t FrameVideoCodec(VideoCodec codec);

}  // namespace cloudsim::stream
