#pragma once
// Picture size out of the sequence parameter set of an H.264 or H.265
// access unit in Annex-B form, for renderers that size their surfaces before
// a decoder has run.
#include <cstddef>
#include <cstdint>

// Results of find_sps.
constexpr int kSpsFound = 0;
constexpr int kSpsNotFound = 1;

// Results of parseH264Sps and parseHevcSps.
constexpr int kSpsParsed = 0;
constexpr int kSpsEmpty = 1;  // null or too short
// H.264: the unit is not an SPS.
constexpr int kH264SpsNotSps = 2;
// H.264: a value outside its range (a reserved value or a count that cannot
// be), or the SPS ends before the picture size was read.
constexpr int kH264SpsInvalid = 3;
// H.265: more than 7 sub-layers; SPS id above 15; chroma format above 3.
constexpr int kHevcSpsTooManySubLayers = 2;
constexpr int kHevcSpsBadId = 3;
constexpr int kHevcSpsBadChroma = 4;
// H.265: the SPS ends before the picture size was read, or the size is not
// one a picture can have.
constexpr int kHevcSpsInvalid = 5;

// Finds the first SPS behind a four-byte start code (00 00 00 01) and hands
// out a copy of it, start code included, up to the next four-byte start
// code or the end of the buffer. kSpsFound with *outCopy (to be freed with
// freeSps; null when memory ran out) and *outSize; kSpsNotFound otherwise.
int find_sps(const uint8_t* buffer, size_t length, bool isH264, size_t* outSize, uint8_t** outCopy);
void freeSps(uint8_t** copy);

// Both take a copy made by find_sps (start code included) and give the
// displayed picture size (cropping and conformance window applied).
int parseH264Sps(const uint8_t* sps, size_t size, int* width, int* height);
int parseHevcSps(const uint8_t* sps, size_t size, int* width, int* height);
