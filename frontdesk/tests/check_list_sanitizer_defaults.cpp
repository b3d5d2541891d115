// What the sanitized check-list programs leave to the system's font stack
// (fontconfig under pango and glib): it is not instrumented, runs threads
// of its own while rows measure their texts, and keeps its font sets until
// the process ends. The sanitizer runtimes ask the program for these lists
// at start, so they must be visible outside it.
#define CHECK_LIST_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

CHECK_LIST_SANITIZER_HOOK const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libglib-2.0.so\n";
}

CHECK_LIST_SANITIZER_HOOK const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
