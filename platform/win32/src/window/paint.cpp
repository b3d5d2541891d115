// Update regions (kept as one bounding rectangle per window) and WM_PAINT.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "display.h"
#include "pixel_lock.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

using namespace vexwin32;

namespace {

// The pixel locks this thread took in BeginPaint, by window, for EndPaint
// to release also when the window was destroyed in between.
std::map<uint32_t, std::vector<std::shared_ptr<std::recursive_mutex>>>& PaintHolds() {
  thread_local std::map<uint32_t, std::vector<std::shared_ptr<std::recursive_mutex>>> holds;
  return holds;
}

void HoldPixelsForPaint(uint32_t handle) {
  std::shared_ptr<std::recursive_mutex> lock = PixelLockOf(handle);
  lock->lock();
  PaintHolds()[handle].push_back(std::move(lock));
}

void ReleasePixelsOfPaint(uint32_t handle) {
  auto found = PaintHolds().find(handle);
  if (found == PaintHolds().end()) return;
  found->second.back()->unlock();
  found->second.pop_back();
  if (found->second.empty()) PaintHolds().erase(found);
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(TableMutex());
    const RECT whole{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    RECT area;
    if (rect) {
      if (!IntersectRect(&area, rect, &whole)) return TRUE;
    } else {
      area = whole;
    }
    if (IsRectEmpty(&area)) return TRUE;
    if (window->hasUpdate) {
      UnionRect(&window->update, &window->update, &area);
    } else {
      window->update = area;
      window->hasUpdate = true;
    }
    WindowsWithUpdates().insert(window->handle);
  }
  window->queue->Wake();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(TableMutex());
  if (!rect) {
    window->hasUpdate = false;
    return TRUE;
  }
  RECT covered;
  if (window->hasUpdate && UnionRect(&covered, &window->update, rect) && EqualRect(&covered, rect)) {
    window->hasUpdate = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto window = FindLocalWindow(hwnd);
  if (!window) return FALSE;
  std::lock_guard lock(TableMutex());
  if (rect) *rect = window->hasUpdate ? window->update : RECT{0, 0, 0, 0};
  return window->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) return FALSE;
  bool pending;
  {
    std::lock_guard lock(TableMutex());
    pending = window->hasUpdate && (window->style & WS_VISIBLE);
  }
  if (pending && window->threadId == CurrentThreadId()) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// The window's buffer stays in place from BeginPaint to EndPaint: a resize
// from another thread (another process's SetWindowPos is carried out on the
// thread that serves it) waits for the drawing to end rather than freeing
// the pixels under it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  auto window = FindLocalWindow(hwnd);
  if (!window || !paint) return nullptr;
  HoldPixelsForPaint(window->handle);
  std::lock_guard lock(TableMutex());
  *paint = PAINTSTRUCT{};
  paint->rcPaint = window->hasUpdate ? window->update : RECT{0, 0, 0, 0};
  paint->fErase = FALSE;
  window->hasUpdate = false;
  return nullptr;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  const BOOL presented = FindLocalWindow(hwnd) && VexPresentWindowPixels(hwnd, paint ? &paint->rcPaint : nullptr);
  ReleasePixelsOfPaint(Value(hwnd));
  return presented;
}
