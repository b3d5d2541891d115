/*
 * Pins down the ByteStream rules that the message codecs build on: little-endian order, bounds
 * checks, and a failure state that sticks until Start. Reads and writes that do not fit leave the
 * position and the buffer alone, so a caller can run a whole sequence and test Ok() once at the
 * end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec/byte_stream.h"
#include "codec_suite.h"

using qznet::ByteStream;

TEST(CODEC_SUITE(ByteStream), WritesLittleEndianAndCountsBytes) {
  uint8_t buffer[16] = {};
  ByteStream writer(buffer, sizeof buffer);
  EXPECT_TRUE(writer.WriteU8(0xA1));
  EXPECT_TRUE(writer.WriteU16(0x0302));
  EXPECT_TRUE(writer.WriteU32(0x07060504));
  EXPECT_TRUE(writer.WriteText("ab"));
  EXPECT_TRUE(writer.Ok());
  // 1 + 2 + 4 bytes, then two characters and their terminator.
  EXPECT_EQ(writer.Size(), 10u);
  EXPECT_EQ(writer.Remaining(), 6u);
  const uint8_t expected[] = {0xA1, 2, 3, 4, 5, 6, 7, 'a', 'b', 0};
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10),
            std::vector<uint8_t>(expected, expected + 10));
}

TEST(CODEC_SUITE(ByteStream), ReadsWhatWasWritten) {
  const uint8_t bytes[] = {0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'h', 'i', 0, 9, 8};
  ByteStream reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.ReadU8(), 0xFE);
  EXPECT_EQ(reader.ReadU16(), 0x1234);
  EXPECT_EQ(reader.ReadU32(), 0x12345678u);
  EXPECT_EQ(reader.ReadText(), "hi");
  uint8_t two[2] = {};
  EXPECT_TRUE(reader.ReadBytes(2, two));
  EXPECT_EQ(two[0], 9);
  EXPECT_EQ(two[1], 8);
  EXPECT_TRUE(reader.Ok());
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(CODEC_SUITE(ByteStream), FailedReadsReturnMarkersAndStick) {
  const uint8_t one[] = {0x42};
  ByteStream reader(one, sizeof one);
  // The marker is also a legal value, so only Ok() tells a failure from real data.
  EXPECT_EQ(reader.ReadU16(), 0xFFFF);
  EXPECT_FALSE(reader.Ok());
  // The byte 0x42 is still unread, so this failure comes from the earlier one and not from a lack
  // of data.
  EXPECT_EQ(reader.ReadU8(), 0xFF) << "a read after a failure must fail too";
  EXPECT_EQ(reader.Size(), 0u);

  const uint8_t three[] = {1, 2, 3};
  ByteStream words(three, sizeof three);
  // The 32-bit marker is 0, unlike the all-ones markers of the narrower reads.
  EXPECT_EQ(words.ReadU32(), 0u);
  EXPECT_FALSE(words.Ok());
  uint8_t sink[3] = {};
  EXPECT_FALSE(words.ReadBytes(1, sink));
}

TEST(CODEC_SUITE(ByteStream), TextWithoutTerminatorFailsAsEmpty) {
  const uint8_t bytes[] = {'a', 'b', 'c'};
  ByteStream reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.ReadText(), "");
  EXPECT_FALSE(reader.Ok());
  EXPECT_EQ(reader.Size(), 0u);
}

TEST(CODEC_SUITE(ByteStream), WriteThatDoesNotFitWritesNothing) {
  uint8_t buffer[12];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  // The stream is told of 10 bytes while the buffer has 12, so an overrun would show in the last
  // two.
  ByteStream writer(buffer, 10);
  EXPECT_FALSE(writer.WriteText("0123456789")) << "10 characters need 11 bytes";
  EXPECT_FALSE(writer.Ok());
  EXPECT_EQ(writer.Size(), 0u);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xEE);
  EXPECT_FALSE(writer.WriteU8(1)) << "writes after a failure fail too";

  ByteStream small(buffer, 3);
  EXPECT_FALSE(small.WriteU32(1));
  EXPECT_EQ(buffer[0], 0xEE);
  // A write that fills the buffer exactly succeeds; the next byte is refused.
  ByteStream exact(buffer, 4);
  EXPECT_TRUE(exact.WriteU32(0x01020304));
  EXPECT_FALSE(exact.WriteBytes(buffer, 1));
}

TEST(CODEC_SUITE(ByteStream), NullTextWritesNothingAndReadOnlyRefusesWrites) {
  uint8_t buffer[4] = {};
  ByteStream writer(buffer, sizeof buffer);
  EXPECT_FALSE(writer.WriteText(static_cast<const char*>(nullptr)));
  EXPECT_EQ(writer.Size(), 0u);

  // The pointer to const selects a read-only stream, while the memory itself stays writable, so
  // the last check can show that nothing reached it.
  const uint8_t* constant = buffer;
  ByteStream reader(constant, sizeof buffer);
  EXPECT_FALSE(reader.WriteU8(7));
  EXPECT_FALSE(reader.Ok());
  EXPECT_EQ(buffer[0], 0);
}

TEST(CODEC_SUITE(ByteStream), OverwriteOnlyInsideWrittenPart) {
  uint8_t buffer[8] = {};
  ByteStream writer(buffer, sizeof buffer);
  // Four written bytes allow a 16-bit overwrite at offsets 0 to 2; at offset 3 it would span bytes
  // 3 and 4.
  writer.WriteU32(0);
  EXPECT_TRUE(writer.OverwriteU16(0, 0x0A0B));
  EXPECT_EQ(buffer[0], 0x0B);
  EXPECT_EQ(buffer[1], 0x0A);
  EXPECT_FALSE(writer.OverwriteU16(3, 1)) << "byte 4 was never written";
  EXPECT_EQ(buffer[4], 0);
}

TEST(CODEC_SUITE(ByteStream), StartResetsState) {
  uint8_t buffer[2] = {};
  // A capacity of 1 makes the two-byte write fail, which sets the state that Start has to clear.
  ByteStream stream(buffer, 1);
  stream.WriteU16(1);
  ASSERT_FALSE(stream.Ok());
  stream.Start(buffer, 2);
  EXPECT_TRUE(stream.Ok());
  EXPECT_EQ(stream.Remaining(), 2u);
  EXPECT_TRUE(stream.WriteU16(0x1234));
}
