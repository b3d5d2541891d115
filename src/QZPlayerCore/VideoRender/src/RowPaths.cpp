/*
 * Holds the process-wide vector limit in an atomic, read relaxed because it orders no other data.
 */
#include "RowPaths.h"

#include <atomic>

namespace VEX_Common_Player {
namespace {

std::atomic<int> gRowVectorBits{512};

}  // namespace

void LimitRowVectorBits(int bits) { gRowVectorBits.store(bits); }

int RowVectorBits() { return gRowVectorBits.load(std::memory_order_relaxed); }

}  // namespace VEX_Common_Player
