#pragma once
// The codec contexts a source hands out in its media-header samples. A
// header may sit in the buffer manager, or in a player's hands, long after
// the demuxer that described it has been closed by a reconnect, so every
// context published stays alive, unchanged, until the source is destroyed.
// A reconnect to a stream of the same format publishes the same context
// again, so the store grows only when the format really changes.
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVRational;

namespace VEX_Common_HLS {

class CodecContextStore {
 public:
  CodecContextStore();
  ~CodecContextStore();
  CodecContextStore(const CodecContextStore&) = delete;
  CodecContextStore& operator=(const CodecContextStore&) = delete;

  // A context describing `parameters` (with `timeBase` as its packet time
  // base): the last one published when it describes the same format, else a
  // new one. Null when it cannot be allocated.
  AVCodecContext* publish(const AVCodecParameters* parameters, AVRational timeBase);
  size_t size() const { return contexts_.size(); }

 private:
  struct ContextFree {
    void operator()(AVCodecContext* context) const;
  };
  std::vector<std::unique_ptr<AVCodecContext, ContextFree>> contexts_;
};

}  // namespace VEX_Common_HLS
