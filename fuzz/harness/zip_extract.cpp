// A package archive as the installer and the update installer unpack it:
// any bytes as the archive, extracted into an empty folder of its own.
// Nothing may be written beside that folder (names that leave it, links),
// and no entry may be written larger than its archive can inflate to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_file.h"
#include "zip_extract.h"

namespace {

constexpr uintmax_t kDeflateMaxRatio = 1032;

uintmax_t TreeBytes(const std::string& folder) {
  uintmax_t total = 0;
  std::error_code error;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (item.is_symlink(error)) std::abort();  // no link is ever made
    if (item.is_regular_file(error)) total += item.file_size(error);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string parent = fuzz::MakeScratchFolder("unzip");
  const std::string archive = fuzz::WriteScratch("unzip.zip", data, size);
  const std::string destination = parent + "out";
  std::error_code ignored;
  std::filesystem::remove_all(parent, ignored);
  std::filesystem::create_directories(destination);
  ExtractZipArchive(destination, archive, [](const std::string&) {});
  for (const auto& item : std::filesystem::directory_iterator(parent)) {
    if (item.path().filename() != "out") std::abort();  // written beside the folder
  }
  if (TreeBytes(destination) > size * kDeflateMaxRatio + 64) std::abort();
  return 0;
}
