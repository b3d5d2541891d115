#include "zip_extract.h"

#include <vexor/base/folders.h>

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr unsigned kMadeByUnix = 3;
constexpr unsigned long kMethodStored = 0;
constexpr unsigned long kMethodDeflate = 8;
// Deflate cannot expand a byte of input into more than 1032 bytes of output
// (a 258-byte match costs at least two bits after the first block).
constexpr ZPOS64_T kDeflateMaxRatio = 1032;
constexpr ZPOS64_T kDeflateSlackBytes = 64;

// What an archive's entries may still inflate to: entries that do not
// share their bytes hold at most the archive's own bytes between them, so
// entries pointing at the same compressed bytes over and over cannot
// multiply the output.
struct OutputBudget {
  ZPOS64_T archiveBytes = 0;
  ZPOS64_T remaining = 0;
};

// An entry's stated sizes must fit what the archive holds: the compressed
// bytes lie inside the file, the output is no more than they can inflate to
// and fits what the archive's budget has left. The reader stops at the
// stated size, so a bomb stating less than it inflates to ends as a CRC
// failure.
bool EntrySizesPlausible(const unz_file_info64& info, OutputBudget* budget) {
  if (info.compressed_size > budget->archiveBytes) return false;
  bool plausible = false;
  if (info.compression_method == kMethodStored) plausible = info.uncompressed_size == info.compressed_size;
  if (info.compression_method == kMethodDeflate)
    plausible = info.uncompressed_size <= info.compressed_size * kDeflateMaxRatio + kDeflateSlackBytes;
  if (!plausible || info.uncompressed_size > budget->remaining) return false;
  budget->remaining -= info.uncompressed_size;
  return true;
}

ZPOS64_T ArchiveBytes(const std::string& archive) {
  struct stat info{};
  return ::stat(archive.c_str(), &info) == 0 && info.st_size > 0 ? static_cast<ZPOS64_T>(info.st_size) : 0;
}

std::vector<std::string> SplitEntryName(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : name) {
    if (c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Makes each folder of `parts` (all but the last when `lastIsFile`) below
// `destination`, refusing a component that exists as anything but a folder.
bool MakeEntryFolders(const std::string& destination, const std::vector<std::string>& parts, size_t count) {
  std::string path = destination;
  for (size_t i = 0; i < count; ++i) {
    if (parts[i].empty()) continue;
    path += "/" + parts[i];
    if (::mkdir(path.c_str(), 0755) == 0) continue;
    struct stat info{};
    if (errno != EEXIST || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

bool WriteCurrentEntry(unzFile zip, const std::string& path, mode_t mode) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  bool ok = fd >= 0;
  char buffer[65536];
  while (ok) {
    const int read = unzReadCurrentFile(zip, buffer, sizeof(buffer));
    if (read < 0) ok = false;
    if (read <= 0) break;
    for (int done = 0; ok && done < read;) {
      const ssize_t written = ::write(fd, buffer + done, static_cast<size_t>(read - done));
      if (written <= 0) ok = false;
      else done += static_cast<int>(written);
    }
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  // The CRC check happens when the entry is closed.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool ExtractCurrentEntry(unzFile zip, const std::string& destination, OutputBudget* budget, std::string* name) {
  unz_file_info64 info{};
  char stored[4096];
  if (unzGetCurrentFileInfo64(zip, &info, stored, sizeof(stored), nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  *name = std::string(stored, info.size_filename < sizeof(stored) ? info.size_filename : sizeof(stored) - 1);
  if (!vexbase::IsSafeRelativePath(*name)) return false;
  if (!EntrySizesPlausible(info, budget)) return false;
  const bool unix = (info.version >> 8) == kMadeByUnix;
  const mode_t unixMode = static_cast<mode_t>(info.external_fa >> 16);
  const bool folder = name->back() == '/';
  if (unix && (unixMode & S_IFMT) != 0 && (unixMode & S_IFMT) != (folder ? S_IFDIR : S_IFREG)) return false;
  const std::vector<std::string> parts = SplitEntryName(*name);
  if (folder) return MakeEntryFolders(destination, parts, parts.size());
  if (!MakeEntryFolders(destination, parts, parts.size() - 1)) return false;
  const mode_t mode = unix && (unixMode & 0777) ? (unixMode & 0755) | 0600 : 0644;
  return WriteCurrentEntry(zip, destination + "/" + *name, mode);
}

}  // namespace

bool ExtractZipArchive(const std::string& destination, const std::string& archive,
                       const std::function<void(const std::string&)>& failed) {
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return false;
  OutputBudget budget;
  budget.archiveBytes = ArchiveBytes(archive);
  budget.remaining = budget.archiveBytes * kDeflateMaxRatio + kDeflateSlackBytes;
  unz_global_info64 global{};
  bool allExtracted = true;
  bool ok = unzGetGlobalInfo64(zip, &global) == UNZ_OK;
  for (ZPOS64_T index = 0; ok && index < global.number_entry; ++index) {
    if (index > 0 && unzGoToNextFile(zip) != UNZ_OK) return unzClose(zip), false;
    std::string name;
    if (!ExtractCurrentEntry(zip, destination, &budget, &name)) {
      failed(name);
      allExtracted = false;
    }
  }
  unzClose(zip);
  return ok && allExtracted;
}
