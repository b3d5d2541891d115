#pragma once
// Fixed text fields: cut to the field less one byte, always NUL-terminated.
#include <vexor/base/text.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace netlet {

template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  const size_t length = text ? strnlen(text, N - 1) : 0;
  if (length) std::memcpy(field, text, length);
  field[length] = '\0';
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  CopyText(field, text.c_str());
}

// The field's text up to its first NUL (the whole field when there is none).
using vexbase::FieldText;

template <size_t N, size_t M>
bool SameText(const char (&a)[N], const char (&b)[M]) {
  return FieldText(a) == FieldText(b);
}

// A dotted IPv4 text as an address in network order; 255.255.255.255 for a
// text that is not one.
uint32_t ParseIPv4(const char* text);
// An address in network order as dotted text a.b.c.d.
std::string FormatIPv4(uint32_t networkOrder);

}  // namespace netlet
