#pragma once
// Included by exactly one harness source whose parser may resolve host
// names: every lookup answers "no such name" at once, so a run never asks
// a name server (nor waits for one). This definition takes the place of the
// C library's (and of the sanitizer's weak interceptor).
#include <netdb.h>

extern "C" int getaddrinfo(const char*, const char*, const struct addrinfo*, struct addrinfo** result) {
  if (result) *result = nullptr;
  return EAI_NONAME;
}
