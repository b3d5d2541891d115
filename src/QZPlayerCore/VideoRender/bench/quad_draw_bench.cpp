// vexvideorender_bench: what the Direct3D-style renderer costs a live cell
// beside decoding the picture it draws. Clips made by the ffmpeg program as
// the simulator's cameras make theirs (1080p25 main stream at 3000 kb/s,
// 640x360 sub stream at 512 kb/s, H.264) are decoded on one thread, which
// gives libavcodec's CPU per picture (the median of 5 decodes); then the 50
// decoded pictures are drawn in turn, so each is cold as a live picture is,
// into a headless 480x270 window, the cell of a 16- or 25-cell page (and
// the 1080p ones also into the one cell of a maximised page). The
// renderer's CPU per picture (the median of 25 rounds) is printed as a
// share of the decoding's, against its target: 5 %, its part of the 30 %
// the live path may spend beyond decoding. Beside the maximised cell's,
// without a target, the same pictures drawn one a frame interval, as a live
// cell draws them (the median of 12 rounds, each after a round drawn back
// to back): a core left idle between pictures draws each one slower. Never
// a test.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "D3DTransRender.h"
#include "videorender/RenderWindowRegistry.h"
#include "vexor/testsupport/run_program.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

using namespace VEX_Common_Player;

constexpr int kClipPictures = 50;
constexpr int kDrawRounds = 25;
constexpr int kPacedRounds = 12;
constexpr auto kFrameInterval = std::chrono::milliseconds(40);
constexpr int kDecodeRounds = 5;
constexpr double kTargetShare = 0.05;
struct CellSize {
  int width, height;
  bool paced = false;  // also drawn one a frame interval
};
constexpr CellSize kSmallCell{480, 270};
// The one cell of the client's page maximised on a 1920 x 1080 screen (its
// video window as the X server lists it): the picture, narrower than the
// cell, lies between margins, and the rows of the window's buffer start
// anywhere in a 64-byte line.
constexpr CellSize kWholePageCell{1637, 895, true};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Made as the simulator's cameras make theirs: a moving pattern with noise
// at the camera's bit rate, no B pictures.
bool MakeClip(const std::string& path, int width, int height, int kbps) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(kbps) + "k", buffer = std::to_string(2 * kbps) + "k";
  const std::vector<std::string> argv = {
      "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25,noise=alls=12:allf=t",
      "-frames:v", std::to_string(kClipPictures), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast",
      "-g", "25", "-bf", "0", "-b:v", rate, "-maxrate", rate, "-bufsize", buffer, path};
  return vextest::RunProgram(argv) == 0;
}

// Decoded pictures, freed with the clip.
struct DecodedClip {
  std::vector<AVFrame*> frames;
  ~DecodedClip() {
    for (AVFrame*& frame : frames) av_frame_free(&frame);
  }
};

// Decodes the whole clip on one thread, keeping every picture in `kept`
// when it is given; libavcodec's CPU per picture, 0 when nothing decoded.
double DecodeCost(const std::string& path, std::vector<AVFrame*>* kept) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  const AVCodec* codec = nullptr;
  const int stream = avformat_find_stream_info(format, nullptr) < 0
                         ? -1
                         : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* context = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
  bool ok = context && avcodec_parameters_to_context(context, format->streams[stream]->codecpar) >= 0;
  if (ok) {
    context->thread_count = 1;
    ok = avcodec_open2(context, codec, nullptr) >= 0;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  double cpu = 0;
  int pictures = 0;
  // Sends one packet (null: the end) and takes what it gives back.
  auto decode = [&](const AVPacket* sent) {
    const double start = ThreadCpuSeconds();
    avcodec_send_packet(context, sent);
    while (avcodec_receive_frame(context, frame) == 0) {
      ++pictures;
      if (kept) kept->push_back(av_frame_clone(frame));
      av_frame_unref(frame);
    }
    cpu += ThreadCpuSeconds() - start;
  };
  while (ok && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) decode(packet);
    av_packet_unref(packet);
  }
  if (ok) decode(nullptr);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return pictures > 0 ? cpu / pictures : 0;
}

VideoPicture PictureOf(AVFrame* frame) {
  VideoPicture picture;
  for (int plane = 0; plane < 3; ++plane) {
    picture.planes[plane] = frame->data[plane];
    picture.lineSizes[plane] = frame->linesize[plane];
  }
  picture.formatCode = kVideoFormatYuv420p;
  picture.frame = frame;
  return picture;
}

// The middle of the figures: on a shared machine some rounds are slowed by
// others' work.
double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

struct DrawCosts {
  double backToBack = 0;
  double paced = 0;  // 0 when not measured
};

// The renderer's CPU per picture in one round over the clip's pictures,
// each drawn after the one before or, `paced`, one a frame interval.
double DrawRound(CD3DTransRender& render, const DecodedClip& clip, bool paced) {
  double cpu = 0;
  auto next = std::chrono::steady_clock::now();
  for (AVFrame* frame : clip.frames) {
    VideoPicture picture = PictureOf(frame);
    const double start = ThreadCpuSeconds();
    render.RenderImmediately(&picture);
    cpu += ThreadCpuSeconds() - start;
    if (paced) std::this_thread::sleep_until(next += kFrameInterval);
  }
  return cpu / static_cast<double>(clip.frames.size());
}

// The renderer's CPU per picture, drawing the clip's pictures in turn: the
// median of the rounds (and of the paced rounds, between them).
DrawCosts DrawCost(const DecodedClip& clip, CellSize cell) {
  HWND window = CreateWindowExW(0, L"Static", L"cell", WS_POPUP | WS_VISIBLE, 0, 0, cell.width, cell.height, nullptr,
                                nullptr, nullptr, nullptr);
  CD3DTransRender render;
  render.SetWindow(window, 0);
  render.SetVideoFormat(clip.frames[0]->width, clip.frames[0]->height, kVideoFormatYuv420p);
  // The first picture creates the device, as a player's first does.
  VideoPicture first = PictureOf(clip.frames[0]);
  render.RenderImmediately(&first);
  std::vector<double> rounds, pacedRounds;
  for (int round = 0; round < kDrawRounds; ++round) {
    rounds.push_back(DrawRound(render, clip, false));
    if (cell.paced && round < kPacedRounds) pacedRounds.push_back(DrawRound(render, clip, true));
  }
  render.Uninit();
  DestroyWindow(window);
  return DrawCosts{Median(rounds), pacedRounds.empty() ? 0 : Median(pacedRounds)};
}

bool Measure(const vextest::TempDir& folder, const char* name, int width, int height, int kbps,
             const std::vector<CellSize>& cells) {
  const std::string path = folder.File(std::string(name) + ".mp4");
  DecodedClip clip;
  std::vector<double> decoding;
  if (MakeClip(path, width, height, kbps)) decoding.push_back(DecodeCost(path, &clip.frames));
  if (clip.frames.empty()) {
    std::fprintf(stderr, "vexvideorender_bench: the %s clip could not be made or decoded\n", name);
    return false;
  }
  for (int again = 1; again < kDecodeRounds; ++again) decoding.push_back(DecodeCost(path, nullptr));
  const double decode = Median(decoding);
  for (const CellSize cell : cells) {
    const DrawCosts costs = DrawCost(clip, cell);
    const double draw = costs.backToBack;
    const double share = draw / decode;
    std::printf(
        "  %dx%d into a %dx%d cell: %.3f ms a picture, decoding %.2f ms: %.1f %% of it = %.2f of the target %.0f %%\n",
        width, height, cell.width, cell.height, draw * 1e3, decode * 1e3, share * 100, share / kTargetShare,
        kTargetShare * 100);
    if (costs.paced > 0) {
      std::printf("    drawn one a frame: %.3f ms a picture = %.2f of back to back\n", costs.paced * 1e3,
                  costs.paced / draw);
    }
  }
  return true;
}

}  // namespace

int main() {
  const vextest::TempDir folder;
  std::printf("vexvideorender_bench: the Direct3D-style renderer's CPU per live picture against decoding it\n");
  const bool ok = Measure(folder, "main", 1920, 1080, 3000, {kSmallCell, kWholePageCell}) &&
                  Measure(folder, "sub", 640, 360, 512, {kSmallCell});
  RenderWindowRegistry::DestroyInstance();
  return ok ? 0 : 1;
}
