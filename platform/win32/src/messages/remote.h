#pragma once
// Requests to windows of other processes, through the owner process's
// socket. Each blocks its caller; a thread waiting for an answer still runs
// the messages sent to its own windows.
#include <cstdint>
#include <string>
#include <vector>

#include "vexor/win32/win_types.h"

namespace vexwin32 {

struct RemoteWindowInfo {
  uint32_t processId = 0;
  uint32_t threadId = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint32_t parent = 0;
  uint32_t owner = 0;
  RECT screenRect{};
  bool visible = false;  // the window and all its ancestors
  std::wstring className;
  std::wstring text;
};

// True when the handle lies in a handle block of another live process.
bool IsForeignHandle(uint32_t handle);
bool RemoteIsWindow(uint32_t handle);
bool RemoteInfo(uint32_t handle, RemoteWindowInfo* info);
bool RemotePost(uint32_t handle, UINT msg, WPARAM wParam, LPARAM lParam);
// false when the window is gone, the time-out passed or the link failed.
bool RemoteSend(uint32_t handle, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, LRESULT* result);
bool RemoteCopyData(uint32_t handle, WPARAM wParam, const COPYDATASTRUCT& data, uint32_t timeoutMs, LRESULT* result);
bool RemoteSetWindowPos(uint32_t handle, uint32_t insertAfter, int x, int y, int cx, int cy, UINT flags);
bool RemoteShowWindow(uint32_t handle, int command, bool* wasVisible);
bool RemoteSetParent(uint32_t handle, uint32_t newParent, uint32_t* oldParent);
bool RemoteSetForeground(uint32_t handle);
// First top-level window of the other processes matching class and title
// (empty: any); 0 when none.
uint32_t RemoteFindWindow(const std::wstring* className, const std::wstring* title);
std::vector<uint32_t> RemoteTopLevelWindows();

}  // namespace vexwin32
