#pragma once
// Runs every bitstream parser of the player core over one input, as a fuzz
// loop or a fuzzer hands it in. Nothing is checked here but memory safety
// (under a sanitizer) and the parsers' own invariants; a broken invariant
// aborts. Returns how many of the parsers accepted the input.
#include <cstddef>
#include <cstdint>

int FuzzBitstreamParsers(const uint8_t* data, size_t size);
