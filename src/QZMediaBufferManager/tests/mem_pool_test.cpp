/*
 * Checks a fixed-size element pool through its counters and the addresses it returns. Memory comes
 * in chunks of 1024 elements, a new one is carved once no free element is left, and elements given
 * back are reused last in, first out. Each test builds its own pools, so the expected counts
 * follow from 1024 alone.
 */
#include "CMemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <vector>

namespace {

using VEX_Common_HLS::CMemPool;

TEST(MediaBufferPool, FirstAllocCarvesOneChunkAndLeaves1023Free) {
  CMemPool pool(8);
  EXPECT_EQ(0u, pool.chunkCount());
  void* first = pool.alloc();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1u, pool.chunkCount());
  EXPECT_EQ(1023u, pool.freeCount());
}

TEST(MediaBufferPool, HandsOutAChunkInAddressOrderAndCarvesAgainAfter1024) {
  CMemPool pool(8);
  std::vector<uintptr_t> elements;
  for (int i = 0; i < 1024; ++i) elements.push_back(reinterpret_cast<uintptr_t>(pool.alloc()));
  for (size_t i = 1; i < elements.size(); ++i) ASSERT_EQ(elements[i - 1] + 8, elements[i]) << i;
  EXPECT_EQ(1u, pool.chunkCount());
  EXPECT_EQ(0u, pool.freeCount());

  const uintptr_t next = reinterpret_cast<uintptr_t>(pool.alloc());
  EXPECT_EQ(2u, pool.chunkCount());
  EXPECT_EQ(1023u, pool.freeCount());
  // The second chunk may lie on either side of the first, so only an address inside the first is
  // wrong.
  EXPECT_TRUE(next < elements.front() || next > elements.back());
}

TEST(MediaBufferPool, ElementGivenBackLastIsHandedOutFirst) {
  CMemPool pool(8);
  void* a = pool.alloc();
  void* b = pool.alloc();
  pool.free(a);
  pool.free(b);
  EXPECT_EQ(b, pool.alloc());
  EXPECT_EQ(a, pool.alloc());
  EXPECT_EQ(1u, pool.chunkCount());
}

TEST(MediaBufferPool, ElementsDoNotOverlapAtTheirSize) {
  struct Case {
    uint32_t asked;
    uint32_t used;
  };
  // A request of 2 bytes is raised to a pointer's size; 8 and 24 stay as asked.
  const Case cases[] = {{8, 8}, {2, sizeof(void*)}, {24, 24}};
  for (const Case& c : cases) {
    CMemPool pool(c.asked);
    EXPECT_EQ(c.used, pool.elementSize());
    std::vector<unsigned char*> elements;
    for (int i = 0; i < 1500; ++i) {
      auto* element = static_cast<unsigned char*>(pool.alloc());
      std::fill(element, element + c.used, static_cast<unsigned char>(i));
      elements.push_back(element);
    }
    // Read back only after every fill, so an element reaching into its neighbour shows up as a
    // wrong byte.
    for (size_t i = 0; i < elements.size(); ++i) {
      for (uint32_t b = 0; b < c.used; ++b) ASSERT_EQ(static_cast<unsigned char>(i), elements[i][b]) << c.asked;
    }
    EXPECT_EQ(2u, pool.chunkCount());
  }
}

TEST(MediaBufferPool, DestroyingWithElementsInUseReleasesThem) {
  // Under the address-sanitized build a chunk that outlives its pool shows
  // as a leak.
  auto* pool = new CMemPool(8);
  // 3000 elements take three chunks: 1024 + 1024 + 952.
  for (int i = 0; i < 3000; ++i) ASSERT_NE(nullptr, pool->alloc());
  EXPECT_EQ(3u, pool->chunkCount());
  delete pool;
}

}  // namespace
