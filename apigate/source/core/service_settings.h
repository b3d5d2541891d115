#pragma once
// Settings the service shares with the client, read from the service
// settings file (vexbase::ServiceSettingsPath).
#include <string>

// The application key the domain list is signed with when the file names
// none.
inline constexpr char kDefaultAppKey[] = "5f1d3c8a9b2e4d7f6a0c1e3b5d7f9a2c";
// The application number and the 9-byte signing key of the cloud-storage
// token when the file names none.
inline constexpr char kDefaultCloudAppNumber[] = "100168";
inline constexpr char kDefaultCloudSignKey[] = "vx9Kc2m7Q";

struct ServiceSettings {
  std::string caFile;  // extra trust anchors for TLS; empty: the system's
  // Base address of the domain service ("https://host[:port]"); no host is
  // built in, so without the setting the domain list cannot be fetched.
  std::string domainService;
  std::string appKey = kDefaultAppKey;
  std::string cloudAppNumber = kDefaultCloudAppNumber;  // [cloud_storage] app_number
  std::string cloudSignKey = kDefaultCloudSignKey;      // [cloud_storage] sign_key
  // Base address of the cloud file storage's API ([upyun] api_host); no
  // host is built in, so without the setting nothing can be uploaded.
  std::string storageApiHost;
  // Base address of the store-duty plan service ([service]
  // plan_service_base_url), which the domain table does not hold; no host is
  // built in. A trailing '/' is dropped.
  std::string planServiceBaseUrl;
  // Base address of the GB28181 service ([service] gb28181_base_url), which
  // the domain table does not hold either; without the setting it is the
  // domain service's host, which serves the GB28181 paths too. A trailing
  // '/' is dropped.
  std::string gb28181BaseUrl;
  // How long a request may take whole, in milliseconds ([service]
  // request_limit_ms); 0 (absent or not a number) keeps the transport's
  // own limit.
  int32_t requestLimitMs = 0;
};

// Reads the file now; a missing file gives the defaults.
ServiceSettings LoadServiceSettings();
