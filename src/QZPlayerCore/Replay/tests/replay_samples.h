#pragma once
// Feeding a replay buffer from tables and reading back what it hands out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "replay/CMediaOneMinPlay.h"

struct ReplayFrame {
  uint32_t timestamp;
  bool key;
  bool operator==(const ReplayFrame& other) const { return timestamp == other.timestamp && key == other.key; }
};

inline std::ostream& operator<<(std::ostream& out, const ReplayFrame& frame) {
  return out << frame.timestamp << (frame.key ? "K" : "");
}

// Adds a sample whose one payload byte is the low byte of its timestamp.
inline void AddSample(CMediaOneMinPlay* buffer, int32_t track, uint32_t timestamp, bool key = false) {
  QZMediaSample* sample = createMediaSample(1);
  sample->timestamp = timestamp;
  sample->flags = key ? SAMPLE_FLAG_KEY_FRAME : 0;
  sample->data[0] = static_cast<uint8_t>(timestamp);
  buffer->addFrame(track, sample);
  releaseMediaSample(sample);
}

inline void AddVideo(CMediaOneMinPlay* buffer, const std::vector<ReplayFrame>& frames) {
  for (const ReplayFrame& frame : frames) AddSample(buffer, QZ_TRACK_VIDEO, frame.timestamp, frame.key);
}

// Every sample the replay of `track` still hands out.
inline std::vector<ReplayFrame> Drain(CMediaOneMinPlay* buffer, int32_t track) {
  std::vector<ReplayFrame> frames;
  QZMediaSample out{};
  while (buffer->getFrame(track, &out) == 0) {
    frames.push_back({out.timestamp, (out.flags & SAMPLE_FLAG_KEY_FRAME) != 0});
  }
  return frames;
}

// What the record of `track` holds, read through a replay.
inline std::vector<ReplayFrame> Recorded(CMediaOneMinPlay* buffer, int32_t track) {
  if (track == QZ_TRACK_VIDEO) {
    buffer->clearVideoReplay();
    buffer->startVideoReplay();
  } else {
    buffer->clearAudioReplay();
    buffer->startAudioReplay();
  }
  return Drain(buffer, track);
}
