#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

#include "vexor/audio/audio_output.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

// 8000 Hz mono 16-bit: 16 bytes a millisecond, a period of 2000 bytes is 125 ms.
constexpr vexaudio::AudioFormat kFormat{8000, 1, 16};
constexpr uint32_t kPeriodBytes = 2000;

class NullOutputTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> bytes(2 * kPeriodBytes);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
  }

  int TakeAll() {
    int taken = 0;
    while (output_->WaitForPeriod(0)) ++taken;
    return taken;
  }

  vextest::ScopedManualClock clock_;
  std::shared_ptr<vexaudio::NullSinkTap> tap_ = std::make_shared<vexaudio::NullSinkTap>();
  std::unique_ptr<vexaudio::AudioOutput> output_ = vexaudio::CreateNullOutput(tap_);
};

TEST_F(NullOutputTest, ConsumesTheLoopingBufferAtTheFormatsRate) {
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  const std::vector<uint8_t> pattern = Pattern();
  ASSERT_TRUE(output_->WriteAt(0, pattern.data(), static_cast<uint32_t>(pattern.size())));
  ASSERT_TRUE(output_->Play());

  clock_->AdvanceMs(100);
  EXPECT_EQ(output_->PlayedBytes(), 1600u);
  clock_->AdvanceMs(200);
  EXPECT_EQ(output_->PlayedBytes(), 4800u);

  std::vector<uint8_t> expected = pattern;
  expected.insert(expected.end(), pattern.begin(), pattern.begin() + 800);
  EXPECT_EQ(tap_->Consumed(), expected);
}

TEST_F(NullOutputTest, WhatPlaysBeforeAWriteIsTheOldContent) {
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output_->Play());
  clock_->AdvanceMs(125);
  const std::vector<uint8_t> ones(kPeriodBytes, 1);
  ASSERT_TRUE(output_->WriteAt(0, ones.data(), kPeriodBytes));
  clock_->AdvanceMs(250);
  EXPECT_EQ(output_->PlayedBytes(), 3u * kPeriodBytes);

  std::vector<uint8_t> expected(2 * kPeriodBytes, 0);
  expected.insert(expected.end(), ones.begin(), ones.end());
  EXPECT_EQ(tap_->Consumed(), expected);
}

TEST_F(NullOutputTest, NotificationsFollowThePeriodStarts) {
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output_->Play());
  struct Step {
    uint32_t advanceMs;
    int notifications;
  };
  // Starting counts as reaching offset 0; a taker late by many periods finds
  // one waiting per period, no more.
  const Step steps[] = {{0, 1}, {124, 0}, {1, 1}, {125, 1}, {1000, 2}, {125, 1}};
  for (const Step& step : steps) {
    clock_->AdvanceMs(step.advanceMs);
    EXPECT_EQ(TakeAll(), step.notifications) << "after " << step.advanceMs << " ms";
  }
  EXPECT_EQ(tap_->Notifications(), 6u);
}

TEST_F(NullOutputTest, DelayFaultMakesNotificationsLate) {
  tap_->SetNotificationDelayMs(50);
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output_->Play());
  EXPECT_EQ(TakeAll(), 0);
  clock_->AdvanceMs(50);
  EXPECT_EQ(TakeAll(), 1);
  clock_->AdvanceMs(124);
  EXPECT_EQ(TakeAll(), 0);
  clock_->AdvanceMs(1);
  EXPECT_EQ(TakeAll(), 1);
  EXPECT_EQ(output_->PlayedBytes(), 175u * 16u);
}

TEST_F(NullOutputTest, WaitTimesOutOnTheProcessClock) {
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output_->Play());
  ASSERT_EQ(TakeAll(), 1);
  // No period reaches the waiter for ten minutes of the clock: only the
  // time-out can end its wait.
  tap_->SetNotificationDelayMs(600'000);
  auto waiter = std::async(std::launch::async, [this] { return output_->WaitForPeriod(50); });
  // Four times the time-out in real time: only the process clock ends it.
  ASSERT_EQ(waiter.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The waiter reads its start on the process clock when its thread first
  // runs, which on a loaded machine can come after a move: move on until it
  // ends.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < giveUp) {
    clock_->AdvanceMs(60);
    ended = waiter.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
  }
  if (!ended) output_->Stop();  // lets the waiter go: a failure, not a hang
  ASSERT_TRUE(ended) << "the wait outlived 10 s of moves of the clock past its time-out";
  EXPECT_FALSE(waiter.get());
}

TEST_F(NullOutputTest, StopWakesAWaiterOnAFrozenClock) {
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output_->Play());
  ASSERT_EQ(TakeAll(), 1);
  auto waiter = std::async(std::launch::async, [this] { return output_->WaitForPeriod(200); });
  output_->Stop();
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(waiter.get());
  EXPECT_FALSE(output_->WaitForPeriod(200));
}

TEST_F(NullOutputTest, RefusesWhatDoesNotFit) {
  EXPECT_FALSE(output_->Play());
  EXPECT_FALSE(output_->Open(vexaudio::AudioFormat{}, kPeriodBytes, 2));
  EXPECT_FALSE(output_->Open(kFormat, 0, 2));
  tap_->SetRefuseOpen(true);
  EXPECT_FALSE(output_->Open(kFormat, kPeriodBytes, 2));
  tap_->SetRefuseOpen(false);
  ASSERT_TRUE(output_->Open(kFormat, kPeriodBytes, 2));
  const uint8_t byte = 7;
  EXPECT_TRUE(output_->WriteAt(2 * kPeriodBytes - 1, &byte, 1));
  EXPECT_FALSE(output_->WriteAt(2 * kPeriodBytes, &byte, 1));
  EXPECT_FALSE(output_->WriteAt(1, nullptr, 2 * kPeriodBytes));
  EXPECT_EQ(tap_->Writes(), 1u);
}

TEST(NullOutputClockTest, AWaitEndsWhenAnotherClockTakesThePlaceOfTheOneItStartedOn) {
  vextest::ScopedManualClock first;
  std::unique_ptr<vexaudio::AudioOutput> output =
      vexaudio::CreateNullOutput(std::make_shared<vexaudio::NullSinkTap>());
  ASSERT_TRUE(output->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output->Play());
  while (output->WaitForPeriod(0)) {
  }
  // The frozen first clock would keep this waiter for its whole minute; a
  // test that ends its clock meanwhile would leave it reading a clock that
  // is gone.
  std::future<bool> waited = std::async(std::launch::async, [&] { return output->WaitForPeriod(60'000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  vextest::ScopedManualClock second;
  const std::future_status status = waited.wait_for(std::chrono::seconds(10));
  output->Stop();
  EXPECT_EQ(status, std::future_status::ready) << "the wait kept to the clock it started on";
  EXPECT_FALSE(waited.get());
}

// Bytes the allocator has handed out and not had back, process-wide, the
// large blocks it maps on their own included.
int64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

TEST(NullOutputWithoutTap, PlaysForTenMinutesWithoutKeepingWhatItPlayed) {
  vextest::ScopedManualClock clock;
  std::unique_ptr<vexaudio::AudioOutput> output = vexaudio::CreateNullOutput();
  ASSERT_TRUE(output->Open(kFormat, kPeriodBytes, 2));
  ASSERT_TRUE(output->Play());
  constexpr uint64_t kMinutes = 10;
  constexpr uint32_t kStepMs = 125;
  const int64_t heapBefore = HeapInUse();
  int notifications = 0;
  for (uint64_t ms = 0; ms < kMinutes * 60'000; ms += kStepMs) {
    while (output->WaitForPeriod(0)) ++notifications;
    ASSERT_TRUE(output->WriteAt(0, nullptr, kPeriodBytes));
    clock->AdvanceMs(kStepMs);
  }
  const uint64_t bytesPlayed = kMinutes * 60 * kFormat.BytesPerSecond();
  EXPECT_EQ(output->PlayedBytes(), bytesPlayed);
  EXPECT_EQ(notifications, static_cast<int>(kMinutes * 60'000 / kStepMs));
  // A capture of the 9.6 MB played would show here; the sink's own buffer
  // and bookkeeping are a few kilobytes.
  EXPECT_LT(HeapInUse() - heapBefore, static_cast<int64_t>(bytesPlayed / 100));
}

}  // namespace
