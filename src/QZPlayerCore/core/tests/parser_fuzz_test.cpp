#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bit_writer.h"
#include "parser_fuzz_entry.h"
#include "playercore/sei_overlay.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Well-formed units to start from: mutations of them reach deep into the
// parsers, where random bytes would be turned away at the first check.
std::vector<Bytes> Seeds() {
  BitWriter h264;
  h264.u(8, 0x67).u(8, 244).u(8, 0).u(8, 40).ue(0).ue(3).u(1, 0).ue(0).ue(0).u(1, 0).u(1, 1);
  for (int i = 0; i < 12; ++i) {
    h264.u(1, 1);
    for (int j = 0; j < (i < 6 ? 16 : 64); ++j) h264.se(j % 3);
  }
  h264.ue(0).ue(1).u(1, 0).se(1).se(-1).ue(4).se(1).se(2).se(3).se(4).ue(2).u(1, 0).ue(119).ue(33).u(1, 0).u(1, 1);
  h264.u(1, 1).u(1, 1).ue(1).ue(2).ue(3).ue(4).u(1, 0);
  BitWriter hevc;
  hevc.u(8, 0x42).u(8, 1).u(4, 0).u(3, 6).u(1, 1).u(96, 0);
  for (int i = 0; i < 6; ++i) hevc.u(2, 3);
  hevc.u(4, 0);
  for (int i = 0; i < 6; ++i) hevc.u(64, 0).u(32, 0);
  hevc.ue(5).ue(3).u(1, 0).ue(1920).ue(1080).u(1, 1).ue(1).ue(2).ue(3).ue(4);

  Bytes sei = {0, 0, 0, 1, 0x06, 0x05, 0xFF, 0xFF, 0xFF, 0x63, 0x9a, 0xf1, 0x7e, 0x04, 0x41, 0xd1,
               0x4f, 0x7c, 0x97, 0xc1, 0x43, 0x26, 0x4f, 0x99, 0xaf, 0x5a};
  sei.push_back(40);
  sei.resize(sei.size() + sizeof(SeiOverlayInfo) - 1, 0x11);

  Bytes unit = {0, 0, 0, 1, 0x09, 0x10};
  const Bytes h264Sps = h264.AnnexB();
  const Bytes hevcSps = hevc.AnnexB();
  unit.insert(unit.end(), h264Sps.begin(), h264Sps.end());
  unit.insert(unit.end(), hevcSps.begin(), hevcSps.end());
  unit.insert(unit.end(), {0, 0, 0, 1, 0x68, 0xCE});
  return {h264Sps, hevcSps, sei, unit};
}

// Standard output goes nowhere while it lives: the SEI parser traces every
// payload there, and the loop would flood the test log.
class QuietStdout {
 public:
  QuietStdout() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

Bytes Mutate(Bytes input, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    const size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 5) {
      case 0:
        if (!input.empty()) input[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      case 1:
        if (!input.empty()) input[at] = static_cast<uint8_t>(random());
        break;
      case 2:
        input.resize(at);  // cut
        break;
      case 3:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), {0, 0, 3});
        break;
      default:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random() % 2 ? 0xFF : 0));
        break;
    }
  }
  return input;
}

TEST(ParserFuzzTest, DamagedUnitsNeverReadOutsideTheirBuffers) {
  std::mt19937 random(20261215);
  const std::vector<Bytes> seeds = Seeds();
  constexpr int kRounds = 100000;
  int acceptedRounds = 0;
  const QuietStdout quiet;
  for (int round = 0; round < kRounds; ++round) {
    const Bytes& seed = seeds[static_cast<size_t>(round) % seeds.size()];
    // Each input in an allocation of exactly its size, so the sanitizer
    // sees a read one byte past it.
    const Bytes mutated = Mutate(seed, random);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[mutated.size()]);
    std::memcpy(exact.get(), mutated.data(), mutated.size());
    acceptedRounds += FuzzBitstreamParsers(exact.get(), mutated.size()) > 0;
  }
  // The mutations reach past the first checks: some inputs still parse,
  // most do not.
  EXPECT_GT(acceptedRounds, kRounds / 20);
  EXPECT_LT(acceptedRounds, kRounds);
}

}  // namespace
