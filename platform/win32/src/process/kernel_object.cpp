/*
 * Keeps a process-wide table from handle values to shared objects, where a handle is simply the
 * object's address. The table's reference keeps the object alive, so no other object can take that
 * address while the handle is open. Lookups hand out a further reference, which lets a wait on one
 * thread outlast a close on another. One mutex guards the table and is never held during a wait.
 */
#include "kernel_object.h"

#include <map>
#include <mutex>

#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

std::mutex& HandlesMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::map<HANDLE, std::shared_ptr<KernelObject>>& Handles() {
  static auto* handles = new std::map<HANDLE, std::shared_ptr<KernelObject>>();
  return *handles;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HANDLE handle = object.get();
  std::lock_guard lock(HandlesMutex());
  Handles()[handle] = std::move(object);
  return handle;
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  std::lock_guard lock(HandlesMutex());
  auto found = Handles().find(handle);
  return found == Handles().end() ? nullptr : found->second;
}

}  // namespace vexwin32

using namespace vexwin32;

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    std::lock_guard lock(HandlesMutex());
    auto found = Handles().find(handle);
    if (found == Handles().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Moved out so that the destructor, if this was the last reference, runs after the lock is
    // released.
    object = std::move(found->second);
    Handles().erase(found);
  }
  return TRUE;  // the object goes when its last user lets go
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  auto object = FindHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(timeoutMs);
}
