#pragma once
// SampleBuilder: turns a complete frame into a media sample of the buffer
// manager. It rebases and orders the timestamps (MediaTimeline), marks a
// change of codec, and the first key frame of every connection, with a
// media header, and flags key, first-key and expired frames. It lives as long as its session, so a reconnect keeps the codec
// memory and the time lines.
#include <cstdint>

#include "IQZMediaBufferManager.h"
#include "frame_mgr.h"
#include "media_timeline.h"

namespace qznet {

class SampleBuilder {
 public:
  // Adds the frame to `manager` (which then owns the sample); returns the
  // manager's result, or -1 when no sample could be made.
  int32_t Push(const SFrameData& frame, IQZMediaBufferManager* manager);

 private:
  static uint32_t AudioCodecOf(uint8_t deviceCode);

  MediaTimeline timeline_;
  uint8_t lastVideoCodec_ = 0;
  uint8_t lastAudioCodec_ = 0;
};

}  // namespace qznet
