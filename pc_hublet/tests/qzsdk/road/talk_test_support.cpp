/*
 * Makes and decodes talk audio by running the ffmpeg program, and keeps what the talk-back
 * component reports and speaks. TalkReports stores each registered report as it arrives, and
 * WaitFor pumps until enough of them are stored. SpeakStandIn stores each chunk before it refuses
 * it or passes it to the facade. Both guard their lists with a mutex and return copies.
 */
#include "talk_test_support.h"

#include <sys/stat.h>

#include <cstdlib>

#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hub_test_support.h"

namespace talktest {

namespace {
// 8000 samples a second of 2 bytes each, mono, so 48000 decoded bytes are 3 seconds.
constexpr uint32_t kPcmBytesPerSecond = 16000;
}  // namespace

bool Ffmpeg(const std::string& arguments) {
  // -y overwrites a file left by an earlier call, and the error log level keeps stderr empty on
  // success, which DecodedSeconds relies on.
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + arguments;
  return std::system(command.c_str()) == 0;
}

bool MakeWav(const std::string& path, double seconds, int rate) {
  return Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                ":duration=" + std::to_string(seconds) + " -ac 1 -c:a pcm_s16le '" + path + "'");
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

double DecodedSeconds(const std::string& aac, const vextest::TempDir& dir) {
  vextest::WriteFile(dir.File("talk.aac"), aac);
  const bool decoded = Ffmpeg("-f aac -i '" + dir.File("talk.aac") + "' -f s16le -ac 1 -ar 8000 '" +
                              dir.File("talk.pcm") + "' 2> '" + dir.File("decode.log") + "'");
  // ffmpeg can exit with 0 after skipping damaged frames, so a non-empty log counts as failure
  // too.
  if (!decoded || !vextest::ReadFile(dir.File("decode.log")).empty()) return -1;
  return static_cast<double>(vextest::ReadFile(dir.File("talk.pcm")).size()) / kPcmBytesPerSecond;
}

TalkReports::TalkReports() {
  for (int id : {EV_TALK_START_IND, EV_TALK_ENCODE_RESULT, EV_TALK_SEND_RESULT}) RegisterEvent(id, &TalkReports::Noted);
  GetMainManager();
  CMsgDriverWnd::GetInstance()->AddModule(this);
}

TalkReports::~TalkReports() { CMsgDriverWnd::GetInstance()->RemoveModule(this); }

int TalkReports::OnEvent(int eventId, void* data, void* extra) {
  if (HasEvent(eventId)) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The pointer itself carries the report's value; it is never dereferenced.
    seen_.push_back({eventId, static_cast<int32_t>(reinterpret_cast<intptr_t>(data)), GetCurrentThreadId()});
  }
  return CDispEvent::OnEvent(eventId, data, extra);
}

std::vector<TalkReport> TalkReports::Seen() {
  std::lock_guard<std::mutex> guard(mutex_);
  return seen_;
}

std::vector<int32_t> TalkReports::ValuesOf(int id) {
  std::vector<int32_t> values;
  for (const TalkReport& report : Seen())
    if (report.id == id) values.push_back(report.value);
  return values;
}

bool TalkReports::WaitFor(int id, size_t count) {
  // Counts from construction on, so waiting for a second report of the same id needs a count of 2.
  return hubtest::PumpUntil([&] { return ValuesOf(id).size() >= count; }, 30000);
}

bool SpeakStandIn::Speak(uint32_t window, const uint8_t* data, int32_t length) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Kept before the refusal check, so a refused chunk still shows up in Spoken.
  spoken_.push_back({window, std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length))});
  if (refuse) return false;
  return !sdk || sdk->speak(&key, data, length);
}

std::vector<std::pair<uint32_t, std::string>> SpeakStandIn::Spoken() {
  std::lock_guard<std::mutex> guard(mutex_);
  return spoken_;
}

}  // namespace talktest
