#pragma once
// The simulator's own Q7 framing (kept apart from the client's code).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cloudsim::q7 {

std::vector<uint8_t> Frame(uint8_t msgClass, const std::vector<uint8_t>& payload);
void PutLe16(std::vector<uint8_t>& out, size_t at, uint16_t value);
void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value);
uint32_t GetLe32(const uint8_t* p);

// Collects received bytes and takes whole frames out of them.
class FrameReader {
 public:
  void Add(const uint8_t* bytes, size_t count);
  // One whole request: class and payload; false when more bytes are needed.
  bool Next(uint8_t& msgClass, std::vector<uint8_t>& payload);

 private:
  std::vector<uint8_t> pending_;
};

}  // namespace cloudsim::q7
