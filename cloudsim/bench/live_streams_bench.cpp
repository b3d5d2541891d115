// cloudsim_bench: the simulator program serving 25 simultaneous 1080p25
// H.264 live streams on loopback to the client's device-stream library, so
// the player's benchmark can trust that it measures the client, not the
// simulator. One run reports, as ratios to their targets:
//  - the frame rate of the slowest stream against the full 25 per second;
//  - the simulator's CPU per stream against the CPU of decoding one such
//    stream (target: under a tenth).
// The streams come from the demonstration world; the program runs as a
// process of its own, its CPU read from /proc.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "QZMediaSample.h"
#include "bench_support.h"
#include "service_client.h"
#include "sim_start.h"
#include "stream_client.h"

namespace {

constexpr size_t kStreams = 25;
constexpr double kShareTarget = 0.1;
constexpr double kRateTarget = 1.0;
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(10);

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

int Fail(const std::string& why) {
  std::fprintf(stderr, "cloudsim_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main() {
  benchsupport::DemoWorldRun run;
  std::string error;
  if (!run.Start(kStreams, &error)) return Fail(error);
  const std::vector<benchsupport::LiveChannel>& channels = run.Channels();
  cloudsim::testing::ProgramProcess& program = run.Program();
  cloudsim::e2e::ServiceClient& service = run.Service();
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
  const double cpuBefore = benchsupport::ProcessCpuSeconds(program.pid());
  const auto start = std::chrono::steady_clock::now();
  counting = true;
  std::this_thread::sleep_for(kWindow);
  counting = false;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double simulatorCpu = benchsupport::ProcessCpuSeconds(program.pid()) - cpuBefore;
  running = false;
  for (std::thread& thread : threads) thread.join();

  // The cost of decoding one stream: the first stream's pictures, decoded
  // on one thread after the window (so it does not share the CPU with it).
  const benchsupport::DecodeCost decoded = benchsupport::DecodeCostOf(drains[0].kept);
  if (decoded.pictures == 0) return Fail("no picture of the first stream decoded");
  const double decodePerStreamSecond = decoded.CpuPerStreamSecond();

  size_t slowest = drains[0].counted;
  for (const Drain& drain : drains) slowest = std::min(slowest, drain.counted);
  const double slowestRate = static_cast<double>(slowest) / seconds;
  const double simulatorPerStreamSecond = simulatorCpu / seconds / static_cast<double>(drains.size());
  const double share = simulatorPerStreamSecond / decodePerStreamSecond;

  std::printf("cloudsim_bench: %zu live streams, 1080p25 H.264, %.1f s on loopback\n", drains.size(), seconds);
  std::printf("  frame rate of the slowest stream  %6.2f /s = %.2f of the full rate (target %.2f)\n", slowestRate,
              slowestRate / benchsupport::kFullRate, kRateTarget);
  std::printf("  simulator CPU per stream          %8.5f s/s (%.3f s for all streams)\n", simulatorPerStreamSecond,
              simulatorCpu);
  std::printf("  decoding one stream               %8.5f s/s (%d pictures, %dx%d)\n", decodePerStreamSecond,
              decoded.pictures, decoded.width, decoded.height);
  std::printf("  simulator share of decode cost    %8.4f = %.2f of the target (under %.2f: %s)\n", share,
              share / kShareTarget, kShareTarget, share < kShareTarget ? "met" : "missed");
  return 0;
}
