#pragma once
// Texts of the inspection record dialogs: language texts with several
// values put in place, and numbers in decimal.
#include <vexor/base/text.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

struct SdkStoreExamDetail;

namespace inspection {

// `text` with its placeholders ("%.2f", "%.02f", "%d", "%s", "%f") replaced
// from the left by the values in turn; a language text is never a format.
std::wstring FillPlaceholders(std::wstring text, std::initializer_list<std::wstring> values);
// Whether two control or class names are equal without regard to case;
// null counts as empty.
bool SameNameNoCase(const wchar_t* given, const wchar_t* expected);
// A fixed UTF-8 field of a web record as wide text.
template <size_t N>
std::wstring WideField(const char (&field)[N]) {
  return vexbase::Utf8ToWide(vexbase::FieldText(field));
}
// The path of the detail's video whose id is the picture's; empty when
// the detail has none of that id.
std::wstring VideoOfPicture(const SdkStoreExamDetail& detail, int64_t examinePicId);

// The value in decimal, all digits and no sign.
std::wstring UInt64ToString(uint64_t value);

}  // namespace inspection
