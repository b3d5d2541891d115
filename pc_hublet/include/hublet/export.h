#pragma once
// Symbols of libhublet.so that the client links against.
#define HUBLET_API __attribute__((visibility("default")))
