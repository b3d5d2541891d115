/*
 * Appends stamped lines to a log file named after the local day and looks up command-line values.
 */
#include "evhost_log.h"

#include <corekit/utf16_log.h>
#include <strings.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>

#include <cstdio>
#include <ctime>

std::string GetLogFilePath() {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  tm local{};
  localtime_r(&now, &local);
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 2 give "2024-03".
  std::snprintf(name, sizeof name, "log/%.4d-%.2d-%.2d_hallkeeper_log.txt", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return vexbase::DataFolder() + name;
}

void WriteLogLine(const std::wstring& text) {
  AppendUtf16LeLine(GetLogFilePath(), LocalStampText() + L"   [hallkeeper]" + text + L"\r\n");
}

std::string GetCommandLineValue(int argc, const char* const* argv, const std::string& key) {
  // Stops one short of the end so that argv[i + 1] is an argument.
  for (int i = 1; i + 1 < argc; ++i) {
    if (strcasecmp(argv[i], key.c_str()) == 0) return argv[i + 1];
  }
  return {};
}
