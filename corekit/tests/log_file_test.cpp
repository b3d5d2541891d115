// Each case runs in its own process (CTest runs them one by one), so every
// case meets a fresh log singleton whose file names it fixes itself.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "corekit/log_file.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// 2026-12-15 10:20:30.456 UTC.
constexpr int64_t kWallMs = 1'797'330'030'456;
constexpr int64_t kDayMs = 86'400'000;

// Splits at CR LF and keeps the ending on each line. A tail without it is left out, so
// "a\r\nb\r\nc" gives two lines and a line still being written is not counted.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(content.substr(start, end - start + 2));
  return lines;
}

// Gives the id fields as the calling thread would log them, so it has to run on the thread that
// wrote the line. %5d pads short ids with blanks and lets longer ones widen the field.
std::string Ids() {
  char text[64];
  std::snprintf(text, sizeof text, "[PID:%5d][TID:%5d]", static_cast<int>(getpid()),
                static_cast<int>(syscall(SYS_gettid)));
  return text;
}

// Gives each test a temporary folder, a manual clock and the process's single LogFile. Lines are
// queued by the test and written by a separate thread, so a test first makes its log calls and
// then polls the file through WaitForLines.
class corekitLog : public testing::Test {
 protected:
  void SetUp() override {
    // Stamps and dates in file names are expected in UTC, whatever zone the machine is set to;
    // tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    // The writer may sleep on this clock until the process ends, so it is
    // never destroyed.
    clock_ = new vexbase::ManualClock(1'000'000, kWallMs);
    vexbase::SetClock(clock_);
    // Comes before any line is logged, because the first line fixes the folder for good, as
    // FileNamesStayAfterMidnight shows.
    log_->SetLogPath(dir_.path());
  }
  // A writer that took the manual clock just before it was removed may enter
  // its sleep after any single advance; releasing every sleeper leaves it on
  // the process clock.
  void TearDown() override {
    vexbase::SetClock(nullptr);
    clock_->ReleaseSleepers();
  }

  std::string LogPath(const std::string& name) const { return dir_.path() + "log/" + name; }

  // Lets the writer run (each poll ends one idle sleep) until the file holds
  // `count` lines.
  std::vector<std::string> WaitForLines(const std::string& name, size_t count) {
    std::vector<std::string> lines;
    // The outcome of the wait is not passed on: if the lines do not come, the last read is
    // returned, and callers check the size before they index. The clock moves on with each poll,
    // so a line logged after a wait has a later stamp.
    vextest::WaitUntil([&] {
      clock_->AdvanceMs(20);
      lines = Lines(vextest::ReadFile(LogPath(name)));
      return lines.size() >= count;
    });
    return lines;
  }

  // Names in the log folder, sub-folders included and dot names left out. They are sorted because
  // readdir promises no order, and a folder that does not exist yet gives an empty list.
  std::vector<std::string> LogFolder() const {
    std::vector<std::string> names;
    std::vector<std::string> all;
    const std::string folder = dir_.path() + "log/";
    if (DIR* d = opendir(folder.c_str())) {
      while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  vextest::TempDir dir_;
  vexbase::ManualClock* clock_ = nullptr;
  LogFile* log_ = LogFile::GetInstance();
};

}  // namespace

TEST_F(corekitLog, LineFormatAndFileNames) {
  log_->SetLogIsActive(true);
  // The index is the channel number, so the order of these names is part of the check.
  const char* names[] = {"20261215_main_log.txt",   "20261215_login_log.txt", "20261215_cfg_log.txt",
                         "20261215_record_log.txt", "20261215_qzsdk_log.txt", "20261215_stream_log.txt",
                         "20261215_web_log.txt",    "20261215_mgr_log.txt",   "20261215_net_log.txt"};
  for (int channel = 0; channel < 9; ++channel)
    log_->WriteInfoLog("..\\source\\login.cpp", 42, channel, "hello %s %d", "there", channel);
  log_->WriteDebugToLog("plain.cpp", 7, "day %d", 1);
  // The message brings its own line break, yet the line expected below ends in a single " \r\n".
  // The folders before the last backslash are dropped, while a name longer than 16 characters or a
  // line number above four digits is kept whole.
  log_->WriteErrorToLog("a\\b\\averyveryverylongname.cpp", 12345, "bad\r\n");
  // Waiting starts after the last log call because it advances the clock. That the stamps still
  // read 456 ms shows that they are taken in the call, not when the writer gets to the line.
  for (int channel = 0; channel < 9; ++channel) {
    const auto lines = WaitForLines(names[channel], 1);
    ASSERT_EQ(lines.size(), 1u) << names[channel];
    EXPECT_EQ(lines[0], "2026-12-15 10:20:30:456 " + Ids() + " [][       login.cpp:  42]<info > hello there " +
                            std::to_string(channel) + " \r\n");
  }
  const std::string errorLine =
      "2026-12-15 10:20:30:456 " + Ids() + " [][averyveryverylongname.cpp:12345]<error> bad \r\n";
  EXPECT_EQ(WaitForLines("20261215_debug.txt", 1),
            std::vector<std::string>{"2026-12-15 10:20:30:456 " + Ids() + " [][       plain.cpp:   7]<debug> day 1 \r\n"});
  EXPECT_EQ(WaitForLines("20261215_error.txt", 1), std::vector<std::string>{errorLine});
  // An error written to the day files appears in the info file as well as the error file.
  EXPECT_EQ(WaitForLines("20261215_info.txt", 1), std::vector<std::string>{errorLine});
  // Nine channel files and the three day files for debug, error and info.
  EXPECT_EQ(LogFolder().size(), 12u);
}

TEST_F(corekitLog, ActivationThresholdAndChannels) {
  log_->WriteErrorLog("x.cpp", 1, 0, "before activation");
  log_->SetLogIsActive(true);
  // At 18, info, warning and error pass; trace and debug do not, and the fatal and exception calls
  // add no line either.
  log_->SetLogLevel(18);
  log_->WriteTraceLog("x.cpp", 2, 0, "trace");
  log_->WriteDebugLog("x.cpp", 3, 0, "debug");
  log_->WriteInfoLog("x.cpp", 4, 0, "info");
  log_->WriteWarningLog("x.cpp", 5, 0, "warning");
  log_->WriteErrorLog("x.cpp", 6, 0, "error");
  log_->WriteFatalLog("x.cpp", 7, 0, "fatal");
  log_->WriteExceptionLog("x.cpp", 8, 0, "exception");
  // Channels run from 0 to 8, so 9 and -1 are just outside and must leave neither a line nor a
  // file.
  log_->WriteErrorLog("x.cpp", 9, 9, "channel nine");
  log_->WriteErrorLog("x.cpp", 10, -1, "channel minus one");
  log_->WriteDebugToLog("x.cpp", 11, "debug day file");
  // Serves as an end mark: once it is the fourth line, nothing logged before it can still be
  // waiting in the queue.
  log_->WriteInfoLog("x.cpp", 12, 0, "last");
  const auto lines = WaitForLines("20261215_main_log.txt", 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("<info > info \r\n"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("<warning> warning \r\n"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("<error> error \r\n"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(" last \r\n"), std::string::npos) << lines[3];
  EXPECT_EQ(LogFolder(), std::vector<std::string>{"20261215_main_log.txt"});

  // With -1 even a trace line passes. It goes to channel 1, so the count in a new file starts from
  // zero.
  log_->SetLogLevel(-1);
  log_->WriteTraceLog("x.cpp", 13, 1, "everything passes");
  EXPECT_EQ(WaitForLines("20261215_login_log.txt", 1).size(), 1u);
}

TEST_F(corekitLog, DeactivationDropsNewLinesAndKeepsQueuedOnes) {
  log_->SetLogIsActive(true);
  log_->WriteInfoLog("x.cpp", 1, 3, "queued");
  log_->SetLogIsActive(false);
  // Activity is checked in the call, not by the writer: this line is lost for good, while the one
  // queued before the switch is still written.
  log_->WriteInfoLog("x.cpp", 2, 3, "dropped");
  const auto lines = WaitForLines("20261215_record_log.txt", 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" queued \r\n"), std::string::npos);
  log_->SetLogIsActive(true);
  log_->WriteInfoLog("x.cpp", 3, 3, "again");
  // "again" as the second line proves the drop. A dropped line that was merely late would stand
  // before it.
  const auto after = WaitForLines("20261215_record_log.txt", 2);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(after[1].find(" again \r\n"), std::string::npos);
}

TEST_F(corekitLog, UserInfoFieldsInKeyOrderFirstValueKept) {
  log_->SetLogIsActive(true);
  log_->WriteInfoLog("x.cpp", 1, 0, "none");
  log_->SetUserInfo("ver", "1");
  log_->SetUserInfo("user", "a");
  // The first value of a key stays, so the line shows user:a. The fields come in key order, with
  // user before ver although ver was set first.
  log_->SetUserInfo("user", "b");
  log_->SetUserInfo(nullptr, "ignored");
  log_->WriteInfoLog("x.cpp", 2, 0, "some");
  const auto lines = WaitForLines("20261215_main_log.txt", 2);
  ASSERT_EQ(lines.size(), 2u);
  // Both lines may still be queued when the fields are set, so the empty brackets show that a line
  // takes its fields when it is logged.
  EXPECT_NE(lines[0].find("] [][           x.cpp:   1]"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("] [user:a ver:1 ][           x.cpp:   2]"), std::string::npos) << lines[1];
}

TEST_F(corekitLog, FileNamesStayAfterMidnight) {
  vexbase::SetClock(nullptr);
  delete clock_;
  clock_ = new vexbase::ManualClock(1'000'000, 1'797'379'199'990);  // 23:59:59.990
  vexbase::SetClock(clock_);
  log_->SetLogIsActive(true);
  log_->WriteInfoLog("x.cpp", 1, 0, "before midnight");
  // Sixty seconds from 23:59:59.990 lead to 00:00:59.990 on the 16th. The main file already has
  // its name from the line before, so the next line goes into the file of the 15th.
  clock_->AdvanceMs(60'000);
  log_->WriteInfoLog("x.cpp", 2, 0, "after midnight");
  // Each channel fixes its file name with its own first line, so this one gets the new date.
  log_->WriteInfoLog("x.cpp", 3, 5, "first line of the stream channel");
  // The path is fixed by now, so the change has no effect and the fourth line still arrives in the
  // first folder.
  log_->SetLogPath(dir_.File("elsewhere/"));
  log_->WriteInfoLog("x.cpp", 4, 0, "path already fixed");
  const auto lines = WaitForLines("20261215_main_log.txt", 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 24), "2026-12-16 00:00:59:990 ");
  EXPECT_EQ(WaitForLines("20261216_stream_log.txt", 1).size(), 1u);
  EXPECT_EQ(LogFolder(), (std::vector<std::string>{"20261215_main_log.txt", "20261216_stream_log.txt"}));
}

TEST_F(corekitLog, OversizedMessagesAndLinesAreCutSafely) {
  log_->SetLogIsActive(true);
  const std::string big(5000, 'm');
  log_->WriteInfoLog("x.cpp", 1, 0, "%s", big.c_str());
  // The name adds 1000 characters to a message of 2047, which takes the whole line past its
  // buffer.
  const std::string longName(1000, 'n');
  log_->WriteInfoLog(longName.c_str(), 2, 0, "%s", big.c_str());
  std::string multibyte;
  for (int i = 0; i < 1000; ++i) multibyte += "\xe4\xb8\xad";  // 3000 bytes of 3-byte characters
  log_->WriteInfoLog("x.cpp", 3, 0, "%s", multibyte.c_str());
  const auto lines = WaitForLines("20261215_main_log.txt", 3);
  ASSERT_EQ(lines.size(), 3u);
  const size_t head = lines[0].find("> ") + 2;
  // The 3 is for the closing " \r\n".
  EXPECT_EQ(lines[0].size(), head + 2047 + 3);  // message cut to 2047 bytes
  // 2559 characters and the terminating zero fill the 2560 bytes. The cut falls in the message, so
  // the line still ends in " \r\n" and the next one starts on its own line.
  EXPECT_EQ(lines[1].size(), 2559u);             // line cut to its 2560-byte buffer
  EXPECT_EQ(lines[1].substr(2556), " \r\n");
  // The offset found in the first line fits here too: the file name is the same and the line
  // number is padded to the same width.
  const std::string cut = lines[2].substr(head, lines[2].size() - head - 3);
  // 2047 bytes would hold 682 characters of 3 bytes and one byte of the next; that byte is
  // dropped, which leaves 682 * 3 = 2046.
  EXPECT_EQ(cut.size(), 2046u);  // whole characters only
  EXPECT_EQ(cut, multibyte.substr(0, 2046));
}

TEST_F(corekitLog, LinesOfEachThreadKeepTheirOrder) {
  log_->SetLogIsActive(true);
  constexpr int kThreads = 4, kLinesEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kLinesEach; ++i) log_->WriteInfoLog("x.cpp", t, 8, "t%d n%d", t, i);
    });
  for (auto& thread : threads) thread.join();
  const auto lines = WaitForLines("20261215_net_log.txt", kThreads * kLinesEach);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  // The number expected next from each thread. Lines of different threads may mix freely, but t2
  // must count 0, 1, 2 and so on without a gap or a repeat.
  int next[kThreads] = {};
  for (const std::string& line : lines) {
    int t = -1, n = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("> ") + 2, "t%d n%d", &t, &n), 2) << line;
    // The number was read from the file, so its range is checked before it is used as an index.
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(n, next[t]++);
  }
}

// With nothing queued the writer sleeps until a line comes, and wakes for
// the next one.
TEST_F(corekitLog, AnIdleWriterSleepsUntilTheNextLine) {
  log_->SetLogIsActive(true);
  log_->WriteInfoLog("x.cpp", 1, 0, "first");
  ASSERT_EQ(WaitForLines("20261215_main_log.txt", 1).size(), 1u);
  // Looked up after the first line has reached the file, when the writer thread is certain to
  // exist.
  const std::vector<pid_t> writers = vextest::ThreadsNamed("log writer");
  ASSERT_EQ(writers.size(), 1u);
  // Polled because the writer may still be finishing its last round when the line becomes
  // readable.
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(writers[0]); }))
      << "the writer wakes again on its own with nothing to write";
  log_->WriteInfoLog("x.cpp", 2, 0, "second");
  const auto lines = WaitForLines("20261215_main_log.txt", 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(" second \r\n"), std::string::npos);
  // The second line must not leave the writer waking at intervals: it has to go back to the same
  // sleep.
  EXPECT_TRUE(vextest::WaitUntil([&] { return vextest::AsleepWithoutDeadline(writers[0]); }));
}

// Sets a file's last write `daysAgo` days before the manual clock's now.
void SetWrittenDaysAgo(const std::string& path, double daysAgo) {
  const double seconds = static_cast<double>(kWallMs) / 1000 - daysAgo * 86400;
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(corekitLog, DeleteExpiredLogByDateInTheName) {
  const std::string folder = dir_.path() + "log/";
  // No line is logged in this test, so it makes the folder itself.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder + "old").c_str(), 0700), 0);
  // Each written on the day its name says (today is 2026-12-15); the one
  // dated after today was last written a month ago.
  const std::pair<const char*, double> files[] = {
      {"20261215_main_log.txt", 0.1}, {"20261209_web_log.txt", 6}, {"20261208_net_log.txt", 7.2},
      {"20261222_cfg_log.txt", 30},   {"notes.txt", 90},           {"2026_12_bad.txt", 90},
      {"old/20261101_info.txt", 44}};
  for (const auto& [name, daysAgo] : files) {
    vextest::WriteFile(folder + name, "x");
    SetWrittenDaysAgo(folder + name, daysAgo);
  }
  // A negative retention deletes nothing.
  log_->DeleteExpiredLog(-1);
  EXPECT_EQ(LogFolder().size(), 7u);  // six files and the sub-folder
  log_->DeleteExpiredLog(7);
  // Two files go: the one of the 8th, written 7.2 days ago, and the one dated in the future, whose
  // last write is 30 days old. Names without a valid date stay even after 90 days.
  EXPECT_EQ(LogFolder(), (std::vector<std::string>{"20261209_web_log.txt", "20261215_main_log.txt",
                                                    "2026_12_bad.txt", "notes.txt", "old"}));
  // The file held "x", so an empty read means it is gone: sub-folders are searched too, while the
  // folder itself stays.
  EXPECT_EQ(vextest::ReadFile(folder + "old/20261101_info.txt"), "");
  // Even a retention of 0 keeps today's file.
  log_->DeleteExpiredLog(0);
  EXPECT_EQ(LogFolder(),
            (std::vector<std::string>{"20261215_main_log.txt", "2026_12_bad.txt", "notes.txt", "old"}));
}

// Every log younger than the retention stays, whatever its name's form: the
// update installer's "yyyy-m-d_", the web host's "yyyy-mm-dd_", the
// business layer's "yyyymmdd_", and names that only look dated.
TEST_F(corekitLog, DeleteExpiredLogKeepsEveryLogYoungerThanTheRetention) {
  struct LogCase {
    const char* name;
    double writtenDaysAgo;
    bool deleted;
  };
  // All rows use a retention of 14 days. A file goes when its name starts with a real date
  // followed by "_" and its last write is older than that. So "20261130_" goes after 15 days
  // without a write but stays if written 3 days ago, and month 13, 30 February, a missing day or a
  // letter after the day keep a file however old it is.
  const LogCase cases[] = {
      {"2026-12-15_patchrun_log.txt", 0.1, false},
      {"2026-12-15_hallkeeper_log.txt", 0.1, false},
      {"2026-12-5_patchrun_log.txt", 10, false},
      {"2026-1-5_patchrun_log.txt", 0.5, false},  // the name keeps the day a run began
      {"2026-1-5_patchrun_log.txt", 300, true},
      {"2026-11-02_hallkeeper_log.txt", 43, true},
      {"2026-11-30_hallkeeper_log.txt", 15, true},
      {"20261130_main_log.txt", 15, true},
      {"20261130_main_log.txt", 3, false},
      {"20261210_main_log.txt", 5, false},
      {"2026-13-01_x_log.txt", 90, false},
      {"2026-02-30_x_log.txt", 90, false},
      {"2026-12_bad_log.txt", 90, false},
      {"2026-12-01x_log.txt", 90, false},
      {"hublet.log", 90, false},
      {"2026-12-25_future_log.txt", 0.2, false},
      {"2026-12-25_future_log.txt", 40, true},
  };
  const std::string folder = dir_.path() + "log/";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const LogCase& c : cases) {
    // The age is part of the trace because some names occur twice with different outcomes.
    SCOPED_TRACE(std::string(c.name) + " written " + std::to_string(c.writtenDaysAgo) + " days ago");
    vextest::WriteFile(folder + c.name, "x");
    SetWrittenDaysAgo(folder + c.name, c.writtenDaysAgo);
    log_->DeleteExpiredLog(14);
    // The folder holds just this one file, so an empty folder means that it was deleted.
    EXPECT_EQ(LogFolder().empty(), c.deleted);
    // Clears a file that was kept, so the next row starts with an empty folder; for one already
    // deleted the call merely fails.
    std::remove((folder + c.name).c_str());
  }
}
