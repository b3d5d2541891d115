#pragma once
// The fixed-size header of the client's own binary files: a UTF-16LE text
// padded with NUL characters.
#include <cstddef>
#include <string_view>

// Whether the header's text (up to its first NUL) is exactly `text`.
bool Utf16HeaderMatches(const char* header, size_t bytes, std::u16string_view text);
// Writes `text` as UTF-16LE into the header and pads it with NULs.
void PutUtf16Header(char* header, size_t bytes, std::u16string_view text);
