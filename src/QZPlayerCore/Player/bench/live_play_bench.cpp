// QZMediaPlayer_bench: 1, 4, 16 and 25 simultaneous live 1080p25 H.264
// streams from the simulator program's stream server, each through
// libQZNetwork's remote camera into a player drawing into a headless
// window. One run reports, per stream count and as ratios to the targets:
//  - the process's CPU against raw libavcodec decoding of the same streams
//    (one thread, the first stream's pictures decoded after the window):
//    target within 1.3;
//  - the first picture after the play call (the player's 502 notice): 1 s;
//  - the live lag, newest queued video minus the sample the player takes
//    (averaged over every take in the window; 0 when it took the newest):
//    under 300 ms;
//  - memory per stream (resident growth over the players' start): 40 MB.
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
#include <vector>

#include "QZMediaSample.h"
#include "bench_support.h"
#include "player_fixture.h"
#include "service_client.h"
#include "stream_client.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(6);

// What one stream's pulls tell: lag samples, and the first stream's
// pictures for the decode reference.
struct StreamRecord {
  IQZMediaSource* source = nullptr;
  std::atomic<bool>* counting = nullptr;
  bool keep = false;
  std::mutex mutex;
  double lagSumMs = 0;
  size_t lagCount = 0;
  std::vector<std::vector<uint8_t>> kept;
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
  StreamRecord* record = RecordOf(user);
  if (result != 0 || track != QZ_TRACK_VIDEO || record == nullptr || !record->counting->load()) return result;
  // Nothing queued any more: the player took the newest sample.
  int32_t newest = static_cast<int32_t>(out->timestamp);
  source->getTrackTime(QZ_TRACK_VIDEO, &newest);
  std::lock_guard<std::mutex> lock(record->mutex);
  record->lagSumMs += static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(newest) - out->timestamp));
  ++record->lagCount;
  if (record->keep && out->data && out->size > 0 && (!record->kept.empty() || (out->flags & SAMPLE_FLAG_KEY_FRAME))) {
    record->kept.emplace_back(out->data, out->data + out->size);
  }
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
  IQZMediaPlayer* player = nullptr;
  HWND window = nullptr;
  Clock::time_point playCall;
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "QZMediaPlayer_bench: %s\n", why.c_str());
  return 1;
}

// One run at `count` streams; false when a stream could not be opened.
bool RunStreams(size_t count, const std::vector<benchsupport::LiveChannel>& channels, cloudsim::e2e::ServiceClient& service,
                const std::string& folder) {
  cloudsim::e2e::StreamClient client(folder);
  if (!client.Started() || !client.WaitReady()) return false;
  std::atomic<bool> counting{false};
  std::vector<std::unique_ptr<PlayedStream>> streams;
  const double memoryBefore = benchsupport::ResidentMb();
  for (size_t i = 0; i < count; ++i) {
    auto stream = std::make_unique<PlayedStream>();
    const cloudsim::e2e::PlayToken token = service.TokenOf(*channels[i].device, channels[i].channel);
    if (token.code != 0) return false;
    IQZRemoteCamera* camera = client.Open(token.liveDeviceId, static_cast<uint8_t>(channels[i].channel), token.liveToken);
    void* view = nullptr;
    if (camera == nullptr || !camera->getMediaSource(&view) || !camera->playLive()) return false;
    auto* source = static_cast<IQZMediaSource*>(view);
    stream->record.source = source;
    stream->record.counting = &counting;
    stream->record.keep = i == 0;
    {
      std::lock_guard<std::mutex> lock(recordsMutex);
      records[source] = &stream->record;
    }
    playertest::FillConfig(&stream->config, source, &stream->first, &stream->first);
    stream->config.funcsStorage.getSample = MeasuredGetSample;
    stream->window = playertest::MakeVideoWindow(480, 270);
    if (!createMediaPlayerInstance(&stream->config, &stream->player)) return false;
    stream->player->setParam(VMP_PID_WINDOW, stream->window);
    stream->playCall = Clock::now();
    stream->player->run();
    streams.push_back(std::move(stream));
  }
  std::this_thread::sleep_for(kWarmUp);
  const double memoryAfter = benchsupport::ResidentMb();
  const double cpuBefore = benchsupport::ProcessCpuSeconds();
  const auto start = Clock::now();
  counting = true;
  std::this_thread::sleep_for(kWindow);
  counting = false;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = benchsupport::ProcessCpuSeconds() - cpuBefore;

  benchsupport::LiveFigures figures;
  figures.streams = count;
  figures.windowSeconds = seconds;
  double lagSum = 0;
  size_t lagCount = 0;
  for (auto& stream : streams) {
    stream->player->stop();
    if (stream->first.seen.load()) {
      figures.firstPictureMs = std::max(
          figures.firstPictureMs, std::chrono::duration<double, std::milli>(stream->first.at - stream->playCall).count());
    } else {
      ++figures.withoutPicture;
    }
    std::lock_guard<std::mutex> lock(stream->record.mutex);
    lagSum += stream->record.lagSumMs;
    lagCount += stream->record.lagCount;
  }
  figures.reference = benchsupport::DecodeCostOf(streams[0]->record.kept);
  const double rawCpu = figures.reference.cpuPerStreamSecond * seconds * static_cast<double>(count);
  figures.cpuRatio = rawCpu > 0 ? cpu / rawCpu : 0;
  figures.lagMs = lagCount > 0 ? lagSum / static_cast<double>(lagCount) : 0;
  figures.memoryPerStreamMb = (memoryAfter - memoryBefore) / static_cast<double>(count);
  benchsupport::PrintLiveFigures(figures);
  for (auto& stream : streams) {
    destroyMediaPlayerInstance(&stream->player);
    DestroyWindow(stream->window);
    std::lock_guard<std::mutex> lock(recordsMutex);
    records.erase(stream->record.source);
  }
  return true;
}

}  // namespace

int main() {
  benchsupport::DemoWorldRun run;
  std::string error;
  if (!run.Start(benchsupport::kMostLiveStreams, &error)) return Fail(error);
  std::printf("QZMediaPlayer_bench: live 1080p25 H.264 through camera, player and headless window\n");
  vextest::TempDir folder;
  for (size_t count : benchsupport::kLiveCounts) {
    if (!RunStreams(count, run.Channels(), run.Service(), folder.path())) return Fail("a stream did not open");
  }
  destroyMediaPlayerResource();
  return 0;
}
