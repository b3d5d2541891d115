#pragma once
// Conversions between the text forms the system meets: UTF-8 (every 8-bit
// text, the "ANSI code page" included), UTF-16 (record fields and files that
// the original kept as wchar_t) and std::wstring (wide texts in memory).
// Malformed input never fails: each bad sequence becomes U+FFFD.
#include "vexor/base/export.h"
#include <string>
#include <string_view>

namespace vexbase {

VEXBASE_API std::u16string Utf8ToUtf16(std::string_view utf8);
VEXBASE_API std::string Utf16ToUtf8(std::u16string_view utf16);
VEXBASE_API std::wstring Utf8ToWide(std::string_view utf8);
VEXBASE_API std::string WideToUtf8(std::wstring_view wide);
VEXBASE_API std::u16string WideToUtf16(std::wstring_view wide);
VEXBASE_API std::wstring Utf16ToWide(std::u16string_view utf16);

// Copies `text` into a fixed field of `capacity` units, cut at a character
// boundary so that the field always ends with a terminator.
VEXBASE_API void CopyToField(std::string_view text, char* field, size_t capacity);
VEXBASE_API void CopyToField(std::u16string_view text, char16_t* field, size_t capacity);

// Length of a NUL-terminated text in a fixed field, never reading past it.
VEXBASE_API size_t FieldLength(const char* field, size_t capacity);
VEXBASE_API size_t FieldLength(const char16_t* field, size_t capacity);

// The text of a fixed field: up to its terminator, or the whole field when
// it has none.
VEXBASE_API std::string FieldText(const char* field, size_t capacity);
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// ASCII-only case folding, used wherever names are matched case-insensitively.
VEXBASE_API bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
VEXBASE_API std::string ToLowerAscii(std::string_view text);

}  // namespace vexbase
