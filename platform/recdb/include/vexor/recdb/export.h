#pragma once
// The classes and functions of vexrecdb that other libraries call.
#define RECDB_API __attribute__((visibility("default")))
