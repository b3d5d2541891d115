// vexord's commands: the argument forms, the log clean-up and the end of a
// client process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/testsupport/temp_dir.h>

#include <ctime>
#include <thread>

#include "vexord/daemon_commands.h"
#include "vexord/link_handover.h"

// StartSleeper passes this to posix_spawn, which takes the environment as an explicit argument, so
// its children run with the test's own environment.
extern char** environ;

namespace {

// One argument and what ParseTerminate should make of it. `pid` and `flag` are compared only when
// `valid` is true, so refused rows carry 0 and "".
struct TerminateCase {
  const char* arg;
  bool valid;
  pid_t pid;
  const char* flag;
};

TEST(VexordTest, LinksGiveTheirLoginCommandAndRefuseWhatCouldBreakTheHandOver) {
  struct LinkCase {
    std::string arg;
    bool link;
    // Null skips the text comparison; the 2047-byte row uses it to check acceptance alone.
    const char* command;
  };
  // The last two rows sit on either side of kLinkMaxBytes: a command of 2047 bytes is taken, one
  // of 2048 is refused. A link without a login command still yields a value, the empty string,
  // while a foreign scheme, a leading dash or a line break yields none.
  const LinkCase cases[] = {
      {"vexord://vexor_kefu:token:t&name:n&from:f/", true, "token:t&name:n&from:f/"},
      {"VEXORD:vexor_kefu:token:t&name:n&from:f", true, "token:t&name:n&from:f"},
      {"vexord://open?page=1", true, ""},
      {"vexord:", true, ""},
      {"https://example.com/vexor_kefu:token:t", false, ""},
      {"-vexord://x", false, ""},
      {"vexord://vexor_kefu:token:t\n&name:n&from:f", false, ""},
      {"vexord://vexor_kefu:" + std::string(2048, 'a'), false, ""},
      {"vexord://vexor_kefu:" + std::string(2047, 'a'), true, nullptr},
  };
  for (const LinkCase& c : cases) {
    const std::optional<std::string> command = vexord::ParseLink(c.arg);
    // The assertion has to stop the test here, since the dereference below needs a value. The
    // message is cut to 60 characters because two rows are over 2000 long.
    ASSERT_EQ(command.has_value(), c.link) << c.arg.substr(0, 60);
    if (c.link && c.command) {
      EXPECT_EQ(*command, c.command) << c.arg;
    }
  }
}

TEST(VexordTest, OnlyTheDocumentedArgumentFormsAreCommands) {
  // The part after the pid selects the flag: none gives "", `r` gives "-Restart", `rl`
  // "-RepeatLog" and `rml` "-ModifyLog". Anything else after the digits voids the whole argument,
  // as do a missing pid and the pid 1.
  const TerminateCase cases[] = {
      {"-terminate#1234", true, 1234, ""},        {"-terminate#1234#r", true, 1234, "-Restart"},
      {"-terminate#1234#rl", true, 1234, "-RepeatLog"}, {"-terminate#1234#rml", true, 1234, "-ModifyLog"},
      {"-terminate#1234#x", false, 0, ""},        {"-terminate#12a4", false, 0, ""},
      {"-terminate#1", false, 0, ""},             {"-terminate#", false, 0, ""},
      {"-terminate#1234; rm -rf /", false, 0, ""},
  };
  for (const TerminateCase& c : cases) {
    const auto parsed = vexord::ParseTerminate(c.arg);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.arg;
    // A refused argument has no parsed value to look into.
    if (!c.valid) continue;
    EXPECT_EQ(parsed->pid, c.pid);
    EXPECT_EQ(parsed->restartFlag, c.flag);
  }
  // Quotes around the folder are stripped and a space inside them is kept; the unquoted form is
  // taken as well, but an empty folder is no command.
  EXPECT_EQ(*vexord::ParseDeleteLogs("-deletelogfile#\"/a b/log\""), "/a b/log");
  EXPECT_EQ(*vexord::ParseDeleteLogs("-deletelogfile#/a/log"), "/a/log");
  EXPECT_FALSE(vexord::ParseDeleteLogs("-deletelogfile#"));
  // Status 2 is what main() answers with its "not a command or link" message.
  EXPECT_EQ(vexord::RunCommand("-other", "/"), 2);
}

// The local calendar day of `seconds` as eight digits, year first, which the test puts at the
// front of its log names.
std::string DayName(int64_t seconds) {
  const time_t at = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&at, &local);
  char name[32];
  std::strftime(name, sizeof(name), "%Y%m%d", &local);
  return name;
}

// Of the entries made in the folder, one may go: the old regular file ending in ".log". The others
// each differ from it in one respect, being too recent, of another extension, a link or a
// directory.
TEST(VexordTest, ExpiredLogsGoAndNothingElse) {
  vextest::TempDir logs;
  vextest::TempDir outside;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The ages of 40 and 2 days lie far to either side of the limit, so a time zone or
  // daylight-saving shift cannot change the result.
  const std::string old = DayName(now - 40 * 86400);
  const std::string recent = DayName(now - 2 * 86400);
  vextest::WriteFile(logs.File(old + "_hublet.log"), "old");
  vextest::WriteFile(logs.File(recent + "_hublet.log"), "recent");
  vextest::WriteFile(logs.File(old + "_notes.txt"), "not a log");
  vextest::WriteFile(outside.File(old + "_victim.log"), "outside");
  // The link bears an old log's name, so only its kind can spare it; its target lies outside the
  // folder and must keep its content.
  ASSERT_EQ(symlink(outside.File(old + "_victim.log").c_str(), logs.File(old + "_link.log").c_str()), 0);
  // The directory has no check of its own below; the returned count of 1 covers it.
  ASSERT_EQ(mkdir(logs.File(old + "_dir.log").c_str(), 0700), 0);

  EXPECT_EQ(vexord::DeleteExpiredLogs(logs.path(), now), 1);
  EXPECT_TRUE(vextest::ReadFile(logs.File(old + "_hublet.log")).empty());
  EXPECT_EQ(vextest::ReadFile(logs.File(recent + "_hublet.log")), "recent");
  EXPECT_EQ(vextest::ReadFile(logs.File(old + "_notes.txt")), "not a log");
  EXPECT_EQ(vextest::ReadFile(outside.File(old + "_victim.log")), "outside");
  struct stat info {};
  // lstat looks at the link itself rather than at the file it points to.
  EXPECT_EQ(lstat(logs.File(old + "_link.log").c_str(), &info), 0) << "a link is not a log file";

  // A log folder that is a link is not read.
  const std::string linked = logs.File("linked");
  // `outside` holds a file with an old log's name, so following this link would give a count of 1
  // instead of 0.
  ASSERT_EQ(symlink(outside.path().c_str(), linked.c_str()), 0);
  EXPECT_EQ(vexord::DeleteExpiredLogs(linked, now), 0);
  EXPECT_EQ(vextest::ReadFile(outside.File(old + "_victim.log")), "outside");
}

// Starts `program` with the single argument "30" and returns its pid, or -1 when it could not be
// started. The child belongs to the test, which has to collect it with waitpid; a sleeper left
// behind by a failed assertion ends after 30 seconds.
pid_t StartSleeper(const std::string& program) {
  char seconds[] = "30";
  char* argv[] = {const_cast<char*>(program.c_str()), seconds, nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// A copy of sleep under the name vexor: a client that does not end by itself.
pid_t StartSleepingVexor(const std::string& path) {
  vextest::WriteFile(path, vextest::ReadFile("/bin/sleep"));
  // Without the execute permission posix_spawn could not run the copy.
  if (chmod(path.c_str(), 0700) != 0) return -1;
  return StartSleeper(path);
}

TEST(VexordTest, OnlyAVexorOfThisUserIsEnded) {
  vextest::TempDir folder;
  const pid_t other = StartSleeper("/bin/sleep");
  ASSERT_GT(other, 0);
  // /bin/sleep belongs to this user as a process but is not named vexor, so it must be neither
  // recognised nor ended.
  EXPECT_FALSE(vexord::IsOwnVexor(other));
  EXPECT_FALSE(vexord::EndClient(other, 10));
  // Signal 0 delivers nothing; kill only reports whether the pid exists.
  EXPECT_EQ(kill(other, 0), 0) << "another program is left running";
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);

  // A program named vexor that does not end by itself is stopped.
  const pid_t client = StartSleepingVexor(folder.File("vexor"));
  ASSERT_GT(client, 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return vexord::IsOwnVexor(client); }, 5000));
  bool ended = false;
  // The sleeper is this process's child and stays a zombie until collected, so a second thread
  // waits for it while EndClient runs. It also records that SIGTERM was what ended it.
  std::thread reaper([&] {
    int status = 0;
    waitpid(client, &status, 0);
    ended = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  });
  EXPECT_TRUE(vexord::EndClient(client, 100));
  // The join comes before `ended` is read, so the thread's write is complete and visible.
  reaper.join();
  EXPECT_TRUE(ended);
}

// The client beside the helper in `folder`: it only records how it was
// started, in "<its path>.started"; its path.
std::string WriteStartRecordingClient(const vextest::TempDir& folder) {
  const std::string client = folder.File("vexor");
  // The script writes its arguments to a file beside itself; echo adds the line break that the
  // tests expect after the flag.
  vextest::WriteFile(client, "#!/bin/sh\necho \"$@\" > \"$0.started\"\n");
  EXPECT_EQ(chmod(client.c_str(), 0700), 0);
  return client;
}

// Two programs named vexor are in play: the one in "running" is the process to end, the one
// directly in `folder` is what RunCommand starts afterwards. The subfolder lets both have the same
// file name.
TEST(VexordTest, ARestartEndsTheClientAndStartsItAgainWithItsFlag) {
  vextest::TempDir folder;
  const std::string client = WriteStartRecordingClient(folder);
  // The running client: a program named vexor that does not end by itself.
  ASSERT_EQ(mkdir(folder.File("running").c_str(), 0700), 0);
  const pid_t target = StartSleepingVexor(folder.File("running/vexor"));
  ASSERT_GT(target, 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return vexord::IsOwnVexor(target); }, 5000));
  // Collects the ended child while RunCommand is still at work in the main thread.
  std::thread reaper([target] { waitpid(target, nullptr, 0); });
  EXPECT_EQ(vexord::RunCommand("-terminate#" + std::to_string(target) + "#rml", folder.path(), 100), 0);
  reaper.join();
  // The new client writes its file in its own time, so the content is polled for up to five
  // seconds; a file not yet written simply compares unequal.
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::ReadFile(client + ".started") == "-ModifyLog\n"; }, 5000));
}

// The client leaves right after asking for its restart: on a busy machine it
// has ended before the helper looks at it, and its parent may not have
// collected it yet. A client that ended is gone, whatever is left of it;
// it is started again all the same.
TEST(VexordTest, AClientThatEndedBeforeTheHelperLookedIsStartedAgain) {
  vextest::TempDir folder;
  const std::string client = WriteStartRecordingClient(folder);
  ASSERT_EQ(mkdir(folder.File("ended").c_str(), 0700), 0);
  const std::string ended = folder.File("ended/vexor");
  vextest::WriteFile(ended, vextest::ReadFile("/bin/true"));
  ASSERT_EQ(chmod(ended.c_str(), 0700), 0);
  const pid_t target = StartSleeper(ended);
  ASSERT_GT(target, 0);
  // Ended, not yet collected.
  siginfo_t info{};
  // WNOWAIT waits for the exit but leaves the zombie in place, so the state under test is certain
  // before RunCommand looks, without any sleep.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(target), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(vexord::RunCommand("-terminate#" + std::to_string(target) + "#r", folder.path(), 100), 0);
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::ReadFile(client + ".started") == "-Restart\n"; }, 5000));
  // Collects the zombie that the waitid call left.
  waitpid(target, nullptr, 0);
}

}  // namespace
