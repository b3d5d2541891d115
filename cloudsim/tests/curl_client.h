#pragma once
// A small libcurl client for the simulator's tests: one transfer per call,
// TLS verification on, trusting the simulator's CA file when given.
#include <string>
#include <vector>

namespace cloudsim::testing {

struct HttpOptions {
  std::string caFile;           // CA to trust; empty trusts nothing extra
  bool acceptCompressed = false;
  bool followRedirects = false;
  long timeoutSeconds = 10;
  std::string contentType;      // for posts; empty gives libcurl's default
  std::vector<std::string> headerLines;  // further request headers ("Name: value")
  // A method of its own: "POST" with HttpGet posts without a body or its
  // length, as `curl -X POST` does.
  std::string method;
};

struct HttpResult {
  int curlCode = -1;    // CURLcode, 0 on success
  long status = 0;      // HTTP status
  std::string body;     // decoded body
  std::string headers;  // raw response headers
};

HttpResult HttpGet(const std::string& url, const HttpOptions& options = {});
HttpResult HttpPost(const std::string& url, const std::string& body,
                    const HttpOptions& options = {});

}  // namespace cloudsim::testing
