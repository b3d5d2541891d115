// A side file's index as the composer reads it back after a download: any
// bytes, read entry by entry. Each entry must survive being written and read
// again unchanged, and the paths made from a record of any bytes must stay
// inside the record's folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_file.h"
#include "records/side_files.h"
#include "vexor/base/text.h"

namespace {

// Every side path is the record's folder followed by one name: the folder
// is the record's own (it may hold "/../" like any path), the name never
// leads out of it.
void CheckPathsOfRecord(const uint8_t* data, size_t size) {
  DownloadRecord record{};
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
  const std::string folder = vexbase::FieldText(record.achSavePath);
  const netlet::SidePaths paths = netlet::SidePathsOf(record);
  for (const std::string* path : {&paths.video, &paths.videoIndex, &paths.g711, &paths.aac, &paths.mp4}) {
    if (path->compare(0, folder.size(), folder) != 0) std::abort();
    const std::string name = path->substr(folder.size());
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteScratch("index", data, size);
  netlet::UniqueFile index(std::fopen(path.c_str(), "rb"));
  if (!index) std::abort();
  MediaIndexEntry entry{};
  while (netlet::ReadIndexEntry(index.get(), &entry)) {
    uint8_t bytes[netlet::kIndexEntryBytes];
    netlet::EncodeIndexEntry(entry, bytes);
    const MediaIndexEntry back = netlet::DecodeIndexEntry(bytes);
    if (back.kind != entry.kind || back.keyFrame != entry.keyFrame || back.frameIndex != entry.frameIndex ||
        back.offset != entry.offset || back.size != entry.size || back.timestamp != entry.timestamp)
      std::abort();
  }
  CheckPathsOfRecord(data, size);
  return 0;
}
