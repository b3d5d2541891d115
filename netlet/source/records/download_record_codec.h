#pragma once
// DownloadRecord as the bytes of DownloadRecord.db: version 3.1 records of
// 4392 bytes are written and read field by field (little-endian); version
// 3.0 records of 4360 bytes are read and converted.
#include <cstdint>
#include <string>

#include "netlet/netlet.h"

namespace netlet {

constexpr size_t kListHeaderBytes = 32;
constexpr size_t kRecord31Bytes = 4392;
constexpr size_t kRecord30Bytes = 4360;
constexpr char kListHeader31[] = "Download Record Version 3.1";
constexpr char kListHeader30[] = "Download Record Version 3.0";

// The 32-byte header of a 3.1 file.
std::string ListHeader31();
std::string EncodeRecord31(const DownloadRecord& record);
DownloadRecord DecodeRecord31(const uint8_t* bytes);
DownloadRecord DecodeRecord30(const uint8_t* bytes);

}  // namespace netlet
