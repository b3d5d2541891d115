/*
 * Checks how the process picks its audio back end. An explicit selection wins, then a value of
 * VEXOR_AUDIO_OUTPUT that is recognised, then the program's preference, with the null sink when
 * none of them speaks. Selection, preference, factory and variable belong to the process and
 * outlive a test, so each test puts back what it changed; EXPECT rather than ASSERT lets that
 * happen after a failure too.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vexor/audio/audio_output.h"

namespace {

TEST(OutputChoiceTest, NullSinkUnlessSdlIsAsked) {
  unsetenv("VEXOR_AUDIO_OUTPUT");
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Null);
  // An unrecognised name counts as no choice at all, so the default stands.
  setenv("VEXOR_AUDIO_OUTPUT", "pulse", 1);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Null);
  setenv("VEXOR_AUDIO_OUTPUT", "sdl", 1);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Sdl);
  vexaudio::SelectAudioOutput(vexaudio::OutputKind::Null);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Null);
  // Drops the selection; the variable still says "sdl" and takes effect again.
  vexaudio::SelectAudioOutput(vexaudio::OutputKind::FromEnvironment);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Sdl);
  unsetenv("VEXOR_AUDIO_OUTPUT");
}

TEST(OutputChoiceTest, AProgramsPreferenceYieldsToTheEnvironmentAndTheSelection) {
  unsetenv("VEXOR_AUDIO_OUTPUT");
  vexaudio::PreferAudioOutput(vexaudio::OutputKind::Desktop);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Desktop);
  // An unrecognised name falls through to the preference, here Desktop, not straight to the null
  // sink.
  setenv("VEXOR_AUDIO_OUTPUT", "pulse", 1);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Desktop);
  setenv("VEXOR_AUDIO_OUTPUT", "null", 1);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Null);
  setenv("VEXOR_AUDIO_OUTPUT", "sdl", 1);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Sdl);
  unsetenv("VEXOR_AUDIO_OUTPUT");
  vexaudio::SelectAudioOutput(vexaudio::OutputKind::Null);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Null);
  vexaudio::SelectAudioOutput(vexaudio::OutputKind::FromEnvironment);
  vexaudio::PreferAudioOutput(vexaudio::OutputKind::Null);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Null);
  setenv("VEXOR_AUDIO_OUTPUT", "desktop", 1);
  EXPECT_EQ(vexaudio::SelectedAudioOutput(), vexaudio::OutputKind::Desktop);
  unsetenv("VEXOR_AUDIO_OUTPUT");
}

TEST(OutputChoiceTest, AnInstalledFactoryHandsOutTheOutputs) {
  auto tap = std::make_shared<vexaudio::NullSinkTap>();
  tap->SetRefuseOpen(true);
  // The refusing tap marks the factory's outputs: the same Open succeeds below once the factory is
  // gone.
  vexaudio::SetAudioOutputFactory([tap] { return vexaudio::CreateNullOutput(tap); });
  EXPECT_FALSE(vexaudio::CreateAudioOutput()->Open(vexaudio::AudioFormat{8000, 1, 16}, 2000, 2));
  vexaudio::SetAudioOutputFactory(nullptr);
  EXPECT_TRUE(vexaudio::CreateAudioOutput()->Open(vexaudio::AudioFormat{8000, 1, 16}, 2000, 2));
}

}  // namespace
