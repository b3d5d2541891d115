// QZNativeSDK_bench: 1, 4 and 16 simultaneous live 1080p25 H.264 plays, and
// 25 of the cameras' sub streams (rate 700, 640x360), of the simulator
// program's devices through the facade: libQZNetwork
// (found through the program's entry servers), the facade's elements and
// libQZMediaPlayer drawing into headless windows. Each stream count is
// played three times, each play with its own reference decodes; one run
// reports each play's CPU and, per stream count and as ratios to the
// targets, each beside the rate the windows were presented at (the presents
// of each window are counted):
//  - the process's CPU against raw libavcodec decoding of the pictures
//    presented (one decoder, back to back, a share on each core given in
//    turn; 300 pictures of the first channel drawn before the first phase,
//    decoded again just before each play and just after it, the mean of the
//    two; the facade's players pull their own samples,
//    so the pictures decoded are not seen and the presented ones stand for
//    them, which can only raise the ratio); the median play's: target
//    within 1.2 at one stream, 1.5 for the 25 sub streams, 1.3 for the
//    others;
//  - the first picture after the play call (the player's 502 notice
//    through the facade's callback), the slowest of all plays: 1 s;
//  - the live lag, from a picture's arrival in the channel's source (its
//    timestamp first seen as the newest that reached the source, whether
//    the player took it at once or not) to its present in the window (the
//    player's presented timestamp when the window counts a present),
//    sampled every 2 ms as the player's benchmark does (live_lag.h): the
//    live delay control's bound, 800 ms + a frame, the worst play's mean
//    (the sampler's own thread is left out of the CPU);
//  - memory per stream (resident growth over the size before the first
//    play of the run), the worst play's: 40 MB.
// Beside the median play's CPU, its share of each thread name (the players'
// video and sound threads, the stream sessions, the unnamed facade and
// network workers under the program's name) says where the CPU went.
// The facade object is the library's own (libQZNativeSDK.so adds only its
// two exports), so the bench can read the newest video that reached each
// channel's source. Never a test.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CQZNativeSDK.h"
#include "QZMediaPlayer.h"
#include "bench_support.h"
#include "live_lag.h"
#include "player_fixture.h"
#include "service_client.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kEntryConfigLoaded = 103;
constexpr size_t kReferencePictures = 300;
// From this many cells on, a page plays the cameras' sub streams (rate 700).
constexpr size_t kSubStreamCells = 25;
constexpr uint16_t kSubStreamLinkWord = 700;
constexpr auto kEntryWait = std::chrono::seconds(30);
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(6);
constexpr auto kEntryPoll = std::chrono::milliseconds(100);
// One stream through the facade is held to a tighter CPU target than the
// other main-stream counts.
constexpr double kOneStreamCpuTarget = 1.2;

// The facade's callbacks the bench needs: the entry list loaded, and the
// first picture of each channel.
class PlayNotices : public IQZNativeSDKCallback {
 public:
  int OnNet_PlaystateChange(const DeviceChannel*, int32_t state, const char*) override {
    if (state == kEntryConfigLoaded) entryLoaded = true;
    return 0;
  }
  int OnNet_UserDataNotify(const DeviceChannel*, const void*, int32_t) override { return 0; }
  int OnNet_NvrHistoryList(const DeviceChannel*, int32_t, const QZRecordList*) override { return 0; }
  int OnNet_SpareNotify(int32_t, int32_t) override { return 0; }
  int OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char*) override {
    if (code != VMP_STATUS_FIRST_PICTURE || dc == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    firstPictures_.emplace(std::make_pair(dc->serial, dc->channel), Clock::now());
    return 0;
  }
  // The time of the channel's first picture; false before it came.
  bool FirstPictureOf(const DeviceChannel& dc, Clock::time_point* at) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = firstPictures_.find({dc.serial, dc.channel});
    if (found == firstPictures_.end()) return false;
    *at = found->second;
    return true;
  }

  std::atomic<bool> entryLoaded{false};

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, uint8_t>, Clock::time_point> firstPictures_;
};

struct FacadePlay {
  DeviceChannel dc;
  HWND window = nullptr;
  Clock::time_point playCall;
  int presents = 0;
};

// What the lag sampler reads of a play.
playertest::LagStream LagStreamOf(qznative::CQZNativeSDK& sdk, const FacadePlay& play) {
  playertest::LagStream watched;
  watched.window = play.window;
  watched.newest = [&sdk, &play](uint32_t* newest) { return sdk.NewestArrivedVideo(&play.dc, newest); };
  watched.presented = playertest::PresentedTimestampOf(sdk.getMediaPlayer(&play.dc));
  return watched;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "QZNativeSDK_bench: %s\n", why.c_str());
  return 1;
}

// One play at `count` streams through a facade of its own, its figures
// added to `played`; false when the facade or a stream could not start.
bool RunPlays(size_t count, uint16_t linkWord, const std::vector<benchsupport::LiveChannel>& channels,
              cloudsim::e2e::ServiceClient& service, const std::string& folder,
              const benchsupport::ReferenceClip& clip, double memoryBefore,
              std::vector<benchsupport::LiveFigures>* played) {
  qznative::CQZNativeSDK sdk;
  if (!sdk.Loaded()) return false;
  PlayNotices notices;
  sdk.setCallback(&notices);
  sdk.setLocalPath(folder.c_str(), nullptr);
  const auto entryDeadline = Clock::now() + kEntryWait;
  while (!notices.entryLoaded.load() && Clock::now() < entryDeadline) std::this_thread::sleep_for(kEntryPoll);
  if (!notices.entryLoaded.load()) return false;

  const benchsupport::DecodeCost referenceBefore = benchsupport::RemeasuredCost(clip);
  std::vector<FacadePlay> plays(count);
  // The renderer the client plays with unless its settings choose GDI.
  const PlayOption option{nullptr, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const cloudsim::e2e::PlayToken token = service.TokenOf(*channels[i].device, channels[i].channel);
    if (token.code != 0) return false;
    plays[i].dc = DeviceChannel{token.liveDeviceId, static_cast<uint8_t>(channels[i].channel), linkWord};
    plays[i].window = playertest::MakeVideoWindow(480, 270);
    if (!sdk.startPlay(&plays[i].dc, token.liveToken.c_str(), plays[i].window, &option)) return false;
    plays[i].playCall = Clock::now();
    if (!sdk.playLive(&plays[i].dc)) return false;
  }
  std::this_thread::sleep_for(kWarmUp);
  const double memoryAfter = vextest::ResidentMb();
  for (FacadePlay& play : plays) play.presents = vexwin32::headless::PresentCount(play.window);
  std::vector<playertest::LagStream> watched;
  for (const FacadePlay& play : plays) watched.push_back(LagStreamOf(sdk, play));
  playertest::LiveLagSampler sampler(std::move(watched));
  const double cpuBefore = benchsupport::ProcessCpuSeconds();
  const std::map<std::string, double> threadsBefore = benchsupport::ThreadCpuSecondsByName();
  const auto start = Clock::now();
  sampler.Start();
  std::this_thread::sleep_for(kWindow);
  for (FacadePlay& play : plays) play.presents = vexwin32::headless::PresentCount(play.window) - play.presents;
  // Read while the sampler's thread still runs, so that its share shows.
  const std::map<std::string, double> threadsAfter = benchsupport::ThreadCpuSecondsByName();
  sampler.Stop();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = benchsupport::ProcessCpuSeconds() - cpuBefore - sampler.CpuSeconds();

  benchsupport::LiveFigures figures;
  figures.streams = count;
  figures.windowSeconds = seconds;
  figures.delivery.counted = true;
  figures.delivery.slowestFps = benchsupport::kFullRate * 10.0;
  for (const FacadePlay& play : plays) {
    figures.delivery.presented += static_cast<size_t>(std::max(0, play.presents));
    figures.delivery.slowestFps = std::min(figures.delivery.slowestFps, play.presents / seconds);
  }
  for (const FacadePlay& play : plays) {
    Clock::time_point at;
    if (notices.FirstPictureOf(play.dc, &at)) {
      figures.firstPictureMs =
          std::max(figures.firstPictureMs, std::chrono::duration<double, std::milli>(at - play.playCall).count());
    } else {
      ++figures.withoutPicture;
    }
  }
  for (FacadePlay& play : plays) sdk.stopPlay(&play.dc);
  figures.reference = benchsupport::BracketedCost(referenceBefore, benchsupport::RemeasuredCost(clip, true));
  figures.cpuRatio = benchsupport::CpuAgainstDecode(cpu, figures.delivery.presented, figures.reference);
  figures.pacedCpuRatio = benchsupport::CpuAgainstPacedDecode(cpu, figures.delivery.presented, figures.reference);
  figures.cpuByThread =
      benchsupport::CpuByThreadAgainstDecode(threadsBefore, threadsAfter, figures.delivery.presented, figures.reference);
  figures.leftOut = {playertest::LiveLagSampler::kThreadName};
  figures.lagMs = sampler.MeanLagMs();
  figures.memoryPerStreamMb = (memoryAfter - memoryBefore) / static_cast<double>(count);
  played->push_back(figures);

  for (FacadePlay& play : plays) DestroyWindow(play.window);
  sdk.setCallback(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> counts;
  if (!benchsupport::LiveCountsFrom(argc, argv, &counts)) return Fail("the stream counts to run are 1, 4, 16 and 25");
  benchsupport::DemoWorldRun run;
  std::string error;
  if (!run.Start(benchsupport::kMostLiveStreams, &error)) return Fail(error);
  vextest::TempDir folder;
  const benchsupport::ReferenceClip clip =
      benchsupport::DrawReferenceClip(run.Service(), folder.path(), run.Channels()[0], kReferencePictures);
  const benchsupport::ReferenceClip subClip = benchsupport::DrawReferenceClip(
      run.Service(), folder.path(), run.Channels()[0], kReferencePictures, kSubStreamLinkWord);
  if (clip.atStart.pictures == 0 || subClip.atStart.pictures == 0) return Fail("no reference picture decoded");
  std::printf("QZNativeSDK_bench: live 1080p25 H.264 through libQZNetwork, the facade and the player into headless"
              " windows\n");
  const double memoryBefore = vextest::ResidentMb();
  const bool played =
      benchsupport::PlayEachCount(
          counts,
          [&](size_t count, std::vector<benchsupport::LiveFigures>* plays) {
            const bool sub = count >= kSubStreamCells;
            return RunPlays(count, sub ? kSubStreamLinkWord : 0, run.Channels(), run.Service(), folder.path(),
                            sub ? subClip : clip, memoryBefore, plays);
          },
          [](size_t count) { return count == 1 ? kOneStreamCpuTarget : benchsupport::LiveCpuTarget(count); });
  if (!played) return Fail("a play did not start");
  return 0;
}
