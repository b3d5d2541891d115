#include "mediakit/vex_time.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

#include "vexor/base/clock.h"

namespace VEX_Common_Player {

namespace {
constexpr uint32_t kWaitFlagPollMs = 5;
}

void vex_sleep(uint32_t ms) { vexbase::Clock().SleepMs(ms); }

uint32_t vex_tick_count() { return vexbase::Clock().TickCount(); }

uint32_t vex_time_ms() { return vexbase::Clock().TickCount(); }

namespace {

// Bumped in the child of a fork: its one thread is a copy of the forking
// thread, whose kept id is the parent's.
std::atomic<uint32_t> forks{0};
[[maybe_unused]] const int forksCounted =
    pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });

// Each thread keeps its id, with the fork count it was asked at, in a
// thread key rather than in thread_local storage: a TLS block in every
// program and library that holds this code moved the linker's read-only
// relocation area onto an unmapped page in some of them.
struct IdKey {
  IdKey() : made(pthread_key_create(&key, nullptr) == 0) {}
  pthread_key_t key{};
  // A process out of keys asks the system every time.
  bool made;
};

const IdKey& TheIdKey() {
  static const IdKey key;
  return key;
}

}  // namespace

// Every lock of the media mutexes asks for it, and on a virtual machine the
// system call costs more than the lock: the id is asked once a thread (and
// again after a fork).
uint32_t vex_thread_id() {
  const IdKey& key = TheIdKey();
  if (!key.made) return static_cast<uint32_t>(gettid());
  const uint64_t fork = forks.load(std::memory_order_relaxed);
  const auto kept = reinterpret_cast<uintptr_t>(pthread_getspecific(key.key));
  if (kept != 0 && (kept >> 32) == fork) return static_cast<uint32_t>(kept);
  const auto id = static_cast<uint32_t>(gettid());
  pthread_setspecific(key.key, reinterpret_cast<void*>(static_cast<uintptr_t>(fork << 32 | id)));
  return id;
}

uint32_t vex_wait_flag(uint32_t durationMs, const std::atomic<bool>* abort) {
  const uint32_t start = vex_time_ms();
  uint32_t now = start;
  // Elapsed time as a difference, so a tick that wraps during the wait
  // neither ends it early nor makes it endless.
  while (now - start < durationMs) {
    if (abort && abort->load()) return 1;
    vex_sleep(kWaitFlagPollMs);
    now = vex_time_ms();
  }
  return now;
}

}  // namespace VEX_Common_Player
