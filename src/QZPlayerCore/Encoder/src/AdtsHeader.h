#pragma once
// The 7-byte ADTS header (MPEG-4, no CRC, AAC LC) that precedes each raw
// AAC frame in the recorders' audio.
#include <cstdint>

constexpr uint32_t kAdtsHeaderBytes = 7;
// The header's 13-bit frame length, header included.
constexpr uint32_t kAdtsMaxFrameBytes = (1u << 13) - 1;

// The sampling-frequency index of an AAC rate; -1 for any other rate.
int32_t AdtsFrequencyIndex(uint32_t sampleRate);
// Writes the header for a raw frame of `payloadBytes`. False when the
// frame does not fit the header's 13-bit length or the parameters have no
// ADTS code.
bool WriteAdtsHeader(uint8_t* out, uint32_t sampleRate, uint32_t channels, uint32_t payloadBytes);
