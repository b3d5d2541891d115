#pragma once
// corekit exports its classes whole (every member function), and a handful of
// plain C functions; everything else in the library stays hidden.
#define COREKIT_API __attribute__((visibility("default")))
