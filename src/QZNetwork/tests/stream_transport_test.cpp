// The byte path of a stream session: the receive ring's framing with its
// length checks, the traffic counter and the rate texts.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "JWNet/session/session_buffer.h"
#include "JWNet/session/stream_traffic_counter.h"
#include "vexor/testsupport/scoped_clock.h"

namespace qznet {
namespace {

// Upper bound these tests pass to TakeMessage; 17409 must still fit the 16-bit prefix so that the
// over-limit case can be written at all.
constexpr uint32_t kLimit = 17408;

// The first two bytes hold the total length, low byte first and counting themselves, so 100
// becomes 64 00 in hex. Length must be at least 2, because both prefix bytes are written
// unconditionally.
std::vector<uint8_t> Message(uint16_t length, uint8_t fill) {
  std::vector<uint8_t> bytes(length, fill);
  bytes[0] = static_cast<uint8_t>(length & 0xFF);
  bytes[1] = static_cast<uint8_t>(length >> 8);
  return bytes;
}

TEST(QZNetStreamRing, TakesAnEightByteMessageAndRejectsShortOrLongPrefixes) {
  struct Case {
    uint16_t announced;
    SessionBuffer::Take expected;
  } cases[] = {{8, SessionBuffer::Take::kMessage},
               {7, SessionBuffer::Take::kError},
               {0, SessionBuffer::Take::kError},
               {kLimit + 1, SessionBuffer::Take::kError}};
  for (const Case& c : cases) {
    SessionBuffer ring;
    ASSERT_TRUE(ring.Resize(204800));
    std::vector<uint8_t> bytes(8, 0x11);
    bytes[0] = static_cast<uint8_t>(c.announced & 0xFF);
    bytes[1] = static_cast<uint8_t>(c.announced >> 8);
    ASSERT_TRUE(ring.Push(bytes.data(), 8));
    // The second copy tells the outcomes apart. After a good take, 8 of the 16 bytes must remain,
    // while a bad prefix must empty the ring instead of skipping one message.
    ASSERT_TRUE(ring.Push(bytes.data(), 8));
    std::vector<uint8_t> out;
    EXPECT_EQ(ring.TakeMessage(kLimit, &out), c.expected) << c.announced;
    if (c.expected == SessionBuffer::Take::kError) {
      EXPECT_EQ(ring.Count(), 0u) << "a bad prefix must discard every buffered byte";
    } else {
      EXPECT_EQ(out, bytes);
      EXPECT_EQ(ring.Count(), 8u);
    }
  }
}

TEST(QZNetStreamRing, WaitsForTheWholeMessage) {
  SessionBuffer ring;
  ASSERT_TRUE(ring.Resize(204800));
  const auto message = Message(100, 0x22);
  std::vector<uint8_t> out;
  // Seven bytes already include the prefix but fall short of the smallest accepted message, 8
  // bytes. The later pushes bring the total to 57 and then 100, and only the last one completes
  // the announced length.
  ASSERT_TRUE(ring.Push(message.data(), 7));
  EXPECT_EQ(ring.TakeMessage(kLimit, &out), SessionBuffer::Take::kNothing);
  ASSERT_TRUE(ring.Push(message.data() + 7, 50));
  EXPECT_EQ(ring.TakeMessage(kLimit, &out), SessionBuffer::Take::kNothing);
  ASSERT_TRUE(ring.Push(message.data() + 57, 43));
  ASSERT_EQ(ring.TakeMessage(kLimit, &out), SessionBuffer::Take::kMessage);
  EXPECT_EQ(out, message);
  EXPECT_EQ(ring.Count(), 0u);
}

TEST(QZNetStreamRing, CopiesAMessageSplitAcrossTheEndInOrder) {
  SessionBuffer ring;
  ASSERT_TRUE(ring.Resize(204800));
  std::vector<uint8_t> out;
  const auto filler = Message(17000, 0x33);
  // Each round empties the ring again, so the capacity is not exceeded although 12 * 17000 bytes
  // go through. That leaves 800 bytes before the end of 204800, and the 2000-byte message has to
  // continue with 1200 at the start.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(ring.Push(filler.data(), static_cast<uint32_t>(filler.size())));
    ASSERT_EQ(ring.TakeMessage(kLimit, &out), SessionBuffer::Take::kMessage);
  }
  // 204000 bytes have passed; the next message straddles the end.
  auto message = Message(2000, 0);
  // Counting bytes make a swapped or shifted part visible, which a constant fill would hide.
  std::iota(message.begin() + 2, message.end(), static_cast<uint8_t>(1));
  ASSERT_TRUE(ring.Push(message.data(), 2000));
  ASSERT_EQ(ring.TakeMessage(kLimit, &out), SessionBuffer::Take::kMessage);
  EXPECT_EQ(out, message);
}

TEST(QZNetStreamRing, RefusesAPushThatDoesNotFitWithoutWritingAnything) {
  SessionBuffer ring;
  ASSERT_TRUE(ring.Resize(204800));
  std::vector<uint8_t> block(200000, 0x44);
  ASSERT_TRUE(ring.Push(block.data(), 200000));
  // 204800 - 200000 leaves 4800 bytes, so this push is one byte too long. The count must stay
  // unchanged, and the exact fit that follows shows that the ring can be filled to its last byte.
  EXPECT_FALSE(ring.Push(block.data(), 4801));
  EXPECT_EQ(ring.Count(), 200000u);
  EXPECT_TRUE(ring.Push(block.data(), 4800));
  EXPECT_EQ(ring.Free(), 0u);
}

TEST(QZNetStreamRing, SmallCapacityKeepsTheInlineStore) {
  SessionBuffer buffer;
  // A request below the inline size reports the inline capacity, not the 100 asked for; the larger
  // request is met exactly.
  ASSERT_TRUE(buffer.Resize(100));
  EXPECT_EQ(buffer.Capacity(), SessionBuffer::kInlineCapacity);
  ASSERT_TRUE(buffer.Resize(65536));
  EXPECT_EQ(buffer.Capacity(), 65536u);
}

class QZNetStreamCounter : public ::testing::Test {
 protected:
  // Time moves only when a test advances it, which makes the expected rates exact. As a fixture
  // member it is in place before a test body creates its counter.
  vextest::ScopedManualClock clock_{10'000'000};
};

TEST_F(QZNetStreamCounter, RateIsZeroInTheFirstSecondThenBitsPerSecond) {
  StreamTrafficCounter counter;
  counter.AddReceived(1000);
  // No time has passed since the first bytes, so the rate must be 0 despite the 1000 bytes
  // counted.
  EXPECT_EQ(counter.Rate(30), 0u);
  clock_->AdvanceMs(1000);
  counter.AddReceived(1000);
  clock_->AdvanceMs(1000);
  // 2000 bytes over the two seconds since the oldest bucket.
  EXPECT_EQ(counter.Rate(30), 2000u * 8 / 2);
  EXPECT_EQ(counter.TotalReceived(), 2000u);
}

TEST_F(QZNetStreamCounter, ForgetsBucketsOlderThanAMinuteButKeepsTotals) {
  StreamTrafficCounter counter;
  counter.AddReceived(5000);
  counter.AddSent(70);
  clock_->AdvanceMs(61000);
  counter.AddReceived(10);
  clock_->AdvanceMs(1000);
  // The window asked for is longer than a minute, yet only the 10 recent bytes count: 10 * 8 bits
  // over one second is 80. Had the 61-second-old bucket survived, its 5000 bytes would raise the
  // result.
  EXPECT_EQ(counter.Rate(120), 80u);
  EXPECT_EQ(counter.TotalReceived(), 5010u);
  EXPECT_EQ(counter.TotalSent(), 70u);
  counter.Reset();
  EXPECT_EQ(counter.TotalReceived(), 0u);
  EXPECT_EQ(counter.Rate(30), 0u);
}

// FormatRate takes bits per second and prints bytes, so 8192 / 8 = 1024 gives 1.0KB/s.
// FormatVolume takes bytes directly. Units step at 1024, and plain byte volumes carry no decimal,
// unlike byte rates.
TEST(QZNetStreamFormat, RateAndVolumeTexts) {
  EXPECT_EQ(FormatRate(8192), "1.0KB/s");
  EXPECT_EQ(FormatRate(800), "100.0B/s");
  EXPECT_EQ(FormatRate(8u * 1048576u * 3u), "3.0MB/s");
  EXPECT_EQ(FormatVolume(1023), "1023B");
  EXPECT_EQ(FormatVolume(1024), "1.0KB");
  EXPECT_EQ(FormatVolume(1048576), "1.0MB");
  EXPECT_EQ(FormatVolume(1073741824ull * 2), "2.0GB");
}

}  // namespace
}  // namespace qznet
