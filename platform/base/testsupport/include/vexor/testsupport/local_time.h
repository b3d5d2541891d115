#pragma once
// Local time texts as the service and the client write them.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace vextest {

// Seconds since 1970 of a local "YYYY-MM-DD hh:mm:ss"; 0 when the text is
// none.
inline int64_t LocalTimeSeconds(const std::string& text) {
  std::tm parts{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                  &parts.tm_min, &parts.tm_sec) != 6) {
    return 0;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

}  // namespace vextest
