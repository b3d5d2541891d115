#pragma once
// Texts of the check rows: numbers in the rows' formats and language texts
// with a number put in their place. A language text is never used as a
// format: its first "%d", "%s", "%f" or "%.2f" is replaced by the value.
#include <optional>
#include <string>

namespace DirectUICore {
class CLabelUI;
}

namespace inspection {

// "%.2f" of the value.
std::wstring TwoDecimals(double value);
// The language text of `key` with its first placeholder replaced.
std::wstring KeyWithValue(const char* key, const std::wstring& value);
std::wstring KeyWithNumber(const char* key, int value);
std::wstring KeyWithScore(const char* key, double value);
// The check's score line and its total line for a check kind (scored and
// taboo checks in points, pass/fail checks as a rate and "eligible/valid");
// none for a kind whose lines stay as they are (a mixed check).
std::optional<std::wstring> ScoreLineText(int kind, float value);
std::optional<std::wstring> TotalLineText(int kind, float eligible, float total);
// Sets the label's fixed width to the pixel width of its text in its font.
void FitLabelWidthToText(DirectUICore::CLabelUI* label);

}  // namespace inspection
