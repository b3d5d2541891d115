// QZNativeSDK_soak_bench: a bounded soak of live play through the facade.
// Nine cells play live 1080p25 H.264 channels of the simulator program's
// demonstration world into headless windows while a tenth cell tours the
// world's other channels, one stop and one new play every few seconds, and
// an eleventh plays a channel's recording of half an hour ago (a new minute
// of it dragged to before each minute ends, going round the first twenty
// minutes of the recording, which ends a minute before the simulator read
// its world, so a soak of any length keeps playing), and the
// record-download client downloads a channel's record from the simulator's
// record server, one record after another. After a warm-up the process's resident memory and
// its open file descriptors are taken, again every sixth of the run, and
// at the end; their growth is printed against the targets of 50 MB and 0
// descriptors, the memory both as the process holds it and after the
// allocator gave its free memory back to the system (malloc_trim), which
// tells memory held from memory the allocator keeps for reuse. The length
// in seconds is the first argument (60 by default, so scripts/bench stays
// short; a soak runs 1800), the warm-up the second (10 s by default; the
// players' caches fill for about two minutes, so a soak warms up for 120).
// The cells that showed a picture and the downloads that finished are
// counted, so a soak that played or downloaded nothing cannot pass for a
// quiet one. Between the trend points the resident memory is taken every
// second and the playback cell's queued video samples every poll, and the
// highest of each is printed with the point, so a rise on the way that is
// gone by the next point still shows. Never a test.
#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "CQZNativeSDK.h"
#include "QZMediaPlayer.h"
#include "bench_support.h"
#include "player_fixture.h"
#include "service_client.h"
#include "soak_download.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kEntryConfigLoaded = 103;
constexpr size_t kLiveCells = 9;
constexpr size_t kTourStops = 4;  // channels the touring cell goes round
constexpr auto kEntryWait = std::chrono::seconds(30);
constexpr int kDefaultWarmUpSeconds = 10;
constexpr int kTrendPoints = 6;
constexpr auto kTourStep = std::chrono::seconds(5);
constexpr int32_t kPlaybackAgoSeconds = 1800 - 300;  // inside the world's recorded half hour
constexpr int32_t kPlaybackRoundSeconds = 1200;
constexpr int32_t kPlaybackMinute = 60;
constexpr auto kPlaybackStep = std::chrono::seconds(50);
constexpr int32_t kDataSourceCard = 1;
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr int kDefaultSeconds = 60;
constexpr double kMemoryGrowthTargetMb = 50;
constexpr auto kPeakStep = std::chrono::seconds(1);

class EntryNotice : public IQZNativeSDKCallback {
 public:
  int OnNet_PlaystateChange(const DeviceChannel*, int32_t state, const char*) override {
    if (state == kEntryConfigLoaded) loaded = true;
    return 0;
  }
  int OnNet_UserDataNotify(const DeviceChannel*, const void*, int32_t) override { return 0; }
  int OnNet_NvrHistoryList(const DeviceChannel*, int32_t, const QZRecordList*) override { return 0; }
  int OnNet_SpareNotify(int32_t, int32_t) override { return 0; }
  int OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char*) override {
    if (code != VMP_STATUS_FIRST_PICTURE || dc == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    pictured_.insert(dc->serial);
    return 0;
  }
  // Whether a play of this device showed its first picture.
  bool Pictured(const std::string& serial) {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictured_.count(serial) != 0;
  }

  std::atomic<bool> loaded{false};

 private:
  std::mutex mutex_;
  std::set<std::string> pictured_;
};

struct Cell {
  DeviceChannel dc{};
  HWND window = nullptr;
  bool playing = false;
};

int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder)) count += entry->d_name[0] != '.';
    closedir(folder);
  }
  return count - 1;  // the listing's own descriptor
}

bool Play(qznative::CQZNativeSDK& sdk, cloudsim::e2e::ServiceClient& service, const benchsupport::LiveChannel& channel,
          Cell* cell) {
  const cloudsim::e2e::PlayToken token = service.TokenOf(*channel.device, channel.channel);
  if (token.code != 0) return false;
  cell->dc = DeviceChannel{token.liveDeviceId, static_cast<uint8_t>(channel.channel), 0};
  const PlayOption option{nullptr, 0, 1};
  cell->playing = sdk.startPlay(&cell->dc, token.liveToken.c_str(), cell->window, &option) && sdk.playLive(&cell->dc);
  return cell->playing;
}

// The channel's recording from `ago` seconds back, a minute of it.
bool PlayBack(qznative::CQZNativeSDK& sdk, cloudsim::e2e::ServiceClient& service,
              const benchsupport::LiveChannel& channel, Cell* cell) {
  const cloudsim::e2e::PlayToken token = service.TokenOf(*channel.device, channel.channel);
  if (token.code != 0) return false;
  cell->dc = DeviceChannel{token.playbackDeviceId, static_cast<uint8_t>(channel.channel), 0};
  const PlayOption option{nullptr, 0, 1};
  cell->playing = sdk.startPlay(&cell->dc, token.playbackToken.c_str(), cell->window, &option);
  return cell->playing;
}

// The recording of `ago` seconds back from `from` (the soak's start), as
// far into it as the soak has run, round its first twenty minutes.
bool SeekBack(qznative::CQZNativeSDK& sdk, const Cell& cell, int32_t from) {
  const int32_t ran = static_cast<int32_t>(std::time(nullptr)) - from;
  const int32_t at = from - kPlaybackAgoSeconds + ran % kPlaybackRoundSeconds;
  return sdk.seekTo({&cell.dc, at, kPlaybackMinute, 1, kDataSourceCard});
}

void Stop(qznative::CQZNativeSDK& sdk, Cell* cell) {
  if (cell->playing) sdk.stopPlay(&cell->dc);
  cell->playing = false;
}

// The soak's cells, stopped and their windows gone on every way out of the
// run, a failed start included, before the facade and its callback go.
struct PlayingCells {
  PlayingCells(qznative::CQZNativeSDK& facade, size_t count) : sdk(facade), cells(count) {
    for (Cell& cell : cells) cell.window = playertest::MakeVideoWindow(480, 270);
  }
  ~PlayingCells() {
    for (Cell& cell : cells) {
      Stop(sdk, &cell);
      DestroyWindow(cell.window);
    }
    sdk.setCallback(nullptr);
  }
  PlayingCells(const PlayingCells&) = delete;
  PlayingCells& operator=(const PlayingCells&) = delete;

  qznative::CQZNativeSDK& sdk;
  std::vector<Cell> cells;
};

// Resident memory in MB, and the same once the allocator has given its
// free memory back.
struct MemoryFigure {
  double resident = 0;
  double held = 0;
};

MemoryFigure TakeMemory() {
  MemoryFigure figure;
  figure.resident = vextest::ResidentMb();
  malloc_trim(0);
  figure.held = vextest::ResidentMb();
  return figure;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "QZNativeSDK_soak_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : kDefaultSeconds;
  if (seconds <= 0) return Fail("the length is a number of seconds");
  const int warmUpSeconds = argc > 2 ? std::atoi(argv[2]) : kDefaultWarmUpSeconds;
  if (warmUpSeconds < 0) return Fail("the warm-up is a number of seconds");
  benchsupport::DemoWorldRun run;
  std::string error;
  if (!run.Start(kLiveCells + kTourStops + 1, &error)) return Fail(error);
  vextest::TempDir folder;
  // Declared before the facade: its players call it until the facade is gone.
  EntryNotice notice;
  qznative::CQZNativeSDK sdk;
  if (!sdk.Loaded()) return Fail("the facade did not load");
  sdk.setCallback(&notice);
  sdk.setLocalPath(folder.path().c_str(), nullptr);
  const auto entryDeadline = Clock::now() + kEntryWait;
  while (!notice.loaded.load() && Clock::now() < entryDeadline) std::this_thread::sleep_for(kPoll);
  if (!notice.loaded.load()) return Fail("the entry list did not load");

  const std::vector<benchsupport::LiveChannel>& channels = run.Channels();
  PlayingCells playing(sdk, kLiveCells + 2);
  std::vector<Cell>& cells = playing.cells;
  for (size_t i = 0; i < kLiveCells; ++i) {
    if (!Play(sdk, run.Service(), channels[i], &cells[i])) return Fail("a live play did not start");
  }
  Cell& tour = cells[kLiveCells];
  Cell& playback = cells[kLiveCells + 1];
  const int32_t playbackFrom = static_cast<int32_t>(std::time(nullptr));
  if (!PlayBack(sdk, run.Service(), channels[kLiveCells + kTourStops], &playback) ||
      !SeekBack(sdk, playback, playbackFrom))
    return Fail("the playback did not start");
  soakbench::SoakDownload download(run.Service(), channels[0], folder.path() + "/downloads");
  if (!download.Start(&error)) return Fail(error);
  size_t seeks = 1;
  auto nextSeek = Clock::now() + kPlaybackStep;
  size_t stop = 0;
  auto nextStep = Clock::now();
  double peakResident = 0;
  int32_t peakQueued = 0;
  auto nextPeak = Clock::now();
  const auto tourStep = [&] {
    Stop(sdk, &tour);
    if (!Play(sdk, run.Service(), channels[kLiveCells + stop % kTourStops], &tour)) std::printf("  a tour stop did not play\n");
    ++stop;
    nextStep = Clock::now() + kTourStep;
  };
  const auto runFor = [&](Clock::duration length) {
    const auto end = Clock::now() + length;
    while (Clock::now() < end) {
      if (Clock::now() >= nextStep) tourStep();
      if (Clock::now() >= nextSeek) {
        seeks += SeekBack(sdk, playback, playbackFrom) ? 1 : 0;
        nextSeek = Clock::now() + kPlaybackStep;
      }
      download.Step();
      peakQueued = std::max(peakQueued, sdk.QueuedVideoSamples(&playback.dc));
      if (Clock::now() >= nextPeak) {
        peakResident = std::max(peakResident, vextest::ResidentMb());
        nextPeak = Clock::now() + kPeakStep;
      }
      std::this_thread::sleep_for(kPoll);
    }
  };
  runFor(std::chrono::seconds(warmUpSeconds));
  const MemoryFigure memoryBefore = TakeMemory();
  const int descriptorsBefore = OpenDescriptors();
  std::printf("QZNativeSDK_soak_bench: after a %d s warm-up %.1f MB resident, %.1f MB held, %d descriptors\n",
              warmUpSeconds, memoryBefore.resident, memoryBefore.held, descriptorsBefore);
  MemoryFigure memoryAfter = memoryBefore;
  double peakGrowth = 0;
  int32_t peakQueuedOfRun = 0;
  for (int point = 1; point <= kTrendPoints; ++point) {
    const int at = seconds * point / kTrendPoints;
    peakResident = memoryBefore.resident;
    peakQueued = 0;
    runFor(std::chrono::seconds(at - seconds * (point - 1) / kTrendPoints));
    memoryAfter = TakeMemory();
    peakGrowth = std::max(peakGrowth, peakResident - memoryBefore.resident);
    peakQueuedOfRun = std::max(peakQueuedOfRun, peakQueued);
    std::printf(
        "  after %5d s   resident %+8.1f MB (highest on the way %+8.1f)   held %+8.1f MB   descriptors %+d"
        "   playback queue %d video samples (highest %d)\n",
        at, memoryAfter.resident - memoryBefore.resident, peakResident - memoryBefore.resident,
        memoryAfter.held - memoryBefore.held, OpenDescriptors() - descriptorsBefore,
        sdk.QueuedVideoSamples(&playback.dc), peakQueued);
    std::fflush(stdout);
  }
  const double memoryGrowth = memoryAfter.resident - memoryBefore.resident;
  const double heldGrowth = memoryAfter.held - memoryBefore.held;
  const int descriptorGrowth = OpenDescriptors() - descriptorsBefore;

  std::printf("QZNativeSDK_soak_bench: %zu live 1080p25 cells, a tour of %zu channels (a stop every %lld s), a"
              " playback, and record downloads, for %d s\n",
              kLiveCells, kTourStops, static_cast<long long>(std::chrono::seconds(kTourStep).count()), seconds);
  std::printf("  memory growth      %8.1f MB   ratio to 50 MB %.2f (resident)\n", memoryGrowth,
              memoryGrowth / kMemoryGrowthTargetMb);
  std::printf("  memory growth      %8.1f MB   ratio to 50 MB %.2f (held, free memory given back)\n", heldGrowth,
              heldGrowth / kMemoryGrowthTargetMb);
  std::printf("  highest growth     %8.1f MB   ratio to 50 MB %.2f (resident, taken every second)\n", peakGrowth,
              peakGrowth / kMemoryGrowthTargetMb);
  std::printf("  playback queue     %8d video samples at most\n", peakQueuedOfRun);
  std::printf("  descriptor growth  %8d      target 0 (%s)\n", descriptorGrowth,
              descriptorGrowth <= 0 ? "met" : "missed");
  std::printf("  tour stops played  %8zu\n", stop);
  std::printf("  playback minutes   %8zu (%s)\n", seeks, notice.Pictured(playback.dc.serial) ? "pictured" : "no picture");
  std::printf("  downloads finished %8zu of %zu started (%zu failed, %zu not started)\n", download.Finished(),
              download.Started(), download.Failed(), download.FailedStarts());
  size_t pictured = 0;
  for (size_t i = 0; i < kLiveCells; ++i) pictured += notice.Pictured(cells[i].dc.serial) ? 1 : 0;
  std::printf("  live cells pictured %7zu of %zu\n", pictured, kLiveCells);
  return 0;
}
