// DownloadRecord.db as netlet finds it in the user's folder: a header and
// records of either layout, any bytes. The list is loaded (a file that is
// no list is set aside), saved as 3.1 and loaded again; the second load
// must give the same number of records the first one gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/download_list_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz::MakeScratchFolder("records");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  fuzz::WriteScratch("records/" + std::string(netlet::kListFileName), data, size);
  std::vector<DownloadRecord> list;
  if (netlet::LoadListFile(folder, &list) != netlet::ListLoad::kLoaded) return 0;
  if (!netlet::SaveListFile(folder, list)) return 0;
  std::vector<DownloadRecord> again;
  if (netlet::LoadListFile(folder, &again) != netlet::ListLoad::kLoaded || again.size() != list.size()) std::abort();
  return 0;
}
