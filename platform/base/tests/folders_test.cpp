/*
 * Checks the folder and file helpers against the real file system: where the data and program
 * folders lie, how a name becomes a single path component, and how files are kept private,
 * replaced and probed for. Tests that write do so in a temporary folder of their own. Failures of
 * a full disk come from an object that sets a limit for as long as its scope lasts, so the same
 * call can be tried inside and outside of it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vexor/base/folders.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/testsupport/locked_folder.h"
#include "vexor/testsupport/temp_dir.h"

using namespace vexbase;

TEST(Folders, DataFolderFollowsEnvironment) {
  const std::string saved = getenv("VEXOR_DATA_DIR");
  setenv("VEXOR_DATA_DIR", "/tmp/x", 1);
  EXPECT_EQ(DataFolder(), "/tmp/x/");
  // The slashes of the name become underscores, so it stays one folder below Users instead of a
  // path of three parts.
  EXPECT_EQ(UserFolder("a/../b"), "/tmp/x/Users/a_.._b/");
  // Each variable is taken away to let the next one decide. VEXOR_DATA_DIR is used as it is,
  // XDG_DATA_HOME gets vexor/ added, and HOME gets .local/share/vexor/ added.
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
  // Separators, a NUL and a newline each turn into one underscore, while UTF-8 text stays. A name
  // of dots alone gains one underscore more than it has dots, so \"..\" gives three. The NUL case
  // passes its length, as the string would otherwise end at the NUL.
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
  // The character takes three bytes in UTF-8, so a length divisible by three shows that the cut
  // fell between two characters.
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

TEST(Folders, WithoutKeepDataPrivateACommandRunsAsItIs) {
  // Holds in any order of the tests, because the next one calls KeepDataPrivate in a child process
  // and not in this one.
  EXPECT_EQ(WithUserUmask({"xdg-open", "x"}), (std::vector<std::string>{"xdg-open", "x"}));
}

// In a child process: the umask is the whole process's.
TEST(Folders, KeepDataPrivateTightensTheDataFolderAndTheUsersUmaskComesBackForPrograms) {
  vextest::TempDir temp;
  const std::string data = temp.File("data/");
  std::filesystem::create_directories(data + "log");
  std::ofstream(data + "log/old.txt") << "old";
  std::ofstream(data + "run.sh") << "#!/bin/sh\n";
  ::chmod((data + "log").c_str(), 0755);
  ::chmod((data + "log/old.txt").c_str(), 0644);
  ::chmod((data + "run.sh").c_str(), 0755);
  // Changing the mode through this link would change /tmp itself, which the parent looks at after
  // the child has ended.
  std::filesystem::create_symlink("/tmp", data + "link");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::umask(022);
    ::setenv("VEXOR_DATA_DIR", data.c_str(), 1);
    // Works on what is already there and on what comes later: old files lose the bits of group and
    // others but keep the owner's, so 0755 becomes 0700 and 0644 becomes 0600, and new files start
    // at 0600.
    KeepDataPrivate(true);
    const auto mode = [](const std::string& path) {
      struct stat info {};
      return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    // Expectations that fail in the child would not reach the parent's result, so the child counts
    // wrong modes and hands the count over as its exit status.
    int failures = 0;
    failures += mode(data) != 0700;
    failures += mode(data + "log") != 0700;
    failures += mode(data + "log/old.txt") != 0600;
    failures += mode(data + "run.sh") != 0700;
    std::ofstream(data + "new.txt") << "new";
    failures += mode(data + "new.txt") != 0600;
    // A program started for the user creates its file as the user's umask
    // says; the process's own stays.
    const std::vector<std::string> touch = WithUserUmask({"touch", data + "user.txt"});
    std::string line;
    // Each word is quoted because the command goes through a shell as one line.
    for (const std::string& word : touch) line += "'" + word + "' ";
    failures += std::system(line.c_str()) != 0;
    // touch asks for 0666, which the user's umask of 022 turns into 0644; the process's own files
    // come out as 0600.
    failures += mode(data + "user.txt") != 0644;
    std::ofstream(data + "after.txt") << "after";
    failures += mode(data + "after.txt") != 0600;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "modes that were not as they should be";
  struct stat tmp {};
  ASSERT_EQ(::stat("/tmp", &tmp), 0);
  EXPECT_EQ(tmp.st_mode & 01777, 01777u) << "a link is not followed";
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
    // 64 KiB cannot fit below the limit of 16 KiB, so the write breaks off after it has begun.
    // errno was cleared above to show that the EFBIG comes from this call.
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

TEST(Folders, AFolderThatCannotTakeAFileSaysWhyAndNoProbeStays) {
  vextest::TempDir dir;
  EXPECT_EQ(vexbase::FolderWriteFailure(dir.path(), 65536), 0) << "room";
  EXPECT_EQ(vexbase::FolderWriteFailure(dir.path() + "missing/", 65536), ENOENT) << "no such folder";
  {
    vextest::FullDisk full(4096);
    EXPECT_EQ(vexbase::FolderWriteFailure(dir.path(), 4096), 0) << "as much as still fits";
    EXPECT_EQ(vexbase::FolderWriteFailure(dir.path(), 65536), EFBIG) << "a full disk";
  }
  {
    vextest::FullDisk full(0);
    EXPECT_EQ(vexbase::FolderWriteFailure(dir.path(), 1), EFBIG) << "a full disk";
  }
  // Asked before the locked folder is made, which would itself be an entry in here. It covers the
  // probes that failed as well as those that fitted.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the probes are gone";
  vextest::LockedFolder locked(dir.path() + "locked");
  if (!locked.Locked()) GTEST_SKIP() << "this file system lets every folder be written";
  const int refused = vexbase::FolderWriteFailure(dir.path() + "locked/", 1);
  EXPECT_TRUE(refused == EACCES || refused == EPERM) << "a folder one may not write, errno " << refused;
}
