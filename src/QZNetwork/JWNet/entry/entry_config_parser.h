#pragma once
// The entry server list: downloaded from the list server, cached as
// entry_config.dat in the library's local folder, and parsed into numbered
// groups of endpoints. The file is base64 text of DES-encrypted JSON.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "codec/wire_types.h"
#include "mediakit/vex_mutex.h"

namespace qznet {

using EndpointSet = std::set<EntryEndpoint>;

class EntryConfigParser {
 public:
  static constexpr uint32_t kGuardMs = 60000;
  static constexpr uint32_t kGuardAfterFailureMs = 300000;
  static constexpr int kDownloadAttempts = 2;
  static constexpr const char* kCacheFileName = "entry_config.dat";

  class EntryGroupConfig {
   public:
    // domain + ":" + port first (with name resolution), then ip + ":" + port.
    bool AddEndpoint(const std::string& domain, const std::string& ip, const std::string& port);
    const EndpointSet& Endpoints() const { return endpoints_; }

   private:
    EndpointSet endpoints_;
  };

  // key: the DES key, at most 8 bytes used (shorter keys are zero-filled).
  explicit EntryConfigParser(const std::string& key);

  // Reads the cache while nothing is loaded, then downloads a fresh list
  // into the cache. Guarded updates download at most once per guard time.
  // Returns the loaded flag.
  bool UpdateConfig(const std::string& url, const std::string& folder, bool guarded);
  // Parses one list text; false (also for a text equal to the last one)
  // leaves the groups unchanged.
  bool ParseConfig(const std::string& text);

  size_t GetGroupCount();
  void GetGroup(uint32_t index, EndpointSet* out);
  void GetAllEndpoints(EndpointSet* out);
  bool IsLoaded();
  std::string Version();
  std::string Date();

  static std::string CachePath(const std::string& folder);
  // "host:port" to an endpoint; invalid (address 0) when it does not parse.
  static EntryEndpoint ParseEndpoint(const std::string& text, bool resolve);

 private:
  std::string DecryptList(const std::string& text) const;
  bool ParseGroups(const std::string& json);
  bool TryDownload(const std::string& url, const std::string& cachePath);
  bool IsValidText(const std::string& text);

  uint8_t key_[8] = {};
  VEX_Common_Player::vex_CMutex lock_;
  uint32_t lastFetchTick_ = 0;
  bool fetchedBefore_ = false;
  std::string lastText_;
  bool lastTextValid_ = false;
  std::string version_;
  std::string date_;
  std::map<uint32_t, std::shared_ptr<EntryGroupConfig>> groups_;
  bool loaded_ = false;
  bool lastDownloadFailed_ = false;
};

}  // namespace qznet
