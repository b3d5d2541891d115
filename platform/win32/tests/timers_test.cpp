/*
 * Checks SetTimer, KillTimer and GetTickCount against a clock that moves only when a test moves
 * it. Most tests set a timer on the fixture's window, advance the clock and count the WM_TIMER
 * messages its recorder saw. AdvanceClock also lets due timers be delivered, while AdvanceMs on
 * the clock moves the time alone, for tests that pump later or leave delivery to another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/win32/headless.h"

using namespace win32test;
using vexwin32::headless::AdvanceClock;
using vexwin32::headless::PumpUntilIdle;

namespace {

// The manual clock is a member, so it is in place before SetUp creates the window. TearDown
// destroys the window while the recorder it reports to still exists.
class Win32Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = CreateRecorder(&recorder_);
    // Creation sends messages of its own, and tests that look at everything recorded need to start
    // from an empty list.
    recorder_.Clear();
  }
  void TearDown() override { DestroyWindow(hwnd_); }
  size_t Ticks(UINT_PTR id) {
    size_t n = 0;
    for (auto& s : recorder_.Only(WM_TIMER)) n += s.wParam == id;
    return n;
  }
  vextest::ScopedManualClock clock_;
  Recorder recorder_;
  HWND hwnd_ = nullptr;
};

TEST_F(Win32Timers, ATimerTicksEveryPeriodOnTheManualClock) {
  ASSERT_EQ(SetTimer(hwnd_, 2984, 1000, nullptr), 2984u);
  AdvanceClock(*clock_, 999);
  EXPECT_EQ(Ticks(2984), 0u);
  AdvanceClock(*clock_, 1);
  EXPECT_EQ(Ticks(2984), 1u);
  AdvanceClock(*clock_, 1000);
  EXPECT_EQ(Ticks(2984), 2u);
}

// Set at 0 and again at 60, the timer is due at 160 and not at 100, so nothing has come at 120.
// The last call replaces the period with 500, so 100 ms later there is still no second tick.
TEST_F(Win32Timers, SettingAnExistingIdRestartsItsPeriod) {
  SetTimer(hwnd_, 2200, 100, nullptr);
  AdvanceClock(*clock_, 60);
  SetTimer(hwnd_, 2200, 100, nullptr);
  AdvanceClock(*clock_, 60);
  EXPECT_EQ(Ticks(2200), 0u) << "the first period must have been dropped";
  AdvanceClock(*clock_, 40);
  EXPECT_EQ(Ticks(2200), 1u);
  SetTimer(hwnd_, 2200, 500, nullptr);
  AdvanceClock(*clock_, 100);
  EXPECT_EQ(Ticks(2200), 1u) << "re-arming also takes the new period";
}

// A hundred periods pass in one step but give one tick. The next is due 10 ms after that moment,
// at 1010, so 1009 is still too early.
TEST_F(Win32Timers, ATimerThatFellBehindTicksOnceAndKeepsItsPeriodFromThen) {
  SetTimer(hwnd_, 7, 10, nullptr);
  AdvanceClock(*clock_, 1000);
  EXPECT_EQ(Ticks(7), 1u);
  AdvanceClock(*clock_, 9);
  EXPECT_EQ(Ticks(7), 1u);
  AdvanceClock(*clock_, 1);
  EXPECT_EQ(Ticks(7), 2u);
}

// The timer is already overdue when the two messages are posted, and still comes after them. The
// two periods that passed give a single WM_TIMER.
TEST_F(Win32Timers, TimerMessagesComeOnlyWhenNothingElseWaits) {
  SetTimer(hwnd_, 1, 10, nullptr);
  clock_->AdvanceMs(20);
  PostMessageW(hwnd_, WM_USER + 1, 0, 0);
  PostMessageW(hwnd_, WM_USER + 2, 0, 0);
  PumpUntilIdle();
  auto seen = recorder_.All();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_TIMER));
}

TEST_F(Win32Timers, KilledTimersStopAndUnknownOnesReportFalse) {
  SetTimer(hwnd_, 3, 10, nullptr);
  EXPECT_TRUE(KillTimer(hwnd_, 3));
  AdvanceClock(*clock_, 100);
  EXPECT_EQ(Ticks(3), 0u);
  EXPECT_FALSE(KillTimer(hwnd_, 3));
  EXPECT_FALSE(KillTimer(hwnd_, 99));
}

TEST_F(Win32Timers, ATimerSetFromAnotherThreadTicksOnTheOwnerThreadWithoutBlockingTheCaller) {
  GuiThread gui;
  Recorder recorder;
  HWND hwnd = nullptr;
  gui.Run([&] { hwnd = CreateRecorder(&recorder); });
  std::mutex gate;
  // Held by this thread to keep the GUI thread stuck inside a job. Once the inside flag is set,
  // the owner is known to be busy when SetTimer is called.
  gate.lock();
  std::atomic<bool> inside{false};
  std::thread blocker([&] {
    gui.Run([&] {
      inside = true;
      std::lock_guard wait(gate);
    });
  });
  while (!inside) std::this_thread::yield();
  EXPECT_EQ(SetTimer(hwnd, 2204, 1000, nullptr), 2204u);  // the owner is busy: must not wait for it
  clock_->AdvanceMs(1000);
  gate.unlock();
  blocker.join();
  // The owner thread handles its messages in real time, so the tick is waited for rather than
  // expected at once.
  ASSERT_TRUE(vextest::WaitUntil([&] { return !recorder.Only(WM_TIMER).empty(); }));
  EXPECT_EQ(recorder.Only(WM_TIMER)[0].threadId, gui.ThreadId());
  EXPECT_EQ(recorder.Only(WM_TIMER)[0].wParam, 2204u);
  gui.Run([&] { DestroyWindow(hwnd); });
}

std::atomic<int> g_procTicks{0};
void CountTick(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_procTicks;
}

// With no window and an id of 0, SetTimer picks the ids, which must differ. Both procedures run at
// 50, giving 2, and after the first timer is killed the next period adds just one.
TEST_F(Win32Timers, ThreadTimersGetTheirOwnIdsAndRunTheirProcedure) {
  g_procTicks = 0;
  const UINT_PTR first = SetTimer(nullptr, 0, 50, CountTick);
  const UINT_PTR second = SetTimer(nullptr, 0, 50, CountTick);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  AdvanceClock(*clock_, 50);
  EXPECT_EQ(g_procTicks, 2);
  EXPECT_TRUE(KillTimer(nullptr, first));
  AdvanceClock(*clock_, 50);
  EXPECT_EQ(g_procTicks, 3);
  KillTimer(nullptr, second);
}

TEST_F(Win32Timers, TheTickCountFollowsTheProcessClockAndWraps) {
  // This clock stands in for the fixture's until the test ends. It starts 5 ms before the largest
  // 32-bit value, so 10 ms later the count has passed zero and reads 4.
  vextest::ScopedManualClock nearWrap(0xFFFFFFFFull - 5);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 5);
  nearWrap->AdvanceMs(10);
  EXPECT_EQ(GetTickCount(), 4u);
}

}  // namespace
