#pragma once
// A parser that reads a file gets its input through a real file: the bytes
// of one run are written to a path of this process, which the next run
// overwrites, and which is removed when the process exits. The folder is TMPDIR, else /dev/shm (memory: rewriting a
// file on disk thousands of times a second waits on the disk), else /tmp.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace fuzz {

inline std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp) return std::string(tmp) + "/";
  struct stat shm {};
  if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0) return "/dev/shm/";
  return "/tmp/";
}

// The path of this process's scratch file with the given name.
inline std::string ScratchPath(const std::string& name) {
  return ScratchFolder() + "vexfuzz-" + std::to_string(getpid()) + "-" + name;
}

// The scratch files written so far, removed at exit.
struct ScratchFiles {
  ~ScratchFiles() {
    for (const std::string& path : paths) unlink(path.c_str());
  }
  std::set<std::string> paths;
};

// Writes the bytes to the scratch file `name` and returns its path.
inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  static ScratchFiles written;
  const std::string path = ScratchPath(name);
  written.paths.insert(path);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();  // the harness cannot feed the parser: not a finding
  }
  return path;
}

}  // namespace fuzz
