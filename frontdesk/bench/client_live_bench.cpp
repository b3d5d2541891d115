// client_live_bench: the real client playing live 1080p25 cameras as a
// user plays them. bin/vexor runs under an X server of its own (1920x1080),
// signed in to the simulator program's demonstration world (whose business
// settings ask for the watermark, which the client draws and lays over its
// video), its main window maximised. Each round picks a split of the live
// grid and fills it: 1, 4, 9 and 16 cells by a double click on a channel
// row each (the main streams of the first stores' channels in tree order:
// rows of cameras offline or of a recorder that offers a lower rate are
// left out, the latter closed again by a second double click), 25 cells by
// "open all" of two stores and a city in turn (the client chooses the
// cells and the rate of each list); the round waits for every cell's first
// picture, lets them play 3 s and then measures a window of 8 s (again,
// up to three windows, while the client's processor-load rule switches
// cells to another stream in the window, whose pictures would otherwise
// all count at the size of the last), after which "turn off all" closes
// them. Ten rounds go through the splits
// (1, 4, 9, 16, 25 twice, or the splits named on the command line in
// turn). Each round has a client of its own, started afresh (with its own
// X server, simulator and data folder) and signed in: a client whose
// processor-load rule (below) once switched its cameras to their smooth
// streams keeps them there in its device settings, so on one client the
// rounds after the 25 cells played sub streams and measured another load
// than they claimed. The rule itself is the client's, untouched. The
// client's players count, per window, the pictures they decode and hand
// to it (read through the client's test probe before and after the
// window); the client's CPU comes from /proc.
//
// Printed per split, each figure as a ratio to its target and each beside
// the rate the cells were really given pictures at:
//  - the client's CPU over the window against raw libavcodec decoding of
//    the pictures its players decoded (the clips of the world's first
//    camera, main and sub stream, 300 pictures drawn before the first round
//    and decoded back to back just before each round and just after it, a
//    share on each of the cores given, the mean of the two): target 1.35
//    at one cell, 1.2 at nine and sixteen, 1.3 otherwise.
//    Where the decode alone of that many full-rate streams needs more
//    cores than given, the split prints how many cores it needs instead.
//    Beside it, without a target, the same CPU against those pictures
//    decoded one a frame on one thread (125 of each clip, just after each
//    round), as a live stream comes;
//  - the delivered frame rate, the pictures presented a second in the
//    slowest cell: 25;
//  - the first picture, from the user's open (the double click, or the
//    group's menu item) to the cell's first picture handed to its window:
//    the median cell's 1 s, the slowest cell's 1 s (2 s for the 25 cells
//    "open all" starts together);
//  - resident memory per cell: the client's resident size with the cells
//    playing less its size before the first open, over the cells: 25 MB
//    at 16 cells (printed without a ratio for the other splits);
// and per round, and for the worst of the ten: the resident size after
// "turn off all" (once the client had ten seconds to give memory back)
// against the size before the round's open: within 20 MB; and, without a
// target, the wake-ups a second of the client's threads outside the
// players' video and sound threads: its message loop's thread (the UI
// thread) and the others by name, signed in before the first open and in
// each split's windows (a thread's waits that ended, voluntary switches
// read from /proc); and per round the times a second a cell's video thread
// was preempted (switches that were not its waits, from /proc: the cores
// given are shared with any program not held off them, whose load the round
// then measures too) beside the machine's load; and per round, without a
// target, the client's processor load second by second from the first open
// to the end of the windows as its processor-load rule reads it (its own
// time over the cores given), with its highest second, where that second's
// time went by thread name, and the seconds above the rule's 80 %.
//
// `client_live_bench memory` judges memory where it settles instead: a live
// cell keeps a minute of its stream for its replay, so 16 cells are opened
// one by one and played for 100 s (the minute, a group of pictures), two
// minutes for the allocator to settle and five minutes more, the client's
// resident size and its replay buffers' bytes (the probe's replaybytes)
// read every 10 s. Printed: the buffers' share apart; the rest a cell
// (resident less the size before the open and the buffers, over the cells)
// at its highest at the end of a play (below): 20 MB; the rest's growth
// over the last five minutes: within 2 MB; then, after "turn off all" of
// those cells and of 20 rounds of "open all", the resident size against
// the size before the first open: within 20 MB. The buffers are full at the
// first sample from a minute after the streams started on that they grew
// by less than 3 %. Where they emptied (the client started the streams
// again: on fewer than four processors it rates itself a low-end machine,
// whose processor-load rule switches every cell to the smooth stream while
// the load it reads is above 80 %, and there they stay), the watch says so
// and starts again, its buffers filling anew, then the settling and the
// five minutes after it; a third start ends it there.
//
// The cores given are those of the process (taskset -c 0-2
// client_live_bench); the client runs on them and the references are
// decoded on them. The X server and the simulator run on the machine's
// other cores where it has any. The processor load the client reads is its
// own on the cores given (OwnProcessorsLoad), not the shared machine's.
// Never a test.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "client_steps.h"
#include "load_trace.h"
#include "own_processors_load.h"
#include "realapp_harness.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 10;
constexpr int kSplits[] = {1, 4, 9, 16, 25};
// So many cells are opened together by "open all"; fewer one by one.
constexpr int kOpenAllCells = 25;
constexpr size_t kReferencePictures = 300;
constexpr uint16_t kSubStreamLinkWord = 700;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(8);
// So many windows are measured in turn while the client's load rule
// switches streams in them; the last one counts, switched or not.
constexpr int kWindowsTried = 3;
// The client gives the memory of closed cells back over ten seconds.
constexpr auto kGiveBack = std::chrono::seconds(12);
constexpr auto kSettle = std::chrono::seconds(5);
constexpr int kSignInWaitMs = 60000;
constexpr int kFirstPictureWaitMs = 20000;

// The client's CPU against raw decode: a single cell, drawn at the size of
// the whole grid, within 1.35; four cells within 1.3; nine and sixteen,
// shown at the watermark rule's lower rate, within 1.2; 25 within 1.3.
double CpuTargetOf(int cells) {
  if (cells == 1) return 1.35;
  if (cells == 9 || cells == 16) return 1.2;
  return 1.3;
}
constexpr double kFirstPictureTargetMs = 1000;
// "Open all" starts its cells together: their median first picture is held
// to the target above, the slowest to this.
constexpr double kOpenAllSlowestFirstPictureTargetMs = 2000;
// A cell's memory is judged where the cells are many and small; a few large
// cells hold larger pictures each.
constexpr double kCellMemoryTargetMb = 25;
constexpr int kCellMemorySplit = 16;
constexpr double kTurnOffTargetMb = 20;

const std::vector<std::string> kTreePath = {"All stores", "East region", "Harbour City"};
// Their channels (19 main streams online) fill the largest split opened one
// by one.
const std::vector<std::string> kStores = {"Harbour City Store 1", "Harbour City Store 2", "Harbour City Store 3"};
constexpr size_t kLargestOneByOne = 16;
// 25 cells are the channels of these groups opened by "open all" in turn.
const std::vector<std::string> kOpenAllGroups = {"Harbour City Store 3", "Harbour City Store 2", "Lakeside"};
constexpr int kNextPictureWaitMs = 8000;
constexpr int kCloseAttempts = 3;
constexpr int kCloseWaitMs = 6000;
constexpr int kMovedRetries = 20;
constexpr char kWatermarkFile[] = "watermark.png";
// The memory mode: the cells whose memory is judged where it settles, the
// time their replay buffers take to fill (their minute, a group of pictures,
// and the allocator settling), the watch after it, and the rounds of "open
// all" and "turn off all" after them.
constexpr int kSettleCells = 16;
constexpr auto kFillWait = std::chrono::seconds(100);
// The allocator goes on settling for a minute or two after the buffers are
// full (measured: resident 778 MB at 70 s, 821 MB at 200 s, then flat); the
// watch's last five minutes are those judged for growth.
constexpr auto kSettleWait = std::chrono::minutes(2);
constexpr auto kPlateauWatch = std::chrono::minutes(5);
constexpr auto kSampleEvery = std::chrono::seconds(10);
constexpr int kTurnOffRounds = 20;
constexpr double kRestPerCellTargetMb = 20;
// Growth over the watch that is still "none": a tenth of a cell's rest.
constexpr double kPlateauGrowthTargetMb = 2;
// So many times the watch starts again where the streams did: on fewer than
// four processors the client's load rule switches the cells to their smooth
// streams once, and they stay there.
constexpr size_t kRestartsWatched = 2;

int Fail(const std::string& why) {
  std::fprintf(stderr, "client_live_bench: %s\n", why.c_str());
  return 1;
}

// The machine's online cores that are not `given`.
std::vector<int> OtherCores(const std::vector<int>& given) {
  std::vector<int> others;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  for (int core = 0; core < online; ++core) {
    if (std::find(given.begin(), given.end(), core) == given.end()) others.push_back(core);
  }
  return others;
}

void Wait(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }

struct References {
  benchsupport::ReferenceClip main;
  benchsupport::ReferenceClip sub;
};

// One round's figures.
struct Round {
  int cells = 0;
  double windowSeconds = 0;
  double cpuSeconds = 0;
  uint64_t decoded = 0;
  uint64_t presented = 0;
  uint64_t mainDecoded = 0;  // of the main stream's size
  uint64_t subDecoded = 0;
  uint64_t otherDecoded = 0;  // of neither size
  int mainStreams = 0;
  int subStreams = 0;
  double slowestFps = 0;
  double slowestFirstMs = 0;
  std::vector<double> firstMs;  // each cell's first picture
  int withoutPicture = 0;
  // The windows measured again because streams switched in them, and the
  // cells switched in the window that counts (0 unless every try switched).
  int windowsSwitched = 0;
  int switchedCells = 0;
  double beforeMb = 0;  // the round's client before its first open
  double openMb = 0;    // resident with the cells playing
  double closedMb = 0;  // after "turn off all"
  // The parts of the resident size before the open and after "turn off all".
  vextest::ResidentParts beforeParts;
  vextest::ResidentParts closedParts;
  benchsupport::DecodeCost mainCost;
  benchsupport::DecodeCost subCost;
  std::string screen;  // the screen after the window
  // The client's load second by second from the first open to the end of
  // the windows, and the seconds the open took (to the last first picture).
  std::vector<clientbench::LoadSecond> loads;
  double openSeconds = 0;
  // The window's CPU seconds and wake-ups of the client's threads, by
  // thread name.
  std::map<std::string, double> threadCpu;
  std::map<std::string, double> threadWakeUps;
  // The window's waits that ended (wake-ups) by thread name, the message
  // loop's thread apart.
  std::map<std::string, double> threadWaits;

  double ReferenceSeconds() const {
    return static_cast<double>(mainDecoded) * mainCost.cpuPerPicture +
           static_cast<double>(subDecoded) * subCost.cpuPerPicture;
  }
  double CpuRatio() const {
    const double reference = ReferenceSeconds();
    return reference > 0 ? cpuSeconds / reference : 0;
  }
  // The same pictures decoded one a frame (the paced decode measured just
  // after the round).
  double PacedReferenceSeconds() const {
    return static_cast<double>(mainDecoded) * mainCost.pacedCpuPerPicture +
           static_cast<double>(subDecoded) * subCost.pacedCpuPerPicture;
  }
  double PacedCpuRatio() const {
    const double paced = PacedReferenceSeconds();
    return paced > 0 ? cpuSeconds / paced : 0;
  }
  // The cores the decode alone of the cells at full rate needs.
  double CoresNeeded() const {
    return (mainStreams * mainCost.cpuPerPicture + subStreams * subCost.cpuPerPicture) * benchsupport::kFullRate;
  }
  double MeanFps() const { return cells > 0 && windowSeconds > 0 ? presented / windowSeconds / cells : 0; }
  // The times a second a cell's video thread was taken off its core while
  // it had work (its switches that were not its own waits): the cores given
  // are only the client's own where no other program runs on them, and each
  // such switch costs the picture's decode its cache.
  double VideoPreemptionsPerCell() const {
    const auto count = [](const std::map<std::string, double>& byName) {
      const auto found = byName.find("PlayerVideo");
      return found == byName.end() ? 0.0 : found->second;
    };
    if (cells <= 0 || windowSeconds <= 0) return 0;
    return std::max(0.0, count(threadWakeUps) - count(threadWaits)) / windowSeconds / cells;
  }
};

// The memory mode's readings: resident size and replay buffers' bytes from
// the settling cells' open on, and the resident size after each "turn off
// all".
struct MemorySample {
  double seconds = 0;  // since the open
  double residentMb = 0;
  double replayMb = 0;
};
struct MemoryFigures {
  std::vector<MemorySample> samples;
  std::vector<double> closedMb;
  // The parts of the resident size before the open, at the watch's last
  // sample and after the last "turn off all".
  vextest::ResidentParts beforeParts;
  vextest::ResidentParts watchedParts;
  vextest::ResidentParts closedParts;
  // The streams the cells played in the watch's last sample: on fewer than
  // four processors the client's load rule may have switched them all to
  // their smooth streams.
  int mainStreams = 0;
  int subStreams = 0;
  // The samples at which the cells' streams had started again, each the
  // first of a play watched anew.
  std::vector<size_t> restarts;
};

// The buffers lost more than half of what they held since the sample
// before: the cells' streams started again (the client switched their
// rate, or a stream broke), and what follows is another play's.
bool EmptiedAt(const std::vector<MemorySample>& samples, size_t at) {
  return at > 0 && samples[at].replayMb < samples[at - 1].replayMb / 2;
}
bool StartedAgain(const std::vector<MemorySample>& samples) { return EmptiedAt(samples, samples.size() - 1); }

class ClientBench {
 public:
  // `leftOut`: the channel rows found offline or of a lower rate, kept
  // from one round's client to the next.
  ClientBench(realapp::Session& session, const References& references, std::set<clientbench::ChannelRowKey>& leftOut)
      : session_(session), references_(references), leftOut_(leftOut) {}

  bool Prepare(std::string* error) {
    if (!session_.WaitForWindow("CMainWnd", kSignInWaitMs)) return Failed("no main window", error);
    if (!session_.WaitForControl("VideoWnd0")) return Failed("no live grid", error);
    if (!clientbench::Maximise(session_)) return Failed("the main window did not maximise", error);
    std::string problem;
    if (!clientbench::ShowChannelRows(session_, kTreePath, kStores, &problem)) return Failed(problem, error);
    channelRows_ = clientbench::ChannelRowKeys(session_, kStores);
    if (channelRows_.size() < kLargestOneByOne) {
      return Failed("only " + std::to_string(channelRows_.size()) + " channel rows show", error);
    }
    if (WatermarkPicture().empty()) return Failed("the client drew no watermark picture", error);
    usualWindows_ = clientbench::ShownWindowClasses(session_);
    // No cell plays yet: the wake-ups of a client that waits for the user.
    const pid_t pid = session_.client().Pid();
    const std::map<std::string, double> waitsStart = benchsupport::ThreadWaitsByName(pid);
    const auto settleStart = Clock::now();
    Wait(kSettle);
    idleWaits_ = Growth(waitsStart, benchsupport::ThreadWaitsByName(pid));
    idleSeconds_ = std::chrono::duration<double>(Clock::now() - settleStart).count();
    before_ = vextest::ResidentMb(pid);
    beforeParts_ = vextest::ResidentPartsOf(pid);
    return true;
  }

  // The wake-ups of the client's threads while it waited for the user, and
  // the seconds over which they were counted.
  const std::map<std::string, double>& IdleWaits() const { return idleWaits_; }
  double IdleSeconds() const { return idleSeconds_; }

  // The watermark picture the client drew for the account, which its
  // players lay over their pictures; empty when there is none.
  std::string WatermarkPicture() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session_.client().DataFolder(), ec)) {
      if (entry.path().filename() == kWatermarkFile) return entry.path().string();
    }
    return "";
  }

  bool PlayRound(int cells, Round* round, std::string* error) {
    round->cells = cells;
    round->beforeMb = before_;
    round->beforeParts = beforeParts_;
    const benchsupport::DecodeCost mainBefore = benchsupport::RemeasuredCost(references_.main);
    const benchsupport::DecodeCost subBefore = benchsupport::RemeasuredCost(references_.sub);
    if (!Pick(cells, error)) return false;
    // From the first open: the seconds the client's rule reads while the
    // cells open and play.
    const clientbench::LoadTrace trace(session_.client().Pid(), benchsupport::GivenCores().size());
    if (!Open(cells, round, error)) return false;
    round->openSeconds = trace.Elapsed();
    Wait(kWarmUp);
    const pid_t pid = session_.client().Pid();
    round->openMb = vextest::ResidentMb(pid);
    clientbench::PictureReading start;
    clientbench::PictureReading end;
    // A window in which the client's load rule switched cells to another
    // stream holds pictures of both sizes under the size of the last one,
    // and the CPU of players started again: it is measured once more, from
    // where the switch has been made.
    for (int window = 0; window < kWindowsTried; ++window) {
      start = clientbench::ReadPictures(session_);
      const double cpuStart = benchsupport::ProcessCpuSeconds(pid);
      const std::map<std::string, double> threadCpuStart = benchsupport::ThreadCpuSecondsByName(pid);
      const std::map<std::string, double> wakeUpsStart = benchsupport::ThreadWakeUpsByName(pid);
      const std::map<std::string, double> waitsStart = benchsupport::ThreadWaitsByName(pid);
      const auto startTime = Clock::now();
      Wait(kWindow);
      end = clientbench::ReadPictures(session_);
      round->cpuSeconds = benchsupport::ProcessCpuSeconds(pid) - cpuStart;
      round->threadCpu = Growth(threadCpuStart, benchsupport::ThreadCpuSecondsByName(pid));
      round->threadWakeUps = Growth(wakeUpsStart, benchsupport::ThreadWakeUpsByName(pid));
      round->threadWaits = Growth(waitsStart, benchsupport::ThreadWaitsByName(pid));
      round->windowSeconds = std::chrono::duration<double>(Clock::now() - startTime).count();
      round->switchedCells = StreamsSwitched(start, end);
      if (round->switchedCells == 0) break;
      ++round->windowsSwitched;
    }
    round->loads = trace.Seconds();
    Count(start, end, round);
    round->screen = session_.SaveScreen("client-bench-" + std::to_string(cells) + "-cells");
    if (!clientbench::TurnOffAll(session_, usualWindows_)) {
      return Failed("the cells went on after \"turn off all\"", error);
    }
    Wait(kGiveBack);
    round->closedMb = vextest::ResidentMb(pid);
    round->closedParts = vextest::ResidentPartsOf(pid);
    round->mainCost = benchsupport::BracketedCost(mainBefore, benchsupport::RemeasuredCost(references_.main, true));
    round->subCost = benchsupport::BracketedCost(subBefore, benchsupport::RemeasuredCost(references_.sub, true));
    return true;
  }

  // Picks the split of `cells`, its grid left with no camera playing.
  bool Pick(int cells, std::string* error) {
    if (!session_.PickSplit(cells)) return Failed(session_.Problem(), error);
    if (!realapp::WaitUntil([&] { return static_cast<int>(session_.VideoCells().size()) == cells; }, 10000)) {
      return Failed("the split of " + std::to_string(cells) + " shows " +
                        std::to_string(session_.VideoCells().size()) + " cells",
                    error);
    }
    if (!clientbench::RefoldStore(session_, kStores[1], usualWindows_)) {
      return Failed("the tree shows no " + kStores[1], error);
    }
    // A double click the tree took on a row that had moved under it may
    // have opened a camera.
    clientbench::DismissPrompts(session_, usualWindows_);
    if (!clientbench::PicturesStandStill(session_, {}, kCloseWaitMs) &&
        !clientbench::TurnOffAll(session_, usualWindows_)) {
      return Failed("a camera opened by the tree's layout went on", error);
    }
    return true;
  }

  // The memory where it settles: kSettleCells cells played until their
  // replay buffers hold their minute, and kPlateauWatch on; then rounds of
  // "open all" and "turn off all".
  bool SettleMemory(MemoryFigures* figures, std::string* error) {
    figures->beforeParts = beforeParts_;
    Round round;
    round.cells = kSettleCells;
    if (!Pick(kSettleCells, error) || !Open(kSettleCells, &round, error)) return false;
    const auto opened = Clock::now();
    // Where the cells' streams started again, the watch starts again: their
    // buffers fill anew and settle before the five minutes judged.
    auto playFrom = opened;
    const pid_t pid = session_.client().Pid();
    while (Clock::now() - playFrom < kFillWait + kSettleWait + kPlateauWatch) {
      const clientbench::PictureReading sampleStart = clientbench::ReadPictures(session_);
      Wait(kSampleEvery);
      CountStreams(sampleStart, clientbench::ReadPictures(session_), figures);
      const std::optional<int64_t> replay = session_.probe().ReplayBytes();
      if (!replay) return Failed("the client did not say what its replay buffers hold", error);
      figures->samples.push_back({std::chrono::duration<double>(Clock::now() - opened).count(),
                                  vextest::ResidentMb(pid), static_cast<double>(*replay) / (1024.0 * 1024.0)});
      figures->watchedParts = vextest::ResidentPartsOf(pid);
      if (figures->restarts.size() < kRestartsWatched && StartedAgain(figures->samples)) {
        figures->restarts.push_back(figures->samples.size() - 1);
        playFrom = Clock::now();
      }
    }
    if (!clientbench::TurnOffAll(session_, usualWindows_)) {
      return Failed("the cells went on after \"turn off all\"", error);
    }
    for (int number = 0; number < kTurnOffRounds; ++number) {
      Wait(kGiveBack);
      figures->closedMb.push_back(vextest::ResidentMb(pid));
      clientbench::DismissPrompts(session_, usualWindows_);
      Round again;
      again.cells = kOpenAllCells;
      if (!Pick(kOpenAllCells, error) || !Open(kOpenAllCells, &again, error)) return false;
      Wait(kWarmUp);
      if (!clientbench::TurnOffAll(session_, usualWindows_)) {
      return Failed("the cells went on after \"turn off all\"", error);
    }
    }
    Wait(kGiveBack);
    figures->closedMb.push_back(vextest::ResidentMb(pid));
    figures->closedParts = vextest::ResidentPartsOf(pid);
    return true;
  }

  double Before() const { return before_; }

  // The streams of the windows given pictures from `start` to `end`, by
  // their picture's width.
  void CountStreams(const clientbench::PictureReading& start, const clientbench::PictureReading& end,
                    MemoryFigures* figures) const {
    figures->mainStreams = figures->subStreams = 0;
    for (const auto& [window, count] : end) {
      const auto before = start.find(window);
      if (count.presented <= (before == start.end() ? 0 : before->second.presented)) continue;
      if (count.width == references_.main.atStart.width) ++figures->mainStreams;
      if (count.width == references_.sub.atStart.width) ++figures->subStreams;
    }
  }

 private:
  bool Failed(const std::string& why, std::string* error) {
    *error = clientbench::Failure(session_, why);
    return false;
  }

  // The windows given a picture since `baseline` that are not in `known`.
  static std::vector<uint32_t> NewWindows(const clientbench::PictureReading& now,
                                          const clientbench::PictureReading& baseline,
                                          const std::vector<uint32_t>& known) {
    std::vector<uint32_t> found;
    for (const auto& [window, count] : now) {
      const auto before = baseline.find(window);
      const uint64_t earlier = before == baseline.end() ? 0 : before->second.presented;
      if (count.presented > earlier && std::find(known.begin(), known.end(), window) == known.end()) {
        found.push_back(window);
      }
    }
    return found;
  }

  // The first window given a picture since `baseline` that is not in
  // `known`, waited for; nullopt when none came.
  std::optional<uint32_t> AwaitNewWindow(const clientbench::PictureReading& baseline,
                                         const std::vector<uint32_t>& known, int waitMs = kFirstPictureWaitMs) {
    const std::vector<uint32_t> windows = AwaitNewWindows(baseline, known, waitMs);
    return windows.empty() ? std::nullopt : std::optional<uint32_t>(windows.front());
  }

  // Every window given a first picture by the reading that first found
  // any, waited for: those that came together count from that reading, not
  // one reading after another.
  std::vector<uint32_t> AwaitNewWindows(const clientbench::PictureReading& baseline,
                                        const std::vector<uint32_t>& known, int waitMs) {
    std::vector<uint32_t> found;
    realapp::WaitUntil(
        [&] {
          found = NewWindows(clientbench::ReadPictures(session_), baseline, known);
          return !found.empty();
        },
        waitMs);
    return found;
  }

  // Opens `cells` cameras and waits for their first pictures.
  bool Open(int cells, Round* round, std::string* error) {
    return cells >= kOpenAllCells ? OpenAll(cells, round, error) : OpenOneByOne(cells, round, error);
  }

  // "Open all" of groups in turn until the cells are full: the client
  // chooses the rate of each group's channels and stops a group's list
  // where the grid has no free cell left. A group's first pictures count
  // from its menu item, until none more came for a while.
  bool OpenAll(int cells, Round* round, std::string* error) {
    const clientbench::PictureReading baseline = clientbench::ReadPictures(session_);
    std::vector<uint32_t> shown;
    for (const std::string& group : kOpenAllGroups) {
      if (static_cast<int>(shown.size()) >= cells) break;
      // A notice the group before raised (a low-end machine's processor
      // load switching every cell to the smooth stream) is closed first, as
      // a user closes it.
      clientbench::DismissPrompts(session_, usualWindows_);
      const std::optional<Clock::time_point> from = clientbench::OpenAllOf(session_, group);
      if (!from) return Failed(group + "'s menu shows no \"open all\"", error);
      while (static_cast<int>(shown.size()) < cells) {
        const std::vector<uint32_t> windows = AwaitNewWindows(baseline, shown, kNextPictureWaitMs);
        if (windows.empty()) break;
        const double firstMs = MsSince(*from);
        for (uint32_t window : windows) {
          if (static_cast<int>(shown.size()) == cells) break;
          shown.push_back(window);
          round->firstMs.push_back(firstMs);
          round->slowestFirstMs = std::max(round->slowestFirstMs, firstMs);
        }
      }
    }
    round->withoutPicture = cells - static_cast<int>(shown.size());
    return true;
  }

  // The channel rows in tree order, each opened by a double click and its
  // first picture waited for. A row whose camera is offline, or whose
  // stream is not the main one (a recorder that offers a lower rate), is
  // left out from then on; such a stream is closed again by a second
  // double click.
  bool OpenOneByOne(int cells, Round* round, std::string* error) {
    const int mainWidth = references_.main.atStart.width;
    std::vector<uint32_t> shown;
    int retries = 0;
    for (size_t index = 0; static_cast<int>(shown.size()) + round->withoutPicture < cells; ++index) {
      if (index >= channelRows_.size()) {
        return Failed("only " + std::to_string(shown.size()) + " main streams among the channel rows", error);
      }
      const clientbench::ChannelRowKey& key = channelRows_[index];
      if (leftOut_.count(key) > 0) continue;
      std::optional<realapp::Control> row = clientbench::ScrollToChannelRow(session_, key, kStores);
      const clientbench::Mark mark = row ? clientbench::MarkOf(session_, *row) : clientbench::Mark::kHidden;
      if (mark == clientbench::Mark::kOffline) leftOut_.insert(key);
      if (mark != clientbench::Mark::kOnline) continue;  // offline, or out of the tree's reach this time
      if (!StillAt(key, *row) && retries++ < kMovedRetries) {
        --index;  // the tree moved since: this row again
        continue;
      }
      const clientbench::PictureReading baseline = clientbench::ReadPictures(session_);
      const auto from = Clock::now();
      session_.screen().DoubleClick(row->rect.CentreX(), row->rect.CentreY());
      const std::optional<uint32_t> window = AwaitNewWindow(baseline, shown);
      if (!window) {
        // A row the tree had moved under the pointer may have been another
        // (an offline camera's: the client's notice says so).
        if (clientbench::DismissPrompts(session_, usualWindows_)) continue;
        ++round->withoutPicture;
        continue;
      }
      const double firstMs = MsSince(from);
      if (clientbench::ReadPictures(session_)[*window].width == mainWidth) {
        shown.push_back(*window);
        round->firstMs.push_back(firstMs);
        round->slowestFirstMs = std::max(round->slowestFirstMs, firstMs);
        continue;
      }
      leftOut_.insert(key);
      if (!Close(key, *window)) return Failed("a stream of a lower rate went on after its close", error);
    }
    return true;
  }

  // Closes the stream of the channel row by a double click, again while a
  // click comes before the client has settled the play and is lost.
  bool Close(const clientbench::ChannelRowKey& key, uint32_t window) {
    for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
      const std::optional<realapp::Control> row = clientbench::ScrollToChannelRow(session_, key, kStores);
      if (!row) return false;
      session_.screen().DoubleClick(row->rect.CentreX(), row->rect.CentreY());
      if (clientbench::PicturesStandStill(session_, {window}, kCloseWaitMs)) return true;
    }
    return false;
  }

  // Whether the channel row of that key is still where it was seen.
  bool StillAt(const clientbench::ChannelRowKey& key, const realapp::Control& row) {
    const std::optional<realapp::Control> now = clientbench::ChannelRowNow(session_, key);
    return now && now->rect.top == row.rect.top;
  }

  // Each name's reading over its earlier one (a thread that ended took its
  // reading with it: never below 0).
  static std::map<std::string, double> Growth(const std::map<std::string, double>& before,
                                              const std::map<std::string, double>& after) {
    std::map<std::string, double> grown;
    for (const auto& [name, value] : after) {
      const auto earlier = before.find(name);
      grown[name] = std::max(0.0, value - (earlier == before.end() ? 0 : earlier->second));
    }
    return grown;
  }

  static double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
  }

  // The cells whose pictures changed size between the two readings: a
  // stream switched in the window.
  static int StreamsSwitched(const clientbench::PictureReading& start, const clientbench::PictureReading& end) {
    int switched = 0;
    for (const auto& [window, count] : end) {
      const auto before = start.find(window);
      if (before != start.end() && before->second.decoded > 0 && before->second.width != count.width) ++switched;
    }
    return switched;
  }

  // The pictures of the window's streams: those given pictures in it.
  void Count(const clientbench::PictureReading& start, const clientbench::PictureReading& end, Round* round) const {
    const int mainWidth = references_.main.atStart.width;
    const int subWidth = references_.sub.atStart.width;
    round->slowestFps = benchsupport::kFullRate * 10.0;
    int streams = 0;
    for (const auto& [window, count] : end) {
      const auto before = start.find(window);
      const uint64_t decoded = count.decoded - (before == start.end() ? 0 : before->second.decoded);
      const uint64_t presented = count.presented - (before == start.end() ? 0 : before->second.presented);
      if (decoded == 0 && presented == 0) continue;
      ++streams;
      round->decoded += decoded;
      round->presented += presented;
      round->slowestFps = std::min(round->slowestFps, presented / round->windowSeconds);
      if (count.width == mainWidth) {
        round->mainDecoded += decoded;
        ++round->mainStreams;
      } else if (count.width == subWidth) {
        round->subDecoded += decoded;
        ++round->subStreams;
      } else {
        round->otherDecoded += decoded;
      }
    }
    // A cell given no picture in the window is a stream at 0 fps.
    if (streams < round->cells) round->slowestFps = 0;
  }

  realapp::Session& session_;
  const References& references_;
  double before_ = 0;
  vextest::ResidentParts beforeParts_;
  std::map<std::string, double> idleWaits_;
  double idleSeconds_ = 0;
  // The stores' channel rows in tree order, and those found offline or of
  // a lower rate.
  std::vector<clientbench::ChannelRowKey> channelRows_;
  std::set<clientbench::ChannelRowKey>& leftOut_;
  std::set<std::string> usualWindows_;

};

// The median of the values (of an even count, the upper one); 0 for none.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// "  [24.9 fps a cell, slowest 24.6]" and the warning below full rate.
std::string RateNote(const std::vector<Round>& rounds) {
  double slowest = benchsupport::kFullRate * 10.0;
  double presented = 0, cellSeconds = 0;
  for (const Round& round : rounds) {
    slowest = std::min(slowest, round.slowestFps);
    presented += static_cast<double>(round.presented);
    cellSeconds += round.windowSeconds * round.cells;
  }
  char text[160];
  std::snprintf(text, sizeof text, "  [%.1f fps a cell, slowest %.1f%s]", cellSeconds > 0 ? presented / cellSeconds : 0,
                slowest, slowest < benchsupport::kFullRateFloor ? ", BELOW FULL FRAME RATE" : "");
  return text;
}

// "anonymous +4.1, files +9.8, shared +0.0": how each part of the resident
// size grew from `from` to `to`.
std::string PartsGrowth(const vextest::ResidentParts& from, const vextest::ResidentParts& to) {
  char text[120];
  std::snprintf(text, sizeof text, "anonymous %+.1f, files %+.1f, shared %+.1f", to.anonymousMb - from.anonymousMb,
                to.filesMb - from.filesMb, to.sharedMb - from.sharedMb);
  return text;
}

// So many thread names are printed for the round's highest second.
constexpr size_t kThreadsOfHighestSecond = 5;

// The round's load second by second as the client's rule reads it, its
// highest second with where that second went, and the seconds above the
// rule's 80 %.
void PrintLoads(const Round& round) {
  const clientbench::LoadSecond* highest = clientbench::HighestSecond(round.loads);
  if (!highest) return;
  std::printf("   the client's load a second (%% of its cores): %s; highest %d %% at %.0f s (%s the open: %s); %d"
              " seconds above 80 %%\n",
              clientbench::LoadSeries(round.loads, round.openSeconds).c_str(), highest->percent, highest->sinceStart,
              highest->sinceStart > round.openSeconds ? "after" : "in",
              clientbench::ThreadShares(*highest, kThreadsOfHighestSecond).c_str(),
              clientbench::SecondsOverRule(round.loads));
}

void PrintRound(int number, const Round& round) {
  std::printf("round %2d, %2d cells: CPU %.2f s = %.2f of the reference, %.2f of the paced decode (%llu main, %llu sub"
              " pictures decoded",
              number, round.cells, round.cpuSeconds, round.CpuRatio(), round.PacedCpuRatio(),
              static_cast<unsigned long long>(round.mainDecoded), static_cast<unsigned long long>(round.subDecoded));
  if (round.otherDecoded > 0) {
    std::printf(", %llu of another size left out", static_cast<unsigned long long>(round.otherDecoded));
  }
  std::printf("; reference %.2f ms main, %.2f ms sub, paced %.2f and %.2f), %.1f fps a cell (slowest %.1f), first"
              " picture %.0f ms (median %.0f)",
              round.mainCost.cpuPerPicture * 1000, round.subCost.cpuPerPicture * 1000,
              round.mainCost.pacedCpuPerPicture * 1000, round.subCost.pacedCpuPerPicture * 1000, round.MeanFps(),
              round.slowestFps, round.slowestFirstMs, Median(round.firstMs));
  if (round.withoutPicture > 0) std::printf(" - %d cells without a picture", round.withoutPicture);
  if (round.windowsSwitched > 0) {
    std::printf("; measured after %d window%s in which the client switched streams%s", round.windowsSwitched,
                round.windowsSwitched == 1 ? "" : "s",
                round.switchedCells > 0 ? " (it still switched in this one: the figure mixes sizes)" : "");
  }
  std::printf("; %.1f MB open, %.1f MB after \"turn off all\" (%+.1f MB: %s); a video thread preempted %.0f times a"
              " second; %s\n",
              round.openMb, round.closedMb, round.closedMb - round.beforeMb,
              PartsGrowth(round.beforeParts, round.closedParts).c_str(), round.VideoPreemptionsPerCell(),
              benchsupport::MachineNote().c_str());
  PrintLoads(round);
  std::fflush(stdout);
}

// So many of the client's thread names, those of the most CPU, are printed
// per split.
constexpr size_t kThreadsPrinted = 8;

// Where the split's CPU went: the client's busiest thread names, each with
// its CPU in milliseconds a picture shown and its wake-ups a second, and all
// threads' wake-ups a second.
void PrintThreads(const std::vector<Round>& rounds) {
  std::map<std::string, double> cpu, wakeUps;
  double presented = 0, seconds = 0, allWakeUps = 0;
  for (const Round& round : rounds) {
    for (const auto& [name, used] : round.threadCpu) cpu[name] += used;
    for (const auto& [name, count] : round.threadWakeUps) {
      wakeUps[name] += count;
      allWakeUps += count;
    }
    presented += static_cast<double>(round.presented);
    seconds += round.windowSeconds;
  }
  if (presented <= 0 || seconds <= 0) return;
  std::vector<std::pair<double, std::string>> busiest;
  for (const auto& [name, used] : cpu) busiest.emplace_back(used, name);
  std::sort(busiest.rbegin(), busiest.rend());
  std::printf("   by thread (ms a picture shown, wake-ups a second; %.0f wake-ups a second in all):", allWakeUps / seconds);
  for (size_t i = 0; i < busiest.size() && i < kThreadsPrinted; ++i) {
    const std::string& name = busiest[i].second;
    std::printf("%s %s %.2f ms, %.0f/s", i == 0 ? "" : ";", name.c_str(), busiest[i].first * 1000 / presented,
                wakeUps[name] / seconds);
  }
  std::printf("\n");
}

// The wake-ups a second of the client's threads outside the players' own
// (named Player...: the video and sound threads): its message loop's thread,
// and the others in all with the busiest names.
constexpr size_t kWaitNamesPrinted = 6;
void PrintWaits(const char* what, const std::map<std::string, double>& waits, double seconds) {
  if (seconds <= 0) return;
  double first = 0, others = 0;
  std::vector<std::pair<double, std::string>> byName;
  for (const auto& [name, count] : waits) {
    if (name == benchsupport::kFirstThread) {
      first = count;
    } else if (name.rfind("Player", 0) != 0) {
      others += count;
      byName.emplace_back(count, name);
    }
  }
  std::sort(byName.rbegin(), byName.rend());
  std::printf("   %s, wake-ups a second outside the players' threads: the UI thread %.0f, the other threads %.0f (",
              what, first / seconds, others / seconds);
  for (size_t i = 0; i < byName.size() && i < kWaitNamesPrinted; ++i) {
    std::printf("%s%s %.0f", i == 0 ? "" : ", ", byName[i].second.c_str(), byName[i].first / seconds);
  }
  std::printf(")\n");
}

void PrintSplit(int cells, const std::vector<Round>& rounds, int cores) {
  if (rounds.empty()) return;
  const std::string note = RateNote(rounds);
  std::printf("%2d cells, %zu rounds (%.1f s windows; %s)\n", cells, rounds.size(), rounds.front().windowSeconds,
              benchsupport::MachineNote().c_str());
  double cpu = 0, reference = 0, paced = 0, needed = 0, first = 0, perCell = 0, preemptions = 0;
  uint64_t other = 0;
  std::vector<double> firsts;
  for (const Round& round : rounds) {
    cpu += round.cpuSeconds;
    reference += round.ReferenceSeconds();
    paced += round.PacedReferenceSeconds();
    firsts.insert(firsts.end(), round.firstMs.begin(), round.firstMs.end());
    needed = std::max(needed, round.CoresNeeded());
    first = std::max(first, round.slowestFirstMs);
    perCell = std::max(perCell, (round.openMb - round.beforeMb) / round.cells);
    other += round.otherDecoded;
    preemptions += round.VideoPreemptionsPerCell() / static_cast<double>(rounds.size());
  }
  if (needed > cores) {
    std::printf("   CPU against raw decode      no ratio: the decode alone of %d cells at full rate needs %.1f cores, %d"
                " given%s\n",
                cells, needed, cores, note.c_str());
  } else if (reference > 0) {
    const double ratio = cpu / reference;
    std::printf("   CPU against raw decode      %6.2f = %.2f of the target %.2f (the rounds together; the decode alone"
                " needs %.1f of the %d cores; a video thread preempted %.0f times a second)%s%s\n",
                ratio, ratio / CpuTargetOf(cells), CpuTargetOf(cells), needed, cores, preemptions,
                other > 0 ? " - pictures of another size left out" : "", note.c_str());
    if (paced > 0) {
      std::printf("   CPU against paced decode    %6.2f (the same pictures decoded one a frame on one thread just after"
                  " each round)%s\n",
                  cpu / paced, note.c_str());
    }
  } else {
    std::printf("   CPU against raw decode      no ratio: no picture of the references' sizes decoded%s\n", note.c_str());
  }
  PrintThreads(rounds);
  std::map<std::string, double> waits;
  double windows = 0;
  for (const Round& round : rounds) {
    for (const auto& [name, count] : round.threadWaits) waits[name] += count;
    windows += round.windowSeconds;
  }
  PrintWaits("playing", waits, windows);
  double slowest = benchsupport::kFullRate * 10.0;
  for (const Round& round : rounds) slowest = std::min(slowest, round.slowestFps);
  std::printf("   delivered rate (slowest)    %6.1f fps = %.2f of the target %d fps%s\n", slowest,
              slowest / benchsupport::kFullRate, benchsupport::kFullRate, note.c_str());
  const double median = Median(firsts);
  const double slowestTarget = cells >= kOpenAllCells ? kOpenAllSlowestFirstPictureTargetMs : kFirstPictureTargetMs;
  std::printf("   first picture (median)      %6.0f ms = %.2f of the target %.0f ms (%zu cells)%s\n", median,
              median / kFirstPictureTargetMs, kFirstPictureTargetMs, firsts.size(), note.c_str());
  std::printf("   first picture (slowest)     %6.0f ms = %.2f of the target %.0f ms%s\n", first, first / slowestTarget,
              slowestTarget, note.c_str());
  if (cells == kCellMemorySplit) {
    std::printf("   memory per cell (worst)     %6.1f MB = %.2f of the target %.0f MB%s\n", perCell,
                perCell / kCellMemoryTargetMb, kCellMemoryTargetMb, note.c_str());
  } else {
    std::printf("   memory per cell (worst)     %6.1f MB (the target of %.0f MB is for %d cells)%s\n", perCell,
                kCellMemoryTargetMb, kCellMemorySplit, note.c_str());
  }
  std::fflush(stdout);
}

void PrintTurnOff(const std::vector<Round>& rounds) {
  double worst = -1e9;
  int over = 0;
  for (const Round& round : rounds) {
    worst = std::max(worst, round.closedMb - round.beforeMb);
    if (round.closedMb - round.beforeMb > kTurnOffTargetMb) ++over;
  }
  std::printf("after \"turn off all\" (worst of %zu rounds) %+.1f MB against the size before the round's open = %.2f"
              " of the target %.0f MB; %d rounds above it (each round's own client: the 20 rounds of one client are"
              " \"client_live_bench memory\"'s)\n",
              rounds.size(), worst, worst / kTurnOffTargetMb, kTurnOffTargetMb, over);
  std::fflush(stdout);
}

// One play of the settling cells: its first and last sample, and when its
// streams started (the open, or the sample before the one in which its
// buffers were found emptied).
struct PlaySpan {
  size_t first = 0;
  size_t last = 0;
  double startSeconds = 0;
};

std::vector<PlaySpan> PlaysOf(const MemoryFigures& figures) {
  std::vector<PlaySpan> plays;
  size_t first = 0;
  double start = 0;
  for (const size_t restart : figures.restarts) {
    plays.push_back({first, restart - 1, start});
    first = restart;
    start = figures.samples[restart - 1].seconds;
  }
  plays.push_back({first, figures.samples.size() - 1, start});
  return plays;
}

// The replay buffers hold their minute at the first sample of a play, from
// a minute after its start on, whose buffers grew by less than kFullGrowth
// over the sample before; its last sample when none did.
constexpr double kFullGrowth = 0.03;
size_t PlateauOf(const std::vector<MemorySample>& samples, const PlaySpan& play) {
  const double minute = 60;
  for (size_t i = play.first + 1; i <= play.last; ++i) {
    if (samples[i].seconds - play.startSeconds >= minute &&
        samples[i].replayMb <= samples[i - 1].replayMb * (1 + kFullGrowth)) {
      return i;
    }
  }
  return play.last;
}

// The last sample of a play from `plateau` on before its buffers emptied
// (a third start of the streams, which is not watched anew).
size_t WatchEndOf(const std::vector<MemorySample>& samples, size_t plateau, const PlaySpan& play) {
  for (size_t i = plateau + 1; i <= play.last; ++i) {
    if (EmptiedAt(samples, i)) return i - 1;
  }
  return play.last;
}

double RestPerCell(const MemorySample& sample, double before) {
  return (sample.residentMb - before - sample.replayMb) / kSettleCells;
}

void PrintMemory(const MemoryFigures& figures, double before) {
  if (figures.samples.empty()) return;
  std::printf("memory of %d cells where it settles (%s), every %lld s after the open: resident / replay buffers MB\n  ",
              kSettleCells, benchsupport::MachineNote().c_str(),
              static_cast<long long>(std::chrono::seconds(kSampleEvery).count()));
  for (const MemorySample& sample : figures.samples) std::printf(" %.0f/%.0f", sample.residentMb, sample.replayMb);
  std::printf("\n");
  const std::vector<PlaySpan> plays = PlaysOf(figures);
  // The rest a cell is judged at its highest, the end of any play: the
  // main streams' play before the client switched them holds the most.
  double rest = -1e9;
  const MemorySample* restAt = nullptr;
  for (const PlaySpan& play : plays) {
    const MemorySample& end = figures.samples[play.last];
    if (RestPerCell(end, before) > rest) {
      rest = RestPerCell(end, before);
      restAt = &end;
    }
  }
  for (const size_t restart : figures.restarts) {
    std::printf("   the cells' streams started again by %.0f s (the replay buffers fell from %.1f MB to %.1f MB): the"
                " watch went on from there, its buffers filling anew\n",
                figures.samples[restart].seconds, figures.samples[restart - 1].replayMb,
                figures.samples[restart].replayMb);
  }
  const PlaySpan& watched = plays.back();
  const size_t plateauAt = PlateauOf(figures.samples, watched);
  const size_t endAt = WatchEndOf(figures.samples, plateauAt, watched);
  const MemorySample& plateau = figures.samples[plateauAt];
  const MemorySample& last = figures.samples[endAt];
  if (endAt < watched.last) {
    std::printf("   WATCH CUT SHORT: the replay buffers emptied after %.0f s (%.1f MB to %.1f MB): the cells' streams"
                " started again\n",
                last.seconds, last.replayMb, figures.samples[endAt + 1].replayMb);
  }
  std::printf("   replay buffers full at %.0f s %6.1f MB = %.1f MB a cell (a minute of each stream); at %.0f s %.1f MB"
              " (the cells then played %d main and %d sub streams)\n",
              plateau.seconds, plateau.replayMb, plateau.replayMb / kSettleCells, last.seconds, last.replayMb,
              figures.mainStreams, figures.subStreams);
  std::printf("   the rest a cell             %6.1f MB = %.2f of the target %.0f MB (at %.0f s, its highest at the end"
              " of a play: resident %.1f MB less %.1f MB before the open and the buffers; %.1f MB at the watched"
              " play's full buffers, %.1f MB at its end; the resident size grew by %s MB)\n",
              rest, rest / kRestPerCellTargetMb, kRestPerCellTargetMb, restAt->seconds, restAt->residentMb, before,
              RestPerCell(plateau, before), RestPerCell(last, before),
              PartsGrowth(figures.beforeParts, figures.watchedParts).c_str());
  // The watch's last five minutes: the rest's highest reading over its
  // first.
  const double watchFrom = last.seconds - std::chrono::duration<double>(kPlateauWatch).count();
  const MemorySample* first = nullptr;
  double highest = -1e9;
  for (size_t i = plateauAt; i <= endAt; ++i) {
    const MemorySample& sample = figures.samples[i];
    if (sample.seconds < watchFrom) continue;
    if (!first) first = &sample;
    highest = std::max(highest, sample.residentMb - sample.replayMb);
  }
  const double growth = first ? highest - (first->residentMb - first->replayMb) : 0;
  std::printf("   growth of the rest          %+6.1f MB = %.2f of the target %.0f MB (its highest from %.0f s to %.0f s"
              " over its first)\n",
              growth, growth / kPlateauGrowthTargetMb, kPlateauGrowthTargetMb, first ? first->seconds : 0,
              last.seconds);
  if (figures.closedMb.empty()) return;
  double worst = -1e9;
  std::printf("   after \"turn off all\" (the settled cells, then %zu rounds of \"open all\"), MB against before:",
              figures.closedMb.size() - 1);
  for (double closed : figures.closedMb) {
    std::printf(" %+.1f", closed - before);
    worst = std::max(worst, closed - before);
  }
  std::printf("\n   after \"turn off all\" (worst) %+6.1f MB = %.2f of the target %.0f MB; %+.1f MB from the first to the"
              " last (the last against before: %s MB)\n",
              worst, worst / kTurnOffTargetMb, kTurnOffTargetMb, figures.closedMb.back() - figures.closedMb.front(),
              PartsGrowth(figures.beforeParts, figures.closedParts).c_str());
  std::fflush(stdout);
}

// A client of its own signed in to a simulator of its own on an X server of
// its own, prepared for the rounds: the client on the cores given, the X
// server and the simulator on the others. Start again replaces the one
// before with a fresh one (a data folder of its own: nothing the earlier
// client chose or kept carries over).
class ClientRun {
 public:
  ClientRun(const realapp::Session::Options& options, clientbench::OwnProcessorsLoad& ownLoad,
            const std::vector<int>& otherCores, const References& references,
            std::set<clientbench::ChannelRowKey>& leftOut)
      : options_(options), ownLoad_(ownLoad), otherCores_(otherCores), references_(references), leftOut_(leftOut) {}

  bool Start(std::string* error) {
    bench_.reset();
    session_.reset();
    session_ = std::make_unique<realapp::Session>();
    if (!session_->Start(options_, error)) return false;
    ownLoad_.Follow(session_->client().Pid());
    if (!otherCores_.empty()) {
      clientbench::MoveToCores(session_->x().Pid(), otherCores_);
      clientbench::MoveToCores(session_->sim().Pid(), otherCores_);
    }
    bench_ = std::make_unique<ClientBench>(*session_, references_, leftOut_);
    return bench_->Prepare(error);
  }

  ClientBench& Bench() { return *bench_; }

 private:
  const realapp::Session::Options options_;
  clientbench::OwnProcessorsLoad& ownLoad_;
  const std::vector<int> otherCores_;
  const References& references_;
  std::set<clientbench::ChannelRowKey>& leftOut_;
  std::unique_ptr<realapp::Session> session_;
  std::unique_ptr<ClientBench> bench_;
};

// The splits named on the command line, or all of them.
bool SplitsFrom(int argc, char** argv, std::vector<int>* splits) {
  for (int i = 1; i < argc; ++i) {
    const int cells = std::atoi(argv[i]);
    if (std::find(std::begin(kSplits), std::end(kSplits), cells) == std::end(kSplits)) return false;
    splits->push_back(cells);
  }
  if (splits->empty()) splits->assign(std::begin(kSplits), std::end(kSplits));
  return true;
}

bool DrawReferences(References* references, std::string* error) {
  benchsupport::DemoWorldRun run;
  if (!run.Start(1, error)) return false;
  vextest::TempDir folder;
  references->main = benchsupport::DrawReferenceClip(run.Service(), folder.path(), run.Channels()[0], kReferencePictures);
  references->sub = benchsupport::DrawReferenceClip(run.Service(), folder.path(), run.Channels()[0], kReferencePictures,
                                                    kSubStreamLinkWord);
  unsetenv("VEXOR_SERVICE_INI");
  if (references->main.atStart.pictures == 0 || references->sub.atStart.pictures == 0) {
    *error = "no reference picture decoded";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool memory = argc == 2 && std::string(argv[1]) == "memory";
  std::vector<int> splits;
  if (!memory && !SplitsFrom(argc, argv, &splits)) {
    return Fail("the splits to play are 1, 4, 9, 16 and 25, or \"memory\"");
  }
  const std::vector<int> cores = benchsupport::GivenCores();
  std::string error;
  References references;
  if (!DrawReferences(&references, &error)) return Fail(error);

  vextest::TempDir loadFolder;
  clientbench::OwnProcessorsLoad ownLoad(loadFolder.path(), cores.size(), VEXOR_PROGRAM);
  realapp::Session::Options options;
  if (ownLoad.Usable()) options.program = ownLoad.Launcher();
  const std::vector<int> others = OtherCores(cores);
  std::set<clientbench::ChannelRowKey> leftOut;
  ClientRun run(options, ownLoad, others, references, leftOut);
  if (!run.Start(&error)) return Fail(error);
  std::printf("client_live_bench: bin/vexor maximised at 1920x1080 with the watermark (%s), live 1080p25 cells; the"
              " client on %zu cores, the X server and the simulator on %zu others; %s; %s\n",
              run.Bench().WatermarkPicture().c_str(), cores.size(), others.size(),
              ownLoad.Usable() ? "the processor load the client reads (its rule of 80 %) is its own on its cores"
                               : "the processor load the client reads (its rule of 80 %) is the whole machine's: no"
                                 " mount namespace could be made for it",
              memory ? "one client throughout"
                     : "each round on a client of its own, started afresh (a rate its rule chose in one round is not"
                       " the next round's)");
  PrintWaits("signed in, no cell open", run.Bench().IdleWaits(), run.Bench().IdleSeconds());
  if (memory) {
    MemoryFigures figures;
    const bool settled = run.Bench().SettleMemory(&figures, &error);
    PrintMemory(figures, run.Bench().Before());
    return settled ? 0 : Fail(error);
  }
  std::vector<Round> rounds;
  bool played = true;
  for (int number = 1; number <= kRounds && played; ++number) {
    Round round;
    const int cells = splits[static_cast<size_t>(number - 1) % splits.size()];
    played = (number == 1 || run.Start(&error)) && run.Bench().PlayRound(cells, &round, &error);
    if (!played) {
      Fail("round " + std::to_string(number) + ": " + error + "\nthe figures of the rounds before it:");
      break;
    }
    PrintRound(number, round);
    rounds.push_back(round);
  }
  if (rounds.empty()) return 1;
  std::vector<int> printed;
  for (int cells : splits) {
    if (std::find(printed.begin(), printed.end(), cells) != printed.end()) continue;
    printed.push_back(cells);
    std::vector<Round> ofSplit;
    for (const Round& round : rounds) {
      if (round.cells == cells) ofSplit.push_back(round);
    }
    PrintSplit(cells, ofSplit, static_cast<int>(cores.size()));
  }
  PrintTurnOff(rounds);
  std::printf("the screen of the last round of each split: %s\n",
              rounds.back().screen.substr(0, rounds.back().screen.rfind('/') + 1).c_str());
  return played ? 0 : 1;
}
