// The desktop output's choice between SDL2 and the null sink, with SDL's
// audio driver named through SDL_AUDIODRIVER: the dummy driver stands for a
// desktop with a sound device; an unknown driver and ALSA with an empty
// configuration (no card, and a driver that prints errors when a missing
// device is opened) stand for a machine without sound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "vexor/audio/audio_output.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr vexaudio::AudioFormat kDesktopFormat{8000, 1, 16};
constexpr uint32_t kDesktopPeriod = 2000;

// What the process writes on its standard error while this lives.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    dup2(file, 2);
    close(file);
  }
  ~StderrCapture() { Restore(); }
  std::string Text() {
    Restore();
    return vextest::ReadFile(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

struct NoDeviceCase {
  const char* name;
  const char* driver;
  bool emptyAlsaConfig;
};

void PrintTo(const NoDeviceCase& machine, std::ostream* out) { *out << machine.name; }

class DesktopOutputNoDeviceTest : public ::testing::TestWithParam<NoDeviceCase> {};

TEST_P(DesktopOutputNoDeviceTest, FallsBackQuietlyToTheNullSinkAndKeepsPlaying) {
  vextest::TempDir folder;
  setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
  if (GetParam().emptyAlsaConfig) {
    vextest::WriteFile(folder.File("alsa.conf"), "");
    setenv("ALSA_CONFIG_PATH", folder.File("alsa.conf").c_str(), 1);
  }
  auto tap = std::make_shared<vexaudio::NullSinkTap>();
  const std::vector<uint8_t> tone(2 * kDesktopPeriod, 0x30);
  std::string printed;
  {
    StderrCapture capture(folder.File("stderr.txt"));
    EXPECT_FALSE(vexaudio::DesktopHasAudioDevice());
    auto output = vexaudio::CreateDesktopOutput(tap);
    ASSERT_TRUE(output->Open(kDesktopFormat, kDesktopPeriod, 2));
    output->SetAttenuation(-602);
    EXPECT_EQ(output->Attenuation(), -602);
    ASSERT_TRUE(output->WriteAt(0, tone.data(), static_cast<uint32_t>(tone.size())));
    ASSERT_TRUE(output->Play());
    // The stream keeps its pace: the periods come round on the clock.
    EXPECT_TRUE(output->WaitForPeriod(5000));
    EXPECT_TRUE(output->WaitForPeriod(5000));
    EXPECT_GE(output->PlayedBytes(), kDesktopPeriod);
    output->Stop();
    EXPECT_FALSE(output->WaitForPeriod(5000));
    output->Close();
    EXPECT_FALSE(output->Play());
    printed = capture.Text();
  }
  EXPECT_EQ(printed, "");
  EXPECT_EQ(tap->Writes(), 1u);
  const std::vector<uint8_t> consumed = tap->Consumed();
  ASSERT_GE(consumed.size(), kDesktopPeriod);
  EXPECT_EQ(std::vector<uint8_t>(consumed.begin(), consumed.begin() + kDesktopPeriod),
            std::vector<uint8_t>(kDesktopPeriod, 0x30));
  unsetenv("ALSA_CONFIG_PATH");
}

INSTANTIATE_TEST_SUITE_P(Machines, DesktopOutputNoDeviceTest,
                         ::testing::Values(NoDeviceCase{"UnknownDriver", "no-such-driver", false},
                                           NoDeviceCase{"AlsaWithoutCard", "alsa", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopOutputTest, PlaysThroughSdlWhenTheDesktopHasADevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(vexaudio::DesktopHasAudioDevice());
  auto tap = std::make_shared<vexaudio::NullSinkTap>();
  auto output = vexaudio::CreateDesktopOutput(tap);
  ASSERT_TRUE(output->Open(kDesktopFormat, kDesktopPeriod, 2));
  const std::vector<uint8_t> tone(2 * kDesktopPeriod, 0x30);
  ASSERT_TRUE(output->WriteAt(0, tone.data(), static_cast<uint32_t>(tone.size())));
  ASSERT_TRUE(output->Play());
  EXPECT_TRUE(output->WaitForPeriod(5000));
  EXPECT_TRUE(output->WaitForPeriod(5000));
  EXPECT_GE(output->PlayedBytes(), kDesktopPeriod);
  output->Close();
  // The null sink never saw the stream: SDL played it.
  EXPECT_EQ(tap->Writes(), 0u);
  EXPECT_TRUE(tap->Consumed().empty());
}

// Many players open and close their sound at the same moment (a grid of
// cells starting together): each open still plays through SDL, and SDL's
// audio subsystem is never brought down under another thread's open.
TEST(DesktopOutputTest, OutputsOpenedAndClosedOnManyThreadsAtOnceAllPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  constexpr int kThreads = 12;
  constexpr int kOpens = 15;
  auto tap = std::make_shared<vexaudio::NullSinkTap>();
  std::atomic<int> played{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int n = 0; n < kOpens; ++n) {
        auto output = vexaudio::CreateDesktopOutput(tap);
        if (output->Open(kDesktopFormat, kDesktopPeriod, 2) && output->Play()) ++played;
        output->Close();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(played.load(), kThreads * kOpens);
  EXPECT_EQ(tap->Writes(), 0u) << "an open fell back to the null sink";
}

TEST(DesktopOutputTest, TheProcessKindMakesADesktopOutput) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  unsetenv("VEXOR_AUDIO_OUTPUT");
  vexaudio::PreferAudioOutput(vexaudio::OutputKind::Desktop);
  auto output = vexaudio::CreateAudioOutput();
  ASSERT_TRUE(output->Open(kDesktopFormat, kDesktopPeriod, 2));
  ASSERT_TRUE(output->Play());
  EXPECT_TRUE(output->WaitForPeriod(5000));
  output->Close();
  vexaudio::PreferAudioOutput(vexaudio::OutputKind::Null);
}

}  // namespace
