#pragma once
// The web channel's log text of a test's log folder.
#include <filesystem>
#include <string>

#include "vexor/testsupport/temp_dir.h"

// The text of every "*_web_log.txt" below `logFolder` + "log/" once it
// holds `expected` (or when the wait gives up).
inline std::string WebLogHolding(const std::string& logFolder, const std::string& expected) {
  std::string text;
  vextest::WaitUntil([&] {
    text.clear();
    for (const auto& entry : std::filesystem::directory_iterator(logFolder + "log/")) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 12 && name.substr(name.size() - 12) == "_web_log.txt") text += vextest::ReadFile(entry.path());
    }
    return text.find(expected) != std::string::npos;
  });
  return text;
}
