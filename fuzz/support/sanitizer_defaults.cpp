// Sanitizer settings built into every fuzz program, so a run started by
// hand reports exactly what a run under fuzz/run-target does.

// fontconfig keeps the pointers inside its patterns as offsets from the
// pattern, which LeakSanitizer cannot follow: the font set the drawing
// layer's font map holds for the whole process looks unreachable at exit.
//
// The RTMP library keeps what it decoded of an AMF command that turns out
// malformed. The RTMP client hands it commands only until the stream plays,
// at most 64 messages, so what a connection can lose that way is bounded.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:AMF_AddProp\n"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Freed memory is held back from reuse (to catch a use after free) in a
// quarantine of 32 MiB instead of AddressSanitizer's 256 MiB, and
// allocation stacks keep 16 frames: a target then stays well under its
// 256 MiB, so a run's memory figure says what the parser holds.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32:malloc_context_size=16"; }
