// Talk-back end to end: WAV files made by the ffmpeg program stand in for
// the microphone; the talk's AAC goes through a stand-in of the player
// module's Speak that speaks through the facade on a known key, over
// libQZNetwork, to the simulator's stream server, whose reassembled bytes
// the ffmpeg program decodes. The reports reach a module of the driver
// window on the GUI thread (this test's thread).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "QZNativeSDK.h"
#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hub_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/record_logic.h"
#include "player_fixture.h"
#include "road_servers.h"
#include "vexor/base/folders.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

// Two different ids, so that a stop from a window that did not start the talk can be tested.
constexpr uint32_t kTalkWindow = 0x20051;
constexpr uint32_t kOtherWindow = 0x20052;
// 16-bit mono samples at 8000 Hz: 8000 times 2 bytes for each second.
constexpr uint32_t kPcmBytesPerSecond = 16000;

bool Ffmpeg(const std::string& arguments) {
  // -nostdin keeps ffmpeg off the test's own input, and -y replaces an existing file instead of
  // asking.
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + arguments;
  return std::system(command.c_str()) == 0;
}

bool MakeWav(const std::string& path, double seconds, int rate = 8000) {
  return Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                ":duration=" + std::to_string(seconds) + " -ac 1 -c:a pcm_s16le '" + path + "'");
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Seconds of 8 kHz mono audio that the ffmpeg program decodes from ADTS
// AAC; -1 when it reports any error.
double DecodedSeconds(const std::string& aac, const vextest::TempDir& dir) {
  vextest::WriteFile(dir.File("talk.aac"), aac);
  // The shell creates decode.log even when ffmpeg prints nothing, so an empty log means a decode
  // without complaints.
  const bool decoded = Ffmpeg("-f aac -i '" + dir.File("talk.aac") + "' -f s16le -ac 1 -ar 8000 '" +
                              dir.File("talk.pcm") + "' 2> '" + dir.File("decode.log") + "'");
  // The exit code alone is not enough, since ffmpeg can skip broken frames and still end with 0.
  if (!decoded || !vextest::ReadFile(dir.File("decode.log")).empty()) return -1;
  return static_cast<double>(vextest::ReadFile(dir.File("talk.pcm")).size()) / kPcmBytesPerSecond;
}

// One report as OnEvent saw it, with the thread it was delivered on.
struct TalkReport {
  int id;
  int32_t value;
  DWORD threadId;
};

// The player module's side of the reports: what the driver window hands on.
class TalkReports : public CDispEvent {
 public:
  TalkReports() {
    // OnEvent stores only registered ids, so a report missing from this list would never be seen
    // by WaitFor.
    for (int id : {EV_TALK_START_IND, EV_TALK_ENCODE_RESULT, EV_TALK_SEND_RESULT})
      RegisterEvent(id, &TalkReports::Noted);
    GetMainManager();
    CMsgDriverWnd::GetInstance()->AddModule(this);
  }
  // Leaves the driver window before the mutex and the list are destroyed, so no report can reach a
  // dead object.
  ~TalkReports() override { CMsgDriverWnd::GetInstance()->RemoveModule(this); }
  int OnEvent(int eventId, void* data, void* extra) override {
    if (HasEvent(eventId)) {
      std::lock_guard<std::mutex> guard(mutex_);
      // The value travels in the pointer itself, which is not dereferenced.
      seen_.push_back({eventId, static_cast<int32_t>(reinterpret_cast<intptr_t>(data)), GetCurrentThreadId()});
    }
    // The lock is already released here, so the base class dispatches without holding it.
    return CDispEvent::OnEvent(eventId, data, extra);
  }
  std::vector<TalkReport> Seen() {
    std::lock_guard<std::mutex> guard(mutex_);
    return seen_;
  }
  std::vector<int32_t> ValuesOf(int id) {
    std::vector<int32_t> values;
    // Works on the copy from Seen, so the lock is not held while filtering.
    for (const TalkReport& report : Seen())
      if (report.id == id) values.push_back(report.value);
    return values;
  }
  // Pumps the GUI thread until `count` reports `id` came.
  bool WaitFor(int id, size_t count = 1) {
    // The count covers the fixture's whole life: a test that has already had one such report must
    // ask for 2 to wait for the next.
    return hubtest::PumpUntil([&] { return ValuesOf(id).size() >= count; }, 30000);
  }

 private:
  // Needed only as the handler that RegisterEvent takes; the recording happens in OnEvent.
  int Noted(void*, void*) { return 0; }
  std::mutex mutex_;
  std::vector<TalkReport> seen_;
};

// The player module's Speak until it has one: what it is handed is kept,
// and spoken through the facade on a known key when there is one.
class SpeakStandIn : public ITalkSpeaker {
 public:
  // While this is null, Speak keeps the bytes and reports success without any network.
  IQZNativeSDK* sdk = nullptr;
  DeviceChannel key;
  bool refuse = false;

  bool Speak(uint32_t window, const uint8_t* data, int32_t length) override {
    // Held through the facade call as well, so Spoken waits until a running Speak has finished.
    std::lock_guard<std::mutex> guard(mutex_);
    // Copies the bytes, so they can be compared after the caller's buffer is gone, and does so
    // even when the send is refused.
    spoken_.push_back({window, std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length))});
    if (refuse) return false;
    return !sdk || sdk->speak(&key, data, length);
  }
  std::vector<std::pair<uint32_t, std::string>> Spoken() {
    std::lock_guard<std::mutex> guard(mutex_);
    return spoken_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<uint32_t, std::string>> spoken_;
};

class TalkBack : public ::testing::Test {
 protected:
  // The prepared clip is created in this folder by ffmpeg or mkfifo, and neither makes missing
  // folders.
  void SetUp() override { vexbase::EnsureFolder(dir_.File("program/localresources")); }

  // A logic whose microphone is the WAV file at `wav`.
  std::unique_ptr<CRecordLogic> LogicOver(const std::string& wav) {
    // Each logic gets fresh progress; with a shared one, a file finished earlier would let Record
    // return too soon.
    progress_ = std::make_shared<vexaudio::CaptureProgress>();
    // The lambda captures this local copy, so it shares ownership and does not depend on the
    // fixture's member, which a later call replaces.
    auto progress = progress_;
    return std::make_unique<CRecordLogic>(
        speaker_, [wav, progress] { return vexaudio::CreateWavFileCapture(wav, progress); }, dir_.File("program/"));
  }
  // Starts the talk and waits until the whole file was recorded.
  void Record(CRecordLogic& logic) {
    ASSERT_EQ(logic.StartRecord(kTalkWindow), 1);
    // In a second Record of the same test the earlier report already satisfies this wait, and the
    // new progress below is what shows the recording ran.
    ASSERT_TRUE(reports_.WaitFor(EV_TALK_START_IND));
    ASSERT_EQ(reports_.ValuesOf(EV_TALK_START_IND)[0], CRecordLogic::kCaptureStarted);
    ASSERT_TRUE(vextest::WaitUntil([&] { return progress_->Finished(); }, 30000));
  }
  // Records the whole file, sends it to the talk window and returns what
  // the module handed on.
  std::string TalkSent(CRecordLogic& logic) {
    Record(logic);
    // A second argument of 1 asks for the talk to be sent; 0 throws it away.
    EXPECT_EQ(logic.StopRecord(kTalkWindow, 1), 1);
    EXPECT_TRUE(reports_.WaitFor(EV_TALK_ENCODE_RESULT));
    EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_SendSuc});
    const auto spoken = speaker_.Spoken();
    EXPECT_EQ(spoken.size(), 1u);
    // A plain return, because the fatal ASSERT macros work only in functions returning void.
    if (spoken.size() != 1) return "";
    EXPECT_EQ(spoken[0].first, kTalkWindow);
    return spoken[0].second;
  }
  std::string AlarmClip() const { return dir_.File("program/localresources/humanalarm.aac"); }

  // Members are destroyed in reverse order, so the folder outlives the others. A logic is local to
  // its test body and is gone before all of them.
  vextest::TempDir dir_;
  TalkReports reports_;
  SpeakStandIn speaker_;
  std::shared_ptr<vexaudio::CaptureProgress> progress_;
};

// Ends a talk with the discard flag: the result is a stop, nothing is spoken and the temporary
// file goes away.
TEST_F(TalkBack, StopWithoutSendingSendsNothingAndLeavesNoFile) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 1.0));
  auto logic = LogicOver(dir_.File("talk.wav"));
  Record(*logic);
  EXPECT_TRUE(FileExists(CRecordLogic::TempRecordPath())) << "the capture is written in the user folder";
  // rfind with position 0 matches only at the start, so this checks that the path begins with the
  // user folder.
  EXPECT_EQ(CRecordLogic::TempRecordPath().rfind(GetUserFolder(), 0), 0u);
  EXPECT_EQ(logic->StartRecord(kTalkWindow), 1) << "a capture runs already";

  EXPECT_EQ(logic->StopRecord(kOtherWindow, 1), 1) << "another window's stop does nothing";
  EXPECT_TRUE(logic->Capturing());
  // The window that started the talk can end it, after the other window's stop left it running.
  ASSERT_EQ(logic->StopRecord(kTalkWindow, 0), 1);
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_ENCODE_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_StopSuc});
  EXPECT_TRUE(speaker_.Spoken().empty());
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath()));
  EXPECT_EQ(logic->StopRecord(0, 1), 1) << "no capture runs";
  // Delivery must be on the GUI thread, which is the thread running this test.
  for (const TalkReport& report : reports_.Seen()) EXPECT_EQ(report.threadId, GetCurrentThreadId());
}

TEST_F(TalkBack, ACaptureThatCannotStartReports2894AndStaysIdle) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 1.0));
  // The same tone at 16000 Hz instead of the default 8000, to be a microphone with the wrong
  // format.
  ASSERT_TRUE(MakeWav(dir_.File("wide.wav"), 1.0, 16000));
  struct Case {
    const char* name;
    std::string wav;
    bool blockTempFile;
    int32_t indication;
  };
  const Case cases[] = {
      {"no input device", dir_.File("missing.wav"), false, CRecordLogic::kNoInputDevice},
      {"the device refuses the format", dir_.File("wide.wav"), false, CRecordLogic::kOpenDeviceFailed},
      {"the temporary file cannot be made", dir_.File("talk.wav"), true, CRecordLogic::kTempFileFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports pile up over the three cases, so each case waits for one more than it found; the
    // second waits for 2.
    const size_t before = reports_.ValuesOf(EV_TALK_START_IND).size();
    const std::string temp = CRecordLogic::TempRecordPath();
    if (c.blockTempFile) {
      // Puts a folder where the temporary file should go. The file inside keeps it from being
      // removed as an empty folder.
      vexbase::EnsureFolder(temp + "/");
      vextest::WriteFile(temp + "/keep", "x");
    }
    auto logic = LogicOver(c.wav);
    ASSERT_EQ(logic->StartRecord(kTalkWindow), 1);
    ASSERT_TRUE(reports_.WaitFor(EV_TALK_START_IND, before + 1));
    EXPECT_EQ(reports_.ValuesOf(EV_TALK_START_IND).back(), c.indication);
    // The indication may arrive before the capture has wound down, so the idle state is waited
    // for.
    ASSERT_TRUE(hubtest::PumpUntil([&] { return !logic->Capturing(); }));
    EXPECT_EQ(logic->StopRecord(kTalkWindow, 1), 1);
    EXPECT_FALSE(logic->Sending()) << "nothing to send";
    // Tears the logic down first, so that a late encode report would be seen by the check below.
    logic.reset();
    EXPECT_TRUE(reports_.ValuesOf(EV_TALK_ENCODE_RESULT).empty());
    if (c.blockTempFile) {
      // The inner file goes first, because remove deletes only an empty folder; a leftover would
      // block later recordings.
      std::remove((temp + "/keep").c_str());
      std::remove(temp.c_str());
    }
  }
  EXPECT_TRUE(speaker_.Spoken().empty());
}

// Records from a 45 s file and checks both limits: the encoded size and the 40 s of sound.
TEST_F(TalkBack, ACaptureThatRunsOnIsCutAtItsLimitAndSentWhole) {
  ASSERT_TRUE(MakeWav(dir_.File("long.wav"), 45.0));
  auto logic = LogicOver(dir_.File("long.wav"));
  const std::string sent = TalkSent(*logic);
  EXPECT_LE(sent.size(), CRecordLogic::kSendBufferBytes);
  const double seconds = DecodedSeconds(sent, dir_);
  EXPECT_GT(seconds, 39.8);
  // An AAC frame holds 1024 samples, 0.128 s at 8000 Hz, so the margin of 0.4 s leaves room for
  // about three frames of encoder padding.
  EXPECT_LT(seconds, 40.4) << "40 s of PCM at most, and not the 45 s recorded";
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath()));
}

TEST_F(TalkBack, ARefusedSendIsReportedAsAFailure) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 1.0));
  speaker_.refuse = true;
  auto logic = LogicOver(dir_.File("talk.wav"));
  Record(*logic);
  // Window 0 ends the talk although kTalkWindow started it, unlike the id of another window.
  ASSERT_EQ(logic->StopRecord(0, 1), 1);
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_ENCODE_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_SendErr});
  // The recording is removed after a failed send too.
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath()));
}

// First sends with no clip on disk, then cancels a send that is still reading its clip.
TEST_F(TalkBack, ThePreparedClipIsMissingOrCancelled) {
  auto logic = LogicOver(dir_.File("unused.wav"));
  ASSERT_TRUE(logic->SendPreparedFile(kTalkWindow));
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_SEND_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_SEND_RESULT).back(), CRecordLogic::em_OpenFileErr);
  // A send still winding down would make the next SendPreparedFile return false.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !logic->Sending(); }));

  // The clip is a pipe: the send waits in its read until the test has
  // cancelled it and written the clip.
  ASSERT_EQ(mkfifo(AlarmClip().c_str(), 0600), 0);
  ASSERT_TRUE(logic->SendPreparedFile(kTalkWindow));
  EXPECT_FALSE(logic->SendPreparedFile(kOtherWindow)) << "one clip at a time";
  // Cancelled before a single byte is written, so the send cannot have finished on its own.
  logic->CancelPreparedFile();
  {
    // Opening a pipe for writing blocks until a reader has it open, so the send has reached its
    // read by then. Closing it at the end of the block gives that read its end of file.
    std::ofstream pipe(AlarmClip(), std::ios::binary);
    pipe << std::string(3000, '\x55');
  }
  // The missing clip gave the first report, so the cancelled one is the second.
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_SEND_RESULT, 2));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_SEND_RESULT).back(), CRecordLogic::em_StopSuc);
  EXPECT_TRUE(speaker_.Spoken().empty());
}

// Destroys the logic once while a send is under way and once during a talk that was never stopped.
// A destructor that joined its threads without serving their reports would hang in the first case.
TEST_F(TalkBack, TeardownJoinsEveryThreadWhileTheirReportsWaitForTheGuiThread) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 2.0));
  {
    auto logic = LogicOver(dir_.File("talk.wav"));
    Record(*logic);
    // Not pumped: the send's report waits for this thread, which then
    // tears the logic down.
    ASSERT_EQ(logic->StopRecord(kTalkWindow, 1), 1);
  }
  // No pumping between the teardown and this check, so the report must have been delivered inside
  // the destructor.
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT), std::vector<int32_t>{CRecordLogic::em_SendSuc})
      << "the report was served during the teardown";
  EXPECT_EQ(speaker_.Spoken().size(), 1u);
  {
    // Ends without StopRecord, so the destructor alone has to drop the recording.
    auto logic = LogicOver(dir_.File("talk.wav"));
    Record(*logic);
    EXPECT_TRUE(FileExists(CRecordLogic::TempRecordPath()));
  }
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath())) << "a talk ended by teardown is not kept";
  // Still the one report from the first block.
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_ENCODE_RESULT).size(), 1u) << "and not sent";
}

// A device channel of the simulator's stream server, reached through its
// entry servers, played live through the facade into a headless window.
class TalkToDevice : public TalkBack {
 protected:
  static constexpr int32_t kEntryConfigLoaded = 103;

  void SetUp() override {
    // Makes the clip folder that the prepared-clip test writes into.
    TalkBack::SetUp();
    std::string error;
    ASSERT_TRUE(servers_.Start(2000, true, &error)) << error;
    ASSERT_TRUE(CreateQZNativeSDKInstance(&sdk_));
    // Set before the entry list is given, so that the NetState event awaited below is not missed.
    sdk_->setCallback(&events_);
    sdk_->setLocalPath(dir_.path().c_str(), servers_.ListUrl().c_str());
    ASSERT_TRUE(events_.WaitFor(facadetest::EventKind::NetState, kEntryConfigLoaded)) << events_.Describe();
    window_ = playertest::MakeVideoWindow(160, 120);
    const PlayOption option{nullptr, 0, 1};
    ASSERT_TRUE(sdk_->startPlay(&key_, "bG9naW4=", window_, &option));
    ASSERT_TRUE(sdk_->playLive(&key_));
    ASSERT_TRUE(vextest::WaitUntil([&] { return !servers_.Stream().Logins().empty(); }, 30000))
        << "the live session logs in";
    // From here on Speak also sends through the facade; the key must be the one played live above.
    speaker_.sdk = sdk_;
    speaker_.key = key_;
  }
  // Also runs when an ASSERT in SetUp failed, so the instance and the window may still be null.
  // The window goes last, after the player that draws into it.
  void TearDown() override {
    if (sdk_) {
      sdk_->stopPlay(&key_);
      sdk_->setCallback(nullptr);
    }
    DestroyQZNativeSDKInstance(&sdk_);
    if (window_) DestroyWindow(window_);
  }
  // The talk the server reassembled, in sequence order, once it holds
  // `bytes` of it.
  std::string TalkReceived(size_t bytes) {
    std::string talk;
    // The wait's result is ignored: after 30 s the caller gets whatever has arrived, and its
    // comparison fails.
    vextest::WaitUntil(
        [&] {
          // Rebuilt on every poll. The map sorts by sequence number, and a record that repeats a
          // number replaces the earlier one instead of doubling its bytes.
          std::map<uint32_t, std::string> pieces;
          for (const cloudsim::stream::TalkRecord& record : servers_.Stream().Talk())
            if (!record.end) pieces[record.sequence].assign(record.data.begin(), record.data.end());
          talk.clear();
          for (const auto& piece : pieces) talk += piece.second;
          // At least, not exactly: surplus bytes are returned too, so the caller's comparison
          // shows them.
          return talk.size() >= bytes;
        },
        30000);
    return talk;
  }

  const DeviceChannel key_ = facadetest::RoadServers::Channel(facadetest::RoadServers::kLiveChannel);
  facadetest::RoadServers servers_;
  playertest::CapturedAudio audio_;
  facadetest::SdkEvents events_;
  IQZNativeSDK* sdk_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(TalkToDevice, AThreeSecondTalkReachesTheDeviceAsAacThatDecodesToThreeSeconds) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 3.0));
  auto logic = LogicOver(dir_.File("talk.wav"));
  const std::string sent = TalkSent(*logic);
  const std::string received = TalkReceived(sent.size());
  EXPECT_EQ(received, sent) << "the device got what the module handed on";
  // 7 bytes is the length of an ADTS header without a checksum.
  ASSERT_GE(received.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(received[0]), 0xFF) << "an ADTS frame";
  // With the 0xFF before it, this makes the twelve set bits that start each ADTS frame.
  EXPECT_EQ(static_cast<uint8_t>(received[1]) & 0xF0, 0xF0);
  const double seconds = DecodedSeconds(received, dir_);
  // 24000 samples fill 24 frames of 1024, which is 3.07 s; one extra frame from the encoder gives
  // 3.2 s, still inside the bounds.
  EXPECT_GT(seconds, 2.9);
  EXPECT_LT(seconds, 3.3);
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath())) << "removed after sending";
}

TEST_F(TalkToDevice, ThePreparedAlarmClipReachesTheDevice) {
  // Writes the clip to the path the logic reads from, as its program folder is the one under dir_.
  ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=sample_rate=8000:duration=2 -ac 1 -c:a aac -f adts '" + AlarmClip() + "'"));
  const std::string clip = vextest::ReadFile(AlarmClip());
  ASSERT_FALSE(clip.empty());
  // The WAV file is never made, since sending a prepared clip needs no microphone.
  auto logic = LogicOver(dir_.File("unused.wav"));
  ASSERT_TRUE(logic->SendPreparedFile(kTalkWindow));
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_SEND_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_SEND_RESULT), std::vector<int32_t>{CRecordLogic::em_SendSuc});
  // Compared byte for byte, so the clip must go out as it is on disk, without being encoded again.
  EXPECT_EQ(TalkReceived(clip.size()), clip);
}

}  // namespace
