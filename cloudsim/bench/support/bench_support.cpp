/*
 * Supports benchmarks that play live streams from a simulator process and rate the player's CPU
 * against a plain decode of the same pictures. A demonstration world is loaded and served, and a
 * clip drawn from one channel is decoded to give a reference cost per picture. CPU and switch
 * counts are read from the proc folders as running totals, so a caller reads before and after a
 * window and uses the difference. The ratios divide the CPU used by the reference cost times the
 * pictures decoded, and come out as 0 when there is no reference. The report takes its CPU figures
 * from the median play, but rates, delays and memory from all plays together.
 */
#include "bench_support.h"

#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "picture_decoder.h"
#include "service_client.h"
#include "sim_start.h"
#include "stream_client.h"
#include "vexor/testsupport/proc_stat.h"

namespace benchsupport {

namespace {
// Limits on the ratio of the player's CPU to a raw decode of the same pictures: 1.3 allows 30
// percent on top of decoding alone. LiveCpuTarget picks between this one and the next by the
// number of streams.
constexpr double kMainStreamCpuTarget = 1.3;
constexpr double kSubStreamCpuTarget = 1.5;
constexpr double kFirstPictureTargetMs = 1000;
constexpr double kMemoryTargetMb = 40;
constexpr int kDrawWaitMs = 30000;

// Runs `work` on a thread held to `core` and waits for it.
void OnCore(int core, const std::function<void()>& work) {
  // The core is set inside a thread made for this one call, so the caller's own affinity stays as
  // it was. Capturing the work by reference holds because the join below keeps the caller here
  // until the thread has ended.
  std::thread thread([core, &work] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    work();
  });
  thread.join();
}

// A reference decode frees its pictures, but the allocator would keep them
// resident: in the size before the first play they would hide the plays'
// own growth, and after it they would count as the plays'.
void ReleaseFreedMemory() { malloc_trim(0); }

// The first kPacedPictures of the clip (from its key picture) decoded one a
// frame interval on one thread.
double PacedCpuPerPicture(const std::vector<std::vector<uint8_t>>& pictures) {
  cloudsim::e2e::PictureDecoder decoder(false);
  // At 25 pictures a second this is 40000 microseconds.
  const auto interval = std::chrono::microseconds(1000000 / kFullRate);
  auto next = std::chrono::steady_clock::now();
  const size_t count = std::min(pictures.size(), kPacedPictures);
  for (size_t i = 0; i < count; ++i) {
    decoder.Decode(pictures[i]);
    // The deadline moves on from the previous deadline, not from the present time, so the decode
    // time does not stretch the interval. After a late picture the sleep returns at once until the
    // schedule is caught up.
    next += interval;
    std::this_thread::sleep_until(next);
  }
  // Pictures the decoder still holds must come out before the division, or their cost would be
  // spread over too few pictures.
  decoder.Flush();
  // 0 stands for nothing decoded. DrawReferenceClip then gets a paced factor of 0, and
  // PrintLivePlays leaves its paced line out.
  return decoder.Pictures() > 0 ? decoder.CpuSeconds() / decoder.Pictures() : 0;
}

}  // namespace

// Collects at most `most` channels, in the order of the world, from online 1080p H.264 devices at
// the full rate. Each entry points at its device inside `world`, so the world must outlive the
// result and its device list must not change meanwhile.
std::vector<LiveChannel> FullHdLiveChannels(const cloudsim::World& world, size_t most) {
  std::vector<LiveChannel> channels;
  for (const cloudsim::Device& device : world.devices) {
    const bool full = device.media.codec == "h264" && device.media.width == 1920 && device.media.height == 1080 &&
                      device.media.fps == kFullRate;
    if (!full || device.online == 0) continue;
    for (const cloudsim::Channel& channel : device.channels) {
      if (channel.status == 1 && channels.size() < most) channels.push_back({&device, channel.channelId});
    }
  }
  return channels;
}

DemoWorldRun::DemoWorldRun() = default;
DemoWorldRun::~DemoWorldRun() = default;

// Stops at the first step that fails, returning false with the reason in `error`. Each step needs
// the one before: the channels come from the loaded world, and both the settings file and the
// account come from the launched program.
bool DemoWorldRun::Start(size_t streams, std::string* error) {
  const std::string worldFile = cloudsim::testing::WorldFile("demo");
  if (!cloudsim::LoadWorldFile(worldFile, &world_, error)) return false;
  channels_ = FullHdLiveChannels(world_, streams);
  // Checked before the launch, so a world that is too small fails without starting a process.
  if (channels_.size() < streams) {
    *error = "the demonstration world has too few 1080p25 H.264 channels";
    return false;
  }
  program_ = std::make_unique<cloudsim::testing::ProgramProcess>();
  if (!program_->Launch(worldFile, {"--plain"}, error)) return false;
  // The 1 replaces a value already in the environment. Changing the environment while other
  // threads read it is undefined, so Start belongs before the threads of a benchmark.
  setenv("VEXOR_SERVICE_INI", program_->ClientSettingsFile().c_str(), 1);
  service_ = std::make_unique<cloudsim::e2e::ServiceClient>();
  const Json::Value& account = program_->Ready()["accounts"][0];
  if (service_->SignIn(account["account"].asString(), account["password"].asString()) != 0) {
    *error = "the sign-in failed";
    return false;
  }
  return true;
}

// CPU used since the process started, or 0 when it cannot be read. A difference of two readings
// means something only if the process could be read both times.
double ProcessCpuSeconds(pid_t pid) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ProcFolder(pid));
  return stat ? stat->cpuSeconds : 0;
}

namespace {

// The times a thread was switched off its processor, given up (a wait) or
// taken (preempted).
double ContextSwitchesOf(const std::string& threadFolder) {
  const std::optional<vextest::ContextSwitches> switches = vextest::ReadContextSwitches(threadFolder);
  return switches ? static_cast<double>(switches->voluntary + switches->involuntary) : 0;
}

// The waits of a thread (voluntary switches).
double WaitsOf(const std::string& threadFolder) {
  const std::optional<vextest::ContextSwitches> switches = vextest::ReadContextSwitches(threadFolder);
  return switches ? static_cast<double>(switches->voluntary) : 0;
}

// Sums a reading of each thread of the process by thread name; the first
// thread's under kFirstThread when `firstApart`.
std::map<std::string, double> SumByThreadName(pid_t pid, const std::function<double(const std::string&)>& read,
                                              bool firstApart = false) {
  std::map<std::string, double> byName;
  const std::string folder = vextest::ProcFolder(pid) + "/task/";
  // On Linux the first thread's id equals the process id, which is how it is recognised below. A
  // pid of 0 means the calling process, whose real id is needed for that comparison.
  const std::string first = std::to_string(pid == 0 ? getpid() : pid);
  DIR* tasks = opendir(folder.c_str());
  // A process that has gone gives an empty map, not an error.
  if (tasks == nullptr) return byName;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    const std::string thread = folder + task->d_name;
    const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(thread);
    // A thread can end between the listing of the folder and this read; it is then passed over.
    if (!stat) continue;
    // Threads of the same name add up: three with 0.2, 0.3 and 0.1 s give one entry of 0.6. A
    // thread that is never named inherits its creator's name on Linux, so without `firstApart` the
    // first thread's reading can merge with those of others.
    byName[firstApart && first == task->d_name ? std::string(kFirstThread) : stat->name] += read(thread);
  }
  closedir(tasks);
  return byName;
}

}  // namespace

// Totals since each thread started. Two of these maps, taken around a window, are what
// CpuByThreadAgainstDecode expects.
std::map<std::string, double> ThreadCpuSecondsByName(pid_t pid) {
  return SumByThreadName(pid, [](const std::string& thread) {
    const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(thread);
    return stat ? stat->cpuSeconds : 0;
  });
}

// Counts both kinds of switch, so a thread that was preempted and resumed adds to the figure as
// well as one that waited.
std::map<std::string, double> ThreadWakeUpsByName(pid_t pid) {
  return SumByThreadName(pid, [](const std::string& thread) { return ContextSwitchesOf(thread); });
}

// Voluntary switches only, and the first thread stands under kFirstThread, unlike in the two maps
// above.
std::map<std::string, double> ThreadWaitsByName(pid_t pid) {
  return SumByThreadName(pid, [](const std::string& thread) { return WaitsOf(thread); }, true);
}

// Splits the CPU of a window by thread name, in units of the raw decode. With 4 ms a picture and
// 1000 pictures the raw decode is 4 s, so a name that went from 1.0 to 3.0 s gets 0.5. A name
// first seen in `after` counts from zero, and one found only in `before` is dropped. The map is
// empty when the reference or the picture count is 0.
std::map<std::string, double> CpuByThreadAgainstDecode(const std::map<std::string, double>& before,
                                                       const std::map<std::string, double>& after, size_t decoded,
                                                       const DecodeCost& reference) {
  std::map<std::string, double> ratios;
  const double raw = reference.cpuPerPicture * static_cast<double>(decoded);
  if (raw <= 0) return ratios;
  for (const auto& [name, seconds] : after) {
    const auto earlier = before.find(name);
    // A thread that ended in the window took its CPU with it: never below 0.
    const double used = std::max(0.0, seconds - (earlier == before.end() ? 0 : earlier->second));
    ratios[name] = used / raw;
  }
  return ratios;
}

// The cores the calling thread may run on, which can be fewer than the machine has. An empty
// result means the mask could not be read, and DecodeCostOf then decodes without choosing a core.
std::vector<int> GivenCores() {
  cpu_set_t given;
  CPU_ZERO(&given);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof given, &given) != 0) return cores;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &given)) cores.push_back(core);
  }
  return cores;
}

// Decodes the clip once, a consecutive share on each given core, and averages the cost per picture
// over the cores. Cores can differ in speed, so a decode on a single one would depend on which it
// was. One decoder goes through all shares in order, because pictures after a key picture build on
// earlier ones.
DecodeCost DecodeCostOf(const std::vector<std::vector<uint8_t>>& pictures) {
  cloudsim::e2e::PictureDecoder decoder(false);
  const std::vector<int> cores = GivenCores();
  const size_t shares = std::max<size_t>(1, cores.size());
  double perPictureSum = 0;
  int sharesDecoded = 0;
  for (size_t share = 0; share < shares; ++share) {
    // Multiplying before dividing makes the shares join without gap or overlap: 10 pictures on 4
    // cores give 0-2, 2-5, 5-7 and 7-10, the end not included. With fewer pictures than cores some
    // shares are empty.
    const size_t begin = pictures.size() * share / shares, end = pictures.size() * (share + 1) / shares;
    // The decoder's counters run on through all shares, so each share is measured as a difference.
    const double cpuBefore = decoder.CpuSeconds();
    const int picturesBefore = decoder.Pictures();
    const auto decode = [&] {
      for (size_t i = begin; i < end; ++i) decoder.Decode(pictures[i]);
      // Flushed only after the last share: flushing earlier would end the stream in the middle of
      // the clip.
      if (share + 1 == shares) decoder.Flush();
    };
    if (cores.empty()) {
      decode();
    } else {
      OnCore(cores[share], decode);
    }
    const int decoded = decoder.Pictures() - picturesBefore;
    if (decoded > 0) {
      // A mean of the cores' own means: 4 ms on one core and 6 ms on another give 5 ms, even if
      // their shares differ by a picture. Shares from which no picture came are left out.
      perPictureSum += (decoder.CpuSeconds() - cpuBefore) / decoded;
      ++sharesDecoded;
    }
  }
  DecodeCost cost;
  cost.pictures = decoder.Pictures();
  cost.cores = static_cast<int>(shares);
  cost.width = decoder.Width();
  cost.height = decoder.Height();
  if (sharesDecoded > 0) cost.cpuPerPicture = perPictureSum / sharesDecoded;
  return cost;
}

// Plays one channel with a client of its own, keeps the pictures and measures their decode cost. A
// failure to get a token, start the client or open the camera returns a clip without pictures, so
// the caller has to check for that.
ReferenceClip DrawReferenceClip(cloudsim::e2e::ServiceClient& service, const std::string& folder,
                                const LiveChannel& channel, size_t count, uint16_t linkWord) {
  ReferenceClip clip;
  const cloudsim::e2e::PlayToken token = service.TokenOf(*channel.device, channel.channel);
  if (token.code != 0) return clip;
  cloudsim::e2e::StreamClient client(folder);
  if (!client.Started() || !client.WaitReady()) return clip;
  IQZRemoteCamera* camera =
      client.Open(token.liveDeviceId, static_cast<uint8_t>(channel.channel), token.liveToken, linkWord);
  if (camera == nullptr || !camera->playLive()) return clip;
  for (cloudsim::e2e::Picture& picture : client.DrawPictures(camera, count, kDrawWaitMs)) {
    // Pictures before the first key picture are dropped, since they cannot be decoded alone. The
    // clip can therefore hold fewer than `count`.
    if (!clip.pictures.empty() || picture.key) clip.pictures.push_back(std::move(picture.bytes));
  }
  clip.atStart = DecodeCostOf(clip.pictures);
  if (clip.atStart.cpuPerPicture > 0) {
    // How much dearer a picture is when decoded one a frame: 6 ms paced against 4 ms back to back
    // gives 1.5.
    clip.atStart.pacedFactor = PacedCpuPerPicture(clip.pictures) / clip.atStart.cpuPerPicture;
  }
  ReleaseFreedMemory();
  return clip;
}

// Decodes the same clip again, so that the reference reflects the machine's state at the time of a
// play. Without `paced` only the factor found when the clip was drawn is carried over, which saves
// a decode lasting as long as the paced pictures take to play.
DecodeCost RemeasuredCost(const ReferenceClip& clip, bool paced) {
  DecodeCost cost = DecodeCostOf(clip.pictures);
  cost.pacedFactor = clip.atStart.pacedFactor;
  if (paced && cost.cpuPerPicture > 0) {
    cost.pacedCpuPerPicture = PacedCpuPerPicture(clip.pictures);
    cost.pacedFactor = cost.pacedCpuPerPicture / cost.cpuPerPicture;
  }
  ReleaseFreedMemory();
  return cost;
}

// Averages the references taken on either side of a play, so that a drift in machine speed is
// shared out: 4.0 ms before and 5.0 ms after give 4.5. Paced figures come from `after` when it has
// them and otherwise stay those of `before`. The paced factor relates to the back to back cost of
// its own measurement, not to this mean.
DecodeCost BracketedCost(const DecodeCost& before, const DecodeCost& after) {
  DecodeCost cost = before;
  cost.beforeCpuPerPicture = before.cpuPerPicture;
  cost.afterCpuPerPicture = after.cpuPerPicture;
  cost.cpuPerPicture = (before.cpuPerPicture + after.cpuPerPicture) / 2;
  if (after.pacedCpuPerPicture > 0) {
    cost.pacedCpuPerPicture = after.pacedCpuPerPicture;
    cost.pacedFactor = after.pacedFactor;
  }
  return cost;
}

// No arguments means all of kLiveCounts. Otherwise the given counts are kept in their order,
// repeats included. The first unknown word returns false, with the counts before it still in the
// list.
bool LiveCountsFrom(int argc, char** argv, std::vector<size_t>* counts) {
  counts->clear();
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    bool known = false;
    // Compared as text, so "04" does not pass for 4, and the conversion below only ever sees a
    // valid number.
    for (size_t count : kLiveCounts) known = known || word == std::to_string(count);
    if (!known) return false;
    counts->push_back(std::stoul(word));
  }
  if (counts->empty()) counts->assign(std::begin(kLiveCounts), std::end(kLiveCounts));
  return true;
}

// For example, 6.5 s of CPU for 1000 pictures at 5 ms each is 6.5 / 5 = 1.3. A result of 0 means
// there was nothing to compare with, not that no CPU was used.
double CpuAgainstDecode(double cpuSeconds, size_t decoded, const DecodeCost& reference) {
  const double raw = reference.cpuPerPicture * static_cast<double>(decoded);
  return raw > 0 ? cpuSeconds / raw : 0;
}

// The same ratio against the paced decode. A reference that had no paced measurement gives 0,
// which the printing takes as absent.
double CpuAgainstPacedDecode(double cpuSeconds, size_t decoded, const DecodeCost& reference) {
  const double paced = reference.pacedCpuPerPicture * static_cast<double>(decoded);
  return paced > 0 ? cpuSeconds / paced : 0;
}

std::string MachineNote() {
  const size_t cores = GivenCores().size();
  double load[1] = {0};
  const bool loadKnown = getloadavg(load, 1) == 1;
  char text[80];
  // The load is the one-minute average; -1.0 shows that it could not be read.
  std::snprintf(text, sizeof text, "%zu cores given, load %.1f", cores, loadKnown ? load[0] : -1.0);
  return text;
}

namespace {

// " at 24.9 fps a stream (slowest 24.6)", and the warning when a stream was
// below full rate, for the end of each ratio's line.
std::string RateNote(const LiveFigures& figures) {
  const Delivery& delivery = figures.delivery;
  if (!delivery.counted) return "  [delivered rate not counted]";
  // Stream-seconds: 25 streams over 10 s make 250, so 6225 presented pictures are 24.9 a second
  // for each stream.
  const double perStream = figures.windowSeconds * static_cast<double>(figures.streams);
  const double mean = perStream > 0 ? static_cast<double>(delivery.presented) / perStream : 0;
  char text[160];
  // The slowest stream decides the warning, not the mean, so one starved stream among many full
  // ones still shows.
  std::snprintf(text, sizeof text, "  [%.1f fps a stream, slowest %.1f%s]", mean, delivery.slowestFps,
                delivery.slowestFps < kFullRateFloor ? ", BELOW FULL FRAME RATE" : "");
  return text;
}

// The play whose CPU ratio is the median of the plays' (of an even count,
// the upper one).
const LiveFigures& MedianPlay(const std::vector<LiveFigures>& plays) {
  // Pointers are sorted, so the plays keep their order for the numbered lines of the report. The
  // result refers into `plays`, which must not be empty and must outlive it.
  std::vector<const LiveFigures*> sorted;
  for (const LiveFigures& play : plays) sorted.push_back(&play);
  std::sort(sorted.begin(), sorted.end(),
            [](const LiveFigures* a, const LiveFigures* b) { return a->cpuRatio < b->cpuRatio; });
  // Three plays give index 1, four give index 2.
  return *sorted[sorted.size() / 2];
}

// The plays taken together: their windows and presents summed, so that the
// rate is their mean, and the slowest stream, first picture, lag and memory
// of the worst of them.
LiveFigures WorstOf(const std::vector<LiveFigures>& plays) {
  // Starts as a copy of the first play, so the sums are zeroed to avoid counting that play twice.
  // The fields not combined below, such as the CPU ratio, remain those of the first play and say
  // nothing about the rest.
  LiveFigures worst = plays.front();
  worst.windowSeconds = 0;
  worst.delivery.decoded = 0;
  worst.delivery.presented = 0;
  worst.withoutPicture = 0;
  for (const LiveFigures& play : plays) {
    worst.windowSeconds += play.windowSeconds;
    // One play without a count makes the combined rate unknown.
    worst.delivery.counted = worst.delivery.counted && play.delivery.counted;
    worst.delivery.decoded += play.delivery.decoded;
    worst.delivery.presented += play.delivery.presented;
    worst.delivery.slowestFps = std::min(worst.delivery.slowestFps, play.delivery.slowestFps);
    worst.withoutPicture += play.withoutPicture;
    worst.firstPictureMs = std::max(worst.firstPictureMs, play.firstPictureMs);
    worst.lagMs = std::max(worst.lagMs, play.lagMs);
    worst.memoryPerStreamMb = std::max(worst.memoryPerStreamMb, play.memoryPerStreamMb);
  }
  return worst;
}

// "    by thread: PlayerVideo 1.62, LiveSession 0.15, ...; left out:
// LagSampler 0.09": where the median play's CPU went.
void PrintCpuByThread(const LiveFigures& play) {
  if (play.cpuByThread.empty()) return;
  std::string counted;
  std::string left;
  for (const auto& [name, ratio] : play.cpuByThread) {
    const bool out = std::find(play.leftOut.begin(), play.leftOut.end(), name) != play.leftOut.end();
    char part[96];
    // The comma depends on the list this part joins, because counted and left out names come mixed
    // in the map's order.
    std::snprintf(part, sizeof part, "%s%s %.2f", (out ? left : counted).empty() ? "" : ", ", name.c_str(), ratio);
    (out ? left : counted) += part;
  }
  std::printf("     by thread (against raw decode): %s%s%s\n", counted.c_str(), left.empty() ? "" : "; left out: ",
              left.c_str());
}

void PrintPlay(size_t number, const LiveFigures& play) {
  const Delivery& delivery = play.delivery;
  const double perStream = play.windowSeconds * static_cast<double>(play.streams);
  const double decodedFps = perStream > 0 ? static_cast<double>(delivery.decoded) / perStream : 0;
  const double presentedFps = perStream > 0 ? static_cast<double>(delivery.presented) / perStream : 0;
  std::printf("   play %zu: CPU %.2f", number, play.cpuRatio);
  if (play.pacedCpuRatio > 0) std::printf(" (%.2f of the paced decode)", play.pacedCpuRatio);
  std::printf(", ");
  if (!delivery.counted) {
    std::printf("delivered rate not counted");
  } else if (delivery.decoded == 0) {
    std::printf("%zu pictures presented = %.1f fps a stream (the decoded ones not seen)", delivery.presented,
                presentedFps);
  } else {
    std::printf("%zu / %zu pictures decoded / presented = %.1f / %.1f fps a stream", delivery.decoded,
                delivery.presented, decodedFps, presentedFps);
  }
  std::printf(", slowest %.1f; reference %.2f ms", delivery.slowestFps, play.reference.cpuPerPicture * 1000);
  // Set only where BracketedCost joined two references; otherwise there is just the one cost to
  // show.
  if (play.reference.afterCpuPerPicture > 0) {
    std::printf(" (%.2f before the play, %.2f after)", play.reference.beforeCpuPerPicture * 1000,
                play.reference.afterCpuPerPicture * 1000);
  }
  if (play.withoutPicture > 0) std::printf(" - %zu without a picture", play.withoutPicture);
  std::printf("\n");
}

}  // namespace

// From kMostLiveStreams upward the sub stream limit applies, below that the main stream one.
double LiveCpuTarget(size_t streams) {
  return streams >= kMostLiveStreams ? kSubStreamCpuTarget : kMainStreamCpuTarget;
}

// Prints one block for plays of the same stream count. CPU comes from the median play, so that one
// disturbed play does not decide it, while first picture, lag and memory show the worst play. "Of
// the target" is value over target: 1.04 against 1.3 prints 0.80, and anything above 1 misses it.
void PrintLivePlays(const std::vector<LiveFigures>& plays, double cpuTarget) {
  if (plays.empty()) return;
  const LiveFigures& median = MedianPlay(plays);
  const LiveFigures worst = WorstOf(plays);
  std::printf("%2zu streams, %zu plays (%.1f s windows, reference %d pictures %dx%d back to back, a share on each of"
              " %d cores; %s)",
              median.streams, plays.size(), median.windowSeconds, median.reference.pictures, median.reference.width,
              median.reference.height, median.reference.cores, MachineNote().c_str());
  if (worst.withoutPicture > 0) std::printf(" - %zu without a picture", worst.withoutPicture);
  std::printf("\n");
  for (size_t i = 0; i < plays.size(); ++i) PrintPlay(i + 1, plays[i]);
  const std::string note = RateNote(worst);
  std::printf("   CPU against raw decode      %6.2f = %.2f of the target %.1f (the median play)%s\n", median.cpuRatio,
              median.cpuRatio / cpuTarget, cpuTarget, note.c_str());
  PrintCpuByThread(median);
  const DecodeCost& reference = median.reference;
  // A paced decode measured beside the play is preferred. Failing that, the next branch estimates
  // it from the factor of the drawn clip: a raw ratio of 1.2 with a factor of 1.5 gives 0.80.
  if (median.pacedCpuRatio > 0) {
    std::printf("   CPU against decode paced    %6.2f (the median play against %zu pictures decoded one a frame on one"
                " thread just after it, %.2f ms a picture = %.2f of back to back then)%s\n",
                median.pacedCpuRatio, kPacedPictures, reference.pacedCpuPerPicture * 1000, reference.pacedFactor,
                note.c_str());
  } else if (reference.pacedFactor > 0) {
    std::printf("   CPU against decode paced    %6.2f (one picture a frame on one thread: %.2f of back to back when the"
                " clip was drawn)\n",
                median.cpuRatio / reference.pacedFactor, reference.pacedFactor);
  }
  std::printf("   first picture (slowest)     %6.0f ms = %.2f of the target %.0f ms%s\n", worst.firstPictureMs,
              worst.firstPictureMs / kFirstPictureTargetMs, kFirstPictureTargetMs, note.c_str());
  std::printf("   live lag (mean, worst play) %6.0f ms = %.2f of the target %.0f ms%s\n", worst.lagMs,
              worst.lagMs / kLagTargetMs, kLagTargetMs, note.c_str());
  std::printf("   memory per stream (worst)   %6.1f MB = %.2f of the target %.0f MB%s\n", worst.memoryPerStreamMb,
              worst.memoryPerStreamMb / kMemoryTargetMb, kMemoryTargetMb, note.c_str());
  // Standard output is buffered when it goes to a file or pipe; flushing shows each block before
  // the next, long set of plays begins.
  std::fflush(stdout);
}

// Runs kPlaysPerCount plays for each count and prints them together. `play` is expected to append
// its figures to the list it is given. The first failure ends the whole run: blocks already
// printed stand, but finished plays of the current count are not reported.
bool PlayEachCount(const std::vector<size_t>& counts,
                   const std::function<bool(size_t count, std::vector<LiveFigures>* plays)>& play,
                   const std::function<double(size_t count)>& cpuTargetOf) {
  for (size_t count : counts) {
    std::vector<LiveFigures> plays;
    for (int i = 0; i < kPlaysPerCount; ++i) {
      if (!play(count, &plays)) return false;
    }
    PrintLivePlays(plays, cpuTargetOf(count));
  }
  return true;
}

}  // namespace benchsupport
