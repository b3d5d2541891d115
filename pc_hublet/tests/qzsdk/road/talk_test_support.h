#pragma once
// What the talk-back tests share: WAV microphones and decoding by the
// ffmpeg program, the reports as a module of the driver window receives
// them, a stand-in of the player module's Speak, and the fixture that
// gives a CRecordLogic a WAV file as its microphone.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "QZNativeSDK.h"
#include "hublet/disp_event.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/window/record_logic.h"
#include "vexor/base/folders.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/win_types.h"

namespace talktest {

inline constexpr uint32_t kTalkWindow = 0x20051;
inline constexpr uint32_t kOtherWindow = 0x20052;

bool Ffmpeg(const std::string& arguments);
bool MakeWav(const std::string& path, double seconds, int rate = 8000);
bool FileExists(const std::string& path);
// Seconds of 8 kHz mono audio that the ffmpeg program decodes from ADTS
// AAC; -1 when it reports any error.
double DecodedSeconds(const std::string& aac, const vextest::TempDir& dir);

struct TalkReport {
  int id;
  int32_t value;
  DWORD threadId;
};

// The player module's side of the reports: what the driver window hands on.
class TalkReports : public CDispEvent {
 public:
  // Joins the driver window's modules (the manager is made first).
  TalkReports();
  ~TalkReports() override;
  int OnEvent(int eventId, void* data, void* extra) override;
  std::vector<TalkReport> Seen();
  std::vector<int32_t> ValuesOf(int id);
  // Pumps the GUI thread until `count` reports `id` came.
  bool WaitFor(int id, size_t count = 1);

 private:
  int Noted(void*, void*) { return 0; }
  std::mutex mutex_;
  std::vector<TalkReport> seen_;
};

// A stand-in of the player module's Speak for the talk-back component on
// its own: what it is handed is kept, and spoken through the facade on a
// known key when there is one.
class SpeakStandIn : public ITalkSpeaker {
 public:
  IQZNativeSDK* sdk = nullptr;
  DeviceChannel key;
  bool refuse = false;

  bool Speak(uint32_t window, const uint8_t* data, int32_t length) override;
  std::vector<std::pair<uint32_t, std::string>> Spoken();

 private:
  std::mutex mutex_;
  std::vector<std::pair<uint32_t, std::string>> spoken_;
};

class TalkBack : public ::testing::Test {
 protected:
  void SetUp() override { vexbase::EnsureFolder(dir_.File("program/localresources")); }

  // A logic whose microphone is the WAV file at `wav`.
  std::unique_ptr<CRecordLogic> LogicOver(const std::string& wav) {
    progress_ = std::make_shared<vexaudio::CaptureProgress>();
    auto progress = progress_;
    return std::make_unique<CRecordLogic>(
        speaker_, [wav, progress] { return vexaudio::CreateWavFileCapture(wav, progress); }, dir_.File("program/"));
  }
  // Starts the talk and waits until the whole file was recorded.
  void Record(CRecordLogic& logic) {
    ASSERT_EQ(logic.StartRecord(kTalkWindow), 1);
    ASSERT_TRUE(reports_.WaitFor(EV_TALK_START_IND));
    ASSERT_EQ(reports_.ValuesOf(EV_TALK_START_IND)[0], CRecordLogic::kCaptureStarted);
    ASSERT_TRUE(vextest::WaitUntil([&] { return progress_->Finished(); }, 30000));
  }
  // Records the whole file, sends it to the talk window and returns what
  // the module handed on.
  std::string TalkSent(CRecordLogic& logic) {
    Record(logic);
    EXPECT_EQ(logic.StopRecord(kTalkWindow, 1), 1);
    EXPECT_TRUE(reports_.WaitFor(EV_TALK_ENCODE_RESULT));
    EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_SendSuc});
    const auto spoken = speaker_.Spoken();
    EXPECT_EQ(spoken.size(), 1u);
    if (spoken.size() != 1) return "";
    EXPECT_EQ(spoken[0].first, kTalkWindow);
    return spoken[0].second;
  }
  std::string AlarmClip() const { return dir_.File("program/localresources/humanalarm.aac"); }

  vextest::TempDir dir_;
  TalkReports reports_;
  SpeakStandIn speaker_;
  std::shared_ptr<vexaudio::CaptureProgress> progress_;
};


}  // namespace talktest
