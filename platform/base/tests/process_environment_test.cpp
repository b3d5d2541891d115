#include "vexor/base/process_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vexor/testsupport/scoped_env.h"

namespace {

long Count(const std::vector<std::string>& entries, const std::string& prefix) {
  return std::count_if(entries.begin(), entries.end(),
                       [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
}

// The variable set replaces the process's own entry of that name, and a
// variable whose name only begins like it stays as it is.
TEST(ProcessEnvironment, TheVariableSetReplacesItsOwnEntryAndLeavesTheOthers) {
  vextest::ScopedEnv mark("VEXOR_TEST_MARK", "old");
  vextest::ScopedEnv longer("VEXOR_TEST_MARKED", "kept");
  const std::vector<std::string> entries = vexbase::EnvironmentWith("VEXOR_TEST_MARK", "new");
  EXPECT_EQ(Count(entries, "VEXOR_TEST_MARK="), 1);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "VEXOR_TEST_MARK=new"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "VEXOR_TEST_MARKED=kept"), entries.end());
}

}  // namespace
