#pragma once
// Fills a language text's printf-style fields with typed values without
// handing the text to printf: %s takes a text, %d (with a width such as
// %02d, %04d or %.2d) an integer, %.2f (or %.02f) a number, %% a percent
// sign. A field whose value has another type, or that has no value left,
// is written as it stands, so a service text can never act as a format.
#include <string>
#include <variant>
#include <vector>

namespace inspection {

using ExamTextValue = std::variant<int, double, std::wstring>;

std::wstring FillExamText(const std::wstring& format, const std::vector<ExamTextValue>& values);

// Seconds since 1970 as local year, month (1-12), day, hour, minute, second.
std::vector<ExamTextValue> ExamLocalTimeValues(int64_t seconds);

}  // namespace inspection
