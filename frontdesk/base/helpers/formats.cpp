/*
 * Converts sizes, times and separated lists between text and values, without any shared state.
 */
#include "base/helpers/formats.h"

#include <vexor/base/text.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

std::wstring FormatFileSize(uint64_t bytes) {
  wchar_t text[64];
  if (bytes == 0) return L"--";
  if (bytes < 1024) {
    std::swprintf(text, 64, L"%uB", static_cast<unsigned>(bytes));
  } else if (bytes <= 1048575u) {
    std::swprintf(text, 64, L"%0.2fKB", bytes / 1024.0);
  } else if (bytes <= 1073741823u) {
    std::swprintf(text, 64, L"%0.2fMB", bytes / 1048576.0);
  } else {
    std::swprintf(text, 64, L"%0.2fGB", bytes / 1073741824.0);
  }
  return text;
}

int32_t StringToTime(const char* text) {
  if (!text) return -1;
  std::tm parts{};
  // All six numbers must be present, but their ranges are not checked here; mktime normalises
  // them, so month 13 becomes January of the next year.
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                  &parts.tm_min, &parts.tm_sec) != 6)
    return -1;
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_isdst = 0;
  return static_cast<int32_t>(std::mktime(&parts));
}

void SplitStdString(std::vector<std::string>& out, const std::string& separator, const std::string& text) {
  if (separator.empty()) {
    out.push_back(text);
    return;
  }
  size_t start = 0;
  for (;;) {
    // Only the separator's first character is used. With ",", the text "a,,b" gives "a", "" and
    // "b".
    const size_t at = text.find(separator[0], start);
    if (at == std::string::npos) {
      out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

void SplitStringToInts(const std::string& separator, std::vector<int>& out, const std::string& text) {
  std::vector<std::string> pieces;
  SplitStdString(pieces, separator, text);
  // A piece that does not start with a number becomes 0, so an empty text yields a single 0.
  for (const std::string& piece : pieces) out.push_back(std::atoi(piece.c_str()));
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  const std::string lower = vexbase::ToLowerAscii(text);
  // The size test comes first because the subtraction is unsigned and would wrap for a short text.
  // "A.JPG" matches ".jpg" but not ".JPG".
  return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool HasNonAsciiChar(const std::wstring& text) {
  for (wchar_t ch : text) {
    if (static_cast<uint32_t>(ch) >= 0x80u) return true;
  }
  return false;
}

bool IsWin7OrLater() { return true; }
