#pragma once
// One track's frames inside a composing recorder, first in first out, and
// bounded: a recorder whose writer is stalled or never started (no header,
// no analysis) holds at most maxFrames frames and maxBytes bytes per track.
// A video queue that overflowed takes nothing until the next key frame, so
// what it writes later still decodes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct RecordFrame {
  int32_t key = 0;
  std::vector<uint8_t> payload;
  uint32_t timestamp = 0;  // ms on the file's time line
  int32_t trackType = 0;
};

// A frame holding a copy of the payload.
RecordFrame FrameOf(const uint8_t* data, size_t size, uint32_t timestamp, int32_t trackType, int32_t key = 0);
RecordFrame FrameOf(std::vector<uint8_t>&& payload, uint32_t timestamp, int32_t trackType);

class FrameQueue {
 public:
  FrameQueue(size_t maxFrames, size_t maxBytes, bool video);

  // False (the frame dropped) when over the bounds or waiting for a key frame.
  bool Push(RecordFrame&& frame);
  const RecordFrame* Front() const { return frames_.empty() ? nullptr : &frames_.front(); }
  RecordFrame PopFront();
  bool empty() const { return frames_.empty(); }
  size_t size() const { return frames_.size(); }
  // Frames ever queued; never decremented.
  size_t queuedEver() const { return queuedEver_; }
  const std::deque<RecordFrame>& frames() const { return frames_; }
  void Clear();

 private:
  std::deque<RecordFrame> frames_;
  size_t bytes_ = 0;
  size_t queuedEver_ = 0;
  size_t maxFrames_;
  size_t maxBytes_;
  bool video_;
  bool overflowed_ = false;
};
