// The platform's alarm sound output: a PCM WAV file is played to its end
// through the process's audio output (here null sinks on the manual clock,
// whose tap keeps every byte the device played); anything else is refused
// without a sound.
#include <gtest/gtest.h>

#include <vexor/audio/audio_output.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modules/qzsdk/features/alarm_sound_output.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

void PutLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM file of `samples` (with an unknown chunk before the
// data, which a reader must step over).
std::string PcmWav(const std::vector<uint8_t>& samples, uint32_t rate) {
  std::string fmt, out;
  PutLittle(fmt, 1, 2);  // PCM
  PutLittle(fmt, 1, 2);
  PutLittle(fmt, rate, 4);
  PutLittle(fmt, rate * 2, 4);
  PutLittle(fmt, 2, 2);
  PutLittle(fmt, 16, 2);
  std::string body = "WAVEfmt ";
  PutLittle(body, static_cast<uint32_t>(fmt.size()), 4);
  body += fmt;
  body += "LIST";
  PutLittle(body, 3, 4);
  body += std::string("abc") + '\0';
  body += "data";
  PutLittle(body, static_cast<uint32_t>(samples.size()), 4);
  body.append(samples.begin(), samples.end());
  out = "RIFF";
  PutLittle(out, static_cast<uint32_t>(body.size()), 4);
  return out + body;
}

class AlarmSoundOutputTest : public ::testing::Test {
 protected:
  AlarmSoundOutputTest() : tap_(std::make_shared<vexaudio::NullSinkTap>()) {
    vexaudio::SetAudioOutputFactory([tap = tap_] { return vexaudio::CreateNullOutput(tap); });
  }
  ~AlarmSoundOutputTest() override { vexaudio::SetAudioOutputFactory(nullptr); }

  // Plays on a thread of its own while the clock moves on in steps.
  bool PlayWithClock(const std::string& path) {
    std::atomic<bool> done{false};
    bool played = false;
    std::thread player([&] {
      played = CreatePlatformSoundOutput()->PlayFile(path);
      done = true;
    });
    for (int step = 0; step < 2000 && !done; ++step) {
      clock_->AdvanceMs(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    clock_->ReleaseSleepers();
    player.join();
    return played;
  }

  vextest::ScopedManualClock clock_;
  std::shared_ptr<vexaudio::NullSinkTap> tap_;
  vextest::TempDir temp_;
};

TEST_F(AlarmSoundOutputTest, APcmFileIsPlayedWholeBeforeTheCallReturns) {
  std::vector<uint8_t> samples(8000);  // a quarter second at 16 kHz
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::string path = temp_.File("bell.wav");
  vextest::WriteFile(path, PcmWav(samples, 16000));

  ASSERT_TRUE(PlayWithClock(path));
  const std::vector<uint8_t> consumed = tap_->Consumed();
  ASSERT_GE(consumed.size(), samples.size());
  EXPECT_EQ(std::vector<uint8_t>(consumed.begin(), consumed.begin() + static_cast<std::ptrdiff_t>(samples.size())),
            samples);
}

TEST_F(AlarmSoundOutputTest, AFileThatIsNoPcmWavOrIsCutShortIsRefusedSilently) {
  std::vector<uint8_t> samples(400, 9);
  std::string cut = PcmWav(samples, 8000);
  cut.resize(cut.size() - 100);
  std::string compressed = PcmWav(samples, 8000);
  compressed[20] = 2;  // not PCM
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"text.wav", "not a sound"}, {"cut.wav", cut}, {"adpcm.wav", compressed}};
  for (const Case& c : cases) {
    vextest::WriteFile(temp_.File(c.name), c.bytes);
    EXPECT_FALSE(CreatePlatformSoundOutput()->PlayFile(temp_.File(c.name))) << c.name;
  }
  EXPECT_FALSE(CreatePlatformSoundOutput()->PlayFile(temp_.File("missing.wav")));
  EXPECT_TRUE(tap_->Consumed().empty());
}

}  // namespace

namespace {

// Half a second of the chime's 16-bit mono samples at 22050 Hz.
constexpr size_t kHalfSecondOfChime = 22050;

TEST_F(AlarmSoundOutputTest, TheSystemStartSoundStartsAtOnceAndPlaysAChime) {
  std::unique_ptr<IAlarmSoundOutput> output = CreatePlatformSoundOutput();
  ASSERT_TRUE(output->StartSystemSound()) << "started before the clock moved";
  // The output's end waits for the chime, which plays as the clock moves.
  std::atomic<bool> ended{false};
  std::thread closer([&] {
    output.reset();
    ended = true;
  });
  for (int step = 0; step < 2000 && !ended; ++step) {
    clock_->AdvanceMs(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  clock_->ReleaseSleepers();
  closer.join();
  const std::vector<uint8_t> consumed = tap_->Consumed();
  ASSERT_GE(consumed.size(), kHalfSecondOfChime);
  EXPECT_TRUE(std::any_of(consumed.begin(), consumed.end(), [](uint8_t byte) { return byte != 0; }))
      << "a sound, not silence";
}

}  // namespace
