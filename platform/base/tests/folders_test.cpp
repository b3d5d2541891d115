#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "vexor/base/folders.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/testsupport/temp_dir.h"

using namespace vexbase;

TEST(Folders, DataFolderFollowsEnvironment) {
  const std::string saved = getenv("VEXOR_DATA_DIR");
  setenv("VEXOR_DATA_DIR", "/tmp/x", 1);
  EXPECT_EQ(DataFolder(), "/tmp/x/");
  EXPECT_EQ(UserFolder("a/../b"), "/tmp/x/Users/a_.._b/");
  unsetenv("VEXOR_DATA_DIR");
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(DataFolder(), "/xdg/vexor/");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DataFolder(), "/home/u/.local/share/vexor/");
  setenv("VEXOR_DATA_DIR", saved.c_str(), 1);
}

TEST(Folders, ProgramFolderHoldsThisTest) {
  const std::string folder = ProgramFolder();
  ASSERT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "vexbase_test"));
}

TEST(Folders, SafeComponents) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"store-1", "store-1"}, {"..", "___"},          {".", "__"},       {"", "_"},
      {"a/b\\c", "a_b_c"},    {std::string("a\0b", 3), "a_b"},         {"x\ny", "x_y"},
      {"门店", "门店"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeSafeComponent(c.in), c.out);
    EXPECT_TRUE(IsSafeComponent(MakeSafeComponent(c.in)));
  }
  EXPECT_FALSE(IsSafeComponent(".."));
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "门";  // 300 bytes
  const std::string cut = MakeSafeComponent(longName);
  EXPECT_LE(cut.size(), kMaxComponentBytes);
  EXPECT_EQ(cut.size() % 3, 0u);
}

TEST(Folders, BaseNameAndEnsureFolder) {
  EXPECT_EQ(BaseName("a\\b/c.cpp"), "c.cpp");
  EXPECT_EQ(BaseName("a/b\\c.cpp"), "c.cpp");
  EXPECT_EQ(BaseName("plain"), "plain");
  vextest::TempDir dir;
  EXPECT_TRUE(EnsureFolder(dir.File("x/y/z")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("x/y/z")));
}

// A file replaced whole: the new bytes, or, when the disk fills up half-way,
// the previous bytes as they were and no temporary left behind.
TEST(Folders, ReplacedFileContentsAreWholeOrTheOldOnes) {
  vextest::TempDir dir;
  const std::string path = dir.File("store.db");
  ASSERT_TRUE(ReplaceFileContents(path, "previous"));
  EXPECT_EQ(vextest::ReadFile(path), "previous");
  const std::string large(64 * 1024, 'n');
  {
    vextest::FullDisk full(16 * 1024);
    errno = 0;
    EXPECT_FALSE(ReplaceFileContents(path, large));
    EXPECT_EQ(errno, EFBIG);
  }
  EXPECT_EQ(vextest::ReadFile(path), "previous");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  ASSERT_TRUE(ReplaceFileContents(path, large));
  EXPECT_EQ(vextest::ReadFile(path), large);
  ASSERT_TRUE(ReplaceFileContents(path, ""));
  EXPECT_EQ(vextest::ReadFile(path), "");
  EXPECT_FALSE(ReplaceFileContents(dir.File("no/such/folder/x"), "x"));
}
