/*
 * Builds short test clips with ffmpeg and collects what a source under test reports and delivers.
 * The Make functions join synthetic inputs with codec options and return the result of Ffmpeg,
 * which runs the command through the shell. CallbackRecorder guards its events with a mutex
 * because the source's worker thread adds them while the test thread reads. Drain pulls samples on
 * the calling thread into a vector the caller owns.
 */
#include "media_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace qzhls_test {

namespace {
constexpr const char* kVideoInput = "-f lavfi -i testsrc2=size=64x64:rate=10";
constexpr const char* kAudioInput = "-f lavfi -i sine=frequency=440:sample_rate=8000";
// At 10 frames a second, -g 5 puts key frames at most half a second apart; without B-frames,
// decode order equals display order.
constexpr const char* kVideoCodec = "-c:v libx264 -g 5 -bf 0 -pix_fmt yuv420p";

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}
}  // namespace

bool Ffmpeg(const std::string& arguments, const std::string& output) {
  std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + output + "'";
  if (std::system(command.c_str()) != 0) return false;
  struct stat info {};
  // A zero exit code is not enough: a missing or empty output also counts as failure.
  return ::stat(output.c_str(), &info) == 0 && info.st_size > 0;
}

bool MakeTransportStream(const std::string& path, double seconds, double startSeconds, double audioDelaySeconds) {
  // -itsoffset acts on the input that follows it, so it must precede kAudioInput; 0.3 gives
  // "-itsoffset 0.300", while zero or less adds nothing.
  std::string audio = audioDelaySeconds > 0 ? "-itsoffset " + Number(audioDelaySeconds) + " " + kAudioInput
                                            : std::string(kAudioInput);
  return Ffmpeg(std::string(kVideoInput) + " " + audio + " -t " + Number(seconds) + " " + kVideoCodec +
                    " -c:a aac -b:a 24k -muxdelay 0 -muxpreload 0 -output_ts_offset " + Number(startSeconds) +
                    " -f mpegts",
                path);
}

bool MakeMp4(const std::string& path, double seconds) {
  return Ffmpeg(std::string(kVideoInput) + " " + kAudioInput + " -t " + Number(seconds) + " " + kVideoCodec +
                    " -c:a aac -b:a 24k -movflags +faststart",
                path);
}

bool MakeAudio(const std::string& path, double seconds) {
  std::string codec = "-c:a libmp3lame -b:a 32k";
  // The size check keeps size() - 4 from wrapping on short paths; an unmatched extension keeps the
  // MP3 options.
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".aac") == 0) codec = "-c:a aac -b:a 24k -f adts";
  if (path.size() > 5 && path.compare(path.size() - 5, 5, ".opus") == 0) codec = "-c:a libopus -b:a 16k -f ogg";
  return Ffmpeg(std::string(kAudioInput) + " -t " + Number(seconds) + " " + codec, path);
}

void CallbackRecorder::OnSourceStatus(void* user, int32_t kind, const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back({user, kind, text != nullptr ? text : ""});
}

std::vector<StatusEvent> CallbackRecorder::Events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

size_t CallbackRecorder::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_.size();
}

void Drain(IQZMediaSource* source, int32_t track, std::vector<Taken>* into) {
  QZMediaSample sample{};
  while (source->getSample(track, &sample) == 0) {
    Taken taken{sample.timestamp, sample.flags, sample.avSeq, sample.size, false, {}};
    if ((sample.flags & SAMPLE_FLAG_MEDIA_HEADER) != 0 && sample.trackInfo != nullptr) {
      taken.hasInfo = true;
      // Copied before the next getSample ends the pointer's validity; extraData and codecContext
      // inside the copy still point to memory the test does not own.
      taken.info = *sample.trackInfo;
    }
    into->push_back(taken);
  }
}

}  // namespace qzhls_test
