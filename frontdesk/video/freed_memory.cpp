#include "video/freed_memory.h"

#include <malloc.h>

namespace {

constexpr int kAllocatorArenas = 2;
// Blocks from this size on (a 1080p picture is about 3 MB) are mapped on
// their own and unmapped when freed. A fixed threshold also stops glibc
// from raising it to the size of the largest block freed so far, after
// which whole pictures came from the arenas and stayed there, between
// smaller blocks still in use, after their cells had closed.
constexpr int kOwnMappingBytes = 512 * 1024;

}  // namespace

void LimitAllocatorArenas() {
  mallopt(M_ARENA_MAX, kAllocatorArenas);
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void ReturnFreedMemory() { malloc_trim(0); }
