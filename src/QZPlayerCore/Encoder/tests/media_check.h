#pragma once
// Test media made in memory, and FFmpeg's decoders reading back what the
// encoders wrote.
#include <cstdint>
#include <string>
#include <vector>

// A sine tone as interleaved signed 16-bit PCM bytes.
std::vector<uint8_t> ToneBytes(uint32_t sampleRate, uint32_t channels, uint32_t samplesPerChannel, double hz);

// The first channel of every frame FFmpeg's AAC decoder makes of an ADTS
// stream (split by FFmpeg's own parser); `frames` gets the count.
std::vector<float> DecodeAdts(const std::vector<uint8_t>& adts, int* frames, int* sampleRate, int* channels);

// A moving gradient of `width` x `height` in planar YUV 4:2:0.
struct YuvPicture {
  int width;
  int height;
  std::vector<uint8_t> planes[3];
  int lineSizes[3];
};
YuvPicture GradientPicture(int width, int height, int index);

struct DecodedPicture {
  int width;
  int height;
  bool key;
};
// Decodes H.264 packets in order (Annex B), draining at the end.
std::vector<DecodedPicture> DecodeH264(const std::vector<std::string>& packets);
