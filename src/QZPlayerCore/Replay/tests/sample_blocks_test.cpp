// The replay buffer's blocks of sample copies: what a copy keeps, that a
// minute of a stream flowing through them holds a steady number of blocks,
// and that the memory of released copies goes back to the system.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "replay/SampleBlocks.h"
#include "vexor/testsupport/proc_stat.h"

namespace {

constexpr size_t kBlock = SampleBlocks::kVideoBlockBytes;

QZMediaSample SampleOf(std::vector<uint8_t>* payload, uint32_t timestamp, uint32_t flags) {
  QZMediaSample sample{};
  sample.timestamp = timestamp;
  sample.absTime = 1700000000;
  sample.avSeq = 7;
  sample.flags = flags;
  sample.size = static_cast<uint32_t>(payload->size());
  sample.data = payload->empty() ? nullptr : payload->data();
  return sample;
}

// Sizes from none to one on its own (more than a quarter of a block), taken
// and given back in an order that is not the one they were made in.
TEST(SampleBlocksTest, ACopyKeepsTimestampFlagsAndPayloadWithZeroPadding) {
  SampleBlocks blocks(kBlock);
  const std::vector<size_t> sizes = {0, 1, 1000, 5000, kBlock / 4 + 1, 3, kBlock / 2};
  std::vector<QZMediaSample*> copies;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> payload(sizes[i]);
    for (size_t b = 0; b < payload.size(); ++b) payload[b] = static_cast<uint8_t>(b * 7 + i);
    const QZMediaSample sample = SampleOf(&payload, static_cast<uint32_t>(40 * i), i % 2 ? SAMPLE_FLAG_KEY_FRAME : 0);
    QZMediaSample* copy = blocks.Copy(sample);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->timestamp, sample.timestamp);
    EXPECT_EQ(copy->flags, sample.flags);
    EXPECT_EQ(copy->absTime, 0u) << "only timestamp, flags and payload are kept";
    EXPECT_EQ(copy->avSeq, 0u);
    EXPECT_EQ(copy->trackInfo, nullptr);
    ASSERT_EQ(copy->size, sizes[i]);
    if (sizes[i] == 0) {
      EXPECT_EQ(copy->data, nullptr);
    } else {
      ASSERT_NE(copy->data, payload.data());
      EXPECT_EQ(std::vector<uint8_t>(copy->data, copy->data + sizes[i]), payload);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->data) % 64, 0u) << "size " << sizes[i];
      for (size_t b = 0; b < QZ_SAMPLE_PAYLOAD_PADDING; ++b) ASSERT_EQ(copy->data[sizes[i] + b], 0) << sizes[i];
    }
    copies.push_back(copy);
  }
  for (size_t i : {3u, 0u, 6u, 1u, 5u, 2u, 4u}) blocks.Release(copies[i]);
  EXPECT_EQ(blocks.HeldBytes(), kBlock) << "only the block being filled is left";
}

// A minute of a 3000 kb/s stream (25 pictures a second of 4 to 30 KB, a
// key picture of 120 KB every 25) recorded for ten minutes: the oldest
// copies leave as the newest come. Beyond the minute's payload the blocks
// held (the copies' heads and padding, the tails of blocks a key picture
// did not fit in, the block being filled, the oldest, partly given back,
// and the one kept) stay within four blocks, and once the minute is full
// what is held moves by no more than a block: an emptied block is the
// next one filled.
TEST(SampleBlocksTest, AMinuteFlowingThroughHoldsASteadyNumberOfBlocks) {
  SampleBlocks blocks(kBlock);
  std::mt19937 random(149);
  std::uniform_int_distribution<size_t> pictureBytes(4000, 30000);
  std::deque<QZMediaSample*> minute;
  size_t minuteBytes = 0;
  size_t mostOverMinute = 0;
  size_t leastHeld = SIZE_MAX, mostHeld = 0;
  for (uint32_t picture = 0; picture < 25 * 600; ++picture) {
    std::vector<uint8_t> payload(picture % 25 == 0 ? 120000 : pictureBytes(random), 0x5A);
    const QZMediaSample sample = SampleOf(&payload, picture * 40, 0);
    QZMediaSample* copy = blocks.Copy(sample);
    ASSERT_NE(copy, nullptr);
    minute.push_back(copy);
    minuteBytes += copy->size;
    while (minute.back()->timestamp - minute.front()->timestamp > 60000) {
      minuteBytes -= minute.front()->size;
      blocks.Release(minute.front());
      minute.pop_front();
    }
    if (picture < 25 * 120) continue;
    const size_t held = blocks.HeldBytes();
    mostOverMinute = std::max(mostOverMinute, held > minuteBytes ? held - minuteBytes : 0);
    leastHeld = std::min(leastHeld, held);
    mostHeld = std::max(mostHeld, held);
  }
  EXPECT_LE(mostOverMinute, 4 * kBlock);
  EXPECT_LE(mostHeld - leastHeld, kBlock) << "held between " << leastHeld << " and " << mostHeld << " bytes";
  for (QZMediaSample* copy : minute) blocks.Release(copy);
  EXPECT_EQ(blocks.HeldBytes(), 2 * kBlock) << "the block being filled and the one kept are left";
}

#if !defined(__SANITIZE_ADDRESS__)
// With the client's allocator settings (blocks from half a megabyte on are
// mapped on their own), the memory of 96 MB of released copies leaves the
// process at once, without the allocator being asked to give memory back,
// although the process's other small blocks, made between the copies and
// kept, would hold copies made one by one by the allocator in place.
TEST(SampleBlocksTest, ReleasedCopiesGiveTheirMemoryBackToTheSystem) {
  ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 512 * 1024), 1);
  SampleBlocks blocks(kBlock);
  std::vector<uint8_t> payload(15000, 0xA5);
  const QZMediaSample sample = SampleOf(&payload, 0, 0);
  const double before = vextest::ResidentMb();
  std::vector<QZMediaSample*> copies;
  std::vector<std::unique_ptr<uint8_t[]>> others;
  for (size_t bytes = 0; bytes < size_t{96} << 20; bytes += payload.size()) {
    copies.push_back(blocks.Copy(sample));
    others.push_back(std::make_unique<uint8_t[]>(200));
  }
  const double filled = vextest::ResidentMb();
  ASSERT_GT(filled, before + 90) << "the copies are resident";
  for (QZMediaSample* copy : copies) blocks.Release(copy);
  EXPECT_LT(vextest::ResidentMb(), before + 6) << "resident " << filled << " MB with the copies";
}
#else
// Under the address sanitizer a released copy's bytes are marked, so a
// reader that kept its pointer is caught although its block stays. (The
// sanitizer's own allocator keeps freed memory a while, so what the
// process holds is not looked at here.)
TEST(SampleBlocksTest, AReleasedCopyCannotBeReadAnyMore) {
  SampleBlocks blocks(kBlock);
  std::vector<uint8_t> payload(100, 1);
  const QZMediaSample sample = SampleOf(&payload, 0, 0);
  QZMediaSample* kept = blocks.Copy(sample);
  QZMediaSample* released = blocks.Copy(sample);
  const uint8_t* data = released->data;
  blocks.Release(released);
  EXPECT_DEATH({ [[maybe_unused]] volatile uint8_t byte = data[10]; }, "use-after-poison");
  blocks.Release(kept);
}
#endif

}  // namespace
