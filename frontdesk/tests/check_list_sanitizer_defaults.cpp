// What the sanitized check-list programs leave to the system's font stack
// (fontconfig under pango and glib): it is not instrumented, runs threads
// of its own while rows measure their texts, and keeps its font sets until
// the process ends. The sanitizer runtimes ask the program for these lists
// at start, so they must be visible outside it. The picture loaders decode
// into cairo surfaces on their threads and hand them to the window thread
// through the window layer's queue, which is not instrumented either, so
// the hand-over's ordering is invisible inside cairo.
#define CHECK_LIST_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

CHECK_LIST_SANITIZER_HOOK const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libglib-2.0.so\n"
         "race:libcairo.so\n";
}

CHECK_LIST_SANITIZER_HOOK const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
