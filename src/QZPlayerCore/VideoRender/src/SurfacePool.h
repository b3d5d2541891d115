#pragma once
// The decoder's pool of picture surfaces in memory: a fixed number of
// pictures of one format and size, handed to the decoder through its
// get-buffer callback. The free surface used longest ago is chosen; with all
// in use the request fails with out-of-memory, as a hardware pool does. A
// picture's release marks its surface free again; the pool lives until its
// last picture is released.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct AVCodecContext;
struct AVFrame;

namespace VEX_Common_Player {

class SurfacePool : public std::enable_shared_from_this<SurfacePool> {
 public:
  // `count` surfaces of `format` with room for width x height (aligned).
  static std::shared_ptr<SurfacePool> Create(int count, int format, int width, int height);
  ~SurfacePool();

  // The get-buffer callback's work: 0, -1 for a frame of another format or
  // size, AVERROR(ENOMEM) with the warning "No free DXVA2 surface!" when
  // every surface is in use.
  int GetBuffer(AVFrame* frame);
  int InUse();
  int Format() const { return format_; }

 private:
  struct Surface {
    AVFrame* picture = nullptr;
    bool inUse = false;
    uint64_t age = 0;
  };
  struct Hold;
  SurfacePool(int format, int width, int height) : format_(format), width_(width), height_(height) {}
  static void Release(void* opaque, uint8_t* data);

  const int format_;
  const int width_;
  const int height_;
  std::mutex mutex_;
  std::vector<Surface> surfaces_;
  uint64_t ageCounter_ = 0;
};

}  // namespace VEX_Common_Player
