/*
 * Feeds one input to the parsers in turn: the SPS search and the parsers behind it, the same
 * parsers on the raw bytes, the overlay SEI parser, both ways of removing emulation bytes, and the
 * bit readers. The helpers abort on a broken invariant and otherwise report whether a parser
 * accepted the data.
 */
#include "parser_fuzz_entry.h"

#include <cstdlib>
#include <vector>

#include "playercore/bitstream.h"
#include "playercore/sei_overlay.h"
#include "playercore/spsparser.h"

namespace {

// Aborts in builds with NDEBUG too, where assert would vanish.
void Require(bool condition) {
  if (!condition) std::abort();
}

int ParseFoundSps(const uint8_t* data, size_t size, bool isH264) {
  size_t spsSize = 0;
  uint8_t* copy = nullptr;
  if (find_sps(data, size, isH264, &spsSize, &copy) != kSpsFound) return 0;
  Require(spsSize <= size);
  int width = 0;
  int height = 0;
  const int result = isH264 ? parseH264Sps(copy, spsSize, &width, &height) : parseHevcSps(copy, spsSize, &width, &height);
  // The copy is released before the result is looked at, so a rejected SPS does not leak.
  freeSps(&copy);
  if (result != kSpsParsed) return 0;
  Require(width > 0 && height > 0);
  return 1;
}

void ReadCodes(const uint8_t* data, size_t size) {
  size_t pos = 0;
  // The position counts bits, and the loop ends only if the reads move it forward.
  while (pos < size * 8) {
    readUe(data, size, &pos);
    readSe(data, size, &pos);
    readBits(data, size, &pos, 64);
  }
}

}  // namespace

int FuzzBitstreamParsers(const uint8_t* data, size_t size) {
  int accepted = ParseFoundSps(data, size, true) + ParseFoundSps(data, size, false);
  int width = 0;
  int height = 0;
  accepted += parseH264Sps(data, size, &width, &height) == kSpsParsed;
  accepted += parseHevcSps(data, size, &width, &height) == kSpsParsed;
  SeiOverlayInfo info{};
  if (parseOverlaySei(data, size, &info) != kSeiNotOverlay) {
    Require(info.count <= kSeiOverlayMaxBoxes);
    ++accepted;
  }
  std::vector<uint8_t> copy(size);
  const size_t kept = removeEmulationPrevention(copy.data(), data, size);
  size_t inPlace = size;
  // The second remover overwrites its input, so it gets its own copy; both must keep the same
  // number of bytes.
  std::vector<uint8_t> same(data, data + size);
  removeEmulationPreventionInPlace(same.data(), &inPlace);
  Require(kept == inPlace);
  ReadCodes(data, size);
  NalBitReader reader(data, size);
  while (!reader.overrun()) reader.ue();
  return accepted;
}
