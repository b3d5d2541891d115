/*
 * Checks reading and rewriting the version text that a program file carries in a section of its
 * own. The running test program has no such section, so it shows the fallback to the build's
 * version. For stamping, objcopy makes a copy of it with a 32-byte section added, and that copy is
 * read into memory, stamped, written out and read again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "vexor/base/program_version.h"
#include "vexor/testsupport/run_program.h"
#include "vexor/testsupport/temp_dir.h"

using namespace vexbase;

TEST(ProgramVersion, AProgramWithoutAVersionResourceHasTheBuildsVersion) {
  EXPECT_STREQ(BuildVersion(), VEXOR_BUILD_VERSION);
  EXPECT_EQ(VersionResourceOf("/proc/self/exe"), "") << "test programs carry none";
  EXPECT_EQ(ProgramVersion(), BuildVersion());
  vextest::TempDir temp;
  // Neither the bare ELF mark nor 4096 bytes of 0xff may be taken for a program. The mark is
  // written as two literals because the E would otherwise be read as part of the hex number.
  for (const std::string& bytes : {std::string(),
                                  std::string("\x7f"
                                              "ELF"),
                                  std::string(4096, '\xff')}) {
    std::ofstream(temp.File("not-a-program"), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(VersionResourceOf(temp.File("not-a-program")), "") << bytes.size();
  }
  EXPECT_EQ(VersionResourceOf(temp.File("missing")), "");
}

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ProgramVersion, StampingAProgramRewritesOnlyItsVersionResource) {
  vextest::TempDir temp;
  std::string resource = "4.9.1";
  // The text is padded with NULs to 32 bytes, which leaves room to stamp a longer version such as
  // 5.0.17 over 4.9.1.
  resource.resize(32, '\0');
  std::ofstream(temp.File("resource"), std::ios::binary) << resource;
  ASSERT_EQ(vextest::RunProgram({VEXBASE_TEST_OBJCOPY, "--add-section",
                                 std::string(kVersionSectionName) + "=" + temp.File("resource"), "/proc/self/exe",
                                 temp.File("program")}),
            0);
  ASSERT_EQ(VersionResourceOf(temp.File("program")), "4.9.1");
  const std::string built = ReadBytes(temp.File("program"));

  std::string image = built;
  ASSERT_TRUE(StampVersionResource(&image, "5.0.17"));
  ASSERT_EQ(image.size(), built.size());
  size_t changed = 0;
  // Counts the bytes that differ. With the size unchanged, no more than 32 may, which is the size
  // of the section.
  for (size_t i = 0; i < image.size(); ++i) changed += image[i] != built[i];
  EXPECT_GT(changed, 0u);
  EXPECT_LE(changed, 32u);
  std::ofstream(temp.File("stamped"), std::ios::binary) << image;
  EXPECT_EQ(VersionResourceOf(temp.File("stamped")), "5.0.17");

  // A version that leaves no room for its end, a program without the
  // resource, bytes that are no program, and a cut program are refused
  // and left as they were.
  const std::string self = ReadBytes("/proc/self/exe");
  const std::string cut = built.substr(0, built.size() / 2);
  struct Case {
    std::string bytes;
    std::string version;
  };
  for (const Case& c : {Case{built, std::string(32, '9')}, Case{self, "5.0.17"}, Case{"not a program", "5.0.17"},
                        Case{cut, "5.0.17"}}) {
    // Stamping works in place, so each case passes a copy and compares it afterwards to show that
    // a refusal wrote nothing.
    std::string refused = c.bytes;
    EXPECT_FALSE(StampVersionResource(&refused, c.version)) << c.bytes.size() << " " << c.version;
    EXPECT_EQ(refused, c.bytes);
  }
}
