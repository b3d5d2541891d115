#pragma once
// A watermark plug-in that starts slowly, as one does on a busy machine:
// this program's CreateVexWaterMarkInstance wraps the real instance, whose
// getPacket answers "none yet" for the first polls it is asked (counted,
// not timed, so the starvation does not depend on the machine's load).
#include <atomic>

namespace netlet::testing {

struct SlowPluginControl {
  // Polls of getPacket answered "none yet" before the real ones pass.
  int starvedPolls = 0;
  // Cleared by the plug-in at this poll (0: never), as a logout does.
  int clearWorkAtPoll = 0;
  std::atomic<bool>* work = nullptr;
  // What the host did.
  int polls = 0;
  int refusedPushes = 0;
  int acceptedPushes = 0;
  int pollsAfterWorkCleared = 0;
};

// The control of the instances created from now on.
SlowPluginControl& SlowPlugin();

}  // namespace netlet::testing
