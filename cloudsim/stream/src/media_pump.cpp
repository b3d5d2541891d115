/*
 * Turns a media clip into a timed run of frames for one connection. Start picks the first picture
 * and sets an anchor, which ties a media position to a clock time and a timestamp; due times and
 * timestamps are both worked out from that anchor at the current speed. SetSpeed moves the anchor
 * to the present, so earlier frames are unaffected. Next advances through the clip, while DueInMs
 * only looks ahead.
 */
#include "media_pump.h"

#include <algorithm>

namespace cloudsim::stream {

uint8_t FrameVideoCodec(VideoCodec codec) { return codec == VideoCodec::kH265 ? kFrameVideoH265 : kFrameVideoH264; }

namespace {
constexpr int kPumpFastestExponent = 4;
constexpr int kPumpSlowestExponent = -2;
constexpr uint32_t kPumpFastFrameStepMs = 100;
}  // namespace

void MediaPump::Start(uint64_t nowMs, uint32_t offsetMs, uint32_t timestampBaseMs, uint64_t limitMs,
                      uint32_t recordStartSeconds) {
  active_ = !media_->empty();
  index_ = 0;
  for (size_t i = 0; i < media_->frames.size(); ++i) {
    const MediaFrame& frame = media_->frames[i];
    if (frame.timestampMs > offsetMs) break;
    // Keeps the last key picture not after the offset, since decoding cannot begin on a dependent
    // picture. With keys at 0 and 4000, offset 5000 starts at 4000. The early break relies on
    // frames being in timestamp order.
    if (!frame.audio && frame.key) index_ = i;
  }
  passes_ = 0;
  startClipMs_ = active_ ? media_->frames[index_].timestampMs : 0;
  timestampBase_ = timestampBaseMs;
  limitMs_ = limitMs;
  recordStartSeconds_ = recordStartSeconds;
  exponent_ = 0;
  anchorClockMs_ = nowMs;
  anchorElapsed_ = 0;
  anchorTimestamp_ = uint64_t{timestampBaseMs} + startClipMs_;
  sentAtSpeed_ = false;
}

void MediaPump::SetSpeed(uint64_t nowMs, int exponent) {
  if (!active_) return;
  // Past the clip's end the next frame is the first of the following pass, and Elapsed would read
  // beyond the frames.
  const uint64_t elapsed = index_ < media_->frames.size() ? Elapsed() : (passes_ + 1) * media_->durationMs - startClipMs_;
  // Must be worked out before the anchor and exponent change, as it uses the old speed. The
  // timestamps then continue without a jump.
  anchorTimestamp_ = TimestampAt(elapsed);
  anchorElapsed_ = elapsed;
  anchorClockMs_ = nowMs;
  exponent_ = std::clamp(exponent, kPumpSlowestExponent, kPumpFastestExponent);
  sentAtSpeed_ = false;
}

uint64_t MediaPump::AtSpeed(uint64_t mediaMs) const {
  // Exponent 2 turns 4000 ms into 1000; exponent -1 turns it into 8000.
  return exponent_ >= 0 ? mediaMs >> exponent_ : mediaMs << -exponent_;
}

bool MediaPump::Skipped(const MediaFrame& frame, uint64_t elapsed) const {
  if (exponent_ <= 0) return false;
  if (frame.audio || !frame.key) return true;
  // At exponent 4, keys 1000 ms apart fall at 0, 62 and 125: the second is left out and the third
  // goes.
  return sentAtSpeed_ && TimestampAt(elapsed) < uint64_t{lastTimestamp_} + kPumpFastFrameStepMs;
}

uint64_t MediaPump::Elapsed() const {
  return passes_ * media_->durationMs + media_->frames[index_].timestampMs - startClipMs_;
}

// Ignores the limit and skipped frames, so Next may still give null after a 0 here.
int64_t MediaPump::DueInMs(uint64_t nowMs) const {
  if (!active_) return -1;
  if (!pace_) return 0;
  const bool wraps = index_ >= media_->frames.size();
  if (wraps && !loop_) return -1;
  const size_t next = wraps ? 0 : index_;
  const uint64_t elapsed =
      (passes_ + (wraps ? 1 : 0)) * media_->durationMs + media_->frames[next].timestampMs - startClipMs_;
  const uint64_t due = DueAt(elapsed);
  return due > nowMs ? static_cast<int64_t>(due - nowMs) : 0;
}

const MediaFrame* MediaPump::Next(uint64_t nowMs, FrameHead* head) {
  for (;;) {
    if (!active_) return nullptr;
    if (index_ >= media_->frames.size()) {
      if (!loop_) {
        active_ = false;
        return nullptr;
      }
      index_ = 0;
      ++passes_;
    }
    const uint64_t elapsed = Elapsed();
    // Measured in media time, so a changed speed does not move the record's end.
    if (limitMs_ != 0 && elapsed >= limitMs_) {
      active_ = false;
      return nullptr;
    }
    const MediaFrame& frame = media_->frames[index_];
    if (Skipped(frame, elapsed)) {
      ++index_;
      continue;
    }
    // index_ has not moved past this frame, so the next call tries it again.
    if (pace_ && nowMs < DueAt(elapsed)) return nullptr;
    ++index_;
    head->audio = frame.audio;
    head->key = !frame.audio && frame.key;
    head->frameSequence = ++frameSequence_;
    head->avSequence = frame.audio ? ++audioSequence_ : ++videoSequence_;
    head->timestamp = TimestampAt(elapsed);
    head->size = static_cast<uint32_t>(frame.bytes.size());
    head->videoCodec = FrameVideoCodec(media_->codec);
    head->audioCodec = kFrameAudioG711A;
    // Uses unscaled media time, unlike the timestamp, so it keeps to the record's own time at any
    // speed.
    const uint64_t recordMs = uint64_t{timestampBase_} + startClipMs_ + elapsed;
    head->absoluteSeconds = recordStartSeconds_ != 0 ? static_cast<uint32_t>(recordStartSeconds_ + recordMs / 1000) : 0;
    sentAtSpeed_ = true;
    lastTimestamp_ = head->timestamp;
    return &frame;
  }
}

// Leaves index_ and the anchor alone, so only the numbering of later frames shifts.
FrameHead MediaPump::PhantomPicture(uint32_t size) {
  FrameHead head;
  head.key = true;
  head.frameSequence = ++frameSequence_;
  head.avSequence = ++videoSequence_;
  head.timestamp = timestampBase_ + startClipMs_;
  head.size = size;
  head.videoCodec = FrameVideoCodec(media_->codec);
  head.audioCodec = kFrameAudioG711A;
  return head;
}

}  // namespace cloudsim::stream
