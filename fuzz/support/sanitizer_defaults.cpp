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
