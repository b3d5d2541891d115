#pragma once
// vexbase is one shared library for the whole process, so that the clock and
// the debug sink a test installs are the ones every other library reads.
#define VEXBASE_API __attribute__((visibility("default")))
