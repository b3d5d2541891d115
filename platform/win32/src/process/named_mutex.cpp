// Mutexes. A named one is shared by every process of the runtime folder
// through a lock file that each holder keeps a shared lock on: while any
// process holds the name open, CreateMutexW reports ERROR_ALREADY_EXISTS.
// Ownership (WaitForSingleObject / ReleaseMutex) is recursive and counts
// within the process only.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "kernel_object.h"
#include "runtime_folder.h"
#include "vexor/base/clock.h"
#include "vexor/base/file_lock.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"
#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

class MutexState {
 public:
  DWORD Acquire(DWORD timeoutMs) {
    const DWORD self = GetCurrentThreadId();
    std::unique_lock lock(mutex_);
    const uint64_t deadline = timeoutMs == INFINITE ? UINT64_MAX : vexbase::Clock().MonotonicMs() + timeoutMs;
    while (owner_ != 0 && owner_ != self) {
      if (vexbase::Clock().MonotonicMs() >= deadline) return WAIT_TIMEOUT;
      released_.wait_for(lock, std::chrono::milliseconds(2));
    }
    owner_ = self;
    ++count_;
    return WAIT_OBJECT_0;
  }

  bool Release() {
    std::lock_guard lock(mutex_);
    if (owner_ != GetCurrentThreadId() || count_ == 0) return false;
    if (--count_ == 0) {
      owner_ = 0;
      released_.notify_all();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  DWORD owner_ = 0;
  int count_ = 0;
};

// The process's hold on one name: the lock file stays open with a shared
// lock while any handle of the process names it.
struct NameHold {
  std::string name;
  int fd = -1;
  std::shared_ptr<MutexState> state = std::make_shared<MutexState>();
  ~NameHold();
};

std::mutex& NamesMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::map<std::string, std::weak_ptr<NameHold>>& Names() {
  static auto* names = new std::map<std::string, std::weak_ptr<NameHold>>();
  return *names;
}

NameHold::~NameHold() {
  if (fd >= 0) close(fd);
  std::lock_guard lock(NamesMutex());
  auto found = Names().find(name);
  if (found != Names().end() && found->second.expired()) Names().erase(found);
}

class MutexObject final : public KernelObject {
 public:
  MutexObject(std::shared_ptr<NameHold> hold, std::shared_ptr<MutexState> state)
      : hold_(std::move(hold)), state_(std::move(state)) {}
  DWORD Wait(DWORD timeoutMs) override { return state_->Acquire(timeoutMs); }
  bool Release() { return state_->Release(); }

 private:
  std::shared_ptr<NameHold> hold_;
  std::shared_ptr<MutexState> state_;
};

std::string LockFileFor(const std::string& name) {
  return RuntimeFolder() + "mutex-" + vexbase::MakeSafeComponent(name);
}

// Opens the name's lock file and takes a shared lock; `existed` tells whether
// another process held it already. A guard lock makes the test and the
// taking of the shared lock one step for all processes.
bool HoldName(const std::string& name, int* fd, bool* existed) {
  const std::string path = LockFileFor(name);
  const vexbase::FileLock guard(path + ".guard", vexbase::FileLock::Kind::kExclusive);
  if (!guard.Opened()) return false;
  *fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  bool ok = *fd >= 0;
  if (ok) {
    *existed = flock(*fd, LOCK_EX | LOCK_NB) != 0;
    ok = flock(*fd, LOCK_SH) == 0;
  }
  return ok;
}

std::string MutexName(LPCWSTR name) {
  std::string text = vexbase::WideToUtf8(name);
  for (const char* prefix : {"Global\\", "Local\\"}) {
    if (text.rfind(prefix, 0) == 0) text = text.substr(strlen(prefix));
  }
  return text;
}

}  // namespace
}  // namespace vexwin32

using namespace vexwin32;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::shared_ptr<NameHold> hold;
  bool existed = false;
  if (name && *name) {
    if (RuntimeFolder().empty()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    const std::string key = MutexName(name);
    std::lock_guard lock(NamesMutex());
    hold = Names()[key].lock();
    existed = hold != nullptr;
    if (!hold) {
      hold = std::make_shared<NameHold>();
      hold->name = key;
      if (!HoldName(key, &hold->fd, &existed)) {
        SetLastError(VexErrorFromErrno(errno));
        hold->name.clear();
        return nullptr;
      }
      Names()[key] = hold;
    }
  }
  auto state = hold ? hold->state : std::make_shared<MutexState>();
  auto object = std::make_shared<MutexObject>(hold, state);
  if (initialOwner && !existed) object->Wait(INFINITE);
  HANDLE handle = AddHandle(object);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = FindHandleAs<MutexObject>(mutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
