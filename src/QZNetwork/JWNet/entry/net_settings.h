#pragma once
// Settings the library shares with the service, read from the service
// settings file (vexbase::ServiceSettingsPath). A missing file or key gives
// the default.
#include <cstdint>
#include <string>

namespace qznet {

struct NetSettings {
  // Section [service].
  // entry_list_key: the 8-byte DES key of the entry server list.
  std::string entryListKey = "Tavik507";
  // entry_list_base_url: the list server used when the host gives none.
  std::string entryListBaseUrl = "https://127.0.0.1";
  // ca_file: extra trust anchors for TLS; empty uses the system's.
  std::string caFile;

  static NetSettings Load();
};

}  // namespace qznet
