// cloudsim_chain_world: writes the world of a large chain for the simulator,
// the demonstration world with so many stores more (see
// cloudsim/chain_world.h).
//
//   cloudsim_chain_world --stores 2000 [--cameras 5] [--base FILE] --out FILE
#include "cloudsim/chain_world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMostStores = 100000;
constexpr int kMostCameras = 64;

// Gives 2, so that a caller can tell a wrong command line from a failed write, which exits with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: cloudsim_chain_world --stores N (1-%d) [--cameras K (1-%d, 5)] [--base WORLD] --out FILE\n",
               kMostStores, kMostCameras);
  return 2;
}

// Takes a whole decimal number from 1 to `most`; "12x", an empty text and 0 are refused and leave
// `count` as it was. A number too large for long comes back from strtol as the largest long and so
// fails the upper bound.
bool ReadCount(const char* text, int most, int* count) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > most) return false;
  *count = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  cloudsim::ChainWorldSize size;
  std::string base = std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json";
  std::string out;
  bool stores = false;
  // Takes options in pairs and stops before a last one without a value, which the check after the
  // loop catches.
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* option = argv[i];
    const char* value = argv[i + 1];
    if (std::strcmp(option, "--stores") == 0) {
      if (!ReadCount(value, kMostStores, &size.stores)) return Usage();
      stores = true;
    } else if (std::strcmp(option, "--cameras") == 0) {
      if (!ReadCount(value, kMostCameras, &size.camerasPerStore)) return Usage();
    } else if (std::strcmp(option, "--base") == 0) {
      base = value;
    } else if (std::strcmp(option, "--out") == 0) {
      out = value;
    } else {
      return Usage();
    }
  }
  // argc counts the program's name too, so whole pairs make it odd: `--stores 3 --out f` gives 5.
  if (argc % 2 == 0 || !stores || out.empty()) return Usage();
  std::string error;
  if (!cloudsim::WriteChainWorld(base, size, out, &error)) {
    std::fprintf(stderr, "cloudsim_chain_world: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d stores of %d cameras added to %s\n", out.c_str(), size.stores, size.camerasPerStore,
              base.c_str());
  return 0;
}
