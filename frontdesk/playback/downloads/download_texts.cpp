/*
 * Builds the download page's texts: DownloadTimeText converts Unix seconds to local time and
 * prints them through DownloadFormat, while TextWithValue fills a translated text.
 */
#include "playback/downloads/download_texts.h"

#include <cstdarg>
#include <cwchar>

#include "base/helpers/local_date.h"

std::wstring DownloadFormat(const wchar_t* format, ...) {
  wchar_t text[512];
  va_list args;
  va_start(args, format);
  std::vswprintf(text, sizeof(text) / sizeof(text[0]), format, args);
  va_end(args);
  return text;
}

std::wstring DownloadTimeText(int64_t seconds, bool padded) {
  LocalSystemTime local{};
  UnixTimeToLocalTime(seconds, &local);
  return DownloadFormat(padded ? L"%d-%02d-%02d %02d:%02d:%02d" : L"%d-%d-%d %02d:%02d:%02d", local.wYear,
                        local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
}

// Replaces only the first mark: "Saved %s now" with "a.mp4" gives "Saved a.mp4 now". A text
// without a mark gets the value appended.
std::wstring TextWithValue(std::wstring text, const std::wstring& value) {
  const size_t mark = text.find(L"%s");
  return mark == std::wstring::npos ? text + value : text.replace(mark, 2, value);
}
