/*
 * Charges each unfinished message its full announced size at its first chunk and takes the same
 * amount back at its last, so the byte total stays the sum over the map's entries.
 */
#include "message_bounds.h"

namespace vexrtmp {

bool MessageBounds::Account(int chunkStream, const void* body, uint32_t bodyBytes, bool ready) {
  auto found = unfinished_.find(chunkStream);
  if (found != unfinished_.end()) {
    // The body moves only when the message started again before its end.
    if (found->second.body != body) return false;
    if (ready) {
      unfinishedBytes_ -= found->second.bytes;
      unfinished_.erase(found);
    }
    return true;
  }
  if (bodyBytes > kMaxMessageBytes) return false;
  // A message whole in its first chunk is never entered, so it uses up neither limit.
  if (ready) return true;
  if (unfinished_.size() >= kMaxAssemblingMessages || unfinishedBytes_ + bodyBytes > kMaxAssemblingBytes) return false;
  unfinished_[chunkStream] = {body, bodyBytes};
  unfinishedBytes_ += bodyBytes;
  return true;
}

const void* MessageBounds::UnfinishedBody(int chunkStream) const {
  auto found = unfinished_.find(chunkStream);
  return found == unfinished_.end() ? nullptr : found->second.body;
}

}  // namespace vexrtmp
