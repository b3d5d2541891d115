#pragma once
// The vtable index of a virtual member function, for the slot-order tests
// of the modules (the Itanium ABI keeps 1 + its byte offset in the pointer).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hubtest {

template <class Pointer>
ptrdiff_t VtableIndexOf(Pointer member) {
  struct {
    uintptr_t ptr;
    ptrdiff_t adjust;
  } raw;
  static_assert(sizeof(member) == sizeof(raw));
  std::memcpy(&raw, &member, sizeof(raw));
  return static_cast<ptrdiff_t>((raw.ptr - 1) / sizeof(void*));
}

}  // namespace hubtest
