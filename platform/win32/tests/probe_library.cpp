// A small library that the loading tests find beside the test program.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer() { return 42; }
