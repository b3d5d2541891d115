/*
 * Checks which answers a renderer gives while closed, open, closed again and destroyed, using the
 * fixture's null sink and manual clock. A table of calls with their closed-state results is run
 * before the first open and again after Close. The other tests drive SetWindow, SetFormat, Open,
 * Play and Write directly, to pin which inputs keep the renderer closed, how much its queue takes
 * and what destroying it leaves behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace {

using AudioRenderStateTest = AudioRenderFixture;

// One renderer call with the answer expected while closed; the name labels a failing row.
struct Operation {
  std::string name;
  std::function<int32_t(IAudioRender*)> call;
  int32_t closedResult;
};

std::vector<Operation> Operations() {
  // The Write lambda captures this array by copy, so the bytes outlive this function along with
  // the returned table.
  const uint8_t pcm[4] = {};
  return {
      {"Play", [](IAudioRender* r) { return r->Play(); }, kAudioRenderClosed},
      {"Stop", [](IAudioRender* r) { return r->Stop(); }, kAudioRenderClosed},
      {"Write", [pcm](IAudioRender* r) { return r->Write(pcm, 4); }, kAudioRenderClosed},
      {"Reserved2", [](IAudioRender* r) { return r->Reserved2(); }, kAudioRenderClosed},
      {"Reserved3", [](IAudioRender* r) { return r->Reserved3(1); }, kAudioRenderClosed},
      {"Reserved4", [](IAudioRender* r) { return r->Reserved4(1); }, kAudioRenderClosed},
      {"Reserved6", [](IAudioRender* r) { return r->Reserved6(); }, kAudioRenderClosed},
      {"SetVolume", [](IAudioRender* r) { return r->SetVolume(50); }, kAudioRenderClosed},
      {"GetVolume", [](IAudioRender* r) { return r->GetVolume(); }, kAudioRenderClosed},
      {"Reserved1", [](IAudioRender* r) { return r->Reserved1(); }, 0},
      {"Reserved5", [](IAudioRender* r) { return r->Reserved5(1); }, 0},
      {"Reserved7", [](IAudioRender* r) { return r->Reserved7(); }, 0},
      {"Reserved8", [](IAudioRender* r) { return r->Reserved8(1); }, 2147483647},
      {"SetRoomSignal", [](IAudioRender* r) { return r->SetRoomSignal(nullptr); }, 0},
      {"Close", [](IAudioRender* r) { return r->Close(); }, 0},
  };
}

TEST_F(AudioRenderStateTest, ClosedRendererAnswers4096) {
  EXPECT_EQ(kAudioRenderClosed, 4096);
  for (const Operation& op : Operations()) EXPECT_EQ(op.call(render_), op.closedResult) << op.name;
  OpenWithWindow();
  ASSERT_EQ(render_->Close(), 0);
  // The table ends with Close, so this pass also shows that closing an already closed renderer
  // answers 0.
  for (const Operation& op : Operations()) EXPECT_EQ(op.call(render_), op.closedResult) << "after Close: " << op.name;
}

TEST_F(AudioRenderStateTest, WithoutAWindowTheFormatIsRefusedAndTheRendererStaysClosed) {
  EXPECT_EQ(render_->SetFormat(&kFormat), 1);
  EXPECT_EQ(render_->Play(), kAudioRenderClosed);
  EXPECT_EQ(render_->Open(), 1);
  ASSERT_EQ(render_->SetWindow(Window()), 0);
  // No second SetFormat is made here, so Open can only succeed with the format handed over before
  // there was a window.
  EXPECT_EQ(render_->Open(), 0);
  EXPECT_EQ(render_->Play(), 0);
}

TEST_F(AudioRenderStateTest, UnusableFormatsAndAMissingDeviceFail) {
  ASSERT_EQ(render_->SetWindow(Window()), 0);
  // In turn: an unsupported sample size, no rate, no channels, and a byte rate too large for 32
  // bits (4000000000 * 65535 * 2).
  const AudioRenderFormat refused[] = {{8000, 1, 24}, {0, 1, 16}, {8000, 0, 16}, {4000000000u, 65535, 16}};
  for (const AudioRenderFormat& format : refused) {
    EXPECT_EQ(render_->SetFormat(&format), 1) << format.sampleRate << " " << format.channels;
    EXPECT_EQ(render_->Play(), kAudioRenderClosed);
  }
  EXPECT_EQ(render_->SetFormat(nullptr), 1);
  // From here the format is usable and the window is set, so the refusing output is what makes
  // SetFormat fail.
  tap_->SetRefuseOpen(true);
  EXPECT_EQ(render_->SetFormat(&kFormat), 1);
  EXPECT_EQ(render_->Write("ab", 2), kAudioRenderClosed);
}

TEST_F(AudioRenderStateTest, QueueTakesChunksWholeAndIsNeverCompletelyFull) {
  OpenWithWindow();
  // Play is not called, so nothing drains the 4000-byte queue. Writing 4000 is refused, 3000 fits,
  // 1000 more would fill it exactly and is refused, 999 brings it to 3999, one more byte is
  // refused, and an empty write still succeeds.
  std::vector<uint8_t> pcm(2 * kHalfBytes, 5);
  const struct {
    uint32_t length;
    int32_t result;
  } writes[] = {{2 * kHalfBytes, 1}, {3000, 0}, {1000, 1}, {999, 0}, {1, 1}, {0, 0}};
  for (const auto& write : writes) EXPECT_EQ(render_->Write(pcm.data(), write.length), write.result) << write.length;
  EXPECT_EQ(render_->Write(nullptr, 4), 1);
}

TEST_F(AudioRenderStateTest, DestroyingJoinsAPlayingFeederOnAFrozenClock) {
  OpenWithWindow();
  ASSERT_EQ(render_->Play(), 0);
  // Waiting for a first write makes sure the feeder is running before the renderer is destroyed
  // under it.
  ASSERT_TRUE(vextest::WaitUntil([this] { return tap_->Writes() >= 1; }));
  EXPECT_TRUE(DestroyAudioRender(&render_));
  EXPECT_EQ(render_, nullptr);
  EXPECT_FALSE(DestroyAudioRender(&render_));
  // A made-up non-null pointer is enough, as creation has to refuse an occupied slot without using
  // what it points to.
  IAudioRender* existing = reinterpret_cast<IAudioRender*>(uintptr_t{1});
  EXPECT_FALSE(CreateAudioRender(&existing));
}

}  // namespace
