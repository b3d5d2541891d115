// Pixel-buffer locks of the windows, and the drawing calls of other threads.
#include "pixel_lock.h"

#include <map>

#include "display.h"
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

std::mutex& LockTableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<uint32_t, std::shared_ptr<std::recursive_mutex>>& LockTable() {
  static std::map<uint32_t, std::shared_ptr<std::recursive_mutex>> table;
  return table;
}

std::shared_ptr<std::recursive_mutex> ExistingLock(uint32_t handle) {
  std::lock_guard lock(LockTableMutex());
  auto found = LockTable().find(handle);
  return found == LockTable().end() ? nullptr : found->second;
}

}  // namespace

std::shared_ptr<std::recursive_mutex> PixelLockOf(uint32_t handle) {
  std::lock_guard lock(LockTableMutex());
  auto& entry = LockTable()[handle];
  if (!entry) entry = std::make_shared<std::recursive_mutex>();
  return entry;
}

PixelBufferGuard::PixelBufferGuard(uint32_t handle, bool forget)
    : handle_(handle), forget_(forget), lock_(PixelLockOf(handle)) {
  lock_->lock();
}

PixelBufferGuard::~PixelBufferGuard() {
  if (forget_) {
    std::lock_guard lock(LockTableMutex());
    LockTable().erase(handle_);
  }
  lock_->unlock();
}

}  // namespace vexwin32

using namespace vexwin32;

BOOL VexLockWindowPixels(HWND hwnd, VexPixelBuffer* out) {
  if (!out || !FindLocalWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::shared_ptr<std::recursive_mutex> lock = PixelLockOf(Value(hwnd));
  lock->lock();
  // The window may have gone while this thread waited.
  if (!FindLocalWindow(hwnd) || !Display().Pixels(hwnd, out)) {
    lock->unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void VexUnlockWindowPixels(HWND hwnd) {
  // A held window cannot lose its lock entry: its destruction waits first.
  if (std::shared_ptr<std::recursive_mutex> lock = ExistingLock(Value(hwnd))) lock->unlock();
}
