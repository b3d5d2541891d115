// The client's allocator settings: a picture-sized block is a mapping of
// its own, given back to the system when it is freed, also after a larger
// block was freed before it.
#include "video/freed_memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

size_t MappedBytes() { return mallinfo2().hblkhd; }

TEST(FreedMemory, APictureSizedBlockIsMappedOnItsOwnAndGoesBackWhenFreed) {
  LimitAllocatorArenas();
  // Left to itself glibc raises its mapping threshold to the largest mapped
  // block freed, and the blocks below it come from the arenas thereafter.
  void* large = std::malloc(8u << 20);
  ASSERT_NE(large, nullptr);
  std::memset(large, 1, 8u << 20);
  std::free(large);
  const size_t before = MappedBytes();
  constexpr size_t kPicture = 3u << 20;
  void* picture = std::malloc(kPicture);
  ASSERT_NE(picture, nullptr);
  std::memset(picture, 1, kPicture);
  EXPECT_GE(MappedBytes(), before + kPicture) << "a picture is a mapping of its own";
  std::free(picture);
  EXPECT_EQ(MappedBytes(), before) << "and is unmapped when freed";
}

}  // namespace
