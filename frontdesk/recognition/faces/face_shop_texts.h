#pragma once
// The texts of the face-shop dialogs, apart from their windows: times,
// amounts, the age line, the birthday hint, similarity, the member
// dialog's checks and answers, the local picture names and the width of a
// tag button. Stateless; any thread.
#include <string>

namespace faceshop {

// "--" for an empty text.
std::wstring OrDashes(const std::wstring& text);
// "2023-05-07 09:03:01" as "23/05/07 09:03:01"; a text that does not read
// as six numbers comes back unchanged, an empty one as "--".
std::wstring ShortTime(const std::string& time);
// The decimal prefix of an amount or count in `format` ("%d"); "--" when
// empty.
std::wstring WholeNumber(const std::string& text, const std::wstring& format);
// The sex text followed by ", <age>岁", or ", --" below 1.
std::wstring AgeLine(int sex, int age);
// Whether `birthday` (year-month-day) falls on this month and day.
bool BirthdayIsToday(const std::string& birthday, int month, int day);
// Whether a typed birthday reads as year-month-day.
bool ReadsAsDate(const std::wstring& text);
// "similarity: 87.34%".
std::wstring SimilarityText(double similarity);
// Eleven digits, the first 1, the second 3 to 9.
bool IsMobileNumber(const std::wstring& text);
// The member dialog's refusal text for a service code.
std::wstring VipRefusalText(int code);
// The tag dialog's text for the plate-tag answers (empty: none shown).
std::wstring PlateTagAddedText(int code);
std::wstring PlateTagDeletedText(int code);
// A tag button's width for a measured text width: plus 22, within 79..175.
int TagButtonWidth(int measuredTextWidth);
// A local picture file name built from a service id and a suffix, made one
// plain file name (an id with separators or dots never leaves the folder).
std::string PictureFileName(const std::string& id, const std::string& suffix);

}  // namespace faceshop
