/*
 * Checks the conversions between a binary device id, its zero-padded form and base64 text. An id
 * of up to 21 bytes is padded on the left, here from 1 byte to 3 and from 4 to 6, so that its
 * base64 needs no "=" at the end. Text goes the other way without padding, and a bad length leaves
 * the object invalid, after which its conversions refuse. The group index and channel text at the
 * end are derived from the same ids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec/padded_device_id.h"
#include "codec_suite.h"

using namespace qznet;

namespace {

// The copy is not checked against the size of the array, so callers pass at most the 21 bytes a
// DeviceId holds.
DeviceId MakeId(std::vector<uint8_t> bytes) {
  DeviceId id;
  id.length = static_cast<uint8_t>(bytes.size());
  std::memcpy(id.bytes, bytes.data(), bytes.size());
  return id;
}

}  // namespace

TEST(CODEC_SUITE(PaddedDeviceId), FourByteIdIsRightAlignedToSix) {
  PaddedDeviceId padded;
  padded.FromDeviceId(MakeId({1, 2, 3, 4}));
  ASSERT_EQ(padded.Length(), 6);
  const uint8_t expected[] = {0, 0, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(padded.Bytes(), expected, 6), 0);
  EXPECT_EQ(padded.ToText(), "AAABAgME");  // base64 of 00 00 01 02 03 04
  // 1 + 2 + 3 + 4 = 10, and 10 % 4 = 2; the zeros in front do not change the sum.
  EXPECT_EQ(padded.ByteSumModulo(4), 2);
  DeviceId back;
  // Converting back keeps the padding: the 4-byte id returns as 6 bytes.
  ASSERT_TRUE(padded.ToDeviceId(&back));
  EXPECT_EQ(back.length, 6);
  EXPECT_EQ(std::memcmp(back.bytes, expected, 6), 0);
}

TEST(CODEC_SUITE(PaddedDeviceId), SerialTextConversions) {
  struct Case {
    std::string text;
    uint8_t length;
    bool valid;
  };
  // Length and validity are separate: 24 bytes are counted but too long. Text whose size is no
  // multiple of four gives length 0. The 258 bytes of the last case would be 2 in eight bits and
  // look valid, hence the expected 0xFF.
  const Case cases[] = {
      {"QUJDREVGR0hJSktMTU5PUFFSU1RV", 21, true},      // 28 characters, 21 bytes
      {"QUJDREVGR0hJSktMTU5PUFFSU1RVVldY", 24, false},  // 32 characters, 24 bytes
      {"QUJDREVGR0hJSktMTU5", 0, false},               // 19 characters
      {"QUJDREVGR0hJSkt", 0, false},                   // 15 characters
      {"", 0, false},
      {"AAE=", 2, true},
      {std::string(344, 'A'), 0xFF, false},  // 258 bytes: never wraps to a small length
  };
  for (const Case& c : cases) {
    PaddedDeviceId padded;
    padded.FromText(c.text);
    EXPECT_EQ(padded.Length(), c.length) << c.text;
    EXPECT_EQ(padded.IsValid(), c.valid) << c.text;
    DeviceId id;
    // A marker value that shows whether a refused conversion wrote to its output.
    id.length = 99;
    EXPECT_EQ(padded.ToDeviceId(&id), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(id.length, 99) << "a refused conversion leaves the output alone";
      EXPECT_EQ(padded.ToText(), "");
      EXPECT_EQ(padded.ByteSumModulo(3), -1);
    }
  }
  PaddedDeviceId serial;
  serial.FromText("QUJDREVGR0hJSktMTU5PUFFSU1RV");
  EXPECT_EQ(serial.ToText(), "QUJDREVGR0hJSktMTU5PUFFSU1RV")
      << "a 21-byte serial keeps its text form";
  EXPECT_EQ(std::memcmp(serial.Bytes(), "ABCDEFGHIJKLMNOPQRSTU", 21), 0);
}

TEST(CODEC_SUITE(PaddedDeviceId), FromDeviceIdLimits) {
  PaddedDeviceId padded;
  DeviceId tooLong;
  tooLong.length = 22;
  padded.FromDeviceId(tooLong);
  EXPECT_EQ(padded.Length(), 0);
  padded.FromDeviceId(MakeId(std::vector<uint8_t>(21, 7)));
  EXPECT_EQ(padded.Length(), 21);
  // The same object still holds 21 sevens, so this also checks that a shorter id replaces them:
  // the result is 0, 0, 9.
  padded.FromDeviceId(MakeId({9}));
  EXPECT_EQ(padded.Length(), 3);
  EXPECT_EQ(padded.Bytes()[2], 9);
  padded.FromDeviceId(DeviceId{});
  EXPECT_FALSE(padded.IsValid());
}

TEST(CODEC_SUITE(PaddedDeviceId), GroupIndexAndChannelText) {
  DeviceId id = MakeId({0xFF, 0xFF, 0x02});
  // The sum is 512 and 512 % 7 = 1. Kept in a single byte it would wrap to 0 and choose another
  // group.
  EXPECT_EQ(EntryGroupIndex(id, 7), (0xFF + 0xFF + 2) % 7);
  EXPECT_EQ(EntryGroupIndex(id, 1), 0);
  EXPECT_EQ(EntryGroupIndex(id, 0), -1) << "no groups must not divide by zero";
  EXPECT_EQ(EntryGroupIndex(DeviceId{}, 4), -1);
  EXPECT_EQ(EntryGroupIndex(MakeId(std::vector<uint8_t>(21, 0xFF)), 1000), 21 * 255 % 1000);
  EXPECT_EQ(ChannelText(MakeId({1, 2, 3, 4}), 2, 65535), "AAABAgME-2-65535");
}
