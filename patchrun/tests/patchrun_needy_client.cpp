// A client for the update installer's tests that needs a library of its own
// (libpatchrun_needed.so, the version with patchrun_needed_second) beside it.
// Like the real client it answers its options before anything else, so a
// missing function is only found by a loader that binds every symbol at
// start. Without options it writes its start line (patchrun_stub_log.h).
#include "patchrun_stub_log.h"

extern "C" int patchrun_needed_second();

int main(int argc, char** argv) {
  if (argc > 1) return 0;
  if (patchrun_needed_second() != 2) return 1;
  AppendStubStartLine(argc, argv);
  return 0;
}
