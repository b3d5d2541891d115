#include "mediakit/vex_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "vexor/testsupport/temp_dir.h"

namespace {

using VEX_Common_Player::vex_CEvent;

TEST(MediaKitEvent, WaitConsumesAnEarlierSet) {
  vex_CEvent event;
  EXPECT_EQ(0, event.Set());
  EXPECT_EQ(0, event.Wait());
}

TEST(MediaKitEvent, WaitBlocksUntilSetAndTheEventResetsItself) {
  vex_CEvent event;
  event.Set();
  event.Wait();  // consumes the signal
  std::atomic<int> woken{0};
  std::thread waiter([&] {
    event.Wait();
    ++woken;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(0, woken);
  event.Set();
  waiter.join();
  EXPECT_EQ(1, woken);
}

TEST(MediaKitEvent, ResetClearsAPendingSignal) {
  vex_CEvent event;
  event.Set();
  EXPECT_EQ(0, event.Reset());
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    event.Wait();
    woken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woken);
  event.Set();
  waiter.join();
  EXPECT_TRUE(woken);
}

}  // namespace
