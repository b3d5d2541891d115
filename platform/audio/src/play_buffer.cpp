/*
 * Maps an ever-growing play position onto a ring of equal periods, both to copy bytes out and to
 * count which period starts were announced.
 */
#include "play_buffer.h"

#include <algorithm>
#include <cstring>

namespace vexaudio {

namespace {
constexpr uint64_t kMaxBufferBytes = 64u << 20;
}

bool PlayBuffer::Allocate(uint32_t periodBytes, uint32_t periods) {
  // Widened before multiplying, so large factors cannot wrap round to a small size that passes the
  // limit.
  const uint64_t size = static_cast<uint64_t>(periodBytes) * periods;
  if (size == 0 || size > kMaxBufferBytes) return false;
  bytes_.assign(static_cast<size_t>(size), 0);
  periodBytes_ = periodBytes;
  periods_ = periods;
  handedOut_ = 0;
  return true;
}

void PlayBuffer::Release() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  periodBytes_ = 0;
  periods_ = 0;
}

bool PlayBuffer::WriteAt(uint32_t offset, const void* data, uint32_t length) {
  // Written as a subtraction because offset + length could wrap in 32 bits; the first test keeps
  // the subtraction from going below zero.
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (data) {
    std::memcpy(bytes_.data() + offset, data, length);
  } else {
    std::memset(bytes_.data() + offset, 0, length);
  }
  return true;
}

void PlayBuffer::ReadLooped(uint64_t played, uint8_t* out, uint32_t length) const {
  ForEachPiece(played, played + length, [&out](const uint8_t* piece, size_t pieceLength) {
    std::memcpy(out, piece, pieceLength);
    out += pieceLength;
  });
}

bool PlayBuffer::TakeNotification(uint64_t playedBytes) {
  if (periodBytes_ == 0) return false;
  // Starting to play reaches offset 0, hence the 1.
  const uint64_t due = 1 + playedBytes / periodBytes_;
  // Drops notifications older than one round of the buffer. With 2 periods of 2000 bytes and 9000
  // played, due is 5 and handedOut_ rises to at least 3, so at most two can still be taken.
  handedOut_ = std::max(handedOut_, due > periods_ ? due - periods_ : 0);
  if (handedOut_ >= due) return false;
  ++handedOut_;
  return true;
}

}  // namespace vexaudio
