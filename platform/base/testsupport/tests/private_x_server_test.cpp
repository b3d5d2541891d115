// The private X server of a test lets in only the processes holding its
// cookie, and ends the test's processes before it goes, whoever their
// parent is by then.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vexor/testsupport/marked_processes.h"
#include "vexor/testsupport/private_x_server.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/scoped_env.h"
#include "vexor/testsupport/temp_dir.h"

extern char** environ;

namespace {

using vextest::PrivateXServer;

// Whether another process, with XAUTHORITY naming `authority` (unset when
// none) and a home without an authority file of its own, gets a connection
// to `display`.
bool AnotherProcessConnects(const std::string& display, const std::optional<std::string>& authority,
                            const std::string& home) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    if (authority) {
      setenv("XAUTHORITY", authority->c_str(), 1);
    } else {
      unsetenv("XAUTHORITY");
    }
    Display* connection = XOpenDisplay(display.c_str());
    _exit(connection ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Running, not a zombie waiting for its parent.
bool Running(pid_t pid) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ProcFolder(pid));
  return stat && stat->state != 'Z';
}

// Whether the process runs `sleep` yet: between its start and its program's,
// a process shows no environment to read for a moment.
bool RunsSleep(pid_t pid) {
  for (int look = 0; look < 2000; ++look) {
    if (vextest::ReadFile("/proc/" + std::to_string(pid) + "/cmdline").rfind("sleep", 0) == 0) return true;
    usleep(5000);
  }
  return false;
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(PrivateXServer, LetsInOnlyTheProcessesHoldingItsOwnCookie) {
  vextest::TempDir home;
  std::string earlierDisplay;
  const std::string earlierCookie = home.File("earlier-cookie");
  {
    PrivateXServer earlier;
    ASSERT_FALSE(earlier.display.empty()) << earlier.error();
    earlierDisplay = earlier.display;
    std::filesystem::copy_file(earlier.authority(), earlierCookie);
  }
  // The display number of the server gone is free again: the next server
  // takes the lowest free one, often the same.
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << server.error();
  EXPECT_EQ(Mode(server.authority()), 0600u);
  EXPECT_EQ(Mode(std::filesystem::path(server.authority()).parent_path()), 0700u);
  const std::string missing = home.File("no-such-file");
  struct Case {
    const char* who;
    std::optional<std::string> authority;
    bool connects;
  };
  for (const Case& c : {Case{"the server's own cookie", server.authority(), true},
                        Case{"no cookie", std::nullopt, false},
                        Case{"a cookie file that is gone", missing, false},
                        Case{"the cookie of the server before", earlierCookie, false}}) {
    EXPECT_EQ(AnotherProcessConnects(server.display, c.authority, home.path()), c.connects)
        << c.who << " on " << server.display << " (the server before was on " << earlierDisplay << ")";
  }
}

TEST(PrivateXServer, ItsTestsProcessesConnectAndTheServerTakesTheirRequests) {
  PrivateXServer server("640x480x24");
  ASSERT_FALSE(server.display.empty()) << server.error();
  EXPECT_EQ(getenv("XAUTHORITY"), server.authority());
  Display* connection = XOpenDisplay(server.display.c_str());
  ASSERT_NE(connection, nullptr);
  const Window root = DefaultRootWindow(connection);
  XWarpPointer(connection, None, root, 0, 0, 0, 0, 123, 45);
  Window under = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  ASSERT_TRUE(XQueryPointer(connection, root, &under, &child, &x, &y, &windowX, &windowY, &mask));
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  XCloseDisplay(connection);
}

TEST(PrivateXServer, PutsXAuthorityBackAndRemovesItsCookieWhenItGoes) {
  vextest::ScopedEnv before("XAUTHORITY", "/the/users/own");
  std::string cookie;
  {
    PrivateXServer server;
    ASSERT_FALSE(server.display.empty()) << server.error();
    cookie = server.authority();
    EXPECT_TRUE(std::filesystem::exists(cookie));
  }
  EXPECT_STREQ(getenv("XAUTHORITY"), "/the/users/own");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(cookie).parent_path())) << cookie;
}

TEST(PrivateXServer, EndsEveryProcessOfItsTestBeforeItGoesAndNoOther) {
  vextest::TempDir folder;
  const pid_t before = Spawn({"sleep", "600"});  // started without the cookie
  ASSERT_GT(before, 0);
  pid_t child = -1;
  pid_t orphan = -1;
  {
    PrivateXServer server;
    ASSERT_FALSE(server.display.empty()) << server.error();
    child = Spawn({"sleep", "600"});
    // A process whose parent ended at once: it belongs to init now, as a
    // client its helper restarted does.
    const std::string pidFile = folder.File("orphan");
    const pid_t shell = Spawn({"sh", "-c", "sleep 600 & echo $! >" + pidFile});
    ASSERT_EQ(waitpid(shell, nullptr, 0), shell);
    orphan = std::atoi(vextest::ReadFile(pidFile).c_str());
    ASSERT_GT(orphan, 0);
    ASSERT_TRUE(Running(orphan));
    ASSERT_TRUE(RunsSleep(child) && RunsSleep(orphan));
    const std::vector<pid_t> marked = vextest::MarkedProcesses("XAUTHORITY=" + server.authority());
    EXPECT_EQ(std::set<pid_t>(marked.begin(), marked.end()), (std::set<pid_t>{child, orphan}));
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), child) << "the test's child still runs";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(Running(orphan)) << "the process that left its parent still runs";
  EXPECT_TRUE(Running(before)) << "a process that does not hold the cookie was ended";
  kill(before, SIGKILL);
  waitpid(before, nullptr, 0);
  if (orphan > 0 && Running(orphan)) kill(orphan, SIGKILL);
}

// What a test that ends without stopping its server leaves: the server's
// process and one process of the test's, both ended afterwards, and the
// server's private folder removed.
struct Left {
  pid_t server = -1;
  pid_t child = -1;
  std::string folder;
};

// A test process (forked) that starts a server and a process of its own,
// tells the parent of them and ends by `end` without any destructor.
std::optional<Left> RunATestThatEnds(void (*end)()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t test = fork();
  if (test == 0) {
    close(fds[0]);
    PrivateXServer* server = new PrivateXServer;
    const pid_t child = Spawn({"sleep", "600"});
    const std::string told = std::to_string(server->pid()) + " " + std::to_string(child) + " " +
                             std::filesystem::path(server->authority()).parent_path().string() + "\n";
    if (server->display.empty() || child <= 0 || !RunsSleep(child) ||
        write(fds[1], told.data(), told.size()) != static_cast<ssize_t>(told.size())) {
      _exit(1);
    }
    end();
  }
  close(fds[1]);
  std::string told;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') told += c;
  close(fds[0]);
  if (test > 0) waitpid(test, nullptr, 0);
  Left left;
  char folder[4096] = {};
  if (std::sscanf(told.c_str(), "%d %d %4095s", &left.server, &left.child, folder) != 3) return std::nullopt;
  left.folder = folder;
  return left;
}

TEST(PrivateXServer, ATestThatEndsWithoutStoppingItsServerLeavesNeitherItNorItsProcesses) {
  struct Case {
    const char* how;
    void (*end)();
  };
  const Case cases[] = {Case{"an abort", [] { std::abort(); }}, Case{"an exit without destructors", [] { _exit(3); }},
                        Case{"a kill", [] { kill(getpid(), SIGKILL); }}};
  std::vector<Left> lefts;
  for (const Case& c : cases) {
    const std::optional<Left> left = RunATestThatEnds(c.end);
    ASSERT_TRUE(left) << c.how << ": the test did not start its server and process";
    lefts.push_back(*left);
  }
  const auto gone = [](const Left& left) {
    return !Running(left.server) && !Running(left.child) && !std::filesystem::exists(left.folder);
  };
  vextest::WaitUntil([&] { return std::all_of(lefts.begin(), lefts.end(), gone); }, 60000);
  for (size_t i = 0; i < lefts.size(); ++i) {
    const Left& left = lefts[i];
    EXPECT_TRUE(gone(left)) << cases[i].how << ": the server " << (Running(left.server) ? "still runs" : "ended")
                            << ", the test's process " << (Running(left.child) ? "still runs" : "ended")
                            << ", its folder " << (std::filesystem::exists(left.folder) ? "is left" : "is gone");
    for (const pid_t pid : {left.server, left.child}) {
      if (Running(pid)) kill(pid, SIGKILL);
    }
  }
}

}  // namespace
