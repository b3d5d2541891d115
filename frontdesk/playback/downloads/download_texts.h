#pragma once
// Texts the download dialog and the download page share.
#include <cstdint>
#include <string>

// A wide text by a printf format (wide texts as %ls).
std::wstring DownloadFormat(const wchar_t* format, ...);
// A local time as "%d-%d-%d %02d:%02d:%02d", or with a two-digit month and
// day when `padded`.
std::wstring DownloadTimeText(int64_t seconds, bool padded);
// The language text with its "%s" replaced by `value` (a text that came
// from outside is never used as a format).
std::wstring TextWithValue(std::wstring text, const std::wstring& value);
