/*
 * Converts, formats and parses the short texts that requests and answers are made of. Functions
 * that fill a caller's buffer cut to fit and end with a NUL; most take the capacity as an
 * argument, while FormatToBuffer assumes kFormatBufferBytes. The two time functions work in the
 * process's local time zone, so their results depend on it.
 */
#include "core/text_helpers.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "corekit/url_code.h"
#include "transport/http_transport.h"
#include "vexor/base/debug_output.h"
#include "vexor/base/json_number.h"
#include "vexor/base/text.h"

namespace {

int FormatV(char* out, size_t size, const char* format, va_list arguments) {
  const int wanted = std::vsnprintf(out, size, format, arguments);
  if (wanted < 0) {
    out[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length it wanted, not what it stored: 3000 characters into 2048 bytes
  // must be reported as 2047.
  return std::min(wanted, static_cast<int>(size) - 1);
}

}  // namespace

// The coding is corekit's; the request builders call it by these names.
std::string UrlEncode(const std::string& text) { return lUrlCode::UrlEncode(text); }

std::string UrlDecode(const std::string& text) { return lUrlCode::UrlDecode(text); }

void WideToUtf8(char* out, const wchar_t* text, int outSize) {
  if (out == nullptr || text == nullptr || outSize < 1) return;
  const std::string utf8 = vexbase::WideToUtf8(text);
  // One byte is kept for the NUL, so an outSize of 8 takes at most 7 bytes of text.
  const size_t copied = std::min(utf8.size(), static_cast<size_t>(outSize) - 1);
  std::memcpy(out, utf8.data(), copied);
  out[copied] = '\0';
}

int Utf8ToWide(const char* utf8, wchar_t* out, size_t outCount) {
  if (out == nullptr || outCount == 0) return 1;
  const std::wstring wide = vexbase::Utf8ToWide(utf8 != nullptr ? utf8 : "");
  const size_t copied = std::min(wide.size(), outCount - 1);
  std::wmemcpy(out, wide.data(), copied);
  out[copied] = L'\0';
  return 1;
}

bool EndsWithNoCase(std::string text, std::string suffix) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The last occurrence decides: in "a.jpg.JPG" the suffix ".jpg" is found at 5, and 5 + 4 equals
  // the length 9.
  const size_t last = text.rfind(suffix);
  return last != std::string::npos && last + suffix.size() == text.size();
}

int FormatToBuffer(char* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = FormatV(out, kFormatBufferBytes, format, arguments);
  va_end(arguments);
  return written;
}

int DebugPrintf(const char* format, ...) {
  char message[kFormatBufferBytes];
  va_list arguments;
  va_start(arguments, format);
  // The size is one less than the array, so the text takes at most 2046 bytes and the newline and
  // NUL still fit.
  FormatV(message, sizeof(message) - 1, format, arguments);
  va_end(arguments);
  std::strcat(message, "\n");
  vexbase::OutputDebugText(message);
  return 1;
}

int HttpPostCheckCode(const std::string& url, const std::string& body, const std::string& headerLine) {
  std::string answer;
  if (HttpPostWithHeader(url, body, headerLine, answer, false) != 0) return 0;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  try {
    if (!reader->parse(answer.data(), answer.data() + answer.size(), &root, nullptr) || !root.isObject()) return 0;
    // An absent "code" reads as a null value, which is neither number nor string and so counts as
    // failure.
    const Json::Value& code = root["code"];
    if (!code.isNumeric() && !code.isString()) return 0;
    if (code.isString()) return std::atoi(code.asCString()) == 0 ? 1 : 0;
    return vexbase::JsonNumberAs<int>(code.asDouble()) == 0 ? 1 : 0;
  } catch (const Json::Exception&) {
    return 0;
  }
}

int64_t LocalTimeFromText(const std::string& text, const char* pattern) {
  // sscanf stops at the first mismatch and leaves the remaining fields at these values, so a date
  // without a time means midnight.
  int fields[6] = {1970, 1, 1, 0, 0, 0};
  const std::string head = text.substr(0, 63);
  // The pattern is the caller's constant; the text is only data.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::sscanf(head.c_str(), pattern, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5]);
#pragma GCC diagnostic pop
  struct tm local {};
  // struct tm counts years from 1900 and months from 0: 2020-3-5 is stored as 120, 2, 5.
  local.tm_year = fields[0] - 1900;
  local.tm_mon = fields[1] - 1;
  local.tm_mday = fields[2];
  local.tm_hour = fields[3];
  local.tm_min = fields[4];
  local.tm_sec = fields[5];
  // A negative value makes mktime work out itself whether daylight saving applies at that time.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

std::string LocalDayText(int64_t seconds) {
  const auto moment = static_cast<time_t>(seconds);
  struct tm local {};
  // The _r form fills the caller's own struct, so threads do not overwrite each other's result.
  localtime_r(&moment, &local);
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}
