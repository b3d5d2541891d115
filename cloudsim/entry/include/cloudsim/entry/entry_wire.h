#pragma once
// The simulator's own reading and writing of the entry query pair of the
// device-stream protocol: six-byte header, field mask and options, groups in
// ascending bit order, little-endian; and the keyless datagram scrambling.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim::entry {

constexpr uint32_t kQueryRequestCommand = 0x04020001;
constexpr uint32_t kQueryResponseCommand = 0x02040002;

struct WireEndpoint {
  uint32_t address = 0;  // network byte order: the dotted parts in memory order
  uint16_t port = 0;
};

struct QueryRequest {
  uint32_t mask = 0;
  uint32_t options = 0;
  std::string userName;
  std::string version;  // the eight version characters
  std::vector<uint8_t> deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  std::vector<uint8_t> token;
  uint32_t entryAddress = 0;
};

struct QueryResponse {
  int32_t errorCode = 0;
  std::string errorText;
  WireEndpoint publicAddress;
  std::vector<uint8_t> deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  WireEndpoint streamServer;
  std::vector<uint8_t> streamToken;
  std::vector<WireEndpoint> newEntryServers;  // at most 5
  // false leaves group 0x04 out (an answer the client must call invalid)
  bool withChannel = true;
};

// A whole request message; nothing for a wrong length, command or body.
std::optional<QueryRequest> ParseQueryRequest(const uint8_t* data, size_t length);
std::vector<uint8_t> BuildQueryResponse(const QueryResponse& response);

// In place. Unscrambling a datagram whose byte 1 is below 8 leaves it alone;
// false for a flagged datagram shorter than 14 bytes.
bool UnscrambleDatagram(std::vector<uint8_t>& datagram);
void ScrambleDatagram(std::vector<uint8_t>& datagram, uint8_t randomByte);

WireEndpoint LoopbackEndpoint(uint16_t port);

}  // namespace cloudsim::entry
