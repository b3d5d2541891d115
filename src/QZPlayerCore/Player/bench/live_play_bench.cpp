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
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QZMediaSample.h"
#include "cloudsim/world.h"
#include "picture_decoder.h"
#include "player_fixture.h"
#include "service_client.h"
#include "sim_start.h"
#include "stream_client.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFullRate = 25;
constexpr double kCpuTarget = 1.3;
constexpr double kFirstPictureTargetMs = 1000;
constexpr double kLagTargetMs = 300;
constexpr double kMemoryTargetMb = 40;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(6);
const size_t kCounts[] = {1, 4, 16, 25};

struct Channel {
  const cloudsim::Device* device;
  int channel;
};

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

double CpuSecondsOfProcess() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int index = 3; fields >> field && index <= 15; ++index) {
    if (index == 14 || index == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

std::vector<Channel> LiveChannels(const cloudsim::World& world, size_t most) {
  std::vector<Channel> channels;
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

int Fail(const std::string& why) {
  std::fprintf(stderr, "QZMediaPlayer_bench: %s\n", why.c_str());
  return 1;
}

// One run at `count` streams; false when a stream could not be opened.
bool RunStreams(size_t count, const std::vector<Channel>& channels, cloudsim::e2e::ServiceClient& service,
                const std::string& folder) {
  cloudsim::e2e::StreamClient client(folder);
  if (!client.Started() || !client.WaitReady()) return false;
  std::atomic<bool> counting{false};
  std::vector<std::unique_ptr<PlayedStream>> streams;
  const double memoryBefore = ResidentMb();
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
  const double memoryAfter = ResidentMb();
  const double cpuBefore = CpuSecondsOfProcess();
  const auto start = Clock::now();
  counting = true;
  std::this_thread::sleep_for(kWindow);
  counting = false;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSecondsOfProcess() - cpuBefore;

  double firstWorstMs = 0;
  double lagSum = 0;
  size_t lagCount = 0;
  size_t withoutPicture = 0;
  for (auto& stream : streams) {
    stream->player->stop();
    if (stream->first.seen.load()) {
      firstWorstMs = std::max(
          firstWorstMs, std::chrono::duration<double, std::milli>(stream->first.at - stream->playCall).count());
    } else {
      ++withoutPicture;
    }
    std::lock_guard<std::mutex> lock(stream->record.mutex);
    lagSum += stream->record.lagSumMs;
    lagCount += stream->record.lagCount;
  }
  cloudsim::e2e::PictureDecoder decoder(false);
  for (const std::vector<uint8_t>& picture : streams[0]->record.kept) decoder.Decode(picture);
  decoder.Flush();
  const double decodePerStreamSecond =
      decoder.Pictures() > 0 ? decoder.CpuSeconds() / (decoder.Pictures() / static_cast<double>(kFullRate)) : 0;
  const double rawCpu = decodePerStreamSecond * seconds * static_cast<double>(count);
  const double cpuRatio = rawCpu > 0 ? cpu / rawCpu : 0;
  const double lagMs = lagCount > 0 ? lagSum / static_cast<double>(lagCount) : 0;
  const double memoryPerStream = (memoryAfter - memoryBefore) / static_cast<double>(count);

  std::printf("%2zu streams (%.1f s window, %d reference pictures %dx%d)%s\n", count, seconds, decoder.Pictures(),
              decoder.Width(), decoder.Height(),
              withoutPicture ? (" - " + std::to_string(withoutPicture) + " without a picture").c_str() : "");
  std::printf("   CPU against raw decode      %6.2f = %.2f of the target %.1f\n", cpuRatio, cpuRatio / kCpuTarget,
              kCpuTarget);
  std::printf("   first picture (slowest)     %6.0f ms = %.2f of the target %.0f ms\n", firstWorstMs,
              firstWorstMs / kFirstPictureTargetMs, kFirstPictureTargetMs);
  std::printf("   live lag (mean)             %6.0f ms = %.2f of the target %.0f ms\n", lagMs, lagMs / kLagTargetMs,
              kLagTargetMs);
  std::printf("   memory per stream           %6.1f MB = %.2f of the target %.0f MB\n", memoryPerStream,
              memoryPerStream / kMemoryTargetMb, kMemoryTargetMb);
  std::fflush(stdout);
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
  const std::string worldFile = cloudsim::testing::WorldFile("demo");
  cloudsim::World world;
  std::string error;
  if (!cloudsim::LoadWorldFile(worldFile, &world, &error)) return Fail(error);
  const size_t most = *std::max_element(std::begin(kCounts), std::end(kCounts));
  const std::vector<Channel> channels = LiveChannels(world, most);
  if (channels.size() < most) return Fail("the demonstration world has too few 1080p25 H.264 channels");
  cloudsim::testing::ProgramProcess program;
  if (!program.Launch(worldFile, {"--plain"}, &error)) return Fail(error);
  setenv("VEXOR_SERVICE_INI", program.ClientSettingsFile().c_str(), 1);
  cloudsim::e2e::ServiceClient service;
  const Json::Value& account = program.Ready()["accounts"][0];
  if (service.SignIn(account["account"].asString(), account["password"].asString()) != 0) {
    return Fail("the sign-in failed");
  }
  std::printf("QZMediaPlayer_bench: live 1080p25 H.264 through camera, player and headless window\n");
  vextest::TempDir folder;
  for (size_t count : kCounts) {
    if (!RunStreams(count, channels, service, folder.path())) return Fail("a stream did not open");
  }
  destroyMediaPlayerResource();
  return 0;
}
