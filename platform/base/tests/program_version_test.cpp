#include <gtest/gtest.h>

#include <fstream>

#include "vexor/base/program_version.h"
#include "vexor/testsupport/temp_dir.h"

using namespace vexbase;

TEST(ProgramVersion, AProgramWithoutAVersionResourceHasTheBuildsVersion) {
  EXPECT_STREQ(BuildVersion(), VEXOR_BUILD_VERSION);
  EXPECT_EQ(VersionResourceOf("/proc/self/exe"), "") << "test programs carry none";
  EXPECT_EQ(ProgramVersion(), BuildVersion());
  vextest::TempDir temp;
  for (const std::string& bytes : {std::string(),
                                  std::string("\x7f"
                                              "ELF"),
                                  std::string(4096, '\xff')}) {
    std::ofstream(temp.File("not-a-program"), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(VersionResourceOf(temp.File("not-a-program")), "") << bytes.size();
  }
  EXPECT_EQ(VersionResourceOf(temp.File("missing")), "");
}
