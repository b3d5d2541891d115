/*
 * Runs one blocking libcurl transfer per call and streams the body to a file or to a caller's
 * string. Download and Fetch choose the sink by setting path_ or body_, Perform sets up and runs
 * the handle, and libcurl hands each piece to OnData, which passes it to Write. The sink and the
 * byte count live in the object, so one object can run only one transfer at a time.
 */
#include "Network/file_download.h"

#include <curl/curl.h>

#include "vexor/curltls/tls_policy.h"

namespace qznet {

FileDownload::~FileDownload() {
  if (file_) std::fclose(file_);
}

int FileDownload::Download(const std::string& url, const std::string& path) {
  path_ = path;
  body_ = nullptr;
  return Perform(url);
}

int FileDownload::Fetch(const std::string& url, std::string* body) {
  body->clear();
  path_.clear();
  body_ = body;
  const int result = Perform(url);
  // The string belongs to the caller, so the pointer is not kept past the call.
  body_ = nullptr;
  return result;
}

int FileDownload::Perform(const std::string& url) {
  written_ = 0;
  CURL* handle = curl_easy_init();
  if (!handle) return kNoHandle;
  if (!vexcurltls::ApplyTlsPolicy(handle, caFile_)) {
    curl_easy_cleanup(handle);
    return kNoHandle;
  }
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &FileDownload::OnData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  const CURLcode result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  return static_cast<int>(result);
}

size_t FileDownload::OnData(char* data, size_t size, size_t count, void* self) {
  return static_cast<FileDownload*>(self)->Write(data, size * count) / (size ? size : 1);
}

size_t FileDownload::Write(const char* data, size_t bytes) {
  // Taking fewer bytes than offered makes libcurl abort the transfer. written_ never passes the
  // limit, so the subtraction cannot wrap.
  if (bytes > kMaxFileBytes - written_) return 0;
  if (body_) {
    body_->append(data, bytes);
    written_ += bytes;
    return bytes;
  }
  if (!file_) file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) return 0;
  const size_t written = std::fwrite(data, 1, bytes, file_);
  std::fflush(file_);
  written_ += written;
  return written;
}

}  // namespace qznet
