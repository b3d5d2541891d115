// A stand-in for the client in the update installer's tests, copied into a
// temporary install folder as its program. It appends "<pid> start <args>"
// to $PATCHRUN_STUB_LOG, then: $PATCHRUN_STUB_MODE "stay" waits until it is
// ended, "stubborn" does so too but ignores SIGTERM, anything else ends.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "patchrun_stub_log.h"

int main(int argc, char** argv) {
  const char* mode = std::getenv("PATCHRUN_STUB_MODE");
  const bool stubborn = mode && std::strcmp(mode, "stubborn") == 0;
  if (stubborn) signal(SIGTERM, SIG_IGN);
  AppendStubStartLine(argc, argv);
  if (stubborn || (mode && std::strcmp(mode, "stay") == 0)) {
    for (;;) pause();
  }
  return 0;
}
