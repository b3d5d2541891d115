// chain_tree_bench: the real client signed in to a chain of 2,000 stores
// more than the demonstration world (cloudsim_chain_world: 2,012 stores,
// 10,069 cameras), sharing one processor with the simulator, as on a store
// PC busy with video. bin/vexor runs under an X server of its own; the
// client and the simulator run on the first core given (taskset -c 0-2
// chain_tree_bench), the X server on the others. Each round starts the
// client (by hand-over sign-in, so its start is the sign-in), waits for the
// device tree's root row to show the counts of every camera of the world,
// then searches the tree as a user does (the text typed into the search
// field, then Return) for a store by name, a name that many stores share and
// a store code, each until the store's row shows.
//
// Printed per round, and for the worst of the rounds, each as a ratio to its
// target:
//  - the client's CPU (user and system, from its start) when the root row
//    shows the counts: 1 s;
//  - the time from the client's start to then: 5 s;
//  - each search, from the Return to the store's row shown: 200 ms;
//  - the client's resident memory after the searches: 200 MB.
// The client's test probe is asked for the rows every 20 ms meanwhile; each
// ask runs on the client's UI thread and is in its figures. Never a test.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "client_steps.h"
#include "cloudsim/chain_world.h"
#include "realapp_harness.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kChainStores = 2000;
constexpr int kCamerasPerStore = 5;
// The demonstration world's stores and cameras (channels) beside the chain's.
constexpr int kDemoStores = 12;
constexpr int kDemoCameras = 69;
constexpr char kRootName[] = "Demo Fresh Markets";
constexpr auto kAskEvery = std::chrono::milliseconds(20);
constexpr int kCountsWaitMs = 120000;
constexpr int kSearchWaitMs = 20000;

constexpr double kCpuTargetSeconds = 1;
constexpr double kCountsTargetSeconds = 5;
constexpr double kSearchTargetMs = 200;
constexpr double kMemoryTargetMb = 200;

struct Search {
  const char* typed;
  const char* storeRow;  // the start of the row that answers it
};
const Search kSearches[] = {
    {"Chain Store 1999", "Chain Store 1999   "},
    {"Chain Store 5", "Chain Store 5   "},
    {"CH001500", "Chain Store 1500   "},
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "chain_tree_bench: %s\n", why.c_str());
  return 1;
}

// Seconds since boot at which the process started, from /proc (0 when
// unreadable).
double StartedAtSeconds(pid_t pid) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ProcFolder(pid));
  return stat ? stat->startedAtSeconds : 0;
}

double SecondsSinceBoot() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// "Demo Fresh Markets   10067/10069/2012": the middle count.
std::optional<int> CamerasOfRow(const std::string& text) {
  const size_t first = text.find('/');
  if (first == std::string::npos) return std::nullopt;
  return std::atoi(text.c_str() + first + 1);
}

// Whether a visible row of the main window shows the root with `cameras`.
bool RootShowsCameras(realapp::Session& session, int cameras) {
  const std::string start = std::string(kRootName) + "   ";
  for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
    if (!control.visible || control.text.rfind(start, 0) != 0) continue;
    if (CamerasOfRow(control.text) == cameras) return true;
  }
  return false;
}

// Asks every kAskEvery until `condition` holds; false after waitMs.
template <class Condition>
bool AskUntil(Condition condition, int waitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(kAskEvery);
  }
  return condition();
}

struct Round {
  double cpuSeconds = 0;
  double countsSeconds = 0;
  std::vector<double> searchMs;
  double residentMb = 0;
};

bool PlayRound(realapp::Session& session, int cameras, Round* round, std::string* error) {
  const pid_t pid = session.client().Pid();
  const double started = StartedAtSeconds(pid);
  if (!AskUntil([&] { return RootShowsCameras(session, cameras); }, kCountsWaitMs)) {
    *error = clientbench::Failure(session, "the tree's root never showed " + std::to_string(cameras) + " cameras");
    return false;
  }
  round->cpuSeconds = benchsupport::ProcessCpuSeconds(pid);
  round->countsSeconds = SecondsSinceBoot() - started;
  for (const Search& search : kSearches) {
    if (!session.TypeInto("EditSearch", search.typed)) {
      *error = clientbench::Failure(session, session.Problem());
      return false;
    }
    const auto from = Clock::now();
    session.screen().Key("Return");
    if (!AskUntil([&] { return session.probe().FindText(search.storeRow).has_value(); }, kSearchWaitMs)) {
      *error = clientbench::Failure(session, std::string("the search for ") + search.typed + " showed no store");
      return false;
    }
    round->searchMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - from).count());
  }
  round->residentMb = vextest::ResidentMb(pid);
  return true;
}

void PrintRound(int number, const Round& round) {
  std::printf("round %d: CPU %.2f s and %.2f s at the counts, searches", number, round.cpuSeconds,
              round.countsSeconds);
  for (size_t i = 0; i < round.searchMs.size(); ++i) std::printf(" %s %.0f ms", kSearches[i].typed, round.searchMs[i]);
  std::printf(", %.1f MB resident\n", round.residentMb);
  std::fflush(stdout);
}

void PrintWorst(const std::vector<Round>& rounds) {
  double cpu = 0, counts = 0, search = 0, memory = 0;
  for (const Round& round : rounds) {
    cpu = std::max(cpu, round.cpuSeconds);
    counts = std::max(counts, round.countsSeconds);
    for (double ms : round.searchMs) search = std::max(search, ms);
    memory = std::max(memory, round.residentMb);
  }
  std::printf("%zu rounds (%s), the worst:\n", rounds.size(), benchsupport::MachineNote().c_str());
  std::printf("   CPU to the counts           %6.2f s = %.2f of the target %.0f s\n", cpu, cpu / kCpuTargetSeconds,
              kCpuTargetSeconds);
  std::printf("   counts after the start      %6.2f s = %.2f of the target %.0f s\n", counts,
              counts / kCountsTargetSeconds, kCountsTargetSeconds);
  std::printf("   search                      %6.0f ms = %.2f of the target %.0f ms\n", search,
              search / kSearchTargetMs, kSearchTargetMs);
  std::printf("   resident memory             %6.1f MB = %.2f of the target %.0f MB\n", memory,
              memory / kMemoryTargetMb, kMemoryTargetMb);
  std::fflush(stdout);
}

// Holds this process (and what it starts from now on) to one core.
bool HoldToCore(int core) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace

int main() {
  const std::vector<int> cores = benchsupport::GivenCores();
  if (cores.empty()) return Fail("no core given");
  vextest::TempDir folder;
  const std::string world = folder.path() + "chain.json";
  std::string error;
  if (!cloudsim::WriteChainWorld(std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json",
                                 {kChainStores, kCamerasPerStore}, world, &error)) {
    return Fail(error);
  }
  const int cameras = kDemoCameras + kChainStores * kCamerasPerStore;
  // The X server, the simulator and the client start on the first core; the
  // X server moves to the others.
  if (!HoldToCore(cores.front())) return Fail("cannot hold the benchmark to one core");
  realapp::Session session;
  realapp::Session::Options options;
  options.world = world;
  if (!session.Start(options, &error)) return Fail(error);
  const std::vector<int> others(cores.begin() + 1, cores.end());
  if (!others.empty()) clientbench::MoveToCores(session.x().Pid(), others);
  std::printf("chain_tree_bench: bin/vexor signed in to %d stores with %d cameras, the client and the simulator on"
              " core %d, the X server on %zu others\n",
              kChainStores + kDemoStores, cameras, cores.front(), others.size());
  std::vector<Round> rounds;
  for (int number = 1; number <= kRounds; ++number) {
    if (number > 1 && !session.RestartClient(true, &error)) return Fail(error);
    Round round;
    if (!PlayRound(session, cameras, &round, &error)) {
      Fail("round " + std::to_string(number) + ": " + error);
      break;
    }
    PrintRound(number, round);
    rounds.push_back(round);
  }
  if (rounds.empty()) return 1;
  PrintWorst(rounds);
  return rounds.size() == kRounds ? 0 : 1;
}
