#pragma once
// The per-window lock that keeps a window's pixel buffer in place while a
// thread draws into it (the window's own between BeginPaint and EndPaint,
// another one while it holds the pixels). The window layer holds it around
// every back-end call that replaces or frees a buffer.
#include <cstdint>
#include <memory>
#include <mutex>

namespace vexwin32 {

// The lock of the window `handle` (made on first use).
std::shared_ptr<std::recursive_mutex> PixelLockOf(uint32_t handle);

// Holds the window's pixel lock for a resize; with `forget`, for a
// destruction, after which the lock is dropped from the table.
class PixelBufferGuard {
 public:
  explicit PixelBufferGuard(uint32_t handle, bool forget = false);
  ~PixelBufferGuard();
  PixelBufferGuard(const PixelBufferGuard&) = delete;
  PixelBufferGuard& operator=(const PixelBufferGuard&) = delete;

 private:
  uint32_t handle_;
  bool forget_;
  std::shared_ptr<std::recursive_mutex> lock_;
};

}  // namespace vexwin32
