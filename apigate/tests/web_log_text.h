#pragma once
// The web channel of the process log, as a test reads it. A day file's name
// is fixed the first time it is written and kept for the process, so every
// test logs into the data folder of its program and reads only what was
// written after it started: the tests of one program pass as one process as
// well as one by one.
#include <filesystem>
#include <string>

#include "corekit/log_file.h"
#include "vexor/base/folders.h"
#include "vexor/testsupport/temp_dir.h"

class WebLog {
 public:
  // Turns the log on in the data folder and marks where the web text ends.
  WebLog() : folder_(vexbase::DataFolder()) {
    std::filesystem::create_directories(folder_ + "log");
    LogFile::GetInstance()->SetLogPath(folder_);
    LogFile::GetInstance()->SetLogIsActive(true);
    start_ = All().size();
  }

  // What the web channel received since the mark.
  std::string Text() const {
    const std::string all = All();
    return all.size() > start_ ? all.substr(start_) : std::string();
  }

  // Text() once it holds `expected` `times` times (or when the wait gives
  // up). The writer thread appends lines in the order they were logged, so
  // waiting for the last line a test logged brings every earlier one.
  std::string Holding(const std::string& expected, size_t times = 1) const {
    std::string text;
    vextest::WaitUntil([&] {
      text = Text();
      return Occurrences(text, expected) >= times;
    });
    return text;
  }

 private:
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

  // Every "*_web_log.txt" of the log folder.
  std::string All() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "log/")) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 12 && name.substr(name.size() - 12) == "_web_log.txt") text += vextest::ReadFile(entry.path());
    }
    return text;
  }

  std::string folder_;
  size_t start_ = 0;
};
