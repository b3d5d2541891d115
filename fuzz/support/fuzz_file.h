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
#include <filesystem>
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

// The scratch files and folders made so far, removed at exit.
struct ScratchFiles {
  ~ScratchFiles() {
    std::error_code ignored;
    for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
  }
  std::set<std::string> paths;
};

inline ScratchFiles& Scratch() {
  static ScratchFiles made;
  return made;
}

// Makes the scratch folder `name` (for parsers that read a file of a fixed
// name in a folder) and returns its path with a final '/'.
inline std::string MakeScratchFolder(const std::string& name) {
  const std::string path = ScratchPath(name);
  Scratch().paths.insert(path);
  std::filesystem::create_directories(path);
  return path + "/";
}

// Writes the bytes to the scratch file `name` (a name in a scratch folder
// may say "folder/file") and returns its path.
inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchPath(name);
  Scratch().paths.insert(path);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();  // the harness cannot feed the parser: not a finding
  }
  return path;
}

}  // namespace fuzz
