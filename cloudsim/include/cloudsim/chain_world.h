#pragma once
// A world of a large chain: a base world (the demonstration world) with
// `stores` more stores, `camerasPerStore` one-channel cameras each, in a
// region of its own with a city group for every 50 stores. The cameras
// stream the base world's device media; the stream servers serve many
// cameras each, so a chain of thousands of cameras needs a handful of
// servers. Read by the simulator like any world file.
#include <string>

namespace cloudsim {

struct ChainWorldSize {
  int stores = 2000;
  int camerasPerStore = 5;
};

// Writes the world to `outFile`; false with *error when the base world cannot
// be read or the file cannot be written.
bool WriteChainWorld(const std::string& baseFile, const ChainWorldSize& size, const std::string& outFile,
                     std::string* error);

}  // namespace cloudsim
