#pragma once
// The classes and functions of vexlangsel that other libraries call.
#define LANGSEL_API __attribute__((visibility("default")))
