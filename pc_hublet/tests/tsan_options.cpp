// The race detector's options of the program that runs under it: the first
// report ends the run with a failure, also one made after the last test
// passed (a thread that ends as the program does), and whether the program
// is started by ctest or by hand.
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "halt_on_error=1"; }
