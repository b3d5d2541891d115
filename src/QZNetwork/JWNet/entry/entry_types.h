#pragma once
// The records of the entry session's tables and the interface that receives
// the result of an entry query.
#include <cstdint>
#include <map>
#include <string>

#include "dc_key.h"
#include "codec/entry_messages.h"

namespace qznet {

struct TokenRecord {
  uint32_t group = 0;
  std::string userName;
  TokenBlob token;
};

// Purpose and arguments are the caller's and come back with the answer.
struct QueryRecord {
  std::string userName;
  TokenBlob token;
  uint32_t purpose = 0;
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t third = 0;
  uint32_t createdTick = 0;
  uint32_t answeredTick = 0;
};

struct EndpointStats {
  uint32_t firstSendTick = 0;
  uint32_t firstReplyTick = 0;
  uint32_t lastSendTick = 0;
  uint32_t lastReplyTick = 0;
  uint32_t sendCount = 0;
  uint32_t replyCount = 0;
};

using EndpointStatsMap = std::map<EntryEndpoint, EndpointStats>;

class IEntrySink {
 public:
  virtual ~IEntrySink() = default;
  virtual void OnQueryDevcie(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response,
                             uint32_t purpose, uint32_t first, uint32_t second, uint32_t third) = 0;
};

}  // namespace qznet
