#include "video/freed_memory.h"

#include <malloc.h>

namespace {

constexpr int kAllocatorArenas = 2;

}  // namespace

void LimitAllocatorArenas() { mallopt(M_ARENA_MAX, kAllocatorArenas); }

void ReturnFreedMemory() { malloc_trim(0); }
