/*
 * Tests the driver window, which carries worker events and timer ticks to the modules registered
 * for them on the GUI thread. Probe modules join the driver and record each call; the tests then
 * send from a worker thread or move a manual clock. The driver window is reached through global
 * functions and outlives a single test, so the timer tests kill their timers at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <vexor/base/clock.h>
#include <vexor/win32/headless.h>

#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

using hubtest::DriverWindow;
using hubtest::JoinDriver;
using hubtest::ProbeModule;
using hubtest::PumpUntil;

class HubletDriverTimers : public ::testing::Test {
 protected:
  // Ticks that fall due have reached the modules by the time this returns, so the tests check the
  // probes without pumping.
  void Advance(uint64_t ms) { vexwin32::headless::AdvanceClock(*clock_, ms); }
  vextest::ScopedManualClock clock_;
};

TEST(HubletDriverWindow, IsAHiddenStaticWindowOfTheThreadThatCreatedTheManager) {
  ASSERT_NE(GetMainManager(), nullptr);
  HWND window = FindWindowW(L"Static", L"MsgDriver");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, DriverWindow());
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_EQ(GetParent(window), nullptr);
}

TEST(HubletDriverWindow, ModulesAreRegisteredInTheFixedOrder) {
  ASSERT_NE(GetMainManager(), nullptr);
  CMsgDriverWnd* driver = CMsgDriverWnd::GetInstance();
  ASSERT_EQ(driver->ModuleCount(), 6u);
  CDispEvent* expected[] = {GetConfigPtr(), GetMainPtr(), GetLoginPtr(), GetDevicePtr(), GetQzSdkPtr(), GetStreamPtr()};
  // Position matters as well as presence: a module registered in another place fails here even
  // though the count is still 6.
  for (size_t i = 0; i < 6; ++i) {
    ASSERT_NE(expected[i], nullptr) << i;
    EXPECT_EQ(driver->ModuleAt(i), expected[i]) << "position " << i;
  }
}

TEST(HubletDriverWindow, OtherMessagesReachTheClassProcedure) {
  ASSERT_NE(GetMainManager(), nullptr);
  // Setting the text is done by the window class's own procedure. If the driver swallowed messages
  // it does not know, the old title would remain.
  ASSERT_TRUE(SetWindowTextW(DriverWindow(), L"renamed"));
  wchar_t text[32] = {};
  GetWindowTextW(DriverWindow(), text, 32);
  EXPECT_STREQ(text, L"renamed");
}

TEST(HubletDriverWindow, WorkerEventsRunSynchronouslyOnTheGuiThreadWithTheSendersData) {
  ProbeModule talk({EV_TALK_START_IND, EV_TALK_SEND_RESULT});
  ProbeModule update({2981});
  JoinDriver(&talk);
  JoinDriver(&update);
  std::vector<int> values;
  // Copies the value during the call, since the pointer leads to a local variable of the sending
  // thread.
  auto readValue = [&](int, void* data, void*) { values.push_back(*static_cast<int*>(data)); };
  talk.inspect = readValue;
  update.inspect = readValue;
  std::atomic<int> sent{0};
  std::atomic<size_t> seenWhenReturned{99};
  std::thread worker([&] {
    int code = 17;  // the sender's own data, valid only while it waits
    SendMessageW(DriverWindow(), WM_HUB_TALK_EVENT, EV_TALK_START_IND, reinterpret_cast<LPARAM>(&code));
    seenWhenReturned = talk.Calls().size();
    // The same variable is reused, so a late read of the first event would find 23 or 5. The
    // expected 17 and 23 show that each value was read before its send returned.
    code = 23;
    SendMessageW(DriverWindow(), WM_HUB_UPDATE_EVENT, 2981, reinterpret_cast<LPARAM>(&code));
    code = 5;
    SendMessageW(DriverWindow(), WM_HUB_TALK_EVENT, 2895, reinterpret_cast<LPARAM>(&code));  // nobody's event
    sent = 1;
  });
  // The worker's sends finish only while this thread pumps, so the join has to come after this
  // wait.
  ASSERT_TRUE(PumpUntil([&] { return sent.load() == 1; }));
  worker.join();
  EXPECT_EQ(seenWhenReturned.load(), 1u) << "the sender waited until the event had run";
  EXPECT_EQ(values, (std::vector<int>{17, 23}));
  EXPECT_EQ(talk.Calls()[0].threadId, GetCurrentThreadId());
  EXPECT_EQ(update.Ids(), (std::vector<int>{2981}));
}

TEST_F(HubletDriverTimers, TicksReachEveryModuleThatRegisteredTheTimer) {
  ProbeModule rotate({TIMER_ROTATE_POLL});
  // Shares one timer with the first probe and holds a second alone, which shows that a tick goes
  // to every module registered for it and not just to the first.
  ProbeModule both({TIMER_ROTATE_POLL, TIMER_GROUP_POLL});
  JoinDriver(&rotate);
  JoinDriver(&both);
  ASSERT_NE(SetTimer(DriverWindow(), TIMER_ROTATE_POLL, 5000, nullptr), 0u);
  ASSERT_NE(SetTimer(DriverWindow(), TIMER_GROUP_POLL, 1000, nullptr), 0u);
  ASSERT_NE(SetTimer(DriverWindow(), 3100, 1000, nullptr), 0u);  // a play window's timer: no module holds it
  // One advance for each group-poll period gives four ticks. The 999 after them brings the clock
  // to 4999, one millisecond short of the rotate timer's 5000.
  for (int second = 0; second < 4; ++second) Advance(1000);
  Advance(999);
  EXPECT_TRUE(rotate.Calls().empty());
  EXPECT_EQ(both.Ids().size(), 4u) << "four group-poll ticks";
  // At 5000 both timers are due: the first rotate tick and the fifth group-poll tick.
  Advance(1);
  EXPECT_EQ(rotate.Ids(), (std::vector<int>{TIMER_ROTATE_POLL}));
  auto bothIds = both.Ids();
  EXPECT_EQ(std::count(bothIds.begin(), bothIds.end(), TIMER_ROTATE_POLL), 1);
  EXPECT_EQ(std::count(bothIds.begin(), bothIds.end(), TIMER_GROUP_POLL), 5);
  for (const auto& call : both.Calls()) {
    // A tick carries no data, unlike a worker's event, so a handler shared by both must expect a
    // null pointer.
    EXPECT_EQ(call.data, nullptr);
    EXPECT_NE(call.id, 3100);
  }
  KillTimer(DriverWindow(), TIMER_ROTATE_POLL);
  KillTimer(DriverWindow(), TIMER_GROUP_POLL);
  KillTimer(DriverWindow(), 3100);
}

TEST_F(HubletDriverTimers, TheMainModuleStartsTheKeepAliveTimerEverySixtySeconds) {
  ProbeModule watch({TIMER_LOGIN_ACTIVE});
  JoinDriver(&watch);
  GetMainPtr()->StartLoginActiveTimer();
  Advance(59999);
  EXPECT_TRUE(watch.Calls().empty());
  Advance(1);
  EXPECT_EQ(watch.Calls().size(), 1u);
  GetMainPtr()->StartLoginActiveTimer();  // restarting re-arms it
  Advance(30000);
  // Restarted halfway, at 30000. The next 59999 bring the time since the earlier start to 89999,
  // well past 60000, yet no tick comes, so the restart began a full new period.
  GetMainPtr()->StartLoginActiveTimer();
  Advance(59999);
  EXPECT_EQ(watch.Calls().size(), 1u);
  Advance(1);
  EXPECT_EQ(watch.Calls().size(), 2u);
  EXPECT_TRUE(GetMainPtr()->HasEvent(TIMER_LOGIN_ACTIVE)) << "the main module handles the tick itself";
  // The timer belongs to the shared driver window and would go on ticking in later tests.
  KillTimer(DriverWindow(), TIMER_LOGIN_ACTIVE);
}

}  // namespace
