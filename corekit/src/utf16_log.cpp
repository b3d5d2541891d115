/*
 * Appends text to a UTF-16LE log file and formats the local time for stamps such as "2026-12-15
 * 10:20:30".
 */
#include "corekit/utf16_log.h"

#include <sys/stat.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <ctime>
#include <cwchar>

void AppendUtf16LeLine(const std::string& path, const std::wstring& line) {
  struct stat info{};
  const bool existed = ::lstat(path.c_str(), &info) == 0;
  FILE* file = std::fopen(path.c_str(), "ab+");
  if (!file) return;
  // The byte order mark belongs only at the very start, so a path that already exists gets none,
  // even if the file is empty.
  std::string bytes = existed ? "" : "\xFF\xFE";
  for (const char16_t unit : vexbase::WideToUtf16(line)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  // The line goes out as given; no line end is added.
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::wstring LocalStampText() {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  tm local{};
  localtime_r(&now, &local);
  wchar_t stamp[32];
  std::swprintf(stamp, 32, L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return stamp;
}
