/*
 * Sets an environment variable for an object's lifetime, then restores it.
 */
#include "vexor/testsupport/scoped_env.h"

#include <stdlib.h>

namespace vextest {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  // An unset variable leaves previous_ empty, so the destructor unsets it again.
  if (const char* previous = getenv(name_.c_str())) previous_ = previous;
  Set(value);
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void ScopedEnv::Set(const std::string& value) { setenv(name_.c_str(), value.c_str(), 1); }

}  // namespace vextest
