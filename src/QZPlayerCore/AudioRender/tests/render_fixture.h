#pragma once
// A renderer on a manual clock whose audio output is a null sink bound to
// the test's tap.
#include <gtest/gtest.h>

#include <memory>

#include "audiorender/IAudioRender.h"
#include "vexor/audio/audio_output.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

class AudioRenderFixture : public ::testing::Test {
 protected:
  // 8000 Hz mono 16-bit: halves of 2000 bytes (125 ms), a 4000-byte queue.
  static constexpr AudioRenderFormat kFormat{8000, 1, 16};
  static constexpr uint32_t kHalfBytes = 2000;

  void SetUp() override {
    vexaudio::SetAudioOutputFactory([tap = tap_] { return vexaudio::CreateNullOutput(tap); });
    ASSERT_TRUE(CreateAudioRender(&render_));
  }
  void TearDown() override {
    DestroyAudioRender(&render_);
    vexaudio::SetAudioOutputFactory(nullptr);
  }

  static HWND Window() { return reinterpret_cast<HWND>(uintptr_t{0x10001}); }

  void OpenWithWindow() {
    ASSERT_EQ(render_->SetWindow(Window()), 0);
    ASSERT_EQ(render_->SetFormat(&kFormat), 0);
  }

  vextest::ScopedManualClock clock_;
  std::shared_ptr<vexaudio::NullSinkTap> tap_ = std::make_shared<vexaudio::NullSinkTap>();
  IAudioRender* render_ = nullptr;
};
