// Finding and enumerating windows, across processes for top-level windows.
#include "window_find.h"

#include "process/handle_space.h"
#include "messages/remote.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

namespace vexwin32 {
namespace {

// The caller must hold TableMutex, because text is read in place. A null filter accepts anything,
// while a non-null empty title accepts only windows without text.
bool Matches(const Window& window, const std::wstring* className, const std::wstring* title) {
  if (className && !EqualsNoCase(window.cls->name, *className)) return false;
  if (title && !EqualsNoCase(window.text, *title)) return false;
  return true;
}

// Searches level by level. If A and B are children of the parent and A1 is a child of A, a deep
// search gives A, B, A1 and a shallow one A, B. A window being destroyed is skipped, and its
// descendants are not reached through it.
std::vector<uint32_t> ChildrenOf(uint32_t parent, bool deep) {
  std::vector<uint32_t> out;
  std::lock_guard lock(TableMutex());
  std::vector<uint32_t> pending{parent};
  while (!pending.empty()) {
    const uint32_t current = pending.front();
    pending.erase(pending.begin());
    for (auto& [handle, window] : Windows()) {
      if ((window->style & WS_CHILD) && window->parent == current && !window->destroying) {
        out.push_back(handle);
        if (deep) pending.push_back(handle);
      }
    }
  }
  return out;
}

}  // namespace

std::vector<uint32_t> LocalTopLevelWindows() {
  std::vector<uint32_t> out;
  std::lock_guard lock(TableMutex());
  for (auto& [handle, window] : Windows()) {
    if (!(window->style & WS_CHILD) && !window->messageOnly && !window->destroying) out.push_back(handle);
  }
  return out;
}

uint32_t FindLocalTopLevel(const std::wstring* className, const std::wstring* title) {
  std::lock_guard lock(TableMutex());
  for (auto& [handle, window] : Windows()) {
    if (window->style & WS_CHILD || window->messageOnly || window->destroying) continue;
    if (Matches(*window, className, title)) return handle;
  }
  return 0;
}

}  // namespace vexwin32

using namespace vexwin32;

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  const std::wstring cls = TextOf(className), title = TextOf(windowName);
  // TextOf turns null into an empty string, so the filter pointer has to carry the difference
  // between "any" and "empty".
  const std::wstring* clsFilter = className ? &cls : nullptr;
  const std::wstring* titleFilter = windowName ? &title : nullptr;
  // A match in this process wins; other processes are asked only when there is none.
  if (uint32_t local = FindLocalTopLevel(clsFilter, titleFilter)) return ToHwnd(local);
  return ToHwnd(RemoteFindWindow(clsFilter, titleFilter));
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  if (!parent || parent == GetDesktopWindow()) {
    // Without a window to start after, the desktop search also covers other processes. With one,
    // it goes through local windows only.
    if (!childAfter) return FindWindowW(className, windowName);
  }
  const std::wstring cls = TextOf(className), title = TextOf(windowName);
  std::vector<uint32_t> candidates;
  if (parent == HWND_MESSAGE) {
    std::lock_guard lock(TableMutex());
    for (auto& [handle, window] : Windows()) {
      if (window->messageOnly) candidates.push_back(handle);
    }
  } else if (!parent || parent == GetDesktopWindow()) {
    candidates = LocalTopLevelWindows();
  } else {
    candidates = ChildrenOf(Value(parent), false);
  }
  // Candidates up to and including childAfter are passed over: with 5, 7, 9 and childAfter 7, only
  // 9 is tested. If childAfter is not among them, the result is null.
  bool afterSeen = childAfter == nullptr;
  for (uint32_t handle : candidates) {
    if (!afterSeen) {
      afterSeen = handle == Value(childAfter);
      continue;
    }
    std::lock_guard lock(TableMutex());
    // The list was made under an earlier lock, so a window may have gone since and must be looked
    // up again.
    auto found = Windows().find(handle);
    if (found != Windows().end() && Matches(*found->second, className ? &cls : nullptr, windowName ? &title : nullptr)) {
      return ToHwnd(handle);
    }
  }
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // The handles are a copy and TableMutex is no longer held, so the callback can call window
  // functions that lock it.
  for (uint32_t handle : LocalTopLevelWindows()) {
    if (!proc(ToHwnd(handle), lParam)) return TRUE;
  }
  for (uint32_t handle : RemoteTopLevelWindows()) {
    if (!proc(ToHwnd(handle), lParam)) return TRUE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  if (!parent) return EnumWindows(proc, lParam);
  for (uint32_t handle : ChildrenOf(Value(parent), true)) {
    if (!proc(ToHwnd(handle), lParam)) break;
  }
  return TRUE;
}
