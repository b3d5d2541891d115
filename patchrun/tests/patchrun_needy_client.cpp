// A client for the update installer's tests that needs a library of its own
// (libpatchrun_needed.so, the version with patchrun_needed_second) beside it.
// Like the real client it answers its options before anything else, so a
// missing function is only found by a loader that binds every symbol at
// start. Without options it appends "<pid> start" to $PATCHRUN_STUB_LOG.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" int patchrun_needed_second();

int main(int argc, char**) {
  if (argc > 1) return 0;
  if (patchrun_needed_second() != 2) return 1;
  const std::string line = std::to_string(getpid()) + " start\n";
  if (const char* log = std::getenv("PATCHRUN_STUB_LOG")) {
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      const ssize_t written = write(fd, line.data(), line.size());
      (void)written;
      close(fd);
    }
  }
  return 0;
}
