// QZMediaPlayer_bench: 1, 4 and 16 simultaneous live 1080p25 H.264
// streams from the simulator program's stream server, and 25 of the
// cameras' sub streams (rate 700, 640x360 at 25 fps) as a 25-cell page
// plays them, each through libQZNetwork's remote camera into a player
// drawing into a headless 480x270 window. Each stream count is played three
// times, each play with its own reference decodes; one run reports each
// play's CPU and, per stream count and as ratios to the targets, each beside
// the frame rate the streams were really presented at (the pictures decoded
// and presented are counted per stream):
//  - the process's CPU (less the sampling thread's own) against raw
//    libavcodec decoding of the pictures the players decoded, at the cost
//    per picture of one decoder decoding the same clip back to back (main
//    or sub stream, 300 pictures drawn before the first phase, a share on
//    each core given in turn), the mean of its decodes just before the play
//    and just after it; the median play's: target within 1.3, within 1.5
//    for the 25 sub streams;
//  - the first picture after the play call (the player's 502 notice), the
//    slowest of all plays: 1 s;
//  - the live lag, from a picture's arrival in the camera's queue (its
//    timestamp first seen as the newest that reached it, whether the player
//    took it at once or not) to its present in the window (the
//    player's presented timestamp when the window counts a present),
//    sampled every 2 ms as the facade's benchmark does (live_lag.h): the
//    live delay control's bound, 800 ms + a frame, the worst play's mean;
//  - memory per stream: the resident growth over the size before the
//    first player of the run, so a play also carries what earlier plays
//    left behind, the worst play's: 40 MB.
// Never a test.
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

#include "QZMediaSample.h"
#include "bench_support.h"
#include "live_lag.h"
#include "player_fixture.h"
#include "service_client.h"
#include "stream_client.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(6);
constexpr auto kSampling = std::chrono::milliseconds(2);
constexpr size_t kReferencePictures = 300;
// From this many cells on, a page plays the cameras' sub streams.
constexpr size_t kSubStreamCells = 25;
constexpr uint16_t kSubStreamLinkWord = 700;

// The video pictures a stream's player took (each is decoded) while the
// window is open.
struct StreamRecord {
  std::atomic<bool>* counting = nullptr;
  std::atomic<size_t> pulled{0};
};

std::mutex recordsMutex;
std::map<void*, StreamRecord*> records;

StreamRecord* RecordOf(void* user) {
  std::lock_guard<std::mutex> lock(recordsMutex);
  auto found = records.find(user);
  return found == records.end() ? nullptr : found->second;
}

int32_t MeasuredGetSample(void* user, int32_t track, QZMediaSample* out) {
  auto* source = static_cast<IQZMediaSource*>(user);
  const int32_t result = source->getSample(track, out);
  if (result != 0 || track != QZ_TRACK_VIDEO || out->data == nullptr || out->size == 0) return result;
  if ((out->flags & SAMPLE_FLAG_MEDIA_HEADER) != 0) return result;
  StreamRecord* record = RecordOf(user);
  if (record != nullptr && record->counting->load()) ++record->pulled;
  return result;
}

// Notes the time of the first picture.
class FirstPicture : public IQZMediaPlayerCallback {
 public:
  void OnPlayerNotify(void*, int32_t code, const char*) override {
    if (code == VMP_STATUS_FIRST_PICTURE && !seen.exchange(true)) at = Clock::now();
  }
  void OnReportData(uint32_t, uint32_t) override {}
  std::atomic<bool> seen{false};
  Clock::time_point at;
};

struct PlayedStream {
  StreamRecord record;
  FirstPicture first;
  MediaPlayerConfig config{};
  IQZMediaSource* source = nullptr;
  IQZMediaPlayer* player = nullptr;
  HWND window = nullptr;
  Clock::time_point playCall;
  int presentsBefore = 0;
  int presented = 0;
};

// What the lag sampler reads of a stream: the newest video that reached the
// camera and the player's presented picture.
playertest::LagStream LagStreamOf(PlayedStream& stream) {
  playertest::LagStream watched;
  watched.window = stream.window;
  watched.newest = [source = stream.source](uint32_t* newest) {
    int32_t value = 0;
    if (source->getParam(VMS_PID_VIDEO_ARRIVED_TIME, &value) != VMS_OK) return false;
    *newest = static_cast<uint32_t>(value);
    return true;
  };
  watched.presented = playertest::PresentedTimestampOf(stream.player);
  return watched;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "QZMediaPlayer_bench: %s\n", why.c_str());
  return 1;
}

// One play at `count` streams, its figures added to `plays`; false when a
// stream could not be opened.
bool RunStreams(size_t count, uint16_t linkWord, const std::vector<benchsupport::LiveChannel>& channels,
                cloudsim::e2e::ServiceClient& service, const std::string& folder,
                const benchsupport::ReferenceClip& clip, double memoryBefore,
                std::vector<benchsupport::LiveFigures>* plays) {
  cloudsim::e2e::StreamClient client(folder);
  if (!client.Started() || !client.WaitReady()) return false;
  const benchsupport::DecodeCost referenceBefore = benchsupport::RemeasuredCost(clip);
  std::atomic<bool> counting{false};
  std::vector<std::unique_ptr<PlayedStream>> streams;
  for (size_t i = 0; i < count; ++i) {
    auto stream = std::make_unique<PlayedStream>();
    const cloudsim::e2e::PlayToken token = service.TokenOf(*channels[i].device, channels[i].channel);
    if (token.code != 0) return false;
    IQZRemoteCamera* camera =
        client.Open(token.liveDeviceId, static_cast<uint8_t>(channels[i].channel), token.liveToken, linkWord);
    void* view = nullptr;
    if (camera == nullptr || !camera->getMediaSource(&view) || !camera->playLive()) return false;
    stream->source = static_cast<IQZMediaSource*>(view);
    stream->record.counting = &counting;
    {
      std::lock_guard<std::mutex> lock(recordsMutex);
      records[stream->source] = &stream->record;
    }
    playertest::FillConfig(&stream->config, stream->source, &stream->first, &stream->first);
    stream->config.funcsStorage.getSample = MeasuredGetSample;
    stream->window = playertest::MakeVideoWindow(480, 270);
    if (!createMediaPlayerInstance(&stream->config, &stream->player)) return false;
    stream->player->setParam(VMP_PID_WINDOW, stream->window);
    stream->playCall = Clock::now();
    stream->player->run();
    streams.push_back(std::move(stream));
  }
  std::this_thread::sleep_for(kWarmUp);
  const double memoryAfter = vextest::ResidentMb();
  std::vector<playertest::LagStream> watched;
  for (auto& stream : streams) watched.push_back(LagStreamOf(*stream));
  playertest::LiveLagSampler sampler(std::move(watched));
  for (auto& stream : streams) stream->presentsBefore = vexwin32::headless::PresentCount(stream->window);
  const double cpuBefore = benchsupport::ProcessCpuSeconds();
  const auto start = Clock::now();
  counting = true;
  sampler.Start();
  std::this_thread::sleep_for(kWindow);
  counting = false;
  // Read before any player stops: the others go on presenting meanwhile.
  for (auto& stream : streams) stream->presented = vexwin32::headless::PresentCount(stream->window) - stream->presentsBefore;
  sampler.Stop();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = benchsupport::ProcessCpuSeconds() - cpuBefore - sampler.CpuSeconds();

  benchsupport::LiveFigures figures;
  figures.streams = count;
  figures.windowSeconds = seconds;
  figures.delivery.counted = true;
  figures.delivery.slowestFps = benchsupport::kFullRate * 10.0;
  for (auto& stream : streams) {
    const int presented = stream->presented;
    stream->player->stop();
    figures.delivery.decoded += stream->record.pulled.load();
    figures.delivery.presented += static_cast<size_t>(std::max(0, presented));
    figures.delivery.slowestFps = std::min(figures.delivery.slowestFps, presented / seconds);
    if (stream->first.seen.load()) {
      figures.firstPictureMs = std::max(
          figures.firstPictureMs, std::chrono::duration<double, std::milli>(stream->first.at - stream->playCall).count());
    } else {
      ++figures.withoutPicture;
    }
  }
  figures.reference = benchsupport::BracketedCost(referenceBefore, benchsupport::RemeasuredCost(clip, true));
  figures.cpuRatio = benchsupport::CpuAgainstDecode(cpu, figures.delivery.decoded, figures.reference);
  figures.pacedCpuRatio = benchsupport::CpuAgainstPacedDecode(cpu, figures.delivery.decoded, figures.reference);
  figures.lagMs = sampler.MeanLagMs();
  figures.memoryPerStreamMb = (memoryAfter - memoryBefore) / static_cast<double>(count);
  plays->push_back(figures);
  for (auto& stream : streams) {
    destroyMediaPlayerInstance(&stream->player);
    DestroyWindow(stream->window);
    std::lock_guard<std::mutex> lock(recordsMutex);
    records.erase(stream->source);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> counts;
  if (!benchsupport::LiveCountsFrom(argc, argv, &counts)) return Fail("the stream counts to run are 1, 4, 16 and 25");
  benchsupport::DemoWorldRun run;
  std::string error;
  if (!run.Start(benchsupport::kMostLiveStreams, &error)) return Fail(error);
  std::printf("QZMediaPlayer_bench: live H.264 (1080p25, sub streams from %zu cells) through camera, player and "
              "headless window\n", kSubStreamCells);
  vextest::TempDir folder;
  const benchsupport::ReferenceClip mainClip =
      benchsupport::DrawReferenceClip(run.Service(), folder.path(), run.Channels()[0], kReferencePictures);
  const benchsupport::ReferenceClip subClip = benchsupport::DrawReferenceClip(
      run.Service(), folder.path(), run.Channels()[0], kReferencePictures, kSubStreamLinkWord);
  for (const benchsupport::ReferenceClip* clip : {&mainClip, &subClip}) {
    if (clip->atStart.pictures < static_cast<int>(kReferencePictures) / 2) return Fail("a reference stream did not decode");
  }
  const double memoryBefore = vextest::ResidentMb();
  const bool played =
      benchsupport::PlayEachCount(counts, [&](size_t count, std::vector<benchsupport::LiveFigures>* plays) {
        const bool sub = count >= kSubStreamCells;
        return RunStreams(count, sub ? kSubStreamLinkWord : 0, run.Channels(), run.Service(), folder.path(),
                          sub ? subClip : mainClip, memoryBefore, plays);
      });
  if (!played) return Fail("a stream did not open");
  destroyMediaPlayerResource();
  return 0;
}
