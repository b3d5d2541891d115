#pragma once
// Texts of the inspection record dialogs: language texts with several
// values put in place, and numbers in decimal.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace inspection {

// `text` with its placeholders ("%.2f", "%.02f", "%d", "%s", "%f") replaced
// from the left by the values in turn; a language text is never a format.
std::wstring FillPlaceholders(std::wstring text, std::initializer_list<std::wstring> values);
// The value in decimal, all digits and no sign.
std::wstring UInt64ToString(uint64_t value);

}  // namespace inspection
