// cloudsim_bench: the simulator program serving 25 simultaneous 1080p25
// H.264 live streams on loopback to the client's device-stream library, so
// the player's benchmark can trust that it measures the client, not the
// simulator. One run reports, as ratios to their targets:
//  - the frame rate of the slowest stream against the full 25 per second;
//  - the simulator's CPU per stream against the CPU of decoding one such
//    stream (target: under a tenth).
// The streams come from the demonstration world; the program runs as a
// process of its own, its CPU read from /proc.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QZMediaSample.h"
#include "cloudsim/world.h"
#include "picture_decoder.h"
#include "service_client.h"
#include "sim_start.h"
#include "stream_client.h"

namespace {

constexpr size_t kStreams = 25;
constexpr int kFullRate = 25;
constexpr double kShareTarget = 0.1;
constexpr double kRateTarget = 1.0;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(10);

struct Channel {
  const cloudsim::Device* device;
  int channel;
};

// Draws one camera's pictures for as long as the bench runs: counts those
// inside the window and keeps them when asked (the stream decoded after).
struct Drain {
  IQZMediaSource* source = nullptr;
  bool keep = false;
  std::atomic<bool>* counting = nullptr;
  std::atomic<bool>* running = nullptr;
  size_t counted = 0;
  std::vector<std::vector<uint8_t>> kept;

  void Run() {
    while (running->load()) {
      QZMediaSample sample{};
      if (source->getSample(QZ_TRACK_VIDEO, &sample) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (!sample.data || sample.size == 0) continue;
      // Decoding starts at the first key picture: kept pictures begin there.
      if (keep && (!kept.empty() || (sample.flags & SAMPLE_FLAG_KEY_FRAME))) {
        kept.emplace_back(sample.data, sample.data + sample.size);
      }
      if (counting->load()) ++counted;
    }
  }
};

// CPU seconds (user and system) the process has used so far.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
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

std::vector<Channel> LiveChannels(const cloudsim::World& world) {
  std::vector<Channel> channels;
  for (const cloudsim::Device& device : world.devices) {
    const bool full = device.media.codec == "h264" && device.media.width == 1920 && device.media.height == 1080 &&
                      device.media.fps == kFullRate;
    if (!full || device.online == 0) continue;
    for (const cloudsim::Channel& channel : device.channels) {
      if (channel.status == 1 && channels.size() < kStreams) channels.push_back({&device, channel.channelId});
    }
  }
  return channels;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "cloudsim_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main() {
  const std::string worldFile = cloudsim::testing::WorldFile("demo");
  cloudsim::World world;
  std::string error;
  if (!cloudsim::LoadWorldFile(worldFile, &world, &error)) return Fail(error);
  const std::vector<Channel> channels = LiveChannels(world);
  if (channels.size() < kStreams) return Fail("the demonstration world has too few 1080p25 H.264 channels");

  cloudsim::testing::ProgramProcess program;
  if (!program.Launch(worldFile, {"--plain"}, &error)) return Fail(error);
  setenv("VEXOR_SERVICE_INI", program.ClientSettingsFile().c_str(), 1);
  cloudsim::e2e::ServiceClient service;
  const Json::Value& account = program.Ready()["accounts"][0];
  if (service.SignIn(account["account"].asString(), account["password"].asString()) != 0) {
    return Fail("the sign-in failed");
  }
  cloudsim::e2e::StreamClient client(program.Folder());
  if (!client.Started() || !client.WaitReady()) return Fail("the entry list did not load");

  std::atomic<bool> running{true};
  std::atomic<bool> counting{false};
  std::vector<Drain> drains(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    const cloudsim::e2e::PlayToken token = service.TokenOf(*channels[i].device, channels[i].channel);
    if (token.code != 0) return Fail("no play token for " + channels[i].device->name);
    IQZRemoteCamera* camera =
        client.Open(token.liveDeviceId, static_cast<uint8_t>(channels[i].channel), token.liveToken);
    void* view = nullptr;
    if (!camera || !camera->getMediaSource(&view) || !camera->playLive()) return Fail("a camera did not open");
    drains[i] = Drain{static_cast<IQZMediaSource*>(view), i == 0, &counting, &running, 0, {}};
  }
  std::vector<std::thread> threads;
  for (Drain& drain : drains) threads.emplace_back([&drain] { drain.Run(); });

  std::this_thread::sleep_for(kWarmUp);
  const double cpuBefore = ProcessCpuSeconds(program.pid());
  const auto start = std::chrono::steady_clock::now();
  counting = true;
  std::this_thread::sleep_for(kWindow);
  counting = false;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double simulatorCpu = ProcessCpuSeconds(program.pid()) - cpuBefore;
  running = false;
  for (std::thread& thread : threads) thread.join();

  // The cost of decoding one stream: the first stream's pictures, decoded
  // on one thread after the window (so it does not share the CPU with it).
  cloudsim::e2e::PictureDecoder decoder(false);
  for (const std::vector<uint8_t>& picture : drains[0].kept) decoder.Decode(picture);
  decoder.Flush();
  if (decoder.Pictures() == 0) return Fail("no picture of the first stream decoded");
  const double decodePerStreamSecond = decoder.CpuSeconds() / (decoder.Pictures() / static_cast<double>(kFullRate));

  size_t slowest = drains[0].counted;
  for (const Drain& drain : drains) slowest = std::min(slowest, drain.counted);
  const double slowestRate = static_cast<double>(slowest) / seconds;
  const double simulatorPerStreamSecond = simulatorCpu / seconds / static_cast<double>(drains.size());
  const double share = simulatorPerStreamSecond / decodePerStreamSecond;

  std::printf("cloudsim_bench: %zu live streams, 1080p25 H.264, %.1f s on loopback\n", drains.size(), seconds);
  std::printf("  frame rate of the slowest stream  %6.2f /s = %.2f of the full rate (target %.2f)\n", slowestRate,
              slowestRate / kFullRate, kRateTarget);
  std::printf("  simulator CPU per stream          %8.5f s/s (%.3f s for all streams)\n", simulatorPerStreamSecond,
              simulatorCpu);
  std::printf("  decoding one stream               %8.5f s/s (%d pictures, %dx%d)\n", decodePerStreamSecond,
              decoder.Pictures(), decoder.Width(), decoder.Height());
  std::printf("  simulator share of decode cost    %8.4f = %.2f of the target (under %.2f: %s)\n", share,
              share / kShareTarget, kShareTarget, share < kShareTarget ? "met" : "missed");
  return 0;
}
