// The feeder against the null sink on the manual clock: each 125 ms step of
// the clock is one notification, and each notification one half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mediakit/vex_event.h"
#include "render_fixture.h"

namespace {

class AudioRenderFeedTest : public AudioRenderFixture {
 protected:
  void StartPlaying() {
    OpenWithWindow();
    ASSERT_EQ(render_->Play(), 0);
    // Starting to play asks for the second half at once.
    ASSERT_TRUE(HalvesWritten(1));
  }

  bool HalvesWritten(uint32_t count) {
    return vextest::WaitUntil([this, count] { return tap_->Writes() >= count; }) && tap_->Writes() == count;
  }

  // One half of play: the feeder refills the half that has just played.
  bool PlayHalf() {
    const uint32_t before = tap_->Writes();
    clock_->AdvanceMs(125);
    return HalvesWritten(before + 1);
  }

  int32_t WriteBytes(uint8_t value, uint32_t length) {
    const std::vector<uint8_t> pcm(length, value);
    return render_->Write(pcm.data(), length);
  }

  // "value x count" runs, readable when a comparison fails.
  static std::string Runs(const std::vector<uint8_t>& bytes) {
    std::string runs;
    for (size_t i = 0; i < bytes.size();) {
      size_t end = i;
      while (end < bytes.size() && bytes[end] == bytes[i]) ++end;
      runs += std::to_string(bytes[i]) + "x" + std::to_string(end - i) + " ";
      i = end;
    }
    return runs;
  }

  static void Append(std::vector<uint8_t>* to, uint8_t value, uint32_t length) { to->insert(to->end(), length, value); }
};

TEST_F(AudioRenderFeedTest, EmptyOrShortQueuePlaysSilenceAndKeepsTheShortChunk) {
  StartPlaying();
  ASSERT_EQ(WriteBytes(0x11, kHalfBytes), 0);
  ASSERT_TRUE(PlayHalf());  // half 0 <- 0x11
  ASSERT_EQ(WriteBytes(0x22, kHalfBytes / 2), 0);
  ASSERT_TRUE(PlayHalf());  // half 1 <- silence: only half a half waits
  ASSERT_EQ(WriteBytes(0x33, kHalfBytes / 2), 0);
  ASSERT_TRUE(PlayHalf());  // half 0 <- 0x22 then 0x33
  ASSERT_TRUE(PlayHalf());  // half 1 <- silence: nothing waits
  ASSERT_TRUE(PlayHalf());

  std::vector<uint8_t> expected;
  Append(&expected, 0, kHalfBytes);  // the first half, silent since opening
  Append(&expected, 0, kHalfBytes);  // the second, filled at the start
  Append(&expected, 0x11, kHalfBytes);
  Append(&expected, 0, kHalfBytes);
  Append(&expected, 0x22, kHalfBytes / 2);
  Append(&expected, 0x33, kHalfBytes / 2);
  EXPECT_EQ(Runs(tap_->Consumed()), Runs(expected));
}

TEST_F(AudioRenderFeedTest, FullQueueRefusesUntilTheFeederTakesAHalf) {
  StartPlaying();
  ASSERT_EQ(WriteBytes(0x44, kHalfBytes), 0);
  EXPECT_EQ(WriteBytes(0x55, kHalfBytes), 1);
  EXPECT_EQ(WriteBytes(0x55, kHalfBytes), 1);
  ASSERT_TRUE(PlayHalf());
  EXPECT_EQ(WriteBytes(0x55, kHalfBytes), 0);
  EXPECT_EQ(WriteBytes(0x66, kHalfBytes), 1);
  ASSERT_TRUE(PlayHalf());
  ASSERT_TRUE(PlayHalf());
  ASSERT_TRUE(PlayHalf());

  std::vector<uint8_t> expected;
  Append(&expected, 0, 2 * kHalfBytes);
  Append(&expected, 0x44, kHalfBytes);
  Append(&expected, 0x55, kHalfBytes);
  EXPECT_EQ(Runs(tap_->Consumed()), Runs(expected));
}

// A writer the full queue refused waits on the room signal: the feeder's
// next step, which takes a half, sets it once; steps while nobody was
// refused leave it alone.
TEST_F(AudioRenderFeedTest, TheRoomSignalIsSetWhenTheFeederTakesAHalfAfterARefusal) {
  VEX_Common_Player::vex_CEvent room;
  ASSERT_EQ(render_->SetRoomSignal(&room), 0);
  StartPlaying();
  ASSERT_EQ(WriteBytes(0x44, kHalfBytes), 0);
  ASSERT_TRUE(PlayHalf());
  ASSERT_TRUE(PlayHalf());
  EXPECT_FALSE(room.WaitMs(0)) << "nobody was refused";
  ASSERT_EQ(WriteBytes(0x55, kHalfBytes), 0);
  ASSERT_EQ(WriteBytes(0x66, kHalfBytes), 1);
  EXPECT_FALSE(room.WaitMs(0)) << "no room came yet";
  ASSERT_TRUE(PlayHalf());
  EXPECT_TRUE(vextest::WaitUntil([&] { return room.WaitMs(0); }));
  EXPECT_EQ(WriteBytes(0x66, kHalfBytes), 0);
  ASSERT_TRUE(PlayHalf());
  ASSERT_TRUE(PlayHalf());
  EXPECT_FALSE(room.WaitMs(0)) << "set once a refusal";
}

// Closing or stopping ends a refused writer's wait too: it looks again and
// learns that the renderer is closed, or waits again for a play.
TEST_F(AudioRenderFeedTest, ARefusedWriterIsSignalledWhenTheRendererStopsOrCloses) {
  VEX_Common_Player::vex_CEvent room;
  ASSERT_EQ(render_->SetRoomSignal(&room), 0);
  StartPlaying();
  ASSERT_EQ(WriteBytes(0x44, kHalfBytes), 0);
  ASSERT_EQ(WriteBytes(0x55, kHalfBytes), 1);
  ASSERT_EQ(render_->Stop(), 0);
  EXPECT_TRUE(room.WaitMs(0));
  EXPECT_EQ(WriteBytes(0x55, kHalfBytes), 1);
  ASSERT_EQ(render_->Close(), 0);
  EXPECT_TRUE(room.WaitMs(0));
  EXPECT_EQ(WriteBytes(0x55, kHalfBytes), kAudioRenderClosed);
}

// A signal taken back is set no more, so its owner may let it go.
TEST_F(AudioRenderFeedTest, ATakenBackRoomSignalIsNotSet) {
  VEX_Common_Player::vex_CEvent room;
  ASSERT_EQ(render_->SetRoomSignal(&room), 0);
  StartPlaying();
  ASSERT_EQ(WriteBytes(0x44, kHalfBytes), 0);
  ASSERT_EQ(WriteBytes(0x55, kHalfBytes), 1);
  ASSERT_EQ(render_->SetRoomSignal(nullptr), 0);
  ASSERT_TRUE(PlayHalf());
  ASSERT_TRUE(PlayHalf());
  ASSERT_EQ(render_->Close(), 0);
  EXPECT_FALSE(room.WaitMs(0));
}

TEST_F(AudioRenderFeedTest, StopJoinsTheFeederAndPlayStartsAgainAtTheSecondHalf) {
  StartPlaying();
  ASSERT_TRUE(PlayHalf());
  ASSERT_EQ(render_->Stop(), 0);
  clock_->AdvanceMs(1000);
  EXPECT_EQ(render_->Stop(), 0);
  EXPECT_EQ(tap_->Writes(), 2u);

  ASSERT_EQ(WriteBytes(0x77, kHalfBytes), 0);
  ASSERT_EQ(render_->Play(), 0);
  ASSERT_TRUE(HalvesWritten(3));  // the second half <- 0x77 while the first plays
  ASSERT_TRUE(PlayHalf());
  ASSERT_TRUE(PlayHalf());
  std::vector<uint8_t> consumed = tap_->Consumed();
  // 125 ms of the first play, 250 ms of the second.
  ASSERT_EQ(consumed.size(), 3u * kHalfBytes);
  EXPECT_EQ(std::vector<uint8_t>(consumed.end() - kHalfBytes, consumed.end()), std::vector<uint8_t>(kHalfBytes, 0x77));
}

TEST_F(AudioRenderFeedTest, CloseWhilePlayingEndsTheFeederBeforeTheQueueGoes) {
  StartPlaying();
  ASSERT_EQ(render_->Close(), 0);
  clock_->AdvanceMs(1000);
  EXPECT_EQ(render_->Write("ab", 2), kAudioRenderClosed);
  EXPECT_EQ(tap_->Writes(), 1u);
  EXPECT_EQ(tap_->Consumed().size(), 0u);
}

TEST_F(AudioRenderFeedTest, ALateDeviceNotificationOnlyDelaysTheRefill) {
  tap_->SetNotificationDelayMs(100);
  OpenWithWindow();
  ASSERT_EQ(render_->Play(), 0);
  ASSERT_EQ(WriteBytes(0x11, kHalfBytes), 0);
  clock_->AdvanceMs(99);
  EXPECT_EQ(tap_->Writes(), 0u);
  clock_->AdvanceMs(1);
  ASSERT_TRUE(HalvesWritten(1));  // the start's notification, 100 ms late: half 1 <- 0x11
  clock_->AdvanceMs(125);
  ASSERT_TRUE(HalvesWritten(2));
  clock_->AdvanceMs(125);
  ASSERT_TRUE(HalvesWritten(3));
  std::vector<uint8_t> expected;
  Append(&expected, 0, kHalfBytes);
  Append(&expected, 0x11, kHalfBytes);
  Append(&expected, 0, 1600);  // the device is 100 ms into the next half
  EXPECT_EQ(Runs(tap_->Consumed()), Runs(expected));
}

// Eight fill steps a second print nothing: standard output stays the
// user's, however long a stream plays.
TEST_F(AudioRenderFeedTest, FeedingPrintsNothingOnStandardOutput) {
  vextest::TempDir folder;
  const std::string path = folder.File("stdout.txt");
  std::fflush(stdout);
  const int saved = dup(1);
  const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 1);
  close(file);
  StartPlaying();
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(WriteBytes(static_cast<uint8_t>(i + 1), kHalfBytes), 0);
    ASSERT_TRUE(PlayHalf());
  }
  ASSERT_EQ(render_->Stop(), 0);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(tap_->Writes(), 7u);
  EXPECT_EQ(vextest::ReadFile(path), "");
}

}  // namespace
