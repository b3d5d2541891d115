#pragma once
// Writing of ZIP archives (deflate, entries made on Unix with their modes):
// the build's payload tool and the tests' archives.
#include <sys/types.h>

#include <string>

class ZipArchiveWriter {
 public:
  explicit ZipArchiveWriter(const std::string& path);
  ~ZipArchiveWriter();
  ZipArchiveWriter(const ZipArchiveWriter&) = delete;
  ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

  bool IsOpen() const { return zip_ != nullptr; }
  // `type` is the file-type bits of the entry's Unix mode (S_IFREG, S_IFDIR,
  // S_IFLNK); a folder's name ends with '/'.
  bool Add(const std::string& name, const std::string& bytes, mode_t mode = 0644, mode_t type = 0100000);
  bool AddFolder(const std::string& name);
  // Closes the archive; false when any entry or the directory failed.
  bool Close();

 private:
  void* zip_ = nullptr;
  bool ok_ = true;
};
