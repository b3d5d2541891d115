#pragma once
// The RTMP chunk stream as the peer speaks it. Writing: every message starts
// with a full (type 0) header and continues in type 3 chunks; a timestamp
// beyond 24 bits goes into the extended field, repeated in each continuation.
// Reading: all four header types, the long chunk-stream ids and the
// extended timestamp, with the chunk size the other side announces.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace cloudsim::rtmpchunks {

constexpr uint8_t kSetChunkSize = 1;
constexpr uint8_t kUserControl = 4;
constexpr uint8_t kWindowAckSize = 5;
constexpr uint8_t kSetPeerBandwidth = 6;
constexpr uint8_t kCommandAmf0 = 20;
constexpr size_t kDefaultChunkSize = 128;
// Larger messages or chunk sizes from the other side are refused.
constexpr size_t kMaxMessageBytes = 1 << 20;

struct Message {
  uint32_t chunkStream = 0;
  uint8_t type = 0;
  uint32_t streamId = 0;
  uint32_t timestamp = 0;
  std::vector<uint8_t> payload;
};

// Appends `message` as chunks of `chunkSize` bytes (chunk streams 2 to 63).
void Write(const Message& message, size_t chunkSize, std::vector<uint8_t>& out);

class Reader {
 public:
  enum class Result { kMessage, kNeedMore, kMalformed };

  void Feed(const uint8_t* bytes, size_t size);
  // The next whole message; a Set Chunk Size is applied on the way and also
  // returned.
  Result Next(Message& message);

 private:
  struct StreamState {
    uint32_t timestamp = 0;
    uint32_t delta = 0;
    uint32_t length = 0;
    uint8_t type = 0;
    uint32_t streamId = 0;
    bool extended = false;
    bool started = false;
    std::vector<uint8_t> partial;
  };
  Result ParseChunk(Message& message, bool& complete);

  std::vector<uint8_t> pending_;
  std::map<uint32_t, StreamState> streams_;
  size_t chunkSize_ = kDefaultChunkSize;
};

}  // namespace cloudsim::rtmpchunks
