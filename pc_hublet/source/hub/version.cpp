/*
 * Builds the library's version and build id texts; the build id is derived from the compile date
 * once and kept.
 */
#include "hub/version.h"

#include <cstdio>
#include <cstdlib>

#include <vexor/base/program_version.h>
#include <vexor/base/text.h>

namespace {

int MonthNumber(std::string_view letters) {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int i = 0; i < 12; ++i) {
    if (vexbase::EqualsIgnoreAsciiCase(letters, kMonths[i])) return i + 1;
  }
  return 0;
}

}  // namespace

std::string FormatBuildId(const char* compileDate) {
  std::string date = compileDate ? compileDate : "";
  // Fixed columns of the date text: "Sep  2 2025" gives month 9 from column 0, day 2 from column 4
  // (atoi skips the blank) and year 2025 from column 7. Null gives eight zeros.
  int month = date.size() >= 3 ? MonthNumber(std::string_view(date).substr(0, 3)) : 0;
  int day = date.size() > 4 ? std::atoi(date.c_str() + 4) : 0;
  int year = date.size() > 7 ? std::atoi(date.c_str() + 7) : 0;
  char digits[32];
  std::snprintf(digits, sizeof(digits), "%04d%02d%02d", year, month, day);
  return std::string("vexor_00266") + digits;
}

const char* HubletVersionText() { return vexbase::ProgramVersion().c_str(); }

const char* HubletBuildIdText() {
  // Static, so the returned pointer stays valid after the call.
  static const std::string buildId = FormatBuildId(__DATE__);
  return buildId.c_str();
}
