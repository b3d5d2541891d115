/*
 * Expands printf-style fields by hand. FillExamText walks the format once, has ParseExamTextField
 * read a field at each '%' and RenderExamTextField turn the next unused value into text, and
 * copies whatever does not parse or fit as plain characters. Values are used strictly in order.
 * ExamLocalTimeValues supplies a local time as six integers that callers put into such a value
 * list.
 */
#include "inspection/export/exam_text_format.h"

#include <cwchar>
#include <cwctype>

#include "base/helpers/local_date.h"

namespace inspection {

namespace {

// One field of the format: flags, width and precision as written, and its
// conversion letter.
struct ExamTextField {
  bool zeroPad = false;
  int width = 0;
  int precision = -1;
  wchar_t conversion = 0;
  size_t length = 0;  // characters from the '%' to the letter, inclusive
};

// `at` is the position of the '%'. For "%02d" this yields zeroPad, width 2 and length 4; precision
// stays -1 unless a '.' is read, so "%.d" gives 0 and can be told from "%d". False when the text
// ends before a letter or the letter is not s, d or f.
bool ParseExamTextField(const std::wstring& format, size_t at, ExamTextField* field) {
  size_t i = at + 1;
  if (i < format.size() && format[i] == L'0') {
    field->zeroPad = true;
    ++i;
  }
  while (i < format.size() && std::iswdigit(format[i]) && field->width < 100) field->width = field->width * 10 + (format[i++] - L'0');
  if (i < format.size() && format[i] == L'.') {
    field->precision = 0;
    ++i;
    while (i < format.size() && std::iswdigit(format[i]) && field->precision < 100)
      field->precision = field->precision * 10 + (format[i++] - L'0');
  }
  if (i >= format.size()) return false;
  field->conversion = format[i];
  field->length = i - at + 1;
  return field->conversion == L's' || field->conversion == L'd' || field->conversion == L'f';
}

// Zeros go between the sign and the digits, spaces before the sign: -5 in width 3 becomes "-05" or
// " -5". A number wider than `width` is never cut.
std::wstring PadExamNumber(std::wstring digits, size_t width, wchar_t pad) {
  const bool negative = !digits.empty() && digits[0] == L'-';
  if (negative) digits.erase(0, 1);
  const size_t room = negative ? (width > 0 ? width - 1 : 0) : width;
  if (pad == L'0' && digits.size() < room) digits.insert(0, room - digits.size(), L'0');
  if (negative) digits.insert(0, 1, L'-');
  if (digits.size() < width) digits.insert(0, width - digits.size(), L' ');
  return digits;
}

// The value written for a field, or false when its type does not fit.
bool RenderExamTextField(const ExamTextField& field, const ExamTextValue& value, std::wstring* out) {
  if (field.conversion == L's') {
    if (!std::holds_alternative<std::wstring>(value)) return false;
    *out = std::get<std::wstring>(value);
    return true;
  }
  if (field.conversion == L'd') {
    if (!std::holds_alternative<int>(value)) return false;
    // %.2d pads with zeros to the precision, %02d to the width.
    const int minimum = field.precision > 0 ? field.precision : (field.zeroPad ? field.width : 0);
    // Two passes: zeros first, then spaces up to the width. For 7, "%.2d" gives "07" and "%4.2d"
    // gives "  07".
    std::wstring digits = PadExamNumber(std::to_wstring(std::get<int>(value)), minimum, L'0');
    *out = PadExamNumber(digits, field.width, L' ');
    return true;
  }
  if (!std::holds_alternative<double>(value)) return false;
  wchar_t text[400];
  std::swprintf(text, 400, L"%.*f", field.precision < 0 ? 6 : field.precision, std::get<double>(value));
  *out = PadExamNumber(text, field.width, field.zeroPad ? L'0' : L' ');
  return true;
}

}  // namespace

std::wstring FillExamText(const std::wstring& format, const std::vector<ExamTextValue>& values) {
  std::wstring out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      out += format[i];
      continue;
    }
    // Must come before the field parse; a doubled percent sign uses up no value.
    if (i + 1 < format.size() && format[i + 1] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    ExamTextField field;
    std::wstring rendered;
    if (ParseExamTextField(format, i, &field) && next < values.size() &&
        RenderExamTextField(field, values[next], &rendered)) {
      // Only a field that was written uses up its value, so after a mismatch the next field is
      // tried with the same value.
      ++next;
      out += rendered;
      // The loop's own step passes the last character of the field, hence one less than its
      // length.
      i += field.length - 1;
    } else {
      // Only the '%' is copied here; the characters after it follow as ordinary text.
      out += format[i];
    }
  }
  return out;
}

std::vector<ExamTextValue> ExamLocalTimeValues(int64_t seconds) {
  LocalSystemTime local;
  UnixTimeToLocalTime(seconds, &local);
  // Cast to int because %d accepts only the int alternative of the value.
  return {int(local.wYear), int(local.wMonth), int(local.wDay), int(local.wHour), int(local.wMinute),
          int(local.wSecond)};
}

}  // namespace inspection
