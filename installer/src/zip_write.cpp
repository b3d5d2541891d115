/*
 * Writes a ZIP archive through minizip, one whole entry per Add call. A failed entry is remembered
 * in ok_, so a caller may ignore single results and judge the archive by Close.
 */
#include "zip_write.h"

#include <minizip/zip.h>
#include <sys/stat.h>

namespace {
constexpr unsigned kZipMadeByUnix = (3u << 8) | 20u;
}

ZipArchiveWriter::ZipArchiveWriter(const std::string& path) : zip_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {}

// The result is lost here; call Close first to learn it.
ZipArchiveWriter::~ZipArchiveWriter() { Close(); }

bool ZipArchiveWriter::Add(const std::string& name, const std::string& bytes, mode_t mode, mode_t type) {
  if (!zip_) return false;
  zip_fileinfo info{};
  // The Unix mode sits in the upper 16 bits: a 0755 folder gives 0x41ED0000, then 0x10, the DOS
  // folder flag.
  info.external_fa = static_cast<uLong>((type | (mode & 07777)) & 0xFFFF) << 16;
  if (type == S_IFDIR) info.external_fa |= 0x10;
  const int opened = zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                             bytes.empty() ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                             Z_DEFAULT_STRATEGY, nullptr, 0, kZipMadeByUnix, 0, 0);
  bool ok = opened == ZIP_OK;
  if (ok && !bytes.empty()) ok = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  if (opened == ZIP_OK && zipCloseFileInZip(zip_) != ZIP_OK) ok = false;
  ok_ = ok_ && ok;
  return ok;
}

bool ZipArchiveWriter::AddFolder(const std::string& name) { return Add(name, "", 0755, S_IFDIR); }

// A second call returns false, even after a successful first.
bool ZipArchiveWriter::Close() {
  if (!zip_) return false;
  const bool closed = zipClose(zip_, nullptr) == ZIP_OK;
  zip_ = nullptr;
  return closed && ok_;
}
