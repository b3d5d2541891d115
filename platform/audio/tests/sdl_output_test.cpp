// SDL2's back end on SDL's dummy driver, which pulls at real-time rate
// without any sound card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vexor/audio/audio_output.h"

namespace {

TEST(SdlOutputTest, PlaysOnTheDummyDriverAndStopsAtOnce) {
  // Set before the output is made, since SDL reads the variable when it initialises its audio.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto output = vexaudio::CreateSdlOutput();
  ASSERT_TRUE(output->Open(vexaudio::AudioFormat{8000, 1, 16}, 2000, 2));
  const std::vector<uint8_t> tone(4000, 0x20);
  ASSERT_TRUE(output->WriteAt(0, tone.data(), 4000));
  // The buffer holds 2 * 2000 = 4000 bytes; offset 1 plus 4000 would end one byte past it.
  EXPECT_FALSE(output->WriteAt(1, tone.data(), 4000));
  output->SetAttenuation(-602);
  EXPECT_EQ(output->Attenuation(), -602);

  ASSERT_TRUE(output->Play());
  EXPECT_TRUE(output->WaitForPeriod(5000));
  EXPECT_TRUE(output->WaitForPeriod(5000));
  // A lower bound only: the driver goes on pulling in real time between the wait and this read.
  EXPECT_GE(output->PlayedBytes(), 2000u);

  output->Stop();
  EXPECT_FALSE(output->WaitForPeriod(5000));
  output->Close();
  EXPECT_FALSE(output->Play());
}

TEST(SdlOutputTest, RefusesFormatsItCannotPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto output = vexaudio::CreateSdlOutput();
  // 3000 bytes are 1000 whole 3-byte frames, so the sample width is what gets refused, not the
  // period size.
  EXPECT_FALSE(output->Open(vexaudio::AudioFormat{8000, 1, 24}, 3000, 2));
  EXPECT_FALSE(output->Open(vexaudio::AudioFormat{0, 1, 16}, 2000, 2));
}

}  // namespace
