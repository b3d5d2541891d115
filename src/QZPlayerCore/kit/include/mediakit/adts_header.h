#pragma once
// The 7-byte ADTS header (MPEG-4, no CRC, one raw data block) that makes a
// raw AAC frame a self-describing one, and the AudioSpecificConfig that a
// demuxed AAC stream carries it from. The one ADTS writer of the media
// libraries: the recorders' AAC encoder, the download's G.711 conversion
// and the URL reader all put it in front of their frames.
#include <cstddef>
#include <cstdint>

namespace VEX_Common_Player {

constexpr size_t kAdtsHeaderBytes = 7;
// The largest frame the header's 13-bit length can describe.
constexpr size_t kAdtsMaxFrameBytes = 8191;

struct AdtsConfig {
  int objectType = 2;       // MPEG-4 audio object type (2: AAC-LC)
  int sampleRateIndex = 0;  // ISO/IEC 14496-3 sampling-frequency index, 0..12
  int channelConfig = 1;
};

// The sampling-frequency index of a rate, -1 when the table has none.
int AdtsSampleRateIndex(int sampleRate);

// Reads an AudioSpecificConfig (object type with its escape, sampling index
// or the explicit 24-bit frequency, channel configuration). False when it
// is too short, or names what an ADTS header cannot carry (object types
// above 4, or a frequency outside the table).
bool ReadAudioSpecificConfig(const uint8_t* config, size_t size, AdtsConfig* out);

// The header of a frame of `payloadBytes` raw bytes; false, with nothing
// written, when the frame would not fit the length field.
bool WriteAdtsHeader(const AdtsConfig& config, size_t payloadBytes, uint8_t (&header)[kAdtsHeaderBytes]);

}  // namespace VEX_Common_Player
