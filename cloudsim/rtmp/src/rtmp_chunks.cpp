/*
 * Cuts RTMP messages into chunks and puts them together again from a byte stream that may arrive
 * in pieces of any size. Feed appends bytes, and Next is then called until it reports that it
 * needs more or that the input is malformed. The reader remembers the last header and the partial
 * body of each chunk stream, because later chunks leave out what has not changed and streams may
 * interleave.
 */
#include "rtmp_chunks.h"

#include <algorithm>

namespace cloudsim::rtmpchunks {
namespace {

constexpr uint32_t kExtendedMark = 0xFFFFFF;
// Message header sizes, indexed by the two-bit chunk format; format 3 repeats everything.
constexpr size_t kHeaderBytes[4] = {11, 7, 3, 0};

void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Big(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

// The first chunk has a full header, the rest a one-byte one: 300 bytes at chunk size 128 go out
// as 128, 128 and 44. The chunk size must not be 0, or a nonempty payload never advances. Stream
// ids must lie in 2 to 63, as 0 and 1 announce longer id forms.
void Write(const Message& message, size_t chunkSize, std::vector<uint8_t>& out) {
  const bool extended = message.timestamp >= kExtendedMark;
  const uint8_t chunkStream = static_cast<uint8_t>(message.chunkStream & 0x3F);
  out.push_back(chunkStream);
  PutBig(out, extended ? kExtendedMark : message.timestamp, 3);
  PutBig(out, static_cast<uint32_t>(message.payload.size()), 3);
  out.push_back(message.type);
  // Unlike the other fields, the stream id is little-endian.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(message.streamId >> shift));
  if (extended) PutBig(out, message.timestamp, 4);
  size_t offset = 0;
  // The body runs at least once, but an empty payload adds nothing after its header.
  do {
    if (offset > 0) {
      out.push_back(static_cast<uint8_t>(0xC0 | chunkStream));
      // ParseChunk expects the extended time again in continuation chunks, so leaving it out would
      // shift the payload by four bytes.
      if (extended) PutBig(out, message.timestamp, 4);
    }
    size_t take = std::min(chunkSize, message.payload.size() - offset);
    out.insert(out.end(), message.payload.begin() + static_cast<std::ptrdiff_t>(offset),
               message.payload.begin() + static_cast<std::ptrdiff_t>(offset + take));
    offset += take;
  } while (offset < message.payload.size());
}

void Reader::Feed(const uint8_t* bytes, size_t size) { pending_.insert(pending_.end(), bytes, bytes + size); }

Reader::Result Reader::Next(Message& message) {
  for (;;) {
    bool complete = false;
    Result result = ParseChunk(message, complete);
    if (result != Result::kMessage) return result;
    if (!complete) continue;
    // The new size takes effect before the next chunk is parsed, since that chunk may already be
    // cut by it. The message is still handed to the caller.
    if (message.type == kSetChunkSize) {
      if (message.payload.size() < 4) return Result::kMalformed;
      uint32_t size = Big(message.payload.data(), 4) & 0x7FFFFFFF;
      if (size == 0 || size > kMaxMessageBytes) return Result::kMalformed;
      chunkSize_ = size;
    }
    return Result::kMessage;
  }
}

// Consumes one chunk when all of it is there; `complete` tells whether it
// finished a message (then in `message`).
Reader::Result Reader::ParseChunk(Message& message, bool& complete) {
  // Work is done on a copy of the stream state, and bytes are erased once the whole chunk is
  // there. A kNeedMore therefore changes nothing, and the next call parses the same chunk from its
  // first byte.
  const size_t available = pending_.size();
  if (available < 1) return Result::kNeedMore;
  const uint8_t* p = pending_.data();
  const int format = p[0] >> 6;
  uint32_t chunkStream = p[0] & 0x3F;
  size_t offset = 1;
  if (chunkStream == 0) {
    if (available < 2) return Result::kNeedMore;
    chunkStream = 64 + p[1];
    offset = 2;
  } else if (chunkStream == 1) {
    if (available < 3) return Result::kNeedMore;
    // The third byte is the high one: bytes 1 and 2 give 64 + 1 + 512 = 577.
    chunkStream = 64 + p[1] + 256u * p[2];
    offset = 3;
  }
  if (available < offset + kHeaderBytes[format]) return Result::kNeedMore;
  auto found = streams_.find(chunkStream);
  // Shorter headers lean on an earlier one of the same chunk stream, so a stream must open with
  // format 0.
  if (format != 0 && found == streams_.end()) return Result::kMalformed;
  StreamState next = found == streams_.end() ? StreamState{} : found->second;
  const uint8_t* h = p + offset;
  uint32_t timeField = 0;
  if (format <= 2) timeField = Big(h, 3);
  if (format <= 1) {
    next.length = Big(h + 3, 3);
    next.type = h[6];
  }
  if (format == 0) next.streamId = h[7] | (h[8] << 8) | (h[9] << 16) | (static_cast<uint32_t>(h[10]) << 24);
  offset += kHeaderBytes[format];
  // Format 3 has no time field and keeps the flag of the previous header, which tells whether four
  // extra bytes follow.
  if (format <= 2) next.extended = timeField == kExtendedMark;
  if (next.extended) {
    if (available < offset + 4) return Result::kNeedMore;
    if (format <= 2) timeField = Big(p + offset, 4);
    offset += 4;
  }
  if (next.length > kMaxMessageBytes) return Result::kMalformed;
  const bool startsMessage = next.partial.empty();
  // Time moves at the first chunk of a message, so continuations do not add the delta again. A
  // full header at 1000, then a delta of 40, then a new format 3 message give 1000, 1040 and 1080.
  if (startsMessage) {
    if (format == 0) {
      next.timestamp = timeField;
      next.delta = 0;
    } else if (format <= 2) {
      next.delta = timeField;
      next.timestamp += timeField;
    } else if (next.started) {
      next.timestamp += next.delta;
    }
  }
  const size_t take = std::min(chunkSize_, static_cast<size_t>(next.length) - next.partial.size());
  if (available < offset + take) return Result::kNeedMore;
  next.partial.insert(next.partial.end(), p + offset, p + offset + take);
  next.started = true;
  // The pointers p and h are invalid from here on.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset + take));
  complete = next.partial.size() == next.length;
  if (complete) {
    message.chunkStream = chunkStream;
    message.type = next.type;
    message.streamId = next.streamId;
    message.timestamp = next.timestamp;
    message.payload.swap(next.partial);
    next.partial.clear();
  }
  // Stored for unfinished messages too, so the next chunk of this stream continues the body. Here
  // kMessage means one chunk was consumed; Next checks complete.
  streams_[chunkStream] = std::move(next);
  return Result::kMessage;
}

}  // namespace cloudsim::rtmpchunks
