#pragma once
// An FFmpeg frame that is freed with its scope.
extern "C" {
#include <libavutil/frame.h>
}

namespace VEX_Common_Player {

struct AvFrameGuard {
  AVFrame* frame = av_frame_alloc();
  AvFrameGuard() = default;
  AvFrameGuard(const AvFrameGuard&) = delete;
  AvFrameGuard& operator=(const AvFrameGuard&) = delete;
  ~AvFrameGuard() { av_frame_free(&frame); }
};

}  // namespace VEX_Common_Player
