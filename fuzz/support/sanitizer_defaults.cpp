// Sanitizer settings built into every fuzz program, so a run started by
// hand reports exactly what a run under fuzz/run-target does.

// fontconfig keeps the pointers inside its patterns as offsets from the
// pattern, which LeakSanitizer cannot follow: the font set the drawing
// layer's font map holds for the whole process looks unreachable at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
