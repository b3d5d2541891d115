#pragma once
// The per-user key that seals stored passwords: 32 random bytes in a file
// beside the database, readable by its owner only.
#include <array>
#include <cstdint>
#include <string>

#include "vexor/recdb/recdb_error.h"

namespace vexrecdb {

inline constexpr size_t kKeyBytes = 32;
using Key = std::array<uint8_t, kKeyBytes>;

RecdbError ReadKeyFile(const std::string& path, Key& key, std::string& why);

// Creates the key file with a fresh random key unless one exists already.
// The file appears complete or not at all, so a concurrent reader never sees
// a partial key and two creators agree on one key.
RecdbError CreateKeyFile(const std::string& path, std::string& why);

}  // namespace vexrecdb
