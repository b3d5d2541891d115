// The watermark pass of a record download against the ffmpeg program: a
// minute of 1080p25 camera-like H.264 (noise over a test picture, about
// 3000 kbit/s) goes through netlet's pass (FilterVideo: the side files fed
// to the vexWatermark plug-in, the account's 1920x1080 picture laid over
// every picture, H.264 encoded again with the plug-in's settings: main
// profile, superfast, zerolatency, its bit rate and quantisers), and
// ffmpeg does the same decode, overlay and encode of the same clip, side by
// side in one run on the same cores (three of those the process may use).
// Prints both times and the ratio of the pass to ffmpeg against its target
// of 1.2 (run by scripts/bench, never a test).
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "media/filter_video.h"
#include "net_text.h"
#include "records/side_files.h"

namespace {

constexpr int kSeconds = 60;
constexpr int kFrameRate = 25;
constexpr int kFrameMs = 1000 / kFrameRate;
constexpr int kCores = 3;
constexpr double kTargetRatio = 1.2;
// The plug-in's bit rate for a stream that names none: three bits a pixel
// of the picture area a second.
constexpr long kPassBitRate = 1920L * 1080L * 3L;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The first kCores processors the process may run on; false when it may
// run on fewer.
bool PinToCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < kCores; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &chosen);
    ++taken;
  }
  return taken == kCores && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// The clip's access units into the record's video side files, 40 ms apart.
bool WriteSideFiles(const std::string& clip, DownloadRecord* record) {
  const netlet::SidePaths paths = netlet::SidePathsOf(*record);
  netlet::SideStream video;
  if (!video.Open(paths.video, paths.videoIndex)) return false;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, clip.c_str(), nullptr, nullptr) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  uint32_t timestamp = 100000;
  bool written = true;
  while (written && av_read_frame(in, packet) >= 0) {
    written = video.Append(1, (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->data, static_cast<size_t>(packet->size),
                           timestamp);
    timestamp += kFrameMs;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&in);
  record->lastVideoEntry = video.Last();
  return written;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  if (!PinToCores()) std::printf("watermark pass: fewer than %d cores to run on; on all it may use\n", kCores);
  char pattern[] = "/tmp/vexor-watermark-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = std::string(pattern) + "/";
  const std::string clip = folder + "camera.h264";
  const std::string picture = folder + "watermark.png";
  const std::string quiet = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
  const bool made =
      Run(quiet + "-f lavfi -i testsrc2=size=1920x1080:rate=25 -vf noise=alls=14:allf=t -t " +
          std::to_string(kSeconds) + " -c:v libx264 -preset veryfast -b:v 3000k -maxrate 3000k -bufsize 3000k "
          "-g 50 -bf 0 -pix_fmt yuv420p -f h264 '" + clip + "'") &&
      Run(quiet + "-f lavfi -i color=c=black@0.0:size=1920x1080,format=rgba,"
          "drawtext=text='demo 2026':fontsize=96:fontcolor=white@0.4:x=200:y=300 -frames:v 1 '" + picture + "'");
  DownloadRecord record = FreshDownloadRecord();
  netlet::CopyText(record.achRecordID, "bench");
  netlet::CopyText(record.achFileName, "bench");
  netlet::CopyText(record.achSavePath, folder);
  if (!made || !WriteSideFiles(clip, &record)) {
    std::printf("watermark pass: the clip could not be made (ffmpeg with libx264 and drawtext)\n");
    std::filesystem::remove_all(folder);
    return 1;
  }

  const auto passStart = std::chrono::steady_clock::now();
  const std::atomic<bool> work{true};
  const int passed = netlet::FilterVideo(&record, netlet::SidePathsOf(record), picture, work);
  const double pass = SecondsSince(passStart);
  const int64_t filtered = netlet::FileBytes(netlet::SidePathsOf(record).filterVideo);

  const auto referenceStart = std::chrono::steady_clock::now();
  const bool referenced =
      Run(quiet + "-f h264 -framerate 25 -i '" + clip + "' -i '" + picture +
          "' -filter_complex '[0:v][1:v]overlay=0:0' -c:v libx264 -profile:v main -preset superfast -tune zerolatency "
          "-b:v " + std::to_string(kPassBitRate) + " -qmin 5 -qmax 25 -qcomp 1.0 -g 30 -refs 1 -level 32 "
          "-f h264 '" + folder + "reference.h264'");
  const double reference = SecondsSince(referenceStart);
  std::filesystem::remove_all(folder);
  if (passed != 0 || filtered <= 0 || !referenced) {
    std::printf("watermark pass: the pass (%d, %lld bytes) or ffmpeg (%d) failed\n", passed,
                static_cast<long long>(filtered), referenced ? 1 : 0);
    return 1;
  }
  const double ratio = pass / reference;
  std::printf("watermark pass: %d s of 1080p%d on %d cores in %.1f s (%.1fx real time); ffmpeg: %.1f s (%.1fx)\n",
              kSeconds, kFrameRate, kCores, pass, kSeconds / pass, reference, kSeconds / reference);
  std::printf("watermark pass / ffmpeg = %.2f; / its target %.1f = %.2f (at most 1)\n", ratio, kTargetRatio,
              ratio / kTargetRatio);
  return 0;
}
