/*
 * Checks the two halves of ADTS handling: reading an AudioSpecificConfig into an AdtsConfig, and
 * writing that config out as a frame header. The reader gets a table of byte strings with the
 * fields expected from them, and the writer is pinned byte for byte at the largest frame its
 * length field can hold.
 */
#include "mediakit/adts_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace VEX_Common_Player {
namespace {

// The config packs 5 bits of object type, 4 of rate index and 4 of channels: 0x12 0x10 is 00010
// 0100 0010, giving 2, 4 and 2. Rate index 15 means a 24-bit rate follows, so 0x5D 0xC0 in the
// third row ends up as 48000, which maps back to index 3.
TEST(MediaKitAdts, ReadsWhatAnAdtsHeaderCanCarry) {
  struct Row {
    std::vector<uint8_t> config;
    bool readable;
    int objectType, rateIndex, channels;
  } rows[] = {
      {{0x12, 0x10}, true, 2, 4, 2},                     // AAC-LC, 44.1 kHz, stereo
      {{0x15, 0x88}, true, 2, 11, 1},                    // AAC-LC, 8 kHz, mono
      {{0x17, 0x80, 0x5D, 0xC0, 0x10}, true, 2, 3, 2},   // explicit 48000 Hz
      {{0x17, 0x80, 0x15, 0x89, 0x10}, false, 0, 0, 0},  // explicit 11026 Hz: no index
      {{0x2B, 0x10}, false, 0, 0, 0},                    // HE-AAC (5): no ADTS profile
      {{0xF8, 0x00, 0x80}, false, 0, 0, 0},              // escaped object type 32
      {{0x12}, false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    AdtsConfig config;
    ASSERT_EQ(ReadAudioSpecificConfig(row.config.data(), row.config.size(), &config), row.readable)
        << static_cast<int>(row.config[0]);
    if (!row.readable) continue;
    EXPECT_EQ(config.objectType, row.objectType);
    EXPECT_EQ(config.sampleRateIndex, row.rateIndex);
    EXPECT_EQ(config.channelConfig, row.channels);
  }
}

// The 13-bit length counts the header too, so the payload limit is the frame limit minus the
// header. At the limit its bits are all ones, spread over the low bits of 0x43, the next 0xFF and
// the top of the one after.
TEST(MediaKitAdts, WritesTheFrameLengthUpToItsLimit) {
  AdtsConfig config;
  config.sampleRateIndex = 11;  // 8 kHz
  config.channelConfig = 1;
  uint8_t header[kAdtsHeaderBytes] = {};
  const size_t largest = kAdtsMaxFrameBytes - kAdtsHeaderBytes;
  ASSERT_TRUE(WriteAdtsHeader(config, largest, header));
  const uint8_t expected[kAdtsHeaderBytes] = {0xFF, 0xF1, 0x6C, 0x43, 0xFF, 0xFF, 0xFC};
  EXPECT_EQ(std::vector<uint8_t>(header, header + kAdtsHeaderBytes),
            std::vector<uint8_t>(expected, expected + kAdtsHeaderBytes));

  uint8_t untouched[kAdtsHeaderBytes] = {};
  EXPECT_FALSE(WriteAdtsHeader(config, largest + 1, untouched));
  EXPECT_EQ(std::vector<uint8_t>(untouched, untouched + kAdtsHeaderBytes), std::vector<uint8_t>(kAdtsHeaderBytes, 0));
}

}  // namespace
}  // namespace VEX_Common_Player
