#pragma once
// What a server can make the client hold while messages are put together.
// The RTMP library allocates a message's whole body when its first chunk
// arrives, on any of thousands of chunk streams, so the announced sizes are
// what the client holds; a message that starts again on a chunk stream
// before its end even leaves the library's first body behind. The bounds
// below refuse the connection before any of that grows without limit.
#include <cstddef>
#include <cstdint>
#include <map>

#ifndef VEXOR_RTMP_MAX_MESSAGE_BYTES
#define VEXOR_RTMP_MAX_MESSAGE_BYTES (8u * 1024u * 1024u)
#endif

namespace vexrtmp {

class MessageBounds {
 public:
  // One message's body: an FLV tag carrying a 4K key picture fits. The
  // fuzz build sets a smaller one (fuzz/areas.cmake).
  static constexpr uint32_t kMaxMessageBytes = VEXOR_RTMP_MAX_MESSAGE_BYTES;
  // Bodies announced by the messages not yet whole, all chunk streams
  // together.
  static constexpr size_t kMaxAssemblingBytes = 2 * size_t{kMaxMessageBytes};
  // Messages not yet whole at once; a server interleaves a few chunk
  // streams (control, commands, audio, video, data).
  static constexpr size_t kMaxAssemblingMessages = 16;

  // Accounts one chunk just read on `chunkStream`: `body` is the buffer the
  // message is put together in, `ready` tells whether it is whole now.
  // False when the chunk breaks a bound or restarts an unfinished message.
  bool Account(int chunkStream, const void* body, uint32_t bodyBytes, bool ready);
  // The body of the message not yet whole on `chunkStream`; null when none.
  const void* UnfinishedBody(int chunkStream) const;

 private:
  struct Unfinished {
    const void* body = nullptr;
    uint32_t bytes = 0;
  };
  std::map<int, Unfinished> unfinished_;
  size_t unfinishedBytes_ = 0;
};

}  // namespace vexrtmp
