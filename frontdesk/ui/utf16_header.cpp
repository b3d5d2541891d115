/*
 * Stores a text in a fixed-size byte field, low byte of each unit first, and compares such a field
 * with a text. A text too long for the field is cut after the last whole unit.
 */
#include "ui/utf16_header.h"

#include <cstdint>
#include <cstring>
#include <string>

bool Utf16HeaderMatches(const char* header, size_t bytes, std::u16string_view text) {
  std::u16string found;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<uint8_t>(header[i]) | static_cast<uint8_t>(header[i + 1]) << 8);
    if (unit == 0) break;
    found += unit;
  }
  return found == text;
}

void PutUtf16Header(char* header, size_t bytes, std::u16string_view text) {
  std::memset(header, 0, bytes);
  for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes; ++i) {
    header[2 * i] = static_cast<char>(text[i] & 0xFF);
    header[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
}
