#pragma once
// An environment variable set for the life of one object (a test's locale,
// say) and put back as it was, or unset again, when the object goes.
#include <optional>
#include <string>

namespace vextest {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const std::string& value);

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace vextest
