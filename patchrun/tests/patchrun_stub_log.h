#pragma once
// The line a stand-in client of the update installer's tests writes when it
// starts: "<pid> start <args>" appended to $PATCHRUN_STUB_LOG (when set).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline void AppendStubStartLine(int argc, char** argv) {
  std::string line = std::to_string(getpid()) + " start";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  line += "\n";
  const char* log = std::getenv("PATCHRUN_STUB_LOG");
  if (!log) return;
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}
