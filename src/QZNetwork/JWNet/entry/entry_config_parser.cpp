/*
 * Keeps the table of entry server groups filled from an encrypted list. UpdateConfig takes the
 * cached text while nothing is loaded, then downloads; both texts go through ParseConfig, which
 * decrypts and parses them and swaps in a new table only on success. The getters copy endpoints
 * out under the same lock, so callers hold nothing of the table itself. That lock does not cover
 * the fetch time and the failure flag, so updates must come from one thread at a time.
 */
#include "entry_config_parser.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include <json/json.h>

#include "net_settings.h"
#include "Network/file_download.h"
#include "codec/base64.h"
#include "codec/des_variant.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"
#include "vexor/base/folders.h"
#include "vexor/base/json_number.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr uint32_t kRetryPauseMs = 200;
constexpr uint32_t kSettlePauseMs = 50;
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only a plain host name goes to the resolver; anything else in a list file
// (an empty text, a stray colon, blanks) is simply not an address.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '.';
    if (!allowed) return false;
  }
  return true;
}

// Blocks for the lookup and takes the first IPv4 address found, in network byte order; a failed
// lookup gives 0.
uint32_t ResolveHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
  const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

bool ReadJson(const std::string& text, Json::Value* root) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), root, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

std::string TextMember(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  return value.isString() ? value.asString() : std::string();
}
}  // namespace

bool EntryConfigParser::EntryGroupConfig::AddEndpoint(const std::string& domain, const std::string& ip,
                                                      const std::string& port) {
  // The ip is tried only when the domain gives no valid endpoint. An empty domain makes a text
  // such as ":8000", which ParseEndpoint does not split and IsHostName refuses.
  EntryEndpoint endpoint = ParseEndpoint(domain + ":" + port, true);
  if (!endpoint.IsValid()) endpoint = ParseEndpoint(ip + ":" + port, true);
  if (!endpoint.IsValid()) return false;
  endpoints_.insert(endpoint);
  return true;
}

EntryConfigParser::EntryConfigParser(const std::string& key) {
  std::memcpy(key_, key.data(), std::min(key.size(), sizeof(key_)));
}

EntryEndpoint EntryConfigParser::ParseEndpoint(const std::string& text, bool resolve) {
  EntryEndpoint endpoint;
  std::string host = text;
  const size_t colon = text.find(':');
  if (colon != std::string::npos && colon >= 1) {
    host = text.substr(0, colon);
    endpoint.port = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
  }
  in_addr parsed{};
  // kNoAddress marks text that is not a dotted IPv4 address. Only such text can go to the
  // resolver, so a literal address costs no lookup.
  endpoint.address = inet_pton(AF_INET, host.c_str(), &parsed) == 1 ? parsed.s_addr : kNoAddress;
  if (endpoint.address == kNoAddress && resolve && IsHostName(host)) endpoint.address = ResolveHost(host);
  return endpoint;
}

std::string EntryConfigParser::CachePath(const std::string& folder) {
  return folder.empty() ? std::string(kCacheFileName) : folder + "/" + kCacheFileName;
}

bool EntryConfigParser::UpdateConfig(const std::string& url, const std::string& folder, bool guarded) {
  const uint32_t now = VEX_Common_Player::vex_tick_count();
  if (guarded && fetchedBefore_) {
    // With a list in hand and the last download failed, the wait is 300000 ms; otherwise it is
    // 60000 ms, so a parser still without a list tries again after a minute. The unsigned
    // difference stays right when the tick count wraps.
    const uint32_t guard = (IsLoaded() && lastDownloadFailed_) ? kGuardAfterFailureMs : kGuardMs;
    if (now - lastFetchTick_ < guard) return IsLoaded();
  }
  // Stamped before the download, so failed and unguarded attempts start the guard time too.
  lastFetchTick_ = now;
  fetchedBefore_ = true;
  const std::string cachePath = CachePath(folder);
  // The cache comes before the network, so a good cached list serves even if the download fails.
  // Once a list is loaded the disk is not read again.
  if (!IsLoaded()) {
    const std::string cached = ReadWholeFile(cachePath);
    if (!cached.empty()) ParseConfig(cached);
  }
  // A second try follows only a failed or empty transfer. A text that arrives but does not parse
  // ends the loop, since TryDownload returns true for it.
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    if (TryDownload(url, cachePath)) break;
  }
  return IsLoaded();
}

// The list is fetched into memory and used from there, and it replaces the
// cache (written whole, through a temporary) only when it is complete and
// parses: a cut transfer or an error page never destroys the last good list,
// and a full disk does not keep the list from being used.
bool EntryConfigParser::TryDownload(const std::string& url, const std::string& cachePath) {
  FileDownload download(NetSettings::Load().caFile);
  std::string text;
  const int result = download.Fetch(url, &text);
  if (result != 0) {
    lastDownloadFailed_ = true;
    VEX_WARNING("EntryConfigParser::curldownload config file fail, statuscode(%d)", result);
    VEX_Common_Player::vex_sleep(kRetryPauseMs);
    return false;
  }
  lastDownloadFailed_ = false;
  VEX_Common_Player::vex_sleep(kSettlePauseMs);
  if (text.empty()) return false;
  // ParseConfig also returns false for an unchanged text, so its result cannot tell a bad list
  // from a repeated one. IsValidText asks instead whether this text is the last one parsed and was
  // good, and so has to come second.
  ParseConfig(text);
  if (!IsValidText(text)) {
    VEX_WARNING("EntryConfigParser::UpdateConfig-->downloaded list is not valid, cache kept");
  } else if (!vexbase::ReplaceFileContents(cachePath, text)) {
    VEX_WARNING("EntryConfigParser::UpdateConfig-->the list is used but not kept: %s was not written (%s)",
                cachePath.c_str(), std::strerror(errno));
  }
  return true;
}

bool EntryConfigParser::IsValidText(const std::string& text) {
  vex_AutoMutex guard(&lock_);
  return lastTextValid_ && text == lastText_;
}

std::string EntryConfigParser::DecryptList(const std::string& text) const {
  // Three bytes for every four characters, rounded up, plus 7 spare: 10 characters give 3 * 3 + 7
  // = 16. decodedLength goes in as this room and is then used as the decoded length.
  const size_t room = (text.size() + 3) / 4 * 3 + 7;
  std::vector<uint8_t> decoded(room, 0);
  size_t decodedLength = room;
  Base64Decode(text.data(), text.size(), decoded.data(), &decodedLength);
  std::vector<uint8_t> plain(room + 8, 0);
  DesDecryptEcb(decoded.data(), decodedLength, key_, plain.data());
  const char* begin = reinterpret_cast<const char*>(plain.data());
  // The text ends at the first zero byte, so what lies behind it does not reach the JSON parser;
  // without a zero, the buffer size bounds it.
  return std::string(begin, strnlen(begin, plain.size()));
}

bool EntryConfigParser::ParseConfig(const std::string& text) {
  vex_AutoMutex guard(&lock_);
  if (text == lastText_) return false;
  // Remembered before parsing, so a bad list is not decrypted again while the same text keeps
  // arriving. loaded_ is only ever set here: a later bad list leaves it and the groups standing.
  lastText_ = text;
  lastTextValid_ = ParseGroups(DecryptList(text));
  if (lastTextValid_) loaded_ = true;
  return lastTextValid_;
}

// The new table is built aside and replaces the old one only when every group
// holds an endpoint: a half-rebuilt table would change the group count and
// send devices to the wrong entry servers.
bool EntryConfigParser::ParseGroups(const std::string& json) {
  Json::Value root;
  if (!ReadJson(json, &root) || !root.isObject()) return false;
  for (const char* name : {"version", "date", "group_num", "groups"}) {
    if (!root.isMember(name)) return false;
  }
  // JsonCpp throws when a member is asked of a value that cannot have one, such as a group that is
  // a number; the catch turns that into a refused list.
  try {
    version_ = TextMember(root, "version");
    date_ = TextMember(root, "date");
    const Json::Value& groups = root["groups"];
    const Json::Value& count = root["group_num"];
    // group_num must equal the array's length: 3 with two groups refuses the list. A number that
    // does not fit gives an empty optional, which is unequal to every size.
    if (!groups.isArray() || !count.isIntegral() ||
        vexbase::JsonNumberAs<Json::ArrayIndex>(count.asDouble()) != groups.size()) {
      return false;
    }
    std::map<uint32_t, std::shared_ptr<EntryGroupConfig>> table;
    for (Json::ArrayIndex i = 0; i < groups.size(); ++i) {
      auto group = std::make_shared<EntryGroupConfig>();
      const Json::Value& config = groups[i]["config"];
      for (Json::ArrayIndex j = 0; config.isArray() && j < config.size(); ++j) {
        const Json::Value& entry = config[j];
        // A port beyond any integer refuses the list, as a port of the
        // wrong kind of value does.
        std::string port = "0";
        if (entry["port"].isIntegral()) {
          const std::optional<int64_t> number = vexbase::JsonNumberAs<int64_t>(entry["port"].asDouble());
          if (!number) return false;
          port = std::to_string(*number);
        }
        // An entry without a valid endpoint is skipped and refuses the list only if its group ends
        // up empty. Names are resolved here under the lock ParseConfig holds, so the getters wait
        // meanwhile.
        group->AddEndpoint(TextMember(entry, "domain"), TextMember(entry, "ip"), port);
      }
      if (group->Endpoints().empty()) return false;
      table[i] = group;
    }
    groups_.swap(table);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

size_t EntryConfigParser::GetGroupCount() {
  vex_AutoMutex guard(&lock_);
  return groups_.size();
}

// Adds to the set without clearing it. An unknown index leaves it as it was, so a caller passing
// an empty set sees an empty group.
void EntryConfigParser::GetGroup(uint32_t index, EndpointSet* out) {
  vex_AutoMutex guard(&lock_);
  const auto found = groups_.find(index);
  if (found == groups_.end()) return;
  out->insert(found->second->Endpoints().begin(), found->second->Endpoints().end());
}

void EntryConfigParser::GetAllEndpoints(EndpointSet* out) {
  vex_AutoMutex guard(&lock_);
  // Being a set, the result holds an endpoint once even if several groups list it.
  for (const auto& [index, group] : groups_) out->insert(group->Endpoints().begin(), group->Endpoints().end());
}

bool EntryConfigParser::IsLoaded() {
  vex_AutoMutex guard(&lock_);
  return loaded_;
}

std::string EntryConfigParser::Version() {
  vex_AutoMutex guard(&lock_);
  return version_;
}

std::string EntryConfigParser::Date() {
  vex_AutoMutex guard(&lock_);
  return date_;
}

}  // namespace qznet
