/*
 * Refuses to record: a null path is answered as a bad argument without a log, another path with a
 * warning and failure.
 */
#include "PlayerRecording.h"

#include "QZMediaPlayer.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_Player {

int32_t PlayerRecording::Start(const char* path) {
  if (path == nullptr) return VMP_RESULT_BAD_ARGUMENT;
  VEX_WARNING("no recorder in this build, not recording\n");
  return VMP_RESULT_FAIL;
}

void PlayerRecording::Stop() {}

}  // namespace VEX_Common_Player
