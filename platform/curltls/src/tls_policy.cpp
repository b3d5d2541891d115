/*
 * Puts the scheme, verification and trust options on one libcurl easy handle and folds the answers
 * into a single bool.
 */
#include "vexor/curltls/tls_policy.h"

#include <curl/curl.h>

namespace vexcurltls {

namespace {
constexpr char kAllowedProtocols[] = "http,https";
}  // namespace

bool ApplyTlsPolicy(CURL* handle, const std::string& caFile) {
  if (handle == nullptr) return false;
  bool taken = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
  // The call stands before `&& taken` so that it runs even after an earlier refusal, while a false
  // stays false.
  taken = curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK && taken;
  taken = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK && taken;
  taken = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK && taken;
  if (!caFile.empty()) taken = curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK && taken;
  return taken;
}

}  // namespace vexcurltls
