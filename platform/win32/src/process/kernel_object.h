#pragma once
// Kernel handles (mutexes, processes, snapshots) are pointers to objects of
// this kind, kept in a table so that a stale or foreign value is refused.
#include <memory>

#include "vexor/win32/win_types.h"

namespace vexwin32 {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED; timeoutMs on the process clock.
  virtual DWORD Wait(DWORD timeoutMs) = 0;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

}  // namespace vexwin32
