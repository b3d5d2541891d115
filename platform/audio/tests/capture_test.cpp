// The capture back ends: WAV files made by the ffmpeg program, handed out
// whole and in order, and refused when they are not the PCM asked for; SDL2's
// capture on SDL's dummy driver, which records silence without a sound card.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "vexor/audio/audio_capture.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// 16000 bytes a second, so a block of kBlockBytes is 64 ms of sound.
const vexaudio::AudioFormat kTalkFormat{8000, 1, 16};
constexpr uint32_t kBlockBytes = 1024;

// Goes through the shell with the arguments unquoted, so the paths must hold no spaces. A missing
// ffmpeg gives a nonzero status and fails the calling test.
bool RunFfmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + arguments;
  return std::system(command.c_str()) == 0;
}

// A sink that keeps the bytes and the length of each call. The mutex is needed because the
// capture's thread appends while the test polls. The sink holds a pointer to this object, so a
// started capture must be closed before it goes out of scope.
class Recorded {
 public:
  vexaudio::CaptureSink Sink() {
    return [this](const uint8_t* data, uint32_t length) {
      std::lock_guard<std::mutex> guard(mutex_);
      bytes_.insert(bytes_.end(), data, data + length);
      blocks_.push_back(length);
    };
  }
  std::vector<uint8_t> Bytes() {
    std::lock_guard<std::mutex> guard(mutex_);
    return bytes_;
  }
  std::vector<uint32_t> Blocks() {
    std::lock_guard<std::mutex> guard(mutex_);
    return blocks_;
  }

 private:
  std::mutex mutex_;
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> blocks_;
};

TEST(WavCaptureTest, HandsOutTheWholeDataChunkInBlocks) {
  vextest::TempDir dir;
  const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1.3 -ac 1 ";
  ASSERT_TRUE(RunFfmpeg(tone + "-c:a pcm_s16le " + dir.File("tone.wav")));
  // The same tone without a header, which is what the data chunk of the WAV file must hold.
  ASSERT_TRUE(RunFfmpeg(tone + "-f s16le " + dir.File("tone.raw")));
  const std::string raw = vextest::ReadFile(dir.File("tone.raw"));
  // 1.3 s at 8000 samples a second and 2 bytes a sample.
  ASSERT_EQ(raw.size(), 20800u);

  auto progress = std::make_shared<vexaudio::CaptureProgress>();
  auto capture = vexaudio::CreateWavFileCapture(dir.File("tone.wav"), progress);
  EXPECT_EQ(capture->DeviceCount(), 1u);
  Recorded recorded;
  ASSERT_TRUE(capture->Open(kTalkFormat, kBlockBytes, recorded.Sink()));
  ASSERT_TRUE(capture->Start());
  // Waits for the end before Close, which would otherwise cut the hand-out short.
  ASSERT_TRUE(vextest::WaitUntil([&] { return progress->Finished(); }));
  capture->Close();
  // Close gave up the file, so a new Start needs a new Open.
  EXPECT_FALSE(capture->Start());

  const std::vector<uint8_t> bytes = recorded.Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), raw);
  EXPECT_EQ(progress->DeliveredBytes(), raw.size());
  const std::vector<uint32_t> blocks = recorded.Blocks();
  // 20 full blocks carry 20480 bytes and the last one the remaining 320.
  ASSERT_EQ(blocks.size(), 21u);
  EXPECT_EQ(blocks.front(), kBlockBytes);
  EXPECT_EQ(blocks.back(), 20800u % kBlockBytes);
}

TEST(WavCaptureTest, RefusesWhatIsNotTheAskedPcm) {
  vextest::TempDir dir;
  // Each of these three files differs from kTalkFormat in one point: the sample rate, the channel
  // count or the coding.
  ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=sample_rate=16000:duration=0.5 -ac 1 -c:a pcm_s16le " + dir.File("16k.wav")));
  ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=sample_rate=8000:duration=0.5 -ac 2 -c:a pcm_s16le " + dir.File("stereo.wav")));
  ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=sample_rate=8000:duration=0.5 -ac 1 -c:a pcm_alaw " + dir.File("alaw.wav")));
  const std::string whole = vextest::ReadFile(dir.File("16k.wav"));
  // 30 bytes end inside the format chunk: 12 of RIFF header, 8 of chunk header and 10 of its 16
  // bytes, so its size exceeds what the file has left.
  vextest::WriteFile(dir.File("cut.wav"), whole.substr(0, 30));
  vextest::WriteFile(dir.File("text.wav"), "not a wave file at all, only text");

  struct Case {
    const char* name;
    uint32_t devices;
  };
  // The files that exist count as a device even though Open refuses them; only the missing one
  // gives 0.
  const Case cases[] = {{"16k.wav", 1}, {"stereo.wav", 1}, {"alaw.wav", 1}, {"cut.wav", 1}, {"text.wav", 1},
                        {"missing.wav", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto capture = vexaudio::CreateWavFileCapture(dir.File(c.name));
    EXPECT_EQ(capture->DeviceCount(), c.devices);
    Recorded recorded;
    EXPECT_FALSE(capture->Open(kTalkFormat, kBlockBytes, recorded.Sink()));
    // A refused Open leaves no file behind, so there is nothing to start.
    EXPECT_FALSE(capture->Start());
  }
}

TEST(WavCaptureTest, CloseEndsAHandOutAtOnce) {
  vextest::TempDir dir;
  ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=sample_rate=8000:duration=20 -ac 1 -c:a pcm_s16le " + dir.File("long.wav")));
  auto progress = std::make_shared<vexaudio::CaptureProgress>();
  auto capture = vexaudio::CreateWavFileCapture(dir.File("long.wav"), progress);
  std::atomic<bool> closed{false};
  std::atomic<int> lateCalls{0};
  std::atomic<int> calls{0};
  // A slow sink (a millisecond a block of one sample, 160 s for the file):
  // the hand-out is still under way when Close comes, however late a loaded
  // machine lets the test see the first blocks.
  ASSERT_TRUE(capture->Open(kTalkFormat, 2, [&](const uint8_t*, uint32_t) {
    // closed is set only after Close has returned, so a call that sees it came too late.
    if (closed) ++lateCalls;
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  ASSERT_TRUE(capture->Start());
  // Makes sure the reader is in the middle of the file, not still starting, when Close comes.
  ASSERT_TRUE(vextest::WaitUntil([&] { return calls > 10; }));
  capture->Close();
  closed = true;
  EXPECT_EQ(lateCalls.load(), 0);
  // Only a hand-out that was not stopped reports its end.
  EXPECT_FALSE(progress->Finished());
}

TEST(SdlCaptureTest, RecordsFromTheDummyDriverUntilClosed) {
  // Must be set before the first SDL call, as SDL reads the variable when the audio subsystem
  // comes up.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto capture = vexaudio::CreateSdlCapture();
  EXPECT_GE(capture->DeviceCount(), 1u);
  Recorded recorded;
  EXPECT_FALSE(capture->Open(kTalkFormat, 1023, recorded.Sink())) << "a block of whole samples only";
  ASSERT_TRUE(capture->Open(kTalkFormat, kBlockBytes, recorded.Sink()));
  ASSERT_TRUE(capture->Start());
  // Three blocks are about 192 ms of recording, enough to show that the callback keeps coming.
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorded.Blocks().size() >= 3; }));
  capture->Close();
  // Counted after Close, so the later comparison shows whether a callback still arrived.
  const size_t blocks = recorded.Blocks().size();
  // SDL is asked for 512 frames a callback, which is exactly one block, so no short pieces are
  // expected.
  for (uint32_t length : recorded.Blocks()) EXPECT_EQ(length, kBlockBytes);
  EXPECT_EQ(recorded.Blocks().size(), blocks) << "nothing after Close";
  EXPECT_FALSE(capture->Start());
}

TEST(CaptureChoiceTest, TheEnvironmentNamesTheFileOrNoDevice) {
  vextest::TempDir dir;
  ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=sample_rate=8000:duration=0.2 -ac 1 -c:a pcm_s16le " + dir.File("a.wav")));
  // Both variables are cleared first, so the settings of the shell that runs the test cannot
  // decide the result.
  unsetenv("VEXOR_AUDIO_CAPTURE");
  unsetenv("VEXOR_AUDIO_CAPTURE_FILE");
  EXPECT_EQ(vexaudio::CreateAudioCapture()->DeviceCount(), 0u);
  setenv("VEXOR_AUDIO_CAPTURE_FILE", dir.File("a.wav").c_str(), 1);
  auto capture = vexaudio::CreateAudioCapture();
  EXPECT_EQ(capture->DeviceCount(), 1u);
  Recorded recorded;
  EXPECT_TRUE(capture->Open(kTalkFormat, kBlockBytes, recorded.Sink()));
  capture->Close();
  // Removed again so that later tests in the same process do not pick up a file whose folder is
  // gone.
  unsetenv("VEXOR_AUDIO_CAPTURE_FILE");
}

}  // namespace
