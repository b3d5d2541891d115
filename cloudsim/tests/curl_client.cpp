/*
 * Runs one blocking HTTP transfer per call on a fresh libcurl handle, so no connection, cookie or
 * option carries over between calls. Both public functions go through Perform, which gathers body,
 * headers, status and curl code into one result.
 */
#include "curl_client.h"

#include <curl/curl.h>

namespace cloudsim::testing {
namespace {

// libcurl takes any return other than the full byte count as a write error and aborts the
// transfer.
size_t Append(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A null body leaves the default GET, while an empty string still posts with length 0. If no
// handle can be made, curlCode stays -1.
HttpResult Perform(const std::string& url, const std::string* body, const HttpOptions& options) {
  HttpResult result;
  CURL* curl = curl_easy_init();
  if (!curl) return result;
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
  if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
  if (options.acceptCompressed) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
  if (options.followRedirects) curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  if (!options.method.empty()) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, options.method.c_str());
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must outlive the transfer; the
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    if (!options.contentType.empty()) {
      headers = curl_slist_append(headers, ("Content-Type: " + options.contentType).c_str());
    }
  }
  for (const std::string& line : options.headerLines) headers = curl_slist_append(headers, line.c_str());
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  result.curlCode = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_cleanup(curl);
  // The handle refers to this list during the transfer, so it is freed only afterwards; null is
  // fine here.
  curl_slist_free_all(headers);
  return result;
}

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpOptions& options) {
  return Perform(url, nullptr, options);
}

HttpResult HttpPost(const std::string& url, const std::string& body, const HttpOptions& options) {
  return Perform(url, &body, options);
}

}  // namespace cloudsim::testing
