#pragma once
// A side file opened for libavformat through its first bytes only. The
// composer takes just the streams' parameters from libavformat and reads the
// frames itself through the index, so a long record, or a damaged one whose
// data runs into a hole of zeros, is never parsed whole.
#include <cstdint>
#include <cstdio>
#include <string>

struct AVFormatContext;
struct AVIOContext;

namespace netlet {

class BoundedInput {
 public:
  static constexpr int64_t kProbeBytes = 16 << 20;

  BoundedInput() = default;
  ~BoundedInput();
  BoundedInput(const BoundedInput&) = delete;
  BoundedInput& operator=(const BoundedInput&) = delete;

  // Opens `path` into `*context` (which is closed before this object goes);
  // 0, or the libavformat error code.
  int Open(const std::string& path, AVFormatContext** context);

 private:
  static int Read(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  std::FILE* file_ = nullptr;
  int64_t limit_ = 0;
  int64_t position_ = 0;
  AVIOContext* io_ = nullptr;
};

}  // namespace netlet
