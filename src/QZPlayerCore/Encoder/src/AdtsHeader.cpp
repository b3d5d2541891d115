/*
 * Packs the sampling rate, channel count and frame length into the seven ADTS header bytes, after
 * looking the rate up in a table and refusing what the bit fields cannot express.
 */
#include "AdtsHeader.h"

namespace {

// The position is the code written to the header, so the order must not change: 8000 Hz is index
// 11.
constexpr uint32_t kFrequencies[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
constexpr uint32_t kAacLowObjectType = 2;

}  // namespace

int32_t AdtsFrequencyIndex(uint32_t sampleRate) {
  for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kFrequencies) / sizeof(kFrequencies[0])); ++i) {
    if (kFrequencies[i] == sampleRate) return i;
  }
  return -1;
}

bool WriteAdtsHeader(uint8_t* out, uint32_t sampleRate, uint32_t channels, uint32_t payloadBytes) {
  const int32_t frequency = AdtsFrequencyIndex(sampleRate);
  const uint32_t frameBytes = payloadBytes + kAdtsHeaderBytes;
  // The payload is compared on its own because frameBytes could wrap for a huge payload; the limit
  // is 8191 - 7 = 8184.
  if (frequency < 0 || channels == 0 || channels > 6 || payloadBytes > kAdtsMaxFrameBytes - kAdtsHeaderBytes) return false;
  const uint32_t profile = kAacLowObjectType - 1;
  const uint32_t fullness = 0x7FF;  // variable bit rate
  out[0] = 0xFF;
  out[1] = 0xF1;  // MPEG-4, layer 0, no CRC
  out[2] = static_cast<uint8_t>(profile << 6 | static_cast<uint32_t>(frequency) << 2 | channels >> 2);
  // The 13-bit length is split 2, 8 and 3 bits over three bytes: 207 gives 0, 25 and 7.
  out[3] = static_cast<uint8_t>((channels & 3) << 6 | frameBytes >> 11);
  out[4] = static_cast<uint8_t>(frameBytes >> 3);
  out[5] = static_cast<uint8_t>((frameBytes & 7) << 5 | fullness >> 6);
  out[6] = static_cast<uint8_t>((fullness & 0x3F) << 2);  // one raw data block
  return true;
}
