/*
 * Exercises the queue that carries results from worker threads to the modules on the GUI thread.
 * Reports enter through OnHubNotify, which copies the records and posts a drain message; the drain
 * then calls the registered modules in order. The test thread plays the GUI thread: a probe module
 * joins the driver, and messages are either pumped or taken out and the drain called by hand,
 * which makes the number of drains visible. Covered are order, nested loops, locks held by
 * reporters, logout, and results that arrive before a manager or window exists.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <apigate/sdk_result.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hub/notify_queue.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"

namespace {

using hubtest::JoinDriver;
using hubtest::ProbeModule;
using hubtest::PumpIdle;
using hubtest::PumpUntil;
using hubtest::TakeDrainMessages;

// An id in the results' numbering that no module handles, with an SdkResult
// as data.
constexpr int kQueuedResultId = 2238;

SdkResult MakeResult(int code, int extra) {
  SdkResult result{};
  result.nCode = code;
  result.nExtra = extra;
  return result;
}

// Gives -1 for a missing record, a value the tests never use as a code.
int CodeOf(void* data) { return data ? static_cast<SdkResult*>(data)->nCode : -1; }

TEST(HubletNotifyQueue, ABurstBetweenTwoDrainsCostsOneDrainMessage) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        SdkResult result = MakeResult(t * 100 + i, 0);
        OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  // Four workers with 25 results each make 100 reports but a single message. Taking it out of the
  // message queue leaves the drain to the direct call below.
  EXPECT_EQ(TakeDrainMessages(), 1);
  DrainNotifyQueue();
  EXPECT_EQ(probe.Calls().size(), 100u);
}

TEST(HubletNotifyQueue, AResultArrivingDuringTheDrainGetsItsOwnDrain) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  probe.inspect = [](int, void* data, void*) {
    // Only the first result reports another one; without this check each handled result would add
    // a new one without end.
    if (CodeOf(data) != 1) return;
    SdkResult next = MakeResult(2, 0);
    OnHubNotify(kQueuedResultId, &next, nullptr, sizeof(next), 0);
  };
  SdkResult first = MakeResult(1, 0);
  OnHubNotify(kQueuedResultId, &first, nullptr, sizeof(first), 0);
  SdkResult second = MakeResult(3, 0);
  OnHubNotify(kQueuedResultId, &second, nullptr, sizeof(second), 0);
  EXPECT_EQ(TakeDrainMessages(), 1);
  DrainNotifyQueue();
  // Results 1 and 3 were queued when the drain began. Result 2 came in during the handler of 1 and
  // stays behind, so the final order is 1, 3, 2.
  ASSERT_EQ(probe.Calls().size(), 2u) << "the late result waits for the next drain";
  EXPECT_EQ(TakeDrainMessages(), 1) << "which it posted itself";
  DrainNotifyQueue();
  ASSERT_EQ(probe.Calls().size(), 3u);
  EXPECT_EQ(probe.Calls()[2].firstWord, 2);
}

TEST(HubletNotifyQueue, FiveHundredQueuedResultsRunInOneDrainInArrivalOrder) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  std::vector<int> codes;
  // Codes are noted inside the module call, while the queue's copy of the record is certainly
  // still there.
  probe.inspect = [&](int, void* data, void*) { codes.push_back(CodeOf(data)); };
  for (int i = 0; i < 500; ++i) {
    SdkResult result = MakeResult(i, 0);
    OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
  }
  EXPECT_EQ(TakeDrainMessages(), 1);
  DrainNotifyQueue();
  ASSERT_EQ(codes.size(), 500u) << "one drain ran them all";
  // Stops at the first difference, so one misplaced result does not produce hundreds of failures.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(codes[i], i);
  EXPECT_EQ(TakeDrainMessages(), 1) << "and left one drain message, not one for each result";
}

TEST(HubletNotifyQueue, AHandlerRunningAMessageLoopOfItsOwnLetsTheResultsBehindItsOwnRun) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  std::vector<int> codes;
  bool laterRanInTheLoop = false;
  probe.inspect = [&](int, void* data, void*) {
    // Must come before the loop below: the calls for 2 and 3 are nested inside the call for 1, and
    // the loop ends only when all three codes are noted.
    codes.push_back(CodeOf(data));
    // Results 2 and 3 return at once; only the first handler runs a loop of its own.
    if (CodeOf(data) != 1) return;
    // As a modal dialog does until the user closes it.
    laterRanInTheLoop = PumpUntil([&] { return codes.size() == 3; });
  };
  for (int code = 1; code <= 3; ++code) {
    SdkResult result = MakeResult(code, 0);
    OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
  }
  PumpIdle();
  EXPECT_TRUE(laterRanInTheLoop) << "the results of the same burst waited for the loop to end";
  EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
}

// Stands in for the record client: keeps the callback it was given.
class CapturingNetlet final : public INetletLink {
 public:
  int Net_SetNotify(HubNotifyCallback callback) override {
    // The parameter hides the member of the same name, hence the explicit this.
    this->callback = callback;
    return 0;
  }
  void Net_Free() override {}
  int Net_SetUserDirPath(const char*, int) override { return 0; }
  HubNotifyCallback callback = nullptr;
};

TEST(HubletNotifyQueue, ResultsOfBothClientsAreDispatchedInTheOrderTheyEntered) {
  CapturingNetlet netlet;
  // Installed before InitHublet, which hands its callback to whatever link is set at that moment.
  SetNetletLink(&netlet);
  ProbeModule probe({kQueuedResultId, 2210});
  JoinDriver(&probe);
  ASSERT_NE(InitHublet(), 0);
  ASSERT_NE(netlet.callback, nullptr);
  std::mutex order;
  std::vector<int> entered;
  std::vector<std::thread> workers;
  for (int t = 0; t < 6; ++t) {
    workers.emplace_back([&, t] {
      // Odd workers report through the callback given to the record client, even ones through the
      // exported function, so both ways into the queue are mixed.
      HubNotifyCallback callback = t % 2 ? netlet.callback : &OnHubNotify;
      int id = t % 2 ? 2210 : kQueuedResultId;
      for (int i = 0; i < 50; ++i) {
        SdkResult result = MakeResult(t * 1000 + i, 0);
        // Held across both the note and the report; if it were released in between, another worker
        // could slip in and the two orders would differ for no fault of the queue.
        std::lock_guard hold(order);  // the entry order is the order under this lock
        entered.push_back(result.nCode);
        callback(id, &result, nullptr, sizeof(result), 0);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  std::vector<int> dispatched;
  // Setting this after the workers have ended loses nothing, because results are dispatched only
  // when this thread pumps.
  probe.inspect = [&](int, void* data, void*) { dispatched.push_back(CodeOf(data)); };
  ASSERT_TRUE(PumpUntil([&] { return dispatched.size() == entered.size(); }));
  EXPECT_EQ(dispatched, entered);
  SetNetletLink(nullptr);
}

TEST(HubletNotifyQueue, ASizeOfZeroQueuesNoCopyEvenWithARecord) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  SdkResult result = MakeResult(5, 0);
  SdkResult extra = MakeResult(6, 0);
  // Three cases: data with size zero, extra with size zero, and null pointers with sizes given. A
  // copy needs both a pointer and a size, and each record is judged apart from the other.
  OnHubNotify(kQueuedResultId, &result, &extra, 0, sizeof(extra));
  OnHubNotify(kQueuedResultId, &result, &extra, sizeof(result), 0);
  OnHubNotify(kQueuedResultId, nullptr, nullptr, sizeof(result), sizeof(extra));
  PumpIdle();
  auto calls = probe.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].data, nullptr);
  EXPECT_NE(calls[0].extra, nullptr);
  // The caller's record may be gone by the time of the drain, so the module must be given a
  // different address with the same content.
  EXPECT_NE(calls[1].data, &result) << "the queue's own copy, not the caller's record";
  EXPECT_EQ(calls[1].firstWord, 5);
  EXPECT_EQ(calls[1].extra, nullptr);
  EXPECT_EQ(calls[2].data, nullptr);
  EXPECT_EQ(calls[2].extra, nullptr);
}

TEST(HubletNotifyQueue, EveryModuleSeesEveryEventInRegistrationOrderOnTheGuiThread) {
  std::vector<int> order;
  ProbeModule first({kQueuedResultId});
  ProbeModule second({kQueuedResultId});
  first.inspect = [&](int, void*, void*) { order.push_back(1); };
  second.inspect = [&](int, void*, void*) { order.push_back(2); };
  JoinDriver(&first);
  JoinDriver(&second);
  // Reported from another thread so that the thread check below shows the hand-over to the GUI
  // thread.
  std::thread worker([] {
    SdkResult result = MakeResult(0, 0);
    OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
  });
  worker.join();
  PumpIdle();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(first.Calls()[0].threadId, GetCurrentThreadId());
  EXPECT_EQ(CMsgDriverWnd::GetInstance()->ModuleCount(), 8u) << "the six modules and the two probes";
}

TEST(HubletNotifyQueue, LogoutDropsTheQueuedResultsButNotLaterOnes) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  for (int i = 0; i < 3; ++i) {
    SdkResult result = MakeResult(i, 0);
    OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
  }
  // Nothing has been pumped yet, so all three results are still queued when the logout empties the
  // queue.
  Logout();
  PumpIdle();
  EXPECT_TRUE(probe.Calls().empty());
  SdkResult later = MakeResult(9, 0);
  // The queue must accept and deliver again afterwards: the logout drops what is waiting but does
  // not close it.
  OnHubNotify(kQueuedResultId, &later, nullptr, sizeof(later), 0);
  PumpIdle();
  ASSERT_EQ(probe.Calls().size(), 1u);
  EXPECT_EQ(probe.Calls()[0].firstWord, 9);
}

TEST(HubletNotifyQueue, AReportWhileHoldingALockTheGuiHandlerTakesDoesNotDeadlock) {
  std::mutex shared;  // e.g. a cache lock that a worker and a module handler both take
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  std::atomic<bool> handlerWaiting{false};
  probe.inspect = [&](int, void* data, void*) {
    if (CodeOf(data) != 1) return;
    // Set just before the handler blocks; the worker waits for it so that its second report falls
    // into the middle of the drain.
    handlerWaiting = true;
    std::lock_guard hold(shared);
  };
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    // Held from before the first report until after the second, so the handler cannot get past its
    // own lock in the meantime.
    std::unique_lock held(shared);
    SdkResult first = MakeResult(1, 0);
    OnHubNotify(kQueuedResultId, &first, nullptr, sizeof(first), 0);
    vextest::WaitUntil([&] { return handlerWaiting.load(); });
    // The handler now waits for this lock; the queue must still take a report.
    SdkResult second = MakeResult(2, 0);
    // If the drain kept the queue locked while calling modules, this call would wait for the
    // handler and the handler for this worker, and neither would go on.
    OnHubNotify(kQueuedResultId, &second, nullptr, sizeof(second), 0);
    held.unlock();
    workerDone = true;
  });
  // The drain runs here; its handler blocks on the lock until the worker,
  // which needs the queue meanwhile, lets go.
  ASSERT_TRUE(PumpUntil([&] { return workerDone.load() && probe.Calls().size() == 2; }));
  worker.join();
  EXPECT_EQ(probe.Calls()[1].firstWord, 2);
}

TEST(HubletNotifyQueue, ResultsBeforeTheManagerExistsWaitAndRunOnceItDoes) {
  hubtest::InFreshProcess([&] {
    SdkResult early = MakeResult(4, 0);
    std::thread worker([&] { OnHubNotify(kQueuedResultId, &early, nullptr, sizeof(early), 0); });
    worker.join();
    EXPECT_EQ(CMsgDriverWnd::ExistingWindow(), nullptr) << "no worker creates the window";
    ProbeModule probe({kQueuedResultId});
    // Joins before any message is pumped, so the probe is already among the modules when the
    // waiting result is dispatched.
    JoinDriver(&probe);
    PumpIdle();
    ASSERT_EQ(probe.Calls().size(), 1u);
    EXPECT_EQ(probe.Calls()[0].firstWord, 4);
  });
}

TEST(HubletNotifyQueue, ResultsBeforeAWindowIsRegisteredReachTheModulesOnly) {
  ProbeModule probe({kQueuedResultId});
  JoinDriver(&probe);
  hubtest::RelayWindow relay;
  // Acts as a module that answers each result with a message to the client, so the relay's count
  // shows which results got through to a window.
  probe.inspect = [](int, void*, void*) { GetMainManager()->OnMessage(WM_HUB_LOGIN_ACTIVE_RSP, 0, 0); };
  SdkResult result = MakeResult(0, 0);
  // Dispatched before the window is registered: the module runs, but its message has nowhere to
  // go.
  OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
  PumpIdle();
  SetNotifyWnd(0, relay.hwnd());
  PumpIdle();
  EXPECT_EQ(probe.Calls().size(), 1u);
  EXPECT_EQ(relay.Count(WM_HUB_LOGIN_ACTIVE_RSP), 0u) << "not repeated later";
  OnHubNotify(kQueuedResultId, &result, nullptr, sizeof(result), 0);
  PumpIdle();
  // One message from the second result alone; a stored and repeated first one would make it two.
  EXPECT_EQ(relay.Count(WM_HUB_LOGIN_ACTIVE_RSP), 1u);
}

}  // namespace
