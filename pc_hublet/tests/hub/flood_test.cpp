#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <apigate/sdk_result.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hub/notify_queue.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"

namespace {

constexpr int kResultId = 2249;

// The client's side: a thread with a message loop that creates the manager,
// registers a relay window under key 0 and runs until asked to quit; the
// tear-down runs on the same thread after the loop.
class GuiLoop {
 public:
  GuiLoop(std::function<void()> setUp, std::function<void()> tearDown) {
    thread_ = std::thread([this, setUp, tearDown] {
      setUp();
      {
        std::lock_guard lock(mutex_);
        threadId_ = GetCurrentThreadId();
      }
      ready_.notify_all();
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      tearDown();
    });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return threadId_ != 0; });
  }
  ~GuiLoop() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  DWORD ThreadId() const { return threadId_; }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  DWORD threadId_ = 0;
};

// Relays every result to the client the way a module does: the result code
// as wParam, the module's own record by pointer, valid during the send.
class RelayingModule : public hubtest::ProbeModule {
 public:
  RelayingModule() : ProbeModule({kResultId}) {
    inspect = [](int, void* data, void*) {
      auto* result = static_cast<SdkResult*>(data);
      GetMainManager()->OnMessage(WM_HUB_USER_LIST_RSP, static_cast<WPARAM>(result->nCode),
                                  reinterpret_cast<LPARAM>(result));
    };
  }
};

TEST(HubletFlood, WorkersFloodingTheQueueReachTheRelayWindowInOrderOnTheGuiThread) {
  // The manager, and with it the driver window, must be born on the GUI
  // loop's thread.
  hubtest::InFreshProcess([&] {
    constexpr int kWorkers = 6;
    constexpr int kPerWorker = 300;
    RelayingModule module;
    std::unique_ptr<hubtest::RelayWindow> relay;
    std::mutex seenLock;
    std::vector<std::pair<int, int>> seen;  // (code, nExtra read during the send)
    DWORD relayThread = 0;
    GuiLoop gui([&] {
      hubtest::JoinDriver(&module);
      relay = std::make_unique<hubtest::RelayWindow>();
      relay->onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_HUB_USER_LIST_RSP) return 0;
        std::lock_guard hold(seenLock);
        seen.emplace_back(static_cast<int>(wParam), reinterpret_cast<SdkResult*>(lParam)->nExtra);
        relayThread = GetCurrentThreadId();
        return 1;
      };
      SetNotifyWnd(0, relay->hwnd());
    }, [&] { relay.reset(); });
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
      workers.emplace_back([t] {
        for (int i = 0; i < kPerWorker; ++i) {
          SdkResult result{};
          result.nCode = t * 10000 + i;
          result.nExtra = i * 3;
          OnHubNotify(kResultId, &result, nullptr, sizeof(result), 0);
        }
      });
    }
    for (auto& worker : workers) worker.join();
    ASSERT_TRUE(vextest::WaitUntil([&] {
      std::lock_guard hold(seenLock);
      return seen.size() == kWorkers * kPerWorker;
    }));
    std::lock_guard hold(seenLock);
    EXPECT_EQ(relayThread, gui.ThreadId());
    std::map<int, int> nextOfWorker;
    for (auto [code, extra] : seen) {
      int worker = code / 10000;
      int index = code % 10000;
      ASSERT_EQ(index, nextOfWorker[worker]) << "each worker's results keep their order";
      ASSERT_EQ(extra, index * 3) << "the record was intact during the send";
      ++nextOfWorker[worker];
    }
  });
}

}  // namespace
