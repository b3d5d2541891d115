/*
 * Asks the kernel once per thread and keeps the answer.
 */
#include "thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace corekit {

int CurrentThreadId() {
  thread_local const int id = static_cast<int>(syscall(SYS_gettid));
  return id;
}

}  // namespace corekit
