/*
 * Copies the environment without the named variable and appends the new entry last, leaving this
 * process's own unchanged.
 */
#include "vexor/base/process_environment.h"

#include <cstring>

extern char** environ;

namespace vexbase {

std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
  // With the "=", setting "PATH" leaves "PATH_EXTRA=x" alone.
  const std::string prefix = name + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*entry);
  }
  entries.push_back(prefix + value);
  return entries;
}

}  // namespace vexbase
