#pragma once
// What the live-stream benchmarks share: the demonstration world's 1080p25
// H.264 channels, the CPU and memory figures of a process read from /proc,
// the cost of decoding a stream with libavcodec (the reference the players
// are held to), and the printing of the live-play figures as ratios to
// their targets. Free of the device-stream library's header, so a program
// over the facade's header can use it too.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cloudsim/world.h"

namespace cloudsim::e2e {
class ServiceClient;
}
namespace cloudsim::testing {
class ProgramProcess;
}

namespace benchsupport {

constexpr int kFullRate = 25;
// The simultaneous live plays a player benchmark runs, one count after the
// other.
constexpr size_t kLiveCounts[] = {1, 4, 16, 25};
constexpr size_t kMostLiveStreams = 25;
// The stream counts named on a live benchmark's command line (those of
// kLiveCounts), so one phase can be run and profiled alone; all of them
// when none is named. False when an argument is no such count.
bool LiveCountsFrom(int argc, char** argv, std::vector<size_t>* counts);

struct LiveChannel {
  const cloudsim::Device* device;
  int channel;
};

// Up to `most` live channels of the world's online 1080p25 H.264 devices.
std::vector<LiveChannel> FullHdLiveChannels(const cloudsim::World& world, size_t most);

// The simulator program over the demonstration world (plain, on loopback)
// with a service client signed in to its first account; the device-stream
// library finds the program through VEXOR_SERVICE_INI.
class DemoWorldRun {
 public:
  DemoWorldRun();
  ~DemoWorldRun();
  DemoWorldRun(const DemoWorldRun&) = delete;
  DemoWorldRun& operator=(const DemoWorldRun&) = delete;

  // False with the reason, also when the world has fewer than `streams`
  // live 1080p25 channels.
  bool Start(size_t streams, std::string* error);
  const std::vector<LiveChannel>& Channels() const { return channels_; }
  cloudsim::e2e::ServiceClient& Service() { return *service_; }
  cloudsim::testing::ProgramProcess& Program() { return *program_; }

 private:
  cloudsim::World world_;
  std::vector<LiveChannel> channels_;
  std::unique_ptr<cloudsim::testing::ProgramProcess> program_;
  std::unique_ptr<cloudsim::e2e::ServiceClient> service_;
};

// CPU seconds (user and system) the process has used so far; pid 0 is this
// process.
double ProcessCpuSeconds(pid_t pid = 0);
// CPU seconds (user and system) a process's threads have used so far,
// summed by thread name: the players, the stream sessions and the facade's
// workers each name their threads, so two reads either side of a window say
// where the window's CPU went; pid 0 is this process.
std::map<std::string, double> ThreadCpuSecondsByName(pid_t pid = 0);
// The times a process's threads have left their processor so far (waits
// and preemptions: each wait that ended is a wake-up), summed by thread
// name; pid 0 is this process.
std::map<std::string, double> ThreadWakeUpsByName(pid_t pid = 0);
// The times a process's threads have waited so far (each wait that ended is
// a wake-up; preemptions left out), summed by thread name, the process's
// first thread (the program's message loop) apart under kFirstThread; pid
// 0 is this process.
inline constexpr char kFirstThread[] = "[first thread]";
std::map<std::string, double> ThreadWaitsByName(pid_t pid = 0);
// The cores this process may run on.
std::vector<int> GivenCores();
// "3 cores given, load 12.4": the cores this process may run on and the
// machine's load over the last minute, without which a figure measured on a
// shared machine cannot be judged.
std::string MachineNote();

// libavcodec's cost of one stream, decoded by one decoder on one thread at a
// time.
struct DecodeCost {
  // CPU seconds per decoded picture (0 when nothing decoded): the mean of
  // the cores' own costs.
  double cpuPerPicture = 0;
  // The same pictures decoded one a frame interval, as a live stream comes,
  // against back to back (0 when not measured): the core idles between
  // pictures and its caches go cold, which a back-to-back decode never meets.
  double pacedFactor = 0;
  // CPU seconds per picture of that paced decode where it was measured
  // beside the window, with pacedFactor against the back-to-back decode of
  // the same moment (0 where only the clip's drawing measured it).
  double pacedCpuPerPicture = 0;
  // Where the cost is the mean of two measures either side of a window:
  // each of them (0 otherwise).
  double beforeCpuPerPicture = 0;
  double afterCpuPerPicture = 0;
  int pictures = 0;
  int cores = 0;  // the cores the pictures were decoded on, a share on each
  int width = 0;
  int height = 0;
  // CPU seconds per second of stream.
  double CpuPerStreamSecond() const { return cpuPerPicture * kFullRate; }
};
// Decodes Annex-B H.264 pictures (from a key picture on) of a 25 fps stream
// back to back, one share of them on each core the process is given in
// turn, never two at once. A shared machine's cores are not equally fast
// (the same clip's decode has measured 5.3 to 7.3 ms a picture on the cores
// of one machine at one time), and a reference that stayed on one core
// would take its speed for the machine's, where the players' threads run
// on them all.
DecodeCost DecodeCostOf(const std::vector<std::vector<uint8_t>>& pictures);

// The pictures of one live stream, drawn once, so that their decoding can be
// measured again beside each window: a shared machine's speed drifts over a
// run (by a quarter and more here), and a reference measured a minute before
// a window says little of it.
struct ReferenceClip {
  std::vector<std::vector<uint8_t>> pictures;
  DecodeCost atStart;  // back to back, with the paced factor, when drawn
};
// Draws `count` pictures of the channel's live stream (of `linkWord`: 700
// the sub stream) through the device-stream library (its local files in
// `folder`) and decodes them; the reference for a player's CPU. Fails
// (atStart.pictures 0) when the stream does not open.
ReferenceClip DrawReferenceClip(cloudsim::e2e::ServiceClient& service, const std::string& folder,
                                const LiveChannel& channel, size_t count, uint16_t linkWord = 0);
// The clip's back-to-back decode measured now, with the paced factor of the
// start; with `paced`, its paced decode measured now too (kPacedPictures
// pictures, one a frame interval: 5 s).
DecodeCost RemeasuredCost(const ReferenceClip& clip, bool paced = false);
constexpr size_t kPacedPictures = 125;
// The mean cost of two measures of one clip, taken before and after a window,
// with the paced decode of either where one measured it (the later's).
DecodeCost BracketedCost(const DecodeCost& before, const DecodeCost& after);
// CPU seconds against the paced decode of `decoded` pictures measured beside
// the window; 0 where none was.
double CpuAgainstPacedDecode(double cpuSeconds, size_t decoded, const DecodeCost& reference);

// The pictures of one stream count's window: how many the players decoded
// (0 where a benchmark cannot see their pulls) and how many they
// presented, all streams together, and the slowest stream's presented
// rate. Not counted (false) where a benchmark sees neither.
struct Delivery {
  bool counted = false;
  size_t decoded = 0;
  size_t presented = 0;
  double slowestFps = 0;
};

// One stream count's figures of a live-play benchmark.
struct LiveFigures {
  size_t streams = 0;
  double windowSeconds = 0;
  DecodeCost reference;
  Delivery delivery;
  size_t withoutPicture = 0;
  double cpuRatio = 0;         // process CPU against raw decode of the pictures decoded
  double pacedCpuRatio = 0;    // the same against the paced decode measured beside the window (0 without)
  double firstPictureMs = 0;   // the slowest stream's
  double lagMs = 0;            // mean live lag
  double memoryPerStreamMb = 0;
  // The window's CPU by thread name, as ratios to the raw decode of the
  // pictures (empty where a benchmark does not read it); the ratio's own
  // CPU leaves out the names in `leftOut` (a benchmark's own sampler).
  std::map<std::string, double> cpuByThread;
  std::vector<std::string> leftOut;
};
// The CPU each thread name used between two reads of
// ThreadCpuSecondsByName, as ratios to the reference's cost of `decoded`
// pictures; empty without a reference.
std::map<std::string, double> CpuByThreadAgainstDecode(const std::map<std::string, double>& before,
                                                       const std::map<std::string, double>& after, size_t decoded,
                                                       const DecodeCost& reference);

// A stream's presented rate counts as full from this many pictures a second.
constexpr double kFullRateFloor = kFullRate * 0.96;
// The live lag's target: the 800 ms floor of the player's cache target plus
// one frame.
constexpr double kLagTargetMs = 800.0 + 1000.0 / kFullRate;

// CPU seconds against the reference's cost of `decoded` pictures; 0 without
// a reference.
double CpuAgainstDecode(double cpuSeconds, size_t decoded, const DecodeCost& reference);

// Each stream count is played this many times, each play with its own
// reference decodes either side of its window: a shared machine's speed
// drifts within seconds (the same clip's decode has measured 25-40 % apart
// before and after one window), and one play's CPU figure says as much of
// the machine as of the player.
constexpr int kPlaysPerCount = 3;

// The target of a play's CPU against raw decode at `streams` live streams:
// 1.5 for the kMostLiveStreams cameras' sub streams a full page plays, whose
// small pictures leave the costs every picture has (waking, handing over,
// presenting) a larger share of a cheap decode; 1.3 for the main streams.
double LiveCpuTarget(size_t streams);

// Prints the plays of one stream count: a line a play (its CPU ratio, the
// pictures decoded and presented, its reference), then the figures and each
// one's ratio to its target: the median play's CPU (`cpuTarget` times raw
// decode) with its CPU by thread name where the play read it, and the
// worst play's first picture (1 s), live lag
// (kLagTargetMs) and memory (40 MB a stream), each beside the rate the
// streams were delivered at; a ratio of plays in which a stream fell below
// full frame rate says so.
void PrintLivePlays(const std::vector<LiveFigures>& plays, double cpuTarget);

// Plays each of `counts` kPlaysPerCount times through `play`, which adds a
// play's figures to the list it is given, and prints each count's plays
// against the CPU target `cpuTargetOf` gives the count; false as soon as a
// play fails.
bool PlayEachCount(const std::vector<size_t>& counts,
                   const std::function<bool(size_t count, std::vector<LiveFigures>* plays)>& play,
                   const std::function<double(size_t count)>& cpuTargetOf = LiveCpuTarget);

}  // namespace benchsupport
