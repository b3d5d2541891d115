/*
 * Loads, measures and saves picture files. Reading judges the format by the leading bytes, while
 * saving goes by the extension of the path. Both then hand over to the JPEG or PNG codec, and an
 * unknown format makes the call fail. Saving goes through WriteFileReplacing, which puts a
 * finished temporary file in place of the target.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include "codecs.h"

namespace vexgfx {
namespace {

// A file that cannot be opened gives no value, while an empty file gives an empty vector; callers
// treat the two separately.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string LowerExtension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder, so "a.b/pic" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  // The cast matters because tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The mode open(O_CREAT, 0666) would give a new file: the process's umask
// decides (the client keeps its data folder private).
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The value is octal: a mask of 0022 turns 0666 into 0644. It is read from here because
    // calling umask() would change the mask for the whole process.
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 0644;
}

// Writes next to the target and renames over it, so that readers never see
// a half-written picture and a failure keeps the old file.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
  // An empty buffer counts as failure, so the existing file is left alone.
  if (bytes.empty()) return false;
  // The temporary name shares the target's folder, since rename works within one file system.
  // mkstemp replaces the six X characters in this string, so temp then holds the real name.
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked, so the loop continues from what was written. On an
    // error it stops, and the size check below reports the failure.
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += size_t(n);
  }
  // The data is flushed before the rename, so that the new name does not appear ahead of its
  // contents.
  bool ok = written == bytes.size() && fsync(fd) == 0;
  // close stands first so that it runs even when writing has failed; otherwise the descriptor
  // would leak.
  ok = (close(fd) == 0) && ok;
  // mkstemp makes the file private; a replaced picture keeps its old mode,
  // a new one gets what the umask allows.
  struct stat old {};
  mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  ok = ok && chmod(temp.c_str(), mode) == 0 && std::rename(temp.c_str(), path.c_str()) == 0;
  // A failed step leaves the target as it was, and the temporary file is removed.
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

ImageFormat DetectImageFormat(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested before the bytes are read, so short or empty data gives Unknown without
  // reading past its end.
  if (size >= 8 && std::equal(kPng, kPng + 8, data)) return ImageFormat::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

ImageFormat FormatForPath(const std::string& path) {
  std::string ext = LowerExtension(path);
  if (ext == "jpg" || ext == "jpeg") return ImageFormat::Jpeg;
  if (ext == "png") return ImageFormat::Png;
  return ImageFormat::Unknown;
}

std::optional<Surface> DecodeImage(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  // The content decides, so a JPEG stored under a png name still decodes.
  switch (DetectImageFormat(data, size)) {
    case ImageFormat::Jpeg: return DecodeJpeg(data, size);
    case ImageFormat::Png: return DecodePng(data, size);
    case ImageFormat::Unknown: break;
  }
  return std::nullopt;
}

std::optional<Surface> LoadImageFile(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  return DecodeImage(bytes->data(), bytes->size());
}

bool ReadImageFileSize(const std::string& path, int32_t* width, int32_t* height) {
  auto bytes = ReadWholeFile(path);
  if (!bytes || !width || !height) return false;
  // The size goes into locals first, so the caller's variables change just when it is known and
  // positive.
  int32_t w = 0, h = 0;
  bool ok = false;
  switch (DetectImageFormat(bytes->data(), bytes->size())) {
    case ImageFormat::Jpeg: ok = ReadJpegSize(bytes->data(), bytes->size(), &w, &h); break;
    case ImageFormat::Png: ok = ReadPngSize(bytes->data(), bytes->size(), &w, &h); break;
    case ImageFormat::Unknown: break;
  }
  if (!ok || w <= 0 || h <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

bool ImageFileWithinBound(const std::string& path) {
  int32_t width = 0, height = 0;
  // False also covers a file that cannot be read or has an unknown format, not just one that is
  // too large.
  return ReadImageFileSize(path, &width, &height) && ImageSizeWithinBound(width, height);
}

bool SaveJpeg(const Surface& surface, const std::string& path, int quality) {
  return WriteFileReplacing(path, EncodeJpeg(surface, quality));
}

bool SavePng(const Surface& surface, const std::string& path) {
  return WriteFileReplacing(path, EncodePng(surface));
}

// An extension other than jpg, jpeg or png writes nothing and returns false. The case of the
// letters does not matter.
bool SaveImage(const Surface& surface, const std::string& path) {
  switch (FormatForPath(path)) {
    case ImageFormat::Jpeg: return SaveJpeg(surface, path);
    case ImageFormat::Png: return SavePng(surface, path);
    case ImageFormat::Unknown: break;
  }
  return false;
}

}  // namespace vexgfx
