/*
 * Finds a kept file by the hash of its recipe plus the output's extension, and runs make() on a
 * miss. Errors while keeping the result are ignored, since the output already exists.
 */
#include "vexor/testsupport/kept_media.h"

#include <unistd.h>

#include <filesystem>

namespace vextest {

bool MakeOnce(const std::string& recipe, const std::string& output, const std::function<bool()>& make) {
  namespace fs = std::filesystem;
  const fs::path folder = VEXOR_TEST_MEDIA_FOLDER;
  const fs::path kept =
      folder / (std::to_string(std::hash<std::string>{}(recipe)) + fs::path(output).extension().string());
  std::error_code error;
  if (fs::copy_file(kept, output, fs::copy_options::overwrite_existing, error)) return true;
  if (!make()) return false;
  fs::create_directories(folder, error);
  // The process id keeps tests running side by side from writing the same partial file.
  const fs::path partial = kept.string() + ".part" + std::to_string(::getpid());
  if (fs::copy_file(output, partial, fs::copy_options::overwrite_existing, error)) fs::rename(partial, kept, error);
  fs::remove(partial, error);
  return true;
}

}  // namespace vextest
