#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the object goes. path() ends with '/'.
#include <string>

namespace vextest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Whole contents of a file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Waits in real time, polling, until `condition` holds or `timeoutMs` passes;
// for threads whose progress the test cannot drive with a manual clock.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 5000);

bool WaitUntilImpl(bool (*poll)(void*), void* context, int timeoutMs);

template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs) {
  return WaitUntilImpl([](void* c) { return (*static_cast<Condition*>(c))(); }, &condition, timeoutMs);
}

}  // namespace vextest
