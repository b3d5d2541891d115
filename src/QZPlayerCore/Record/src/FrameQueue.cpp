/*
 * Fills frames and runs the byte accounting of a bounded queue. Push adds a payload's size to the
 * total, and PopFront and Clear take it off again, so the total matches the frames held. Push also
 * keeps the overflow state, which outlasts the moment when room returns.
 */
#include "FrameQueue.h"

#include "mediakit/vex_log.h"

RecordFrame FrameOf(const uint8_t* data, size_t size, uint32_t timestamp, int32_t trackType, int32_t key) {
  RecordFrame frame;
  frame.key = key;
  if (data) frame.payload.assign(data, data + size);
  frame.timestamp = timestamp;
  frame.trackType = trackType;
  return frame;
}

RecordFrame FrameOf(std::vector<uint8_t>&& payload, uint32_t timestamp, int32_t trackType) {
  RecordFrame frame;
  frame.payload = std::move(payload);
  frame.timestamp = timestamp;
  frame.trackType = trackType;
  return frame;
}

FrameQueue::FrameQueue(size_t maxFrames, size_t maxBytes, bool video)
    : maxFrames_(maxFrames), maxBytes_(maxBytes), video_(video) {}

bool FrameQueue::Push(RecordFrame&& frame) {
  // Landing exactly on the byte limit still fits: with a limit of 1000 and 900 queued, a payload
  // of 100 is taken and one of 101 refused.
  const bool full = frames_.size() >= maxFrames_ || bytes_ + frame.payload.size() > maxBytes_;
  if (full) {
    if (!overflowed_)
      VEX_WARNING("record queue full (%zu frames, %zu bytes): %s frames dropped\n", frames_.size(), bytes_,
                  video_ ? "video" : "audio");
    overflowed_ = true;
    return false;
  }
  // There is room again, but video stays refused until a key frame, while audio resumes at once.
  if (overflowed_ && video_ && !frame.key) return false;
  overflowed_ = false;
  // The size is read before the move below empties the payload.
  bytes_ += frame.payload.size();
  frames_.push_back(std::move(frame));
  ++queuedEver_;
  return true;
}

// The queue must not be empty.
RecordFrame FrameQueue::PopFront() {
  RecordFrame frame = std::move(frames_.front());
  frames_.pop_front();
  bytes_ -= frame.payload.size();
  return frame;
}

void FrameQueue::Clear() {
  frames_.clear();
  bytes_ = 0;
}
