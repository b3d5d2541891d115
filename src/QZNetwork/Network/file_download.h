#pragma once
// Fetches one URL into one local file, or into memory, with libcurl, under
// the transport policy (vexcurltls::ApplyTlsPolicy): verification always
// on, http and https only; the trust anchors are the given CA file, or the
// system's when it is empty. The file is created only when the first
// data arrives, so a transfer that received nothing leaves an older file
// untouched.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace qznet {

class FileDownload {
 public:
  static constexpr long kConnectTimeoutSeconds = 10;
  static constexpr long kTransferTimeoutSeconds = 10;
  // The one file fetched, the entry-server list, is a few kilobytes, and
  // its reader takes it into memory whole: a body past this fails the
  // transfer (its result is the transport library's write error, 23).
  static constexpr uint64_t kMaxFileBytes = 1u << 20;
  // The result when no transfer handle with the transport policy could be
  // made.
  static constexpr int kNoHandle = 2;

  explicit FileDownload(std::string caFile = {}) : caFile_(std::move(caFile)) {}
  ~FileDownload();
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  // The transfer's result code: 0 success. A status of 400 or above counts
  // as a failure, so an error page never replaces the file.
  int Download(const std::string& url, const std::string& path);
  // The same into `body` (emptied first), which needs no disk.
  int Fetch(const std::string& url, std::string* body);

 private:
  int Perform(const std::string& url);
  static size_t OnData(char* data, size_t size, size_t count, void* self);
  size_t Write(const char* data, size_t bytes);

  std::string caFile_;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string* body_ = nullptr;  // the memory a Fetch fills, else null
  uint64_t written_ = 0;
};

}  // namespace qznet
