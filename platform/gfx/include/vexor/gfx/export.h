#pragma once
// vexgfx is one shared library: its font configuration and image decoders
// are process-wide, and every window of the process draws through it.
#define VEXGFX_API __attribute__((visibility("default")))
