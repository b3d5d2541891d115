/*
 * Gives the player tests their inputs and their points of measurement. A source object travels as
 * the user pointer of a table of plain functions, and a player built on that table pulls its
 * samples through the forwarders here. Notices arrive on the player's side, are stored under a
 * mutex, and are polled by the waiting test. Pictures are judged by pixels read back from a
 * window, sound by a tap shared with the null sinks that a process-wide factory makes. Clips and
 * probes come from running ffmpeg and ffprobe in a shell, so both must be installed.
 */
#include "player_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "vexor/audio/audio_output.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/windows.h"

namespace playertest {

namespace {
// The pointer must have been stored as an IQZMediaSource*: a cast from void* adjusts nothing, so a
// pointer to a derived type could come back wrong. FillConfig's parameter type sees to that.
IQZMediaSource* SourceOf(void* user) { return static_cast<IQZMediaSource*>(user); }

int32_t GetSample(void* user, int32_t track, QZMediaSample* out) {
  return user ? SourceOf(user)->getSample(track, out) : VMS_E_INVALID_ARG;
}
int32_t Reserved(void* user, int32_t) { return user ? SourceOf(user)->reserved1() : VMS_E_INVALID_ARG; }
// The table speaks of unsigned values and the interface of signed ones; both are 32 bits wide, so
// the bits pass through unchanged.
int32_t GetBufferInfo(void* user, uint32_t* out) {
  return user ? SourceOf(user)->getBufferInfo(reinterpret_cast<int32_t*>(out)) : VMS_E_INVALID_ARG;
}
int32_t GetTrackTime(void* user, int32_t track, uint32_t* out) {
  return user ? SourceOf(user)->getTrackTime(track, reinterpret_cast<int32_t*>(out)) : VMS_E_INVALID_ARG;
}
int32_t GetTrackInfo(void* user, int32_t track, uint32_t* out) {
  return user ? SourceOf(user)->getTrackInfo(track, reinterpret_cast<int32_t*>(out)) : VMS_E_INVALID_ARG;
}
int32_t FlushTrack(void* user, int32_t track) { return user ? SourceOf(user)->flushTrack(track) : VMS_E_INVALID_ARG; }
int32_t SetParam(void* user, int32_t id, const void* value) {
  return user ? SourceOf(user)->setParam(id, value) : VMS_E_INVALID_ARG;
}
int32_t GetParam(void* user, int32_t id, int32_t* out) {
  return user ? SourceOf(user)->getParam(id, out) : VMS_E_INVALID_ARG;
}
// Zero could be a real clock reading, so the largest value stands for no start yet.
constexpr uint64_t kNotStarted = UINT64_MAX;

// A sink that notes when it is started: its tap learns of a start only from
// the feeder's later calls, which run in real time.
class StartNotingOutput final : public vexaudio::AudioOutput {
 public:
  StartNotingOutput(std::unique_ptr<vexaudio::AudioOutput> sink, std::shared_ptr<std::atomic<uint64_t>> lastStartMs)
      : sink_(std::move(sink)), lastStartMs_(std::move(lastStartMs)) {}
  bool Open(const vexaudio::AudioFormat& format, uint32_t periodBytes, uint32_t periods) override {
    return sink_->Open(format, periodBytes, periods);
  }
  void Close() override { sink_->Close(); }
  bool Play() override {
    // Read before the sink starts, so the noted time is never later than the start itself. It is
    // stored only on success: a failed start keeps the previous time.
    const uint64_t now = vexbase::Clock().MonotonicMs();
    const bool playing = sink_->Play();
    if (playing) lastStartMs_->store(now);
    return playing;
  }
  void Stop() override { sink_->Stop(); }
  bool WaitForPeriod(uint32_t timeoutMs) override { return sink_->WaitForPeriod(timeoutMs); }
  bool WriteAt(uint32_t offset, const void* data, uint32_t length) override {
    return sink_->WriteAt(offset, data, length);
  }
  void SetAttenuation(int32_t hundredthsDb) override { sink_->SetAttenuation(hundredthsDb); }
  int32_t Attenuation() override { return sink_->Attenuation(); }
  uint64_t PlayedBytes() override { return sink_->PlayedBytes(); }

 private:
  std::unique_ptr<vexaudio::AudioOutput> sink_;
  std::shared_ptr<std::atomic<uint64_t>> lastStartMs_;
};
}  // namespace

// A notice with the wrong user is counted and still recorded. The counter is atomic because it is
// raised outside the lock; null text becomes an empty string, since std::string cannot be built
// from null.
void NoticeLog::OnPlayerNotify(void* user, int32_t code, const char* text) {
  if (user != expectedUser) wrongUser.fetch_add(1);
  std::lock_guard<std::mutex> lock(mutex_);
  notices_.push_back({code, text ? text : ""});
}

std::vector<Notice> NoticeLog::Notices() {
  std::lock_guard<std::mutex> lock(mutex_);
  return notices_;
}

size_t NoticeLog::Count(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const Notice& notice : notices_) n += notice.code == code ? 1 : 0;
  return n;
}

std::string NoticeLog::FirstText(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Notice& notice : notices_) {
    if (notice.code == code) return notice.text;
  }
  return {};
}

// Works on the copy from Notices(), which takes the mutex itself; holding the lock here as well
// would deadlock.
std::string NoticeLog::Describe() {
  std::string text;
  for (const Notice& notice : Notices()) text += std::to_string(notice.code) + ":" + notice.text + " ";
  return text;
}

bool NoticeLog::WaitFor(int32_t code, size_t count, int timeoutMs) {
  return vextest::WaitUntil([&] { return Count(code) >= count; }, timeoutMs);
}

void FillConfig(MediaPlayerConfig* config, IQZMediaSource* source, IQZMediaPlayerCallback* callback, void* user,
                uint32_t type) {
  *config = MediaPlayerConfig{};
  config->type = type;
  config->callback = callback;
  config->callbackUser = user;
  config->sourceUser = source;
  // Filled by position, so the order must match the table's members. Some entries share a
  // signature, and swapping those would still compile.
  config->funcsStorage = {GetSample, Reserved, GetBufferInfo, GetTrackTime, GetTrackInfo, FlushTrack, SetParam, GetParam};
  // Points into the config itself: a copied config would still refer to the first one's table. It
  // also lets a test replace an entry of funcsStorage after this call.
  config->sourceFuncs = &config->funcsStorage;
}

HWND MakeVideoWindow(int width, int height) {
  return CreateWindowExW(0, L"Static", L"video", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

// Zero stands for a failed lock, a point outside the picture and a black pixel alike, so tests
// should look for colours well away from black.
uint32_t PixelAt(HWND window, int x, int y) {
  VexPixelBuffer buffer{};
  if (!VexLockWindowPixels(window, &buffer)) return 0;
  uint32_t pixel = 0;
  if (x >= 0 && y >= 0 && x < buffer.width && y < buffer.height && buffer.pixels) {
    // Rows are stepped by stride, which may exceed the width. With a stride of 1280 bytes a row is
    // 320 pixels, so (160, 120) is index 120 * 320 + 160 = 38560.
    pixel = buffer.pixels[static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4) + static_cast<size_t>(x)];
  }
  VexUnlockWindowPixels(window);
  return pixel;
}

// Each channel is compared by itself and the top byte is ignored. For 0x2060C0 with tolerance 24,
// a red of 56 passes (56 - 32 = 24) and 57 fails.
bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int got = static_cast<int>((pixel >> shift) & 0xFF);
    const int want = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(got - want) > tolerance) return false;
  }
  return true;
}

// Needs offset + 1 inside the buffer. The cast to 16 bits restores the sign before the magnitude
// is taken: bytes 00 FF give -256, hence 256.
int PcmLevel(const std::vector<uint8_t>& pcm, size_t offset) {
  return std::abs(static_cast<int16_t>(pcm[offset] | (pcm[offset + 1] << 8)));
}

CapturedAudio::CapturedAudio()
    : tap_(std::make_shared<vexaudio::NullSinkTap>()), lastStartMs_(std::make_shared<std::atomic<uint64_t>>(kNotStarted)) {
  // The factory captures shared copies, not this object, so a sink that outlives the capture still
  // has a valid tap and start time.
  auto tap = tap_;
  auto lastStart = lastStartMs_;
  vexaudio::SetAudioOutputFactory(
      [tap, lastStart] { return std::make_unique<StartNotingOutput>(vexaudio::CreateNullOutput(tap), lastStart); });
}

CapturedAudio::~CapturedAudio() { vexaudio::SetAudioOutputFactory({}); }

std::vector<uint8_t> CapturedAudio::Consumed() { return tap_->Consumed(); }

uint32_t CapturedAudio::Writes() { return tap_->Writes(); }

bool CapturedAudio::LastStartMs(uint64_t* atMs) {
  *atMs = lastStartMs_->load();
  return *atMs != kNotStarted;
}

size_t CapturedAudio::Sounding() {
  const std::vector<uint8_t> bytes = tap_->Consumed();
  size_t sounding = 0;
  // Counts bytes, two for each sample louder than 64, so 100 loud samples give 200. An odd last
  // byte is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) sounding += PcmLevel(bytes, i) > 64 ? 2 : 0;
  return sounding;
}

// The arguments reach the shell as they are, so the caller quotes them; the output path must hold
// no single quote.
bool Ffmpeg(const std::string& arguments, const std::string& output) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + output + "'";
  if (std::system(command.c_str()) != 0) return false;
  struct stat info {};
  return ::stat(output.c_str(), &info) == 0 && info.st_size > 0;
}

bool MakeColourClip(const std::string& path, uint32_t rgb, int width, int height, double seconds, int gop) {
  char arguments[512];
  // Both generated inputs are endless, and -t ends them. Without B-frames the pictures are stored
  // in the order they are shown.
  std::snprintf(arguments, sizeof arguments,
                "-f lavfi -i color=c=0x%06X:s=%dx%d:r=25 -f lavfi -i sine=frequency=440:sample_rate=8000 -t %.3f "
                "-c:v libx264 -g %d -bf 0 -pix_fmt yuv420p -c:a aac -b:a 24k -f mpegts",
                rgb, width, height, seconds, gop);
  return Ffmpeg(arguments, path);
}

bool MakeToneClip(const std::string& path, double seconds) {
  char arguments[256];
  std::snprintf(arguments, sizeof arguments,
                "-f lavfi -i sine=frequency=440:sample_rate=8000 -t %.3f -c:a libmp3lame -b:a 32k", seconds);
  return Ffmpeg(arguments, path);
}

bool ProbeSize(const std::string& path, int* width, int* height) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  // A file that cannot be read yet yields no numbers and so false, which lets callers poll until
  // it is complete.
  const int read = std::fscanf(pipe, "%d,%d", width, height);
  ::pclose(pipe);
  return read == 2;
}

std::vector<double> ProbeVideoPacketTimes(const std::string& path) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" + path + "'";
  std::vector<double> times;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return times;
  // Reading ends at the first entry that is not a number, so times after it are not returned.
  double time = 0;
  while (std::fscanf(pipe, "%lf", &time) == 1) times.push_back(time);
  ::pclose(pipe);
  return times;
}

}  // namespace playertest
