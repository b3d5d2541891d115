#pragma once
// What the player tests share: the source-function table a host builds over
// an IQZMediaSource, a recorder of status notifications, a headless video
// window whose pixels are read, the null audio sink's capture, and
// ffmpeg-made media.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IQZMediaSource.h"
#include "QZMediaPlayer.h"
#include "vexor/win32/win_types.h"

namespace vexaudio {
class NullSinkTap;
}

namespace playertest {

struct Notice {
  int32_t code;
  std::string text;
};

class NoticeLog : public IQZMediaPlayerCallback {
 public:
  void OnPlayerNotify(void* user, int32_t code, const char* text) override;
  void OnReportData(uint32_t, uint32_t) override {}
  std::vector<Notice> Notices();
  size_t Count(int32_t code);
  // The text of the first notice with `code`; empty when none came.
  std::string FirstText(int32_t code);
  bool WaitFor(int32_t code, size_t count = 1, int timeoutMs = 20000);
  // "code:text" of every notice, for failure messages.
  std::string Describe();

  void* expectedUser = nullptr;
  std::atomic<int> wrongUser{0};

 private:
  std::mutex mutex_;
  std::vector<Notice> notices_;
};

// A player configuration whose functions forward to `source`, as the host
// fills it.
void FillConfig(MediaPlayerConfig* config, IQZMediaSource* source, IQZMediaPlayerCallback* callback, void* user,
                uint32_t type = VMP_TYPE_AUDIO_VIDEO);

// A visible headless window for a renderer, and its pixels.
HWND MakeVideoWindow(int width, int height);
uint32_t PixelAt(HWND window, int x, int y);
bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance);

// The magnitude of the 16-bit little-endian sample at `offset`.
int PcmLevel(const std::vector<uint8_t>& pcm, size_t offset);

// Audio outputs of the process become null sinks reporting to the tap,
// until the object goes.
class CapturedAudio {
 public:
  CapturedAudio();
  ~CapturedAudio();
  std::vector<uint8_t> Consumed();
  // Consumed bytes that are not silence.
  size_t Sounding();
  // Buffer writes the sinks took: a feeder writes once per period played.
  uint32_t Writes();
  // The process clock's time of the last start of a sink; false before
  // any.
  bool LastStartMs(uint64_t* atMs);

 private:
  std::shared_ptr<vexaudio::NullSinkTap> tap_;
  std::shared_ptr<std::atomic<uint64_t>> lastStartMs_;
};

// Runs ffmpeg with `arguments` writing `output`; true when it exists.
bool Ffmpeg(const std::string& arguments, const std::string& output);
// An MPEG-TS clip of a solid colour (0xRRGGBB) at the size, 25 frames a
// second, key frame every `gop` frames, with a 440 Hz tone (8 kHz mono AAC).
bool MakeColourClip(const std::string& path, uint32_t rgb, int width, int height, double seconds, int gop = 25);
// An audio-only clip (MP3 at 8 kHz mono).
bool MakeToneClip(const std::string& path, double seconds);
// Width and height of an image or video file, through ffprobe.
bool ProbeSize(const std::string& path, int* width, int* height);
// The presentation times (seconds) of a video file's first video stream's
// packets in file order, through ffprobe; empty when it cannot be read.
std::vector<double> ProbeVideoPacketTimes(const std::string& path);

}  // namespace playertest
