// The capability levels from a table of readings, the machine probe over a
// made-up /proc and /sys tree, the processor load over stat files, and the
// crash report of a child process that dies by its signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/crash_dumper.h"
#include "ui/process_processors.h"
#include "ui/system_capability.h"

namespace {

// Hands back the readings it was built with, so the rating is tested apart from the machine.
class FixedProbe : public ICapabilityProbe {
 public:
  explicit FixedProbe(CapabilityReadings readings) : readings_(readings) {}
  CapabilityReadings Read() override { return readings_; }

 private:
  CapabilityReadings readings_;
};

// The expected ratings use the class's scale: 0 unrated, 1 sufficient, 2 low.
struct LevelCase {
  CapabilityReadings readings;
  int cpu, memory, gpu, level;
};

TEST(FrontdeskCapabilityTest, LevelsFollowTheReadings) {
  // The rows sit on both sides of the limits: 2000 MB is low beside an Intel adapter but enough
  // beside AMD, and 1535 MB of video memory is low where 1536 is not. The rows with zeros show
  // that an unrated part does not lower the level, while one low part is enough to make it 2.
  const LevelCase cases[] = {
      {{4, 3000, kGpuIntel, 128}, 1, 1, 1, 1},
      {{2, 3000, kGpuIntel, 128}, 2, 1, 1, 2},
      {{4, 2000, kGpuIntel, 128}, 1, 2, 1, 2},
      {{4, 2000, kGpuAmd, 2048}, 1, 1, 1, 1},
      {{4, 1500, kGpuOther, 2048}, 1, 2, 1, 2},
      {{4, 3000, kGpuAmd, 1536}, 1, 1, 1, 1},
      {{4, 3000, kGpuAmd, 1535}, 1, 1, 2, 2},
      {{4, 3000, kGpuAmd, 0}, 1, 1, 0, 1},
      {{4, 1000, kGpuUnknown, 0}, 1, 0, 0, 1},
      {{2, 1000, kGpuUnknown, 0}, 2, 0, 0, 2},
      {{0, 0, kGpuUnknown, 0}, 0, 0, 0, 1},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readings.processorCount << " cpus " << c.readings.availableMemoryMb
                                    << " MB vendor " << c.readings.gpuVendor << " " << c.readings.videoMemoryMb);
    FixedProbe probe(c.readings);
    // The constructor takes the readings at once and also rebuilds the process-wide monitor list
    // for every row.
    SystemCapability capability(probe);
    EXPECT_EQ(capability.CpuLevel(), c.cpu);
    EXPECT_EQ(capability.MemoryLevel(), c.memory);
    EXPECT_EQ(capability.GpuLevel(), c.gpu);
    EXPECT_EQ(capability.GetLevel(), c.level);
  }
}

TEST(FrontdeskCapabilityTest, TheMonitorListHoldsThePrimaryMonitorFirstFound) {
  // The readings do not matter here; building the capability object is what fills the monitor
  // list.
  FixedProbe probe({});
  SystemCapability capability(probe);
  // Must stop the test on failure, since front() of an empty vector is undefined.
  ASSERT_FALSE(MonitorList().empty());
  EXPECT_EQ(MonitorList().front().number, 1);
  EXPECT_TRUE(IsMainMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  EXPECT_FALSE(IsMainMonitor(nullptr));
}

// Creates the parent folders first, as an output stream does not. The temporary stream closes at
// the end of the statement, so the text is on file before a probe reads it.
void WriteProbeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

TEST(FrontdeskCapabilityTest, TheMachineProbeReadsProcessorsMemoryAndTheFirstAdapter) {
  vextest::TempDir root;
  // Ranges and single numbers mixed: 4 + 1 + 2 gives the 7 processors expected below.
  WriteProbeFile(root.path() + "sys/devices/system/cpu/online", "0-3,6,8-9\n");
  WriteProbeFile(root.path() + "proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 2097152 kB\n");
  WriteProbeFile(root.path() + "sys/class/drm/card0/device/vendor", "0x1002\n");
  WriteProbeFile(root.path() + "sys/class/drm/card0/device/mem_info_vram_total", "2147483648\n");
  // Neither this connector entry nor card1 may be taken for the adapter; if card1 were, the vendor
  // would read Intel.
  WriteProbeFile(root.path() + "sys/class/drm/card0-HDMI-A-1/status", "connected\n");
  WriteProbeFile(root.path() + "sys/class/drm/card1/device/vendor", "0x8086\n");
  const CapabilityReadings readings = MachineCapabilityProbe(root.path()).Read();
  EXPECT_EQ(readings.processorCount, 7);
  EXPECT_EQ(readings.availableMemoryMb, 2048u);
  EXPECT_EQ(readings.gpuVendor, kGpuAmd);
  EXPECT_EQ(readings.videoMemoryMb, 2048u);

  // Under an empty root every file is missing, and the probe must still return its defaults
  // without failing.
  vextest::TempDir bare;
  const CapabilityReadings none = MachineCapabilityProbe(bare.path()).Read();
  EXPECT_EQ(none.processorCount, 0);
  EXPECT_EQ(none.gpuVendor, kGpuUnknown);
}

// One made-up machine; a file left out of the list is a file the probe does not find.
struct ProcessorCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, text
  int processors;
};

// The processors a process has: its affinity mask among those online,
// capped by the tightest CPU quota of its control group and the groups
// above it, in the unified hierarchy or the cpu controller's.
TEST(FrontdeskCapabilityTest, TheProcessorsAreTheAffinityMaskCappedByTheGroupsQuota) {
  const std::string online = "sys/devices/system/cpu/online";
  const std::string status = "proc/self/status";
  const std::string groups = "proc/self/cgroup";
  const std::string held = "Name:\tvexor\nCpus_allowed:\t7\nCpus_allowed_list:\t0-2\nMems_allowed_list:\t0\n";
  // A quota counts as quota over period, rounded up: 250000/100000 is 2.5 and gives 3, and
  // 50000/100000 gives 1. Both "max" and -1 stand for no quota. Where mask and quota both apply
  // the smaller wins, so a quota of 6 leaves a mask of three at 3.
  const ProcessorCase cases[] = {
      {"online only", {{online, "0-15\n"}}, 16},
      {"held to three by the mask", {{online, "0-15\n"}, {status, held}}, 3},
      {"the mask's offline processors do not count", {{online, "0,2-15\n"}, {status, held}}, 2},
      {"the mask alone", {{status, "Cpus_allowed_list:\t0,4,8-9\n"}}, 4},
      {"unified quota of 2.5 processors",
       {{online, "0-15\n"}, {groups, "0::/vexor.slice/app\n"}, {"sys/fs/cgroup/vexor.slice/app/cpu.max", "250000 100000\n"}},
       3},
      {"unified: no quota",
       {{online, "0-15\n"}, {groups, "0::/app\n"}, {"sys/fs/cgroup/app/cpu.max", "max 100000\n"}},
       16},
      {"unified: a group above is tighter",
       {{online, "0-15\n"},
        {groups, "0::/a/b\n"},
        {"sys/fs/cgroup/a/b/cpu.max", "800000 100000\n"},
        {"sys/fs/cgroup/a/cpu.max", "200000 100000\n"}},
       2},
      {"cpu controller's quota of half a processor",
       {{online, "0-7\n"},
        {groups, "4:memory:/x\n2:cpuacct:/\n1:cpu:/box\n0::/\n"},
        {"sys/fs/cgroup/cpu/box/cpu.cfs_quota_us", "50000\n"},
        {"sys/fs/cgroup/cpu/box/cpu.cfs_period_us", "100000\n"}},
       1},
      {"cpu,cpuacct controller without a quota",
       {{online, "0-7\n"},
        {groups, "3:cpu,cpuacct:/box\n"},
        {"sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_period_us", "100000\n"}},
       8},
      {"a quota above the mask leaves the mask",
       {{online, "0-15\n"}, {status, held}, {groups, "0::/\n"}, {"sys/fs/cgroup/cpu.max", "600000 100000\n"}},
       3},
      {"nothing readable", {}, 0},
  };
  for (const ProcessorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root for each case, so that no quota or mask file of the case before is found.
    vextest::TempDir root;
    for (const auto& [path, text] : c.files) WriteProbeFile(root.path() + path, text);
    EXPECT_EQ(MachineCapabilityProbe(root.path()).Read().processorCount, c.processors);
  }
}

// A client held to three processors is a low-end machine, which plays more
// than nine windows on the smooth stream.
TEST(FrontdeskCapabilityTest, AClientHeldToThreeProcessorsRatesItselfLowEnd) {
  // 16 online processors but a mask of three, below the four that suffice. Memory is plentiful and
  // there is no adapter, so memory and video stay unrated and the level of 2 comes from the
  // processors alone.
  vextest::TempDir root;
  WriteProbeFile(root.path() + "sys/devices/system/cpu/online", "0-15\n");
  WriteProbeFile(root.path() + "proc/self/status", "Cpus_allowed_list:\t0-2\n");
  WriteProbeFile(root.path() + "proc/meminfo", "MemAvailable: 16777216 kB\n");
  MachineCapabilityProbe probe(root.path());
  SystemCapability capability(probe);
  EXPECT_EQ(capability.CpuLevel(), 2);
  EXPECT_EQ(capability.GetLevel(), 2);
}

TEST(FrontdeskCapabilityTest, TheProcessorLoadIsTheBusyShareSinceThePreviousReading) {
  vextest::TempDir dir;
  const std::string stat = dir.path() + "stat";
  // user nice system idle iowait irq softirq steal
  WriteProbeFile(stat, "cpu 100 0 100 800 0 0 0 0\ncpu0 1 2 3 4\n");
  // The result is dropped: the kept totals are shared by the whole process and may stem from
  // another test, so this call just sets the starting point. The cpu0 line is too short to count
  // and must not upset the reading.
  CpuRateFromStatFile(stat);
  WriteProbeFile(stat, "cpu 160 0 120 820 0 0 0 0\n");
  // User time grew by 60, system by 20 and idle by 20, so 80 of 100 were busy.
  EXPECT_EQ(CpuRateFromStatFile(stat), 80) << "80 busy of 100";
  EXPECT_EQ(CpuRateFromStatFile(stat), 0) << "no time passed";
  WriteProbeFile(stat, "garbage\n");
  // The first line does not begin with "cpu", so there are no times at all and the load is 0.
  EXPECT_EQ(CpuRateFromStatFile(stat), 0);
  EXPECT_GE(getCpuRate(), 0);
}

// A client held to some of the machine's processors reads the load of
// those: the others' work (another program's build, say) is not its own.
TEST(FrontdeskCapabilityTest, TheProcessorLoadIsReadOverTheProcessorsGiven) {
  vextest::TempDir dir;
  const std::string stat = dir.path() + "stat";
  // user nice system idle iowait irq softirq steal, per processor
  WriteProbeFile(stat,
                 "cpu 400 0 0 3600 0 0 0 0\ncpu0 100 0 0 900 0 0 0 0\ncpu1 100 0 0 900 0 0 0 0\n"
                 "cpu2 100 0 0 900 0 0 0 0\ncpu3 100 0 0 900 0 0 0 0\n");
  // Sets the starting point from the lines of processors 2 and 3 together: user 200, idle 1800.
  CpuRateFromStatFile(stat, {2, 3});
  WriteProbeFile(stat,
                 "cpu 580 0 0 3820 0 0 0 0\ncpu0 100 0 0 1000 0 0 0 0\ncpu1 100 0 0 1000 0 0 0 0\n"
                 "cpu2 190 0 0 910 0 0 0 0\ncpu3 190 0 0 910 0 0 0 0\n");
  // Both processors gained 90 user and 10 idle. The machine line gained 180 user and 220 idle, so
  // reading it by mistake would give 45.
  EXPECT_EQ(CpuRateFromStatFile(stat, {2, 3}), 90) << "180 busy of 200 on processors 2 and 3";
  // A file that lists none of the processors given gives the machine's line.
  WriteProbeFile(stat, "cpu 680 0 0 3920 0 0 0 0\n");
  // A new starting point is needed, because the totals now come from the machine line and not from
  // the two processors' sum.
  CpuRateFromStatFile(stat, {2, 3});
  WriteProbeFile(stat, "cpu 780 0 0 4020 0 0 0 0\n");
  // User and idle each grew by 100, so half the time was busy.
  EXPECT_EQ(CpuRateFromStatFile(stat, {2, 3}), 50);
}

TEST(FrontdeskCapabilityTest, TheProcessorsGivenAreTheOnlineOnesOfTheAffinityMask) {
  vextest::TempDir root;
  WriteProbeFile(root.path() + "sys/devices/system/cpu/online", "0-13\n");
  WriteProbeFile(root.path() + "proc/self/status", "Name:\tvexor\nCpus_allowed_list:\t2,12-14\n");
  // Processor 14 is in the mask but not online, so it is left out.
  EXPECT_EQ(ProcessProcessors(root.path()), (std::set<unsigned>{2, 12, 13}));
}

// One way to die, run in a forked child, and the signal the parent must see.
struct CrashCase {
  const char* name;
  int signalNumber;
  void (*crash)();
};

// The volatile target keeps the compiler from dropping the write.
void CrashByNullWrite() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}
void CrashByAbort() { std::abort(); }
// Raises the signal directly, so the case does not depend on how the processor treats a faulty
// division.
void CrashByFpe() { raise(SIGFPE); }

TEST(FrontdeskCrashTest, ACrashingChildLeavesAReportAndDiesByItsSignal) {
  const CrashCase cases[] = {
      {"null write", SIGSEGV, &CrashByNullWrite},
      {"abort", SIGABRT, &CrashByAbort},
      {"floating point", SIGFPE, &CrashByFpe},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.name);
    vextest::TempDir folder;
    // The crash needs a process of its own; the parent stays alive to examine how the child ended
    // and what it left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // _exit skips the test framework's exit handlers in the child. Code 3, like the 0 below
      // after a crash that returned, is a normal exit and fails the parent's WIFSIGNALED check.
      if (!MiniDumper::Install(folder.path(), "vexor")) _exit(3);
      c.crash();
      _exit(0);
    }
    int status = 0;
    // Waiting for the child also ensures that its report is complete before the folder is listed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "never an exit, above all not 0";
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.rfind("vexor.", 0), 0u) << name;
      EXPECT_NE(name.find(".crash.txt"), std::string::npos) << name;
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      // The report opens with the signal's number, for example "signal 11 (" for SIGSEGV on Linux
      // x86.
      EXPECT_EQ(text.rfind("signal " + std::to_string(c.signalNumber) + " (", 0), 0u) << text;
      EXPECT_NE(text.find("\nstack:\n"), std::string::npos);
      ++reports;
    }
    // Also catches an empty folder, for which the loop above checks nothing.
    EXPECT_EQ(reports, 1);
  }
}

}  // namespace
