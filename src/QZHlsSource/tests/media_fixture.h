#pragma once
// Test media made with the ffmpeg program at test time (tiny clips: 64x64
// video at 10 frames a second, 8 kHz mono audio), a recorder of source
// callbacks, and a collector that drains a source the way a player does.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "IQZMediaSource.h"

namespace qzhls_test {

// Runs ffmpeg with `arguments` (after the common input and quiet flags);
// true when it succeeded and `output` exists.
bool Ffmpeg(const std::string& arguments, const std::string& output);

// An MPEG-TS clip of `seconds` with H.264 video and AAC audio whose clock
// starts at `startSeconds`; the audio starts `audioDelaySeconds` later.
bool MakeTransportStream(const std::string& path, double seconds, double startSeconds,
                         double audioDelaySeconds = 0);
// An MP4 clip (video time base 1/10240, audio 1/8000).
bool MakeMp4(const std::string& path, double seconds);
// An audio-only clip; the codec follows from the extension (.mp3, .aac, .opus).
bool MakeAudio(const std::string& path, double seconds);

struct StatusEvent {
  void* user;
  int32_t kind;
  std::string text;
};

class CallbackRecorder : public IQZMediaSourceCallback {
 public:
  void OnReserved1(void*, void*) override {}
  void OnReserved2(void*, void*) override {}
  void OnSourceStatus(void* user, int32_t kind, const char* text) override;
  void OnReportData(void*, void*) override {}
  void OnRecordRanges(void*, int32_t, const int32_t*) override {}
  std::vector<StatusEvent> Events();
  size_t Count();

 private:
  std::mutex mutex_;
  std::vector<StatusEvent> events_;
};

// What a test keeps of a sample it took.
struct Taken {
  uint32_t timestamp;
  uint32_t flags;
  uint32_t avSeq;
  uint32_t size;
  bool hasInfo;
  QZMediaTrackInfo info;  // copied when the sample is a header
};

// Takes every sample the source has ready on `track` and appends it.
void Drain(IQZMediaSource* source, int32_t track, std::vector<Taken>* into);

}  // namespace qzhls_test
