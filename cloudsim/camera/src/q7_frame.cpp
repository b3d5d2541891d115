/*
 * Builds Q7 frames and takes them back out of a byte stream. A frame is the "Q7" mark, a
 * little-endian length of the whole frame, class, direction, payload and two end bytes, so the
 * length is the payload's plus 10.
 */
#include "q7_frame.h"

#include <algorithm>

namespace cloudsim::q7 {

void PutLe16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  PutLe16(out, at, static_cast<uint16_t>(value & 0xFFFF));
  PutLe16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t GetLe32(const uint8_t* p) {
  // The top byte is widened to unsigned first, as shifting it by 24 as an int could reach the sign
  // bit.
  return p[0] + (p[1] << 8) + (p[2] << 16) + (static_cast<uint32_t>(p[3]) << 24);
}

std::vector<uint8_t> Frame(uint8_t msgClass, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame;
  frame.reserve(payload.size() + 10);
  frame.push_back('Q');
  frame.push_back('7');
  frame.resize(6);
  PutLe32(frame, 2, static_cast<uint32_t>(payload.size() + 10));
  frame.push_back(msgClass);
  frame.push_back(4);  // from the camera
  frame.insert(frame.end(), payload.begin(), payload.end());
  frame.push_back(0x00);
  frame.push_back(0x13);
  return frame;
}

void FrameReader::Add(const uint8_t* bytes, size_t count) { pending_.insert(pending_.end(), bytes, bytes + count); }

bool FrameReader::Next(uint8_t& msgClass, std::vector<uint8_t>& payload) {
  for (;;) {
    auto mark = std::search(pending_.begin(), pending_.end(), std::begin("Q7"), std::begin("Q7") + 2);
    pending_.erase(pending_.begin(), mark);
    if (pending_.size() < 8) return false;
    uint32_t length = GetLe32(&pending_[2]);
    // Such a length cannot belong to a frame. Only the mark is dropped, so a real frame among the
    // following bytes is still found.
    if (length < 10 || length > 65536) {
      pending_.erase(pending_.begin(), pending_.begin() + 2);
      continue;
    }
    if (pending_.size() < length) return false;
    bool good = pending_[length - 1] == 0x13;
    msgClass = pending_[6];
    payload.assign(pending_.begin() + 8, pending_.begin() + length - 2);
    pending_.erase(pending_.begin(), pending_.begin() + length);
    // A frame with a wrong end byte is discarded whole and the search goes on; the outputs count
    // only when true is returned.
    if (good) return true;
  }
}

}  // namespace cloudsim::q7
