#pragma once
// The player's side of local recording: the pre-record cache and the
// recorder the player drives. Until a recorder library is built in, a
// recording cannot start: the start answers failure and the feeds do
// nothing, so no caller is told a file is being written when none is.
#include <cstdint>

struct QZMediaSample;

namespace VEX_Common_Player {

class PlayerRecording {
 public:
  PlayerRecording() = default;
  PlayerRecording(const PlayerRecording&) = delete;
  PlayerRecording& operator=(const PlayerRecording&) = delete;

  // The pre-record cache handed to a linked audio player (opaque to it).
  void* Cache() { return nullptr; }
  // VMP_RESULT_FAIL: no recorder can be made.
  int32_t Start(const char* path);
  // Ends a recording, when one runs.
  void Stop();
  bool Recording() const { return false; }
  // The video thread's and the audio thread's frames.
  void FeedVideo(const QZMediaSample&) {}
  void FeedAudio(const QZMediaSample&) {}
};

}  // namespace VEX_Common_Player
