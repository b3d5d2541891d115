#pragma once
// How other libraries get a buffer manager: the class itself, with its
// network estimate, stall statistics and memory pool, stays inside this
// library, so a user's build sees only the interface.
#include <memory>

#include "IQZMediaBufferManager.h"

namespace VEX_Common_HLS {

// A new, empty buffer manager (pre-buffer threshold 0), or null when memory
// runs out. The caller owns it; destroying it releases every sample still
// queued or held on either track.
std::unique_ptr<IQZMediaBufferManager> MakeMediaBufferManager();

}  // namespace VEX_Common_HLS
