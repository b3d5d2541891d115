// H.264 and H.265 access units as a camera or a stream hands them to the
// player: the SPS search and both size parsers, the overlay SEI, the
// emulation-prevention removal and the bit readers, through the entry the
// player core's own fuzz loop runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "parser_fuzz_entry.h"

// The SEI parser traces every payload on standard output; libFuzzer reports
// on standard error, so the trace is dropped.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBitstreamParsers(data, size);
  return 0;
}
