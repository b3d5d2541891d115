#pragma once
// Size, time and list formats the pages share.
#include <cstdint>
#include <string>
#include <vector>

// "--" for 0, then B, KB, MB and GB with two decimals above bytes.
std::wstring FormatFileSize(uint64_t bytes);
// "year-month-day hour:minute:second" as local time (daylight saving off);
// seconds since 1970, -1 when the text does not parse.
int32_t StringToTime(const char* text);
// Splits at every occurrence of a one-character separator; the text counts
// as ending with one more separator, so empty pieces stay and an empty text
// gives one empty piece.
void SplitStdString(std::vector<std::string>& out, const std::string& separator, const std::string& text);
void SplitStringToInts(const std::string& separator, std::vector<int>& out, const std::string& text);
// A lower-cased copy of text ends with suffix (the suffix as given).
bool EndsWithNoCase(const std::string& text, const std::string& suffix);
bool HasNonAsciiChar(const std::wstring& text);
bool IsWin7OrLater();
