#pragma once
// Base64 text conversion with the standard alphabet and "=" fill, used for
// device identifiers, tokens and the entry server list.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qznet {

std::string Base64Encode(const uint8_t* bytes, size_t count);

// Decodes text into output. *outputLength gives the room in output and
// receives the decoded count, which is also returned. The room is zeroed
// first; room below (textLength + 3) / 4 * 3 bytes decodes nothing (0).
// Characters outside the alphabet count as 0; a group with "=" third gives
// one byte and ends, one with "=" fourth gives two bytes and ends, and a
// final group of fewer than four characters is ignored.
size_t Base64Decode(const char* text, size_t textLength, uint8_t* output,
                    size_t* outputLength);

}  // namespace qznet
