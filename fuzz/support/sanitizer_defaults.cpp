// Sanitizer settings built into every fuzz program, so a run started by
// hand reports exactly what a run under fuzz/run-target does.

// fontconfig keeps the pointers inside its patterns as offsets from the
// pattern, which LeakSanitizer cannot follow: the font set the drawing
// layer's font map holds for the whole process looks unreachable at exit.
//
// The RTMP library keeps what it decoded of an AMF command that turns out
// malformed. The RTMP client hands it commands only until the stream plays,
// at most 64 messages, so what a connection can lose that way is bounded.
//
// A thread's start under AddressSanitizer reads its own attributes to find
// its stack, and the C library allocates a small extension (and a copy of the
// affinity mask) inside that call, freed a moment later. libFuzzer starts its
// memory-watching thread just before the first input; when that thread is
// held up inside its start (a loaded machine), the leak check libFuzzer runs
// after an input whose allocations were not all freed finds the two blocks
// unreferenced and calls the seed a leak. Our code never reads a thread's
// attributes this way, so these two allocation sites are only ever that.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:AMF_AddProp\n"
         "leak:__pthread_attr_extension\nleak:pthread_attr_setaffinity_np\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Freed memory is held back from reuse (to catch a use after free) in a
// quarantine of 32 MiB instead of AddressSanitizer's 256 MiB, so a run's
// memory figure says what the parser holds.
//
// The allocation and free stacks AddressSanitizer keeps for every block
// hold 2 frames. Its fast unwinder follows frame pointers, and the system's
// libraries (the JSON readers among them) are built without them: the
// frames it reads through them are whatever the registers held, so nearly
// every deeper stack of their allocations is new, and the stack store,
// which never shrinks, grew by about 1 KiB an input (a JSON-answer target
// passed 256 MiB within 200 000 inputs; with 2 frames it stays at about
// 115 MiB). A crash's own stack is unaffected; rerun a crashing input with
// ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0 for full
// allocation stacks.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32:malloc_context_size=2"; }
