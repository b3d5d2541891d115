/*
 * Tests how a manager treats a message: an own handler runs, or a notification goes to the window
 * registered under the lowest key. TestManager adds one handler to the base class, and relay
 * windows record what reaches them and on which thread. The tests also fix which notifications are
 * posted and which are sent, and that a worker's send waits for the GUI thread, so several of them
 * must pump messages before they check. The last test guards the message numbers themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hub/hublet_manager.h"
#include "hub_test_support.h"
#include "hublet/wm_hub_ids.h"

namespace {

using hubtest::PumpIdle;
using hubtest::PumpUntil;
using hubtest::RelayWindow;

// The smallest manager with a handler of its own: message 3000 stores its parameters in lastOwn,
// which shows that both arrive unchanged.
class TestManager final : public BaseManager {
 public:
  TestManager() { RegisterHandlers(); }
  void RegisterHandlers() override { RegisterHandler(3000, &TestManager::OnOwn); }
  int OnOwn(WPARAM wParam, LPARAM lParam) {
    lastOwn = {wParam, lParam};
    // Deliberately neither 0 nor 1, so a test can tell the handler's value from OnMessage's own
    // answer.
    return 7;
  }
  std::pair<WPARAM, LPARAM> lastOwn{0, 0};
};

TEST(HubletBaseManager, WithoutWindowsNotificationsAreDroppedAndOwnHandlersStillRun) {
  TestManager manager;
  // With no window set the notification goes nowhere, and the answer is 0, the same as for a
  // message without a handler.
  EXPECT_EQ(manager.OnMessage(WM_HUB_ORG_CHANGED, 1, 2), 0);
  EXPECT_EQ(manager.OnMessage(3000, 5, 6), 1) << "a handled message answers 1, not the handler's value";
  EXPECT_EQ(manager.lastOwn, (std::pair<WPARAM, LPARAM>{5, 6}));
  manager.ClearHandlers();
  EXPECT_EQ(manager.OnMessage(3000, 5, 6), 0);
}

// Keys are compared as signed numbers: with windows under 0 and -3, the one under -3 receives. A
// null window still occupies its key, so nothing falls through to key 1, and setting a key again
// replaces its window.
TEST(HubletBaseManager, TheLowestKeyWindowReceivesEveryNotification) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> keysToWindow;  // window index 0..2, -1 for a null window
    int expected;                                   // window index that receives, -1 none
  };
  const Case cases[] = {
      {"keys 0 and 1", {{1, 1}, {0, 0}}, 0},
      {"only key 1", {{1, 1}}, 1},
      {"negative key first", {{0, 0}, {-3, 2}}, 2},
      {"null window under key 0 shadows key 1", {{0, -1}, {1, 1}}, -1},
      {"key 0 replaced", {{0, 0}, {1, 1}, {0, 2}}, 2},
  };
  for (const Case& c : cases) {
    // Fresh windows and a fresh manager for each case, so counts and keys do not carry over.
    RelayWindow windows[3];
    TestManager manager;
    for (auto [key, index] : c.keysToWindow) manager.SetNotifyWindow(key, index < 0 ? nullptr : windows[index].hwnd());
    int result = manager.OnMessage(WM_HUB_ORG_CHANGED, 11, 22);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(windows[i].Count(WM_HUB_ORG_CHANGED), i == c.expected ? 1u : 0u) << c.name << " window " << i;
    }
    // A relay window answers a message with its number plus one, here 2671 + 1 = 2672, so this
    // value can only have come back from the window. Without a receiver the result is 0.
    EXPECT_EQ(result, c.expected < 0 ? 0 : WM_HUB_ORG_CHANGED + 1) << c.name << ": the window's answer";
  }
}

TEST(HubletBaseManager, PlayProgressIsPostedAndEverythingElseSentDuringTheCall) {
  RelayWindow relay;
  TestManager manager;
  manager.SetNotifyWindow(0, relay.hwnd());
  for (int msg : {WM_HUB_PLAY_STARTED, WM_HUB_PLAYER_LOADING, WM_HUB_PLAYER_LOADING2}) {
    // A post returns before the window runs, so the answer is the post's success and not the
    // window's number plus one. The count stays 0 until PumpIdle lets the queued message through.
    EXPECT_EQ(manager.OnMessage(msg, 1, 0), 1) << msg << ": the post's result";
    EXPECT_EQ(relay.Count(msg), 0u) << msg << " must not arrive during the call";
    PumpIdle();
    EXPECT_EQ(relay.Count(msg), 1u) << msg;
  }
  for (int msg : {WM_HUB_PLAY_FAILED, WM_HUB_PLAY_STOPPED, WM_HUB_LOGIN_KICKED, WM_HUB_POLL_STATE}) {
    manager.OnMessage(msg, 1, 0);
    EXPECT_EQ(relay.Count(msg), 1u) << msg << " is sent, so it has arrived when the call returns";
  }
}

TEST(HubletBaseManager, AModuleReportingFromItsWorkerWaitsForTheGuiThread) {
  RelayWindow relay;
  TestManager manager;
  manager.SetNotifyWindow(0, relay.hwnd());
  int record = 41;
  // The window reads the worker's record through the pointer in lParam and answers its value plus
  // one, 41 + 1 = 42. That works only if the worker is still waiting in its call.
  relay.onMessage = [&](UINT, WPARAM, LPARAM lParam) {
    return static_cast<LRESULT>(*reinterpret_cast<int*>(lParam) + 1);
  };
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = manager.OnMessage(WM_HUB_DEVICE_STATUS_RSP, 0, reinterpret_cast<LPARAM>(&record)); });
  // A send from another thread completes only while the receiving thread handles messages, so this
  // thread must pump before it joins; joining first would block both. An answer of 0 stands for
  // not yet returned.
  ASSERT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
  worker.join();
  EXPECT_EQ(answer.load(), 42) << "the record was read during the send";
  ASSERT_EQ(relay.All().size(), 1u);
  EXPECT_EQ(relay.All()[0].threadId, GetCurrentThreadId()) << "the window runs on its own thread";
}

TEST(HubletBaseManager, TheManagerRelaysLoginAndLogoutOutcomesUnchanged) {
  RelayWindow relay;
  CHubletManager* manager = GetMainManager();
  ASSERT_NE(manager, nullptr);
  // The main manager answers 1 even with no window set, where the plain TestManager answers 0 for
  // a notification nobody receives.
  EXPECT_EQ(manager->OnMessage(WM_HUB_LOGIN_SUCCESS, 1, 2), 1) << "no window yet: still handled";
  manager->SetNotifyWindow(0, relay.hwnd());
  for (int msg : {WM_HUB_LOGIN_SUCCESS, WM_HUB_LOGIN_FAILED, WM_HUB_LOGOUT_SUCCESS, WM_HUB_LOGOUT_FAILED}) {
    EXPECT_EQ(manager->OnMessage(msg, 3, 4), 1);
  }
  auto seen = relay.All();
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < seen.size(); ++i) {
    // The four outcome ids are consecutive and listed in ascending order above, so the index gives
    // the expected id and also checks the order of arrival.
    EXPECT_EQ(seen[i].msg, static_cast<UINT>(WM_HUB_LOGIN_SUCCESS + i));
    EXPECT_EQ(seen[i].wParam, 3u);
    EXPECT_EQ(seen[i].lParam, 4);
  }
}

TEST(HubletBaseManager, TheNumberingHas258NotificationsApartFromEventsTimersAndDriverMessages) {
  // Numbers used for events, timers and driver messages. A notification sharing one of them could
  // not be told apart by its number, so each sampled notification is compared with all of these.
  std::vector<int> internal = {WM_HUB_TALK_EVENT, WM_HUB_DRAIN_QUEUE, WM_HUB_ORG_EVENT, WM_HUB_UPDATE_EVENT,
                               EV_TALK_START_IND, EV_TALK_ENCODE_RESULT, EV_TALK_SEND_RESULT, EV_ORG_DATA_LOADED,
                               EV_PLAYER_2940, EV_PLAYER_2941, EV_PLAYER_2944};
  for (int id = EV_PLAYER_FIRST; id <= EV_PLAYER_LAST; ++id) internal.push_back(id);
  for (int id = EV_UPDATE_FIRST; id <= EV_UPDATE_LAST; ++id) internal.push_back(id);
  for (int id = TIMER_LOGIN_ACTIVE; id <= TIMER_ALARM_NIGHT; ++id) internal.push_back(id);
  const int notifications[] = {WM_HUB_ORG_CHANGED, WM_HUB_STORE_TAG_LIST_RSP, WM_HUB_LOGIN_SUCCESS,
                               WM_HUB_USER_CONFIG_RSP, WM_HUB_TALK_START_IND, WM_HUB_PLAY_STARTED,
                               WM_HUB_PAUSE_STATE, WM_HUB_PLAYBACK_OCCUPIED, WM_HUB_DOWN_FILE_REMOVED,
                               WM_HUB_POLL_STATE};
  for (int n : notifications) {
    EXPECT_GE(n, kHubMessageFirst);
    EXPECT_LE(n, kHubMessageLast);
    for (int i : internal) EXPECT_NE(n, i);
  }
  // The numbers pinned below, 2671 to 2991, span 321 values for 258 notifications, so the range
  // has gaps: lying inside it does not make a number a notification.
  EXPECT_EQ(kHubNotificationCount, 258);
  EXPECT_EQ(WM_HUB_ORG_CHANGED, 2671);
  EXPECT_EQ(WM_HUB_POLL_STATE, 2991);
  EXPECT_EQ(WM_HUB_SPEAKER_STATE, 2914);
}

}  // namespace
