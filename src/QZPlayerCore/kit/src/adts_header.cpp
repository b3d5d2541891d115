/*
 * Reads an AudioSpecificConfig into an AdtsConfig and packs such a config into the header of one
 * frame. The reader takes its fields in stream order through AscBits and accepts only what the
 * header can express. The writer checks just the frame length and masks the other fields to their
 * widths, so a config filled in by hand must keep the reader's ranges.
 */
#include "mediakit/adts_header.h"

#include <iterator>

namespace VEX_Common_Player {
namespace {

// The position is the index: 44100 stands at 4. Reordering the table would change the headers.
constexpr int kAdtsSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                    22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kExplicitFrequencyIndex = 15;
constexpr int kObjectTypeEscape = 31;
// ADTS's 2-bit profile field holds object types 1 to 4.
constexpr int kLargestAdtsObjectType = 4;

// Reads bits most significant first.
class AscBits {
 public:
  AscBits(const uint8_t* bytes, size_t size) : bytes_(bytes), bits_(size * 8) {}
  // With too few bits left it changes neither the value nor the position.
  bool Read(int count, int* value) {
    if (at_ + static_cast<size_t>(count) > bits_) return false;
    int v = 0;
    for (int i = 0; i < count; ++i, ++at_) v = (v << 1) | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1);
    *value = v;
    return true;
  }

 private:
  const uint8_t* bytes_;
  size_t bits_;
  size_t at_ = 0;
};

}  // namespace

int AdtsSampleRateIndex(int sampleRate) {
  for (int i = 0; i < static_cast<int>(std::size(kAdtsSampleRates)); ++i) {
    if (kAdtsSampleRates[i] == sampleRate) return i;
  }
  return -1;
}

// Example: bytes 0x12 0x10 are the bits 00010 0100 0010 000, so object type 2, index 4 (44100 Hz)
// and 2 channels.
bool ReadAudioSpecificConfig(const uint8_t* config, size_t size, AdtsConfig* out) {
  if (!config || size < 2) return false;
  AscBits bits(config, size);
  // Filled locally, so a failure leaves `out` untouched.
  AdtsConfig read;
  if (!bits.Read(5, &read.objectType)) return false;
  if (read.objectType == kObjectTypeEscape) {
    int extension = 0;
    if (!bits.Read(6, &extension)) return false;
    read.objectType = 32 + extension;
  }
  if (!bits.Read(4, &read.sampleRateIndex)) return false;
  if (read.sampleRateIndex == kExplicitFrequencyIndex) {
    int frequency = 0;
    if (!bits.Read(24, &frequency)) return false;
    read.sampleRateIndex = AdtsSampleRateIndex(frequency);
  }
  if (!bits.Read(4, &read.channelConfig)) return false;
  if (read.objectType < 1 || read.objectType > kLargestAdtsObjectType || read.sampleRateIndex < 0 ||
      read.sampleRateIndex >= static_cast<int>(std::size(kAdtsSampleRates))) {
    return false;
  }
  *out = read;
  return true;
}

bool WriteAdtsHeader(const AdtsConfig& config, size_t payloadBytes, uint8_t (&header)[kAdtsHeaderBytes]) {
  if (payloadBytes > kAdtsMaxFrameBytes - kAdtsHeaderBytes) return false;
  const size_t length = payloadBytes + kAdtsHeaderBytes;
  // The field counts from 0: AAC-LC, object type 2, is written as 1.
  const int profile = config.objectType - 1;
  const int channels = config.channelConfig;
  header[0] = 0xFF;
  header[1] = 0xF1;  // MPEG-4, layer 0, no CRC
  header[2] =
      static_cast<uint8_t>(((profile & 3) << 6) | ((config.sampleRateIndex & 0x0F) << 2) | ((channels >> 2) & 1));
  // The length includes the header and spans three bytes. For 100 payload bytes it is 107: its top
  // two bits are 0, header[4] is 13 and header[5] is (3 << 5) | 0x1F = 0x7F.
  header[3] = static_cast<uint8_t>(((channels & 3) << 6) | ((length >> 11) & 3));
  header[4] = static_cast<uint8_t>((length >> 3) & 0xFF);
  header[5] = static_cast<uint8_t>(((length & 7) << 5) | 0x1F);  // buffer fullness 0x7FF: variable rate
  header[6] = 0xFC;
  return true;
}

}  // namespace VEX_Common_Player
