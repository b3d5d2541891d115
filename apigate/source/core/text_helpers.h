#pragma once
// Small text functions the request builders and parsers share.
#include <cstddef>
#include <cstdint>
#include <string>

// Query-value coding: letters, digits and "-_.~" stay, a space becomes '+',
// every other byte "%XX" (upper-case hex).
std::string UrlEncode(const std::string& text);
// '+' becomes a space and "%XX" (either case) its byte; a '%' without two
// hex digits after it is kept as it is.
std::string UrlDecode(const std::string& text);

// UTF-8 of a wide text into `out` (outSize bytes, at least 1), cut to fit
// and always NUL-terminated; nothing happens for a null out or text.
void WideToUtf8(char* out, const wchar_t* text, int outSize);
// The wide form of a UTF-8 text into `out`, which holds `outCount` wide
// characters; cut to fit and always terminated. Returns 1.
int Utf8ToWide(const char* utf8, wchar_t* out, size_t outCount);

// True when `text`, lower-cased, ends with `suffix` (compared as given).
bool EndsWithNoCase(std::string text, std::string suffix);

// Formats into `out`, which must hold kFormatBufferBytes bytes; longer
// results are cut. Returns the characters written.
inline constexpr size_t kFormatBufferBytes = 2048;
int FormatToBuffer(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats one line (cut to the same limit) to the debugger output. Returns 1.
int DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Posts the usage statistics: 1 when the service answers a JSON object
// whose "code" is 0, else 0.
int HttpPostCheckCode(const std::string& url, const std::string& body, const std::string& headerLine);

// A local time written as year, month, day, hour, minute and second in the
// scanf pattern `pattern` (six %d), as seconds since 1970; fields the text
// lacks count as 0 (day 1, month 1, year 1970). Only the first 63 bytes are
// read.
int64_t LocalTimeFromText(const std::string& text, const char* pattern);

// The local calendar date of `seconds` since 1970 as "Y-M-D" without
// leading zeros (2020-3-5), the form the analytics services take for days.
std::string LocalDayText(int64_t seconds);
