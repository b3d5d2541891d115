// A stand-in for the client in the update installer's tests, copied into a
// temporary install folder as its program. It appends "<pid> start <args>"
// to $PATCHRUN_STUB_LOG, then: $PATCHRUN_STUB_MODE "stay" waits until it is
// ended, "stubborn" does so too but ignores SIGTERM, anything else ends.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* mode = std::getenv("PATCHRUN_STUB_MODE");
  const bool stubborn = mode && std::strcmp(mode, "stubborn") == 0;
  if (stubborn) signal(SIGTERM, SIG_IGN);
  std::string line = std::to_string(getpid()) + " start";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  line += "\n";
  if (const char* log = std::getenv("PATCHRUN_STUB_LOG")) {
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      const ssize_t written = write(fd, line.data(), line.size());
      (void)written;
      close(fd);
    }
  }
  if (stubborn || (mode && std::strcmp(mode, "stay") == 0)) {
    for (;;) pause();
  }
  return 0;
}
